#include "core/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace sr {
namespace {

std::vector<std::int16_t> signal(std::size_t n, const std::function<std::int16_t(std::size_t)>& f) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = f(i);
    return s;
}

// Packing must give back every sample exactly, block by block too, whatever the signal: the
// lengths around a block's edge, silence, full-scale swings (the predictors' largest misses),
// noise and smooth waves.
TEST(PackedSamples, UnpackGivesBackExactlyTheSamples) {
    constexpr std::size_t B = PackedSamples::kBlock;
    unsigned seed = 12345;
    auto noise = [&seed](std::size_t) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int16_t>(seed >> 16);
    };
    struct Case {
        const char* what;
        std::vector<std::int16_t> samples;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"one sample", {-32768}},
        {"two samples", {32767, -32768}},
        {"a block less one", signal(B - 1, [](std::size_t i) { return static_cast<std::int16_t>(i * 7); })},
        {"exactly a block", signal(B, [](std::size_t i) { return static_cast<std::int16_t>(i * 7); })},
        {"a block and one", signal(B + 1, [](std::size_t i) { return static_cast<std::int16_t>(i * 7); })},
        {"silence", std::vector<std::int16_t>(3 * B, 0)},
        {"full-scale square", signal(2 * B + 5, [](std::size_t i) { return static_cast<std::int16_t>(i % 2 ? 32767 : -32768); })},
        {"full-scale steps", signal(B, [](std::size_t i) { return static_cast<std::int16_t>((i / 3) % 2 ? 32767 : -32768); })},
        {"noise", signal(2 * B + 100, noise)},
        {"a sine", signal(5 * B + 17, [](std::size_t i) { return static_cast<std::int16_t>(std::lround(30000.0 * std::sin(i * 0.01))); })},
    };
    std::vector<std::int16_t> block(B);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PackedSamples p(c.samples);
        EXPECT_EQ(p.size(), c.samples.size());
        EXPECT_EQ(p.unpack(), c.samples);
        for (std::size_t b = 0; b < p.blockCount(); ++b) {
            const std::size_t n = p.unpackBlock(b, block.data());
            ASSERT_EQ(n, std::min(B, c.samples.size() - b * B));
            for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(block[i], c.samples[b * B + i]) << "block " << b << " sample " << i;
        }
        EXPECT_EQ(p.unpackBlock(p.blockCount(), block.data()), 0u);
        // Through the flat form, as the content cache keeps it.
        PackedSamples back;
        ASSERT_TRUE(PackedSamples::fromBytes(p.toBytes(), back));
        EXPECT_EQ(back.unpack(), c.samples);
    }
    // A smooth wave packs to well under its plain size.
    const auto wave = signal(20 * B, [](std::size_t i) { return static_cast<std::int16_t>(std::lround(20000.0 * std::sin(i * 0.02))); });
    EXPECT_LT(PackedSamples(wave).bytes(), wave.size());
}

TEST(PackedSamples, FlatFormsThatAreNotWholeAreRefused) {
    const auto s = signal(3 * PackedSamples::kBlock, [](std::size_t i) { return static_cast<std::int16_t>(i); });
    const std::string flat = PackedSamples(s).toBytes();
    PackedSamples out;
    EXPECT_FALSE(PackedSamples::fromBytes("", out));
    EXPECT_FALSE(PackedSamples::fromBytes(flat.substr(0, flat.size() - 1), out));
    EXPECT_FALSE(PackedSamples::fromBytes(flat + "x", out));
    std::string longer = flat;
    longer[1] = static_cast<char>(longer[1] + 0x10);  // a block's worth of samples more than it holds
    EXPECT_FALSE(PackedSamples::fromBytes(longer, out));
    std::string unordered = flat;
    unordered.replace(20, 4, unordered.substr(16, 4));  // the second block starting where the first does
    EXPECT_FALSE(PackedSamples::fromBytes(unordered, out));
    EXPECT_EQ(out.size(), 0u) << "a refused form leaves the target as it was";
}

}  // namespace
}  // namespace sr
