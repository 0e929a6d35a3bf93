// The mip chain the texture uploads make on the CPU: each level a box-filtered half of the one
// above, down to 1 × 1 whatever the shape.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gl/GpuCache.h"

namespace {

using Pixels = std::vector<std::uint8_t>;

Pixels grey(std::initializer_list<int> values) {
    Pixels out;
    for (int v : values) out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                                                static_cast<std::uint8_t>(v), 255});
    return out;
}

TEST(MipLevels, HalvesByTheRoundedMeanOfEachBlock) {
    struct Case {
        const char* what;
        int width, height;
        Pixels level0, level1;
    };
    const Case cases[] = {
        {"square", 2, 2, grey({0, 10, 20, 31}), grey({15})},  // 61 / 4 rounds to 15
        {"wide", 4, 2, grey({0, 4, 100, 100, 8, 4, 100, 104}), grey({4, 101})},
        {"tall", 1, 4, grey({10, 20, 30, 40}), grey({15, 35})},
        // Sizes halve rounding down: an odd last column has no block of its own.
        {"odd width", 3, 2, grey({0, 8, 200, 0, 8, 200}), grey({4})},
        {"single texel", 1, 1, grey({77}), grey({77})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sr::gl::halveRgba(c.level0.data(), c.width, c.height), c.level1);
    }
}

TEST(MipLevels, EveryChannelIsFilteredOnItsOwn) {
    const Pixels level0 = {255, 0, 0, 0, 0, 255, 0, 64, 0, 0, 255, 128, 255, 255, 255, 255};
    const Pixels expected = {128, 128, 128, 112};
    EXPECT_EQ(sr::gl::halveRgba(level0.data(), 2, 2), expected);
}

}  // namespace
