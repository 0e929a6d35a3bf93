#pragma once
// An RGBA8 image made by the game's content code. The renderer uploads it on first use and
// again whenever `version` changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sr {

class Texture {
public:
    Texture() = default;
    Texture(std::string name, int width, int height)
        : name(std::move(name)), width(width), height(height),
          pixels(static_cast<std::size_t>(width) * height * 4, 255) {}

    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  ///< row-major RGBA, row 0 at the top
    bool repeat = true;                ///< wrap (tile) rather than clamp
    bool smooth = true;                ///< linear filtering and mipmaps

    void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = r; p[1] = g; p[2] = b; p[3] = a;
    }
    void markChanged() { ++version_; }
    std::uint64_t version() const { return version_; }

private:
    std::uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace sr
