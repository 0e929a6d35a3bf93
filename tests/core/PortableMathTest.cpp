// The game's own float trigonometry (core/PortableMath.cpp): as accurate as the C library's,
// the library's answers at the edges, and the same bits on every platform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Distance in representable floats (same sign only; the cases below never straddle zero).
std::int64_t ulps(float a, float b) {
    return std::llabs(static_cast<std::int64_t>(bits(a)) - static_cast<std::int64_t>(bits(b)));
}

// Inputs from a fixed generator: the same on every platform, and never constants the
// compiler could fold at build time.
std::vector<float> inputs(float lo, float hi, int n) {
    std::vector<float> v;
    std::uint32_t s = 2463534242u;
    for (int i = 0; i < n; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        v.push_back(lo + (hi - lo) * static_cast<float>(s >> 8) / 16777216.0f);
    }
    return v;
}

struct Unary {
    const char* name;
    float (*fn)(float);
    double (*reference)(double);
    float lo, hi;
};

const Unary kUnary[] = {
    {"sinf", sinf, [](double x) { return std::sin(x); }, -100.0f, 100.0f},
    {"cosf", cosf, [](double x) { return std::cos(x); }, -100.0f, 100.0f},
    {"tanf", tanf, [](double x) { return std::tan(x); }, -1.5f, 1.5f},
    {"asinf", asinf, [](double x) { return std::asin(x); }, -1.0f, 1.0f},
    {"acosf", acosf, [](double x) { return std::acos(x); }, -1.0f, 1.0f},
    {"atanf", atanf, [](double x) { return std::atan(x); }, -50.0f, 50.0f},
    {"tanhf", tanhf, [](double x) { return std::tanh(x); }, -10.0f, 10.0f},
};

}  // namespace

TEST(PortableMath, WithinOneStepOfTheTrueValue) {
    for (const Unary& f : kUnary) {
        SCOPED_TRACE(f.name);
        std::int64_t worst = 0;
        for (float x : inputs(f.lo, f.hi, 200000)) {
            const float want = static_cast<float>(f.reference(x));
            worst = std::max(worst, ulps(f.fn(x), want));
        }
        EXPECT_LE(worst, 1);
    }
    std::int64_t worst = 0;
    const auto ys = inputs(-30.0f, 30.0f, 100000), xs = inputs(-20.0f, 40.0f, 100000);
    for (std::size_t i = 0; i < ys.size(); ++i) {
        worst = std::max(worst, ulps(atan2f(ys[i], xs[i]), static_cast<float>(std::atan2(ys[i], xs[i]))));
        worst = std::max(worst, ulps(hypotf(ys[i], xs[i]), static_cast<float>(std::hypot(ys[i], xs[i]))));
        float s = 0, c = 0;
        sincosf(xs[i], &s, &c);
        EXPECT_EQ(bits(s), bits(sinf(xs[i])));
        EXPECT_EQ(bits(c), bits(cosf(xs[i])));
    }
    EXPECT_LE(worst, 1);
}

TEST(PortableMath, EdgesAsTheLibraryGivesThem) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float pi = static_cast<float>(M_PI), halfPi = static_cast<float>(M_PI / 2);
    volatile float negZero = -0.0f;  // keeps the compiler from answering for the library
    for (float (*fn)(float) : {sinf, cosf, tanf}) {
        EXPECT_TRUE(std::isnan(fn(inf)));
        EXPECT_TRUE(std::isnan(fn(-inf)));
        EXPECT_TRUE(std::isnan(fn(nan)));
    }
    EXPECT_TRUE(std::signbit(sinf(negZero)));
    EXPECT_TRUE(std::signbit(tanf(negZero)));
    EXPECT_TRUE(std::signbit(atanf(negZero)));
    EXPECT_EQ(cosf(negZero), 1.0f);
    EXPECT_TRUE(std::isnan(asinf(1.5f)));
    EXPECT_TRUE(std::isnan(acosf(-1.0001f)));
    EXPECT_EQ(acosf(-1.0f), pi);
    EXPECT_EQ(acosf(1.0f), 0.0f);
    EXPECT_EQ(asinf(1.0f), halfPi);
    EXPECT_EQ(atanf(inf), halfPi);
    EXPECT_EQ(tanhf(40.0f), 1.0f);
    EXPECT_EQ(tanhf(-40.0f), -1.0f);
    EXPECT_EQ(hypotf(inf, nan), inf);
    EXPECT_TRUE(std::isnan(hypotf(3.0f, nan)));
    EXPECT_EQ(hypotf(3.0f, 4.0f), 5.0f);
    // Far from zero there is still an answer, and it is a sine.
    EXPECT_LE(std::fabs(sinf(3.0e7f)), 1.0f);

    struct Atan2Case {
        float y, x, want;
    } cases[] = {
        {0.0f, 1.0f, 0.0f},          {0.0f, -1.0f, pi},        {-0.0f, -1.0f, -pi},
        {0.0f, -0.0f, pi},           {1.0f, 0.0f, halfPi},     {-1.0f, 0.0f, -halfPi},
        {1.0f, inf, 0.0f},           {1.0f, -inf, pi},         {-1.0f, -inf, -pi},
        {inf, inf, pi / 4},          {inf, -inf, 3 * pi / 4},  {-inf, 5.0f, -halfPi},
        {1.0f, 1.0f, pi / 4},        {-1.0f, -1.0f, -3 * pi / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "atan2f(" << c.y << ", " << c.x << ")");
        const float got = atan2f(c.y, c.x);
        EXPECT_LE(ulps(got, c.want), 1);
        EXPECT_EQ(std::signbit(got), std::signbit(c.want));
    }
    EXPECT_TRUE(std::isnan(atan2f(nan, 1.0f)));
}

// The point of these functions: a battle steps the same on the desktop and in the browser.
// The fingerprint below is of their bits over fixed inputs; the desktop and the WebAssembly
// test runs both check it. A deliberate change to the functions changes it (print `h`).
TEST(PortableMath, SameBitsOnEveryPlatform) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](float f) { h = (h ^ bits(f)) * 1099511628211ull; };
    const auto xs = inputs(-400.0f, 400.0f, 50000), us = inputs(-1.0f, 1.0f, 50000);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        mix(sinf(xs[i]));
        mix(cosf(xs[i]));
        mix(tanf(xs[i]));
        mix(atanf(xs[i]));
        mix(atan2f(us[i], xs[i]));
        mix(asinf(us[i]));
        mix(acosf(us[i]));
        mix(tanhf(xs[i] * 0.05f));
        mix(hypotf(us[i], xs[i]));
    }
    EXPECT_EQ(h, 0x6076c36684eee161ull) << std::hex << "fingerprint " << h;
}
