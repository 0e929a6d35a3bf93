#pragma once
// Boxes filed under the ground cells (x, z) they cover, so that a ray cast can list the few
// colliders near its path instead of walking the broadphase tree from the top: the game's
// probes are nearly all vertical, and the tree's upper boxes, each spanning terrain chunks,
// all stand in a vertical ray's way. Boxes wider than kWideCells cells are kept in one list
// that every gather takes whole.
#include <cstdint>
#include <vector>

#include "platform/bullet/GroundCells.h"

namespace sr {

class BoxCells {
public:
    using Id = std::uint32_t;
    static constexpr Id kNone = ~Id(0);
    static constexpr float kCell = 32.0f;  ///< world units; a tree's box fits one cell
    static constexpr int kSide = 128;      ///< cells across, centred on the origin
    static constexpr int kWideCells = 1024;

    BoxCells();

    /// Files `item` under the cells that the box [lx, hx] x [lz, hz] covers.
    Id add(void* item, float lx, float lz, float hx, float hz);
    /// Files the item anew under its box's new extent.
    void move(Id id, float lx, float lz, float hx, float hz);
    void remove(Id id);
    /// Appends every item filed under the cells of `spans` and every wide one, each once,
    /// whose box reaches into [x0, x1] x [z0, z1].
    void gather(const GroundCells::Span* spans, int rows, float x0, float z0, float x1, float z1,
                std::vector<void*>& out);
    const GroundCells& grid() const { return grid_; }

private:
    struct Entry {
        void* item = nullptr;
        float lx = 0, lz = 0, hx = 0, hz = 0;  // the box as last filed
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // cells covered (none while x1 < x0)
        bool wide = false;
        std::uint32_t stamp = 0;
    };
    void file(Id id);
    void unfile(Id id);
    static void drop(std::vector<Id>& list, Id id);

    GroundCells grid_;
    std::vector<std::vector<Id>> cells_;
    std::vector<Id> wide_;
    std::vector<Entry> entries_;
    std::vector<Id> free_;
    std::uint32_t stamp_ = 0;
};

}  // namespace sr
