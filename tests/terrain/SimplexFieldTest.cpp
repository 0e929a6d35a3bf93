/*
 * Checks simplex noise in one to four dimensions, and its octave sums, against a second
 * implementation, pinned numbers and general properties such as continuity. The permutation table,
 * octave count, falloff and kernel choice are global state behind the noise calls, so each test
 * begins with a fresh seed and the settings are put back afterwards. Two-dimensional results are
 * compared bit by bit under each kernel set the machine offers, so a mere change in the order of
 * floating-point operations can fail a test.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Random.h"
#include "terrain/SimplexField.h"

namespace {

// The noise state is global, so every test leaves it as the game expects it.
class SimplexFieldTest : public testing::Test {
protected:
    void SetUp() override { SimplexField::seed(2024); }
    void TearDown() override {
        SimplexField::octaves(4);
        SimplexField::falloff = 0.5f;
        SimplexField::vectorKernels(true);
    }

    // Runs `check` once per available kernel set (the portable one, and AVX2 where present).
    template <class Check>
    void forEachKernel(Check check) {
        for (bool wide : {false, true}) {
            SimplexField::vectorKernels(wide);
            // Asking for the wide kernels is a request: where they are missing, the getter still
            // reports false and the pass is skipped instead of running the portable set twice.
            if (SimplexField::vectorKernels() != wide) continue;
            SCOPED_TRACE(wide ? "AVX2 kernels" : "portable kernels");
            // A failed ASSERT inside check returns from check alone, so the other kernel set still
            // gets its turn.
            check();
        }
    }
};

// Stricter than == for zeros: it tells −0.0 from 0.0, which == calls equal.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// Gustavson's 2D simplex noise written out plainly over the public tables, the way the
// algorithm is usually printed. The optimised kernels must agree with it to the last bit.
double textbookNoise2(double x, double y) {
    const auto perm = SimplexField::perm();
    // F2 is (√3 − 1)/2 and skews the triangular grid onto unit squares; G2 is (3 − √3)/6 and skews
    // back. For (0.5, 0.5), s is 0.366, so i = j = 0, t = 0 and the point stays at (0.5, 0.5)
    // relative to the cell's corner.
    const double F2 = 0.3660254037844386;
    const double G2 = 0.21132486540518713;
    const double s = (x + y) * F2;
    const int i = SimplexField::fastfloor(x + s);
    const int j = SimplexField::fastfloor(y + s);
    const double t = (i + j) * G2;
    const double x0 = x - (i - t);
    const double y0 = y - (j - t);
    int i1, j1;
    // Picks the middle corner of the triangle. A tie goes to the else branch: (0.5, 0.5) steps in
    // y first, which gives x1 = 0.711 and y1 = −0.289.
    if (x0 > y0) {
        i1 = 1; j1 = 0;
    } else {
        i1 = 0; j1 = 1;
    }
    const double x1 = x0 - i1 + G2;
    const double y1 = y0 - j1 + G2;
    // The constant is 2 × G2 written out. Results are compared to the last bit, so this literal
    // and the order of the additions have to stay as they are.
    const double x2 = x0 - 1.0 + 0.42264973081037427;
    const double y2 = y0 - 1.0 + 0.42264973081037427;
    // Masking wraps negative cells as well: −1 becomes 255.
    const int ii = i & 255;
    const int jj = j & 255;
    const int gi0 = perm[ii + perm[jj]] % 12;
    const int gi1 = perm[ii + i1 + perm[jj + j1]] % 12;
    // The largest index is 255 + 1 + 255 = 511, which is why the table has 512 entries and its
    // values must stay in 0 … 255.
    const int gi2 = perm[ii + 1 + perm[jj + 1]] % 12;
    double n0, n1, n2;
    // A corner further away than √0.5 adds nothing. The sign has to be tested before squaring,
    // because the fourth power would turn a negative t0 into a positive contribution.
    double t0 = 0.5 - x0 * x0 - y0 * y0;
    if (t0 < 0) {
        n0 = 0.0;
    } else {
        t0 *= t0;
        n0 = t0 * t0 * SimplexField::dot(SimplexField::grad3[gi0], x0, y0);
    }
    double t1 = 0.5 - x1 * x1 - y1 * y1;
    if (t1 < 0) {
        n1 = 0.0;
    } else {
        t1 *= t1;
        n1 = t1 * t1 * SimplexField::dot(SimplexField::grad3[gi1], x1, y1);
    }
    double t2 = 0.5 - x2 * x2 - y2 * y2;
    if (t2 < 0) {
        n2 = 0.0;
    } else {
        t2 *= t2;
        n2 = t2 * t2 * SimplexField::dot(SimplexField::grad3[gi2], x2, y2);
    }
    return 70.0 * (n0 + n1 + n2);
}

// Points on both sides of zero, on whole numbers (where fastfloor lands one cell low), at
// terrain spacing and far out where the cell index wraps past 255.
std::vector<std::array<double, 2>> samplePoints() {
    std::vector<std::array<double, 2>> pts = {
        {0, 0}, {1, 0}, {0, 1}, {-1, -1}, {-2, 3}, {0.5, 0.5}, {1e-12, -1e-12}, {-0.0, 0.0},
        {300.25, -700.5}, {-1e5 + 0.3, 2e5 + 0.7}};
    // Adds 81 × 81 points; the small cross terms shear the grid so that its rows and columns do
    // not run parallel to the axes.
    for (int r = -40; r <= 40; ++r) {
        for (int c = -40; c <= 40; ++c) pts.push_back({c * 0.37 + 0.011 * r, r * 0.41 - 0.007 * c});
    }
    return pts;
}

TEST_F(SimplexFieldTest, FastfloorPutsZeroAndNegativeWholesOneCellLow) {
    const struct {
        double x;
        int expected;
    } cases[] = {{2.7, 2}, {-0.5, -1}, {0.0, -1}, {-2.0, -3}, {-2.3, -3}, {1.0, 1}, {0.2, 0}};
    // Positive values are truncated; zero and below are truncated and then lowered by one, so −2.3
    // gives −2 − 1 = −3, and −2.0 gives −3 as well.
    for (const auto& c : cases) EXPECT_EQ(SimplexField::fastfloor(c.x), c.expected) << c.x;
}

TEST_F(SimplexFieldTest, ReferenceTables) {
    EXPECT_EQ((std::array{SimplexField::grad3[0][0], SimplexField::grad3[0][1], SimplexField::grad3[0][2]}),
              (std::array{1, 1, 0}));
    EXPECT_EQ((std::array{SimplexField::grad3[11][0], SimplexField::grad3[11][1], SimplexField::grad3[11][2]}),
              (std::array{0, -1, -1}));

    const auto g4 = [](int n) {
        const int* g = SimplexField::grad4[n];
        return std::array{g[0], g[1], g[2], g[3]};
    };
    EXPECT_EQ(g4(0), (std::array{0, 1, 1, 1}));
    EXPECT_EQ(g4(9), (std::array{1, 0, 1, -1}));
    EXPECT_EQ(g4(31), (std::array{-1, -1, -1, 0}));
    // The zero component moves one axis on after eight entries: axis 0 for entries 0 to 7, axis 3
    // for 24 to 31.
    for (int n = 0; n < 32; ++n) EXPECT_EQ(SimplexField::grad4[n][n / 8], 0) << "entry " << n;

    const auto sx = [](int n) {
        const int* e = SimplexField::simplex[n];
        return std::array{e[0], e[1], e[2], e[3]};
    };
    EXPECT_EQ(sx(0), (std::array{0, 1, 2, 3}));
    EXPECT_EQ(sx(7), (std::array{1, 2, 3, 0}));
    EXPECT_EQ(sx(26), (std::array{1, 3, 0, 2}));
    EXPECT_EQ(sx(48), (std::array{2, 0, 1, 3}));
    EXPECT_EQ(sx(63), (std::array{3, 2, 1, 0}));
    EXPECT_EQ(sx(2), (std::array{0, 0, 0, 0}));
    int used = 0;
    for (int n = 0; n < 64; ++n) {
        const int* e = SimplexField::simplex[n];
        if (e[0] + e[1] + e[2] + e[3] == 0) continue;
        ++used;
        // every used entry ranks the four axes 0..3
        EXPECT_EQ(e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3], 14) << "entry " << n;
    }
    EXPECT_EQ(used, 24);
}

TEST_F(SimplexFieldTest, SeedingDrawsTheTableFromTheGlobalGenerator) {
    const int seed = 31337;
    sr::Random::initState(seed);
    std::array<int, 256> expected{};
    for (int& v : expected) v = static_cast<int>(std::floor(sr::Random::value() * 256.0f));
    // Taken before seed() restarts the generator, for comparison with the first draw after it.
    const float nextDraw = sr::Random::value();

    SimplexField::seed(seed);
    // the generator is left right after the 256 table draws, so later draws follow the seed
    EXPECT_EQ(sr::Random::value(), nextDraw);
    EXPECT_EQ(SimplexField::seed(), seed);
    const auto perm = SimplexField::perm();
    // The second half repeats the first, so a lookup at ii + perm[jj] needs no further wrap.
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(perm[i], expected[i]) << i;
        ASSERT_EQ(perm[i + 256], perm[i]) << i;
    }
}

TEST_F(SimplexFieldTest, SameSeedGivesSameTableAndValues) {
    SimplexField::seed(77);
    const std::vector<int> table(SimplexField::perm().begin(), SimplexField::perm().end());
    const double a = SimplexField::Noise(3.3, -1.7);
    const double b = SimplexField::NoiseCombinedOctaves(-12.5, 40.25);

    SimplexField::seed(78);
    // Rules out a seed that is ignored, with which the equalities below would hold too.
    EXPECT_NE(std::vector<int>(SimplexField::perm().begin(), SimplexField::perm().end()), table);

    SimplexField::seed(77);
    EXPECT_EQ(std::vector<int>(SimplexField::perm().begin(), SimplexField::perm().end()), table);
    EXPECT_EQ(bits(SimplexField::Noise(3.3, -1.7)), bits(a));
    EXPECT_EQ(bits(SimplexField::NoiseCombinedOctaves(-12.5, 40.25)), bits(b));
}

TEST_F(SimplexFieldTest, NoiseIsZeroAtTheOriginForEverySeed) {
    for (int seed : {0, 1, 42, 999999, -5}) {
        SimplexField::seed(seed);
        forEachKernel([&] {
            // Since fastfloor(0) is −1, the origin falls in cell (−1, −1) with x0 = y0 = 0.577.
            // The first two corners are then out of range, and the third lies on the point itself,
            // where the dot product is zero.
            EXPECT_EQ(SimplexField::Noise(0.0, 0.0), 0.0) << "seed " << seed;
            EXPECT_EQ(SimplexField::NoiseCombinedOctaves(0.0, 0.0), 0.0) << "seed " << seed;
        });
        // Skewing in these dimensions may leave a rounding residue, hence a tolerance in place of
        // exact zero.
        EXPECT_NEAR(SimplexField::Noise(0.0, 0.0, 0.0), 0.0, 1e-12) << "seed " << seed;
        EXPECT_NEAR(SimplexField::Noise(0.0, 0.0, 0.0, 0.0), 0.0, 1e-12) << "seed " << seed;
    }
}

TEST_F(SimplexFieldTest, OneDimensionalNoiseIsTwoDimensionalAtZero) {
    forEachKernel([] {
        for (double x : {-3.75, -1.0, 0.0, 0.3, 2.0, 17.125, 1234.5}) {
            EXPECT_EQ(bits(SimplexField::Noise(x)), bits(SimplexField::Noise(x, 0.0))) << x;
            EXPECT_EQ(bits(SimplexField::NoiseCombinedOctaves(x)),
                      bits(SimplexField::NoiseCombinedOctaves(x, 0.0))) << x;
        }
    });
}

TEST_F(SimplexFieldTest, TwoDimensionalNoiseMatchesTheTextbookAlgorithm) {
    for (int seed : {2024, 7}) {
        SimplexField::seed(seed);
        forEachKernel([] {
            // Counted instead of asserted per point, so a broken kernel gives one failure line and
            // not thousands.
            int mismatches = 0;
            for (const auto& p : samplePoints()) {
                if (bits(SimplexField::Noise(p[0], p[1])) != bits(textbookNoise2(p[0], p[1]))) ++mismatches;
            }
            EXPECT_EQ(mismatches, 0);
        });
    }
}

TEST_F(SimplexFieldTest, WrittenTableIsUsedAndKeptInsideByteRange) {
    std::array<int, 512> table{};
    // 37 is odd, so the first 256 entries hold each byte value once and the second 256 repeat
    // them. The two writes below break that repetition: entries 261 and 265 keep 196 and 88.
    for (int i = 0; i < 512; ++i) table[i] = (i * 37 + 11) % 256;
    table[5] = 300;   // reduced to 44
    table[9] = -1;    // reduced to 255
    SimplexField::perm(table);

    const auto perm = SimplexField::perm();
    EXPECT_EQ(perm[0], 11);
    EXPECT_EQ(perm[5], 44);
    EXPECT_EQ(perm[9], 255);
    forEachKernel([] {
        for (const auto& p : samplePoints()) {
            ASSERT_EQ(bits(SimplexField::Noise(p[0], p[1])), bits(textbookNoise2(p[0], p[1])))
                << p[0] << ", " << p[1];
        }
    });
}

// Pinned outputs on a fixed table, so a slipped constant in the 3D or 4D skew, corner offsets
// or scale factors shows, however small its effect.
TEST_F(SimplexFieldTest, ThreeAndFourDimensionalValuesArePinned) {
    // Writing the table directly makes the pinned numbers independent of the random generator.
    std::array<int, 512> table{};
    for (int i = 0; i < 512; ++i) table[i] = (i * 37 + 11) % 256;
    SimplexField::perm(table);
    const struct {
        double x, y, z, w, noise3, noise4;
    } cases[] = {
        {0.3, -1.7, 2.45, 0.8, -0.90727226852083365, 0.15077249187503375},
        {-5.25, 3.1, -0.6, 7.9, -0.25252620964454758, -0.026796395060199419},
        {12.7, -8.35, 4.05, -2.2, 0.10801232000000055, 0.64032493180078554},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(SimplexField::Noise(c.x, c.y, c.z), c.noise3) << c.x;
        EXPECT_DOUBLE_EQ(SimplexField::Noise(c.x, c.y, c.z, c.w), c.noise4) << c.x;
    }
}

TEST_F(SimplexFieldTest, OctavesAreClampedToOneThroughTen) {
    const struct {
        int written, stored;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {7, 7}, {10, 10}, {15, 10}};
    for (const auto& c : cases) {
        SimplexField::octaves(c.written);
        EXPECT_EQ(SimplexField::octaves(), c.stored) << c.written;
    }
}

TEST_F(SimplexFieldTest, OctaveKIsSampledAtTwoToTheK) {
    // Five differs from the default of four, so the array length must follow the setting.
    SimplexField::octaves(5);
    const double x = 1.37, y = -0.62, z = 2.11, w = -3.05;
    const auto v1 = SimplexField::GetNoiseValues(x, y, z, w, 1);
    const auto v2 = SimplexField::GetNoiseValues(x, y, z, w, 2);
    const auto v3 = SimplexField::GetNoiseValues(x, y, z, w, 3);
    const auto v4 = SimplexField::GetNoiseValues(x, y, z, w, 4);
    ASSERT_EQ(v1.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        // Multiplying by 1, 2, 4, 8 and 16 is exact in binary, so scaling adds no rounding that
        // could upset the bitwise comparison.
        const double f = std::ldexp(1.0, k);
        EXPECT_EQ(bits(v1[k]), bits(SimplexField::Noise(x * f))) << k;
        EXPECT_EQ(bits(v2[k]), bits(SimplexField::Noise(x * f, y * f))) << k;
        EXPECT_EQ(bits(v3[k]), bits(SimplexField::Noise(x * f, y * f, z * f))) << k;
        EXPECT_EQ(bits(v4[k]), bits(SimplexField::Noise(x * f, y * f, z * f, w * f))) << k;
    }
}

TEST_F(SimplexFieldTest, DefaultSumWeighsOctavesEightFourTwoOne) {
    const auto v = SimplexField::GetNoiseValues(5.5, -2.25, 0, 0, 2);
    ASSERT_EQ(v.size(), 4u);
    // With falloff 0.5 the weights are 1/2, 1/4, 1/8 and 1/16; dividing by their sum of 15/16
    // gives 8, 4, 2 and 1 fifteenths.
    EXPECT_NEAR(SimplexField::CombineNoise(v), (8 * v[0] + 4 * v[1] + 2 * v[2] + v[3]) / 15, 1e-15);
}

TEST_F(SimplexFieldTest, StackSumEqualsCombinationOfTheValueArray) {
    forEachKernel([] {
        // The counts lie on and between multiples of four, the number of doubles in an AVX2
        // register.
        for (int octaves : {1, 3, 4, 5, 8, 10}) {
            SimplexField::octaves(octaves);
            int mismatches = 0;
            for (const auto& p : samplePoints()) {
                const double combined = SimplexField::CombineNoise(SimplexField::GetNoiseValues(p[0], p[1], 0, 0, 2));
                if (bits(SimplexField::NoiseCombinedOctaves(p[0], p[1])) != bits(combined)) ++mismatches;
            }
            EXPECT_EQ(mismatches, 0) << octaves << " octaves";
        }
    });
    SimplexField::octaves(4);
    EXPECT_EQ(bits(SimplexField::NoiseCombinedOctaves(1.5, 2.5, 3.5)),
              bits(SimplexField::CombineNoise(SimplexField::GetNoiseValues(1.5, 2.5, 3.5, 0, 3))));
    EXPECT_EQ(bits(SimplexField::NoiseCombinedOctaves(1.5, 2.5, 3.5, 4.5)),
              bits(SimplexField::CombineNoise(SimplexField::GetNoiseValues(1.5, 2.5, 3.5, 4.5, 4))));
}

TEST_F(SimplexFieldTest, OneOctaveSumIsThePlainNoise) {
    // 0.5 × n / 0.5 gives n back exactly, so the normalised sum can be compared bit by bit.
    SimplexField::octaves(1);
    forEachKernel([] {
        for (const auto& p : samplePoints()) {
            ASSERT_EQ(bits(SimplexField::NoiseCombinedOctaves(p[0], p[1])), bits(SimplexField::Noise(p[0], p[1])))
                << p[0] << ", " << p[1];
        }
    });
}

TEST_F(SimplexFieldTest, UnknownDimensionGivesZeros) {
    for (int dimension : {0, 5, -1}) {
        // An unsupported dimension still yields one entry per octave, here the default four.
        const auto v = SimplexField::GetNoiseValues(1.2, 3.4, 5.6, 7.8, dimension);
        EXPECT_EQ(v, std::vector<double>(4, 0.0)) << dimension;
        EXPECT_EQ(SimplexField::CombineNoise(v), 0.0) << dimension;
    }
}

TEST_F(SimplexFieldTest, ShortValueArrayIsNotReadPastItsEnd) {
    SimplexField::octaves(10);
    const std::vector<double> two = {0.4, -0.2};
    // only the two given octaves count: (0.5 * 0.4 + 0.25 * -0.2) / 0.75
    EXPECT_NEAR(SimplexField::CombineNoise(two), 0.2, 1e-15);
    // With no values the weight sum is zero too; the result has to be 0.0 and not the NaN of 0 /
    // 0.
    EXPECT_EQ(SimplexField::CombineNoise({}), 0.0);
}

// Wrong corner offsets or gradient lookups show up as jumps where a walk crosses from one
// simplex into the next; correct noise changes by little over a short step.
TEST_F(SimplexFieldTest, NoiseIsContinuousAndWithinUnitRangeInEveryDimension) {
    const double step = 1e-3;
    for (int dims = 1; dims <= 4; ++dims) {
        double maxJump = 0.0, maxAbs = 0.0;
        const auto at = [dims](double s) {
            // The coordinates move at different rates, so the walk crosses simplex borders at a
            // slant and not along an axis or diagonal. Its 30000 steps take s from 0 to 30.
            const double x = -7.3 + s, y = 2.1 - 0.61 * s, z = 0.4 + 0.37 * s, w = -1.9 + 0.83 * s;
            switch (dims) {
            case 1: return SimplexField::Noise(x);
            case 2: return SimplexField::Noise(x, y);
            case 3: return SimplexField::Noise(x, y, z);
            default: return SimplexField::Noise(x, y, z, w);
            }
        };
        double prev = at(0.0);
        for (int n = 1; n <= 30000; ++n) {
            const double v = at(n * step);
            maxJump = std::max(maxJump, std::abs(v - prev));
            maxAbs = std::max(maxAbs, std::abs(v));
            prev = v;
        }
        EXPECT_LT(maxJump, 0.02) << dims << "D";
        EXPECT_LE(maxAbs, 1.05) << dims << "D";
        EXPECT_GT(maxAbs, 0.4) << dims << "D";  // and it does use the range
    }
}

TEST_F(SimplexFieldTest, ComputeVariantsReportTheMissingProgramAndReturnNothing) {
    const std::vector<float> positions = {0.1f, 0.2f};
    const std::vector<sr::Vec2> positions2 = {{0.1f, 0.2f}};
    const std::vector<sr::Vec3> positions3 = {{0.1f, 0.2f, 0.3f}};
    const std::vector<sr::Vec4> positions4 = {{0.1f, 0.2f, 0.3f, 0.4f}};

    // The capture has to start before the first call, since each of the six is expected to write
    // its message to stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(SimplexField::GetNoiseRenderTexture(64, 64, 0, 0, 0.01f, true), nullptr);
    EXPECT_EQ(SimplexField::GetNoiseTexture(64, 64, 0, 0, 0.01f, true), nullptr);
    EXPECT_TRUE(SimplexField::NoiseArrayGPU(positions, 0.01f, false).empty());
    EXPECT_TRUE(SimplexField::NoiseArrayGPU(positions2, 0.01f, false).empty());
    EXPECT_TRUE(SimplexField::NoiseArrayGPU(positions3, 0.01f, false).empty());
    EXPECT_TRUE(SimplexField::NoiseArrayGPU(positions4, 0.01f, false).empty());
    const std::string log = testing::internal::GetCapturedStderr();

    int reports = 0;
    // Resuming at + 1 moves on to the next occurrence; two texture calls and four array calls make
    // the six expected.
    for (std::size_t at = log.find(SimplexField::noShaderMsg); at != std::string::npos;
         at = log.find(SimplexField::noShaderMsg, at + 1)) {
        ++reports;
    }
    EXPECT_EQ(reports, 6);
}

} // namespace
