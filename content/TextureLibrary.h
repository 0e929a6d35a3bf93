#pragma once
// Every texture of the game, generated once and looked up by name: the four terrain texture
// lists, water, particle sprites and clouds. Terrain and water textures tile seamlessly;
// sprites are clamped and fade to transparent at their edges.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/Texture.h"

namespace sr::content {

class TextureLibrary {
public:
    /// Number of terrain texture lists, in the terrain shader's slot order.
    static constexpr int kTerrainLists = 4;
    /// Side in pixels of every terrain and water texture.
    static constexpr int kGroundSize = 256;

    /// How shared() fills its textures.
    enum class Mode {
        Paint,      ///< generate every image (or read it back from the content cache)
        SizesOnly,  ///< names and sizes, no pixels: for runs that draw nothing (headless)
    };

    /// Builds every texture; the result is the same on every run.
    TextureLibrary();
    /// With `cached` (and the content cache on), painting reads each texture back from the
    /// cache, or paints and stores it there; the pixels then stay out of memory until first
    /// read (see TexturePixels), read back from the cache, or painted anew should that entry
    /// be gone by then.
    TextureLibrary(Mode mode, bool cached);
    /// One library for the whole program run, built on first use; scenes that load again
    /// share it instead of generating everything anew. Thread-safe; a caller on another
    /// thread waits for the one building it.
    static const TextureLibrary& shared();
    /// Picks what shared() builds; takes effect only before its first call.
    static void setSharedMode(Mode mode);

    /// The texture of that name, or an empty pointer when there is none.
    const TexturePtr& texture(std::string_view name) const;
    /// Every texture name, in table order.
    const std::vector<std::string>& names() const { return names_; }
    /// Terrain list k, lowest ground first: 0 sand and dirt, 1 grass, 2 rock, 3 snow.
    /// Each holds two or more variants; an empty list for k outside 0..3.
    const std::vector<TexturePtr>& terrainList(int k) const;

private:
    std::vector<std::string> names_;
    std::vector<TexturePtr> textures_;
    std::array<std::vector<TexturePtr>, kTerrainLists> terrain_;
};

}  // namespace sr::content
