/*
 * Keeps a two-way record of boxes and grid cells: an entry stores the cell range it was filed
 * under, and the lists of those cells hold its id. add hands out an id and goes through move,
 * which refiles only when the range or the wide flag changes. unfile finds the lists from the
 * stored range, so it must run before that range is overwritten. gather stamps the entries it
 * meets, so a box spanning several cells comes out once.
 */
#include "platform/bullet/BoxCells.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sr {

BoxCells::BoxCells() : cells_(static_cast<std::size_t>(kSide * kSide)) {
    grid_.cell = kCell;
    grid_.invCell = 1.0f / kCell;
    // Centred on the origin, 128 cells of 32 units reach from -2048 to 2048 on both axes.
    grid_.x0 = grid_.z0 = -0.5f * kCell * static_cast<float>(kSide);
    grid_.nx = grid_.nz = kSide;
}

BoxCells::Id BoxCells::add(void* item, float lx, float lz, float hx, float hz) {
    Id id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<Id>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[id];
    // A blank entry has x1 below x0, so move files it at once and unfile finds nothing to take
    // out.
    e = Entry{};
    e.item = item;
    e.stamp = stamp_;
    move(id, lx, lz, hx, hz);
    return id;
}

void BoxCells::move(Id id, float lx, float lz, float hx, float hz) {
    Entry& e = entries_[id];
    // A box that is not finite goes with the wide ones: it is then looked at by every ray,
    // as the tree walk would look at it.
    const bool finite = std::isfinite(lx) && std::isfinite(lz) && std::isfinite(hx) && std::isfinite(hz);
    int x0 = 0, z0 = 0, x1 = kSide - 1, z1 = kSide - 1;
    if (finite) {
        x0 = grid_.cellX(lx);
        z0 = grid_.cellZ(lz);
        x1 = grid_.cellX(hx);
        z1 = grid_.cellZ(hz);
    }
    // 32 x 32 cells make 1024 and are still filed singly; 33 x 32 make 1056 and count as wide.
    const bool wide = !finite || (x1 - x0 + 1) * (z1 - z0 + 1) > kWideCells;
    // A box that is not finite is never passed over by the extent test of a gather.
    e.lx = finite ? lx : -std::numeric_limits<float>::infinity();
    e.lz = finite ? lz : -std::numeric_limits<float>::infinity();
    e.hx = finite ? hx : std::numeric_limits<float>::infinity();
    e.hz = finite ? hz : std::numeric_limits<float>::infinity();
    // The new extent is already stored, so a box shifting within its cells needs no list work.
    if (e.x1 >= e.x0 && wide == e.wide && (wide || (x0 == e.x0 && z0 == e.z0 && x1 == e.x1 && z1 == e.z1))) return;
    unfile(id);
    e.x0 = x0;
    e.z0 = z0;
    e.x1 = x1;
    e.z1 = z1;
    e.wide = wide;
    file(id);
}

void BoxCells::remove(Id id) {
    unfile(id);
    entries_[id] = Entry{};
    free_.push_back(id);
}

// The last id fills the gap, so nothing is shifted but the list's order is lost.
void BoxCells::drop(std::vector<Id>& list, Id id) {
    const auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

void BoxCells::file(Id id) {
    const Entry& e = entries_[id];
    if (e.wide) {
        wide_.push_back(id);
        return;
    }
    for (int z = e.z0; z <= e.z1; ++z)
        for (int x = e.x0; x <= e.x1; ++x) cells_[static_cast<std::size_t>(z * kSide + x)].push_back(id);
}

void BoxCells::unfile(Id id) {
    const Entry& e = entries_[id];
    if (e.x1 < e.x0) return;
    if (e.wide) {
        drop(wide_, id);
        return;
    }
    for (int z = e.z0; z <= e.z1; ++z)
        for (int x = e.x0; x <= e.x1; ++x) drop(cells_[static_cast<std::size_t>(z * kSide + x)], id);
}

void BoxCells::gather(const GroundCells::Span* spans, int rows, float x0, float z0, float x1, float z1,
                      std::vector<void*>& out) {
    if (++stamp_ == 0) {
        // After four billion gathers the stamps start over: none may look seen by chance.
        for (Entry& e : entries_) e.stamp = 0;
        stamp_ = 1;
    }
    auto take = [&](Id id) {
        Entry& e = entries_[id];
        if (e.stamp == stamp_) return;
        // Stamped before the extent test, so a rejected box is not tested again in its next cell.
        e.stamp = stamp_;
        if (e.hx < x0 || e.lx > x1 || e.hz < z0 || e.lz > z1) return;
        out.push_back(e.item);
    };
    for (Id id : wide_) take(id);
    for (int r = 0; r < rows; ++r) {
        const GroundCells::Span& s = spans[r];
        for (int x = s.first; x <= s.last; ++x)
            for (Id id : cells_[static_cast<std::size_t>(s.row * kSide + x)]) take(id);
    }
}

}  // namespace sr
