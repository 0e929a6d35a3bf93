// The game's own single-precision trigonometry, in place of the C library's.
//
// C libraries round the last bit of sinf, atan2f and their kin differently: glibc and the
// browser build's musl disagree on a few inputs in a million, and glibc itself picks an FMA
// variant on newer CPUs at run time. The game steps the same battle from the same seed, and a
// last-bit difference in a rotation grows into a different flight within a minute. These
// bodies use only + - * /, floor, fmod and sqrt, which IEEE 754 defines to the bit, evaluated
// in double and rounded once to float, so every platform gets the same float.
//
// They are defined under the C library's own names, so that every caller takes them: the
// game, glm's inline helpers, and Bullet (linked statically in the browser, and on the
// desktop bound to the program's definitions ahead of libm's by the dynamic linker).
// Double-precision functions stay the library's: only sound synthesis uses them.
#include <cmath>
#include <cstdint>
#include <cstring>

// As the C library declares them: glibc's headers say noexcept, musl's do not.
#if defined(__GLIBC__)
#define SR_LIBM_NOEXCEPT noexcept
#else
#define SR_LIBM_NOEXCEPT
#endif

namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPio2 = 1.57079632679489655800e+00;
constexpr double kPio4 = 7.85398163397448278999e-01;
constexpr double kPio6 = 5.23598775598298815659e-01;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kTwoPi = 6.28318530717958623200e+00;
// pi/2 in two parts: the first has 33 significant bits, so n * kPio2Hi is exact for n < 2^20.
constexpr double kPio2Hi = 1.57079632673412561417e+00;
constexpr double kPio2Lo = 6.07710050650619224932e-11;
constexpr double kSqrt3 = 1.73205080756887719318e+00;
constexpr double kTanPi12 = 2.67949192431122695575e-01;  // tan(pi/12)
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
// Below this |x| (2^-12), sin, tan, atan and tanh of x round to x itself in float.
constexpr double kTiny = 2.44140625e-04;

// sin and cos on [-pi/4, pi/4]: Taylor series to degree 13 and 14, far past float's precision.
double sinKernel(double r) {
    const double z = r * r;
    return r + r * z * (-1.0 / 6.0 + z * (1.0 / 120.0 + z * (-1.0 / 5040.0 + z * (1.0 / 362880.0 +
               z * (-1.0 / 39916800.0 + z * (1.0 / 6227020800.0))))));
}
double cosKernel(double r) {
    const double z = r * r;
    return 1.0 + z * (-1.0 / 2.0 + z * (1.0 / 24.0 + z * (-1.0 / 720.0 + z * (1.0 / 40320.0 +
               z * (-1.0 / 3628800.0 + z * (1.0 / 479001600.0 + z * (-1.0 / 87178291200.0)))))));
}

// x = n * pi/2 + r with |r| <= pi/4 (a hair more after rounding); returns n mod 4.
int reduce(double x, double& r) {
    // Far out a float has no fraction of a turn left that means anything; fmod is exact, so
    // even there every platform lands on the same r.
    if (std::fabs(x) > 1.0e6) x = std::fmod(x, kTwoPi);
    const double n = std::floor(x * kTwoOverPi + 0.5);
    r = (x - n * kPio2Hi) - n * kPio2Lo;
    const auto q = static_cast<std::int64_t>(n);
    return static_cast<int>(q & 3);
}

void sinCos(double x, double& s, double& c) {
    double r = 0.0;
    const int q = reduce(x, r);
    const double sk = sinKernel(r), ck = cosKernel(r);
    switch (q) {
        case 0: s = sk; c = ck; break;
        case 1: s = ck; c = -sk; break;
        case 2: s = -sk; c = -ck; break;
        default: s = -ck; c = sk; break;
    }
}

// atan for t >= 0 (or NaN).
double atanPositive(double t) {
    bool inverted = false, shifted = false;
    if (t > 1.0) {
        t = 1.0 / t;
        inverted = true;
    }
    if (t > kTanPi12) {  // atan t = pi/6 + atan((t*sqrt3 - 1) / (t + sqrt3))
        t = (t * kSqrt3 - 1.0) / (t + kSqrt3);
        shifted = true;
    }
    // |t| <= tan(pi/12): the alternating series to t^25 leaves an error below 1e-16. Its
    // coefficients are the same correctly rounded quotients whether divided here or by the
    // compiler, so the table changes no bit, only the twelve divisions a call.
    static constexpr double kCoefficients[13] = {
        0.0,          -1.0 / 3.0,  1.0 / 5.0,  -1.0 / 7.0,  1.0 / 9.0,  -1.0 / 11.0, 1.0 / 13.0,
        -1.0 / 15.0, 1.0 / 17.0, -1.0 / 19.0, 1.0 / 21.0, -1.0 / 23.0, 1.0 / 25.0};
    const double z = t * t;
    double sum = 0.0;
    for (int k = 12; k >= 1; --k) sum = z * (kCoefficients[k] + sum);
    double a = t + t * sum;
    if (shifted) a += kPio6;
    if (inverted) a = kPio2 - a;
    return a;
}

double atan2Double(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (y == 0.0) return (x > 0.0 || (x == 0.0 && !std::signbit(x))) ? y : std::copysign(kPi, y);
    if (x == 0.0) return std::copysign(kPio2, y);
    if (std::isinf(x)) {
        if (std::isinf(y)) return std::copysign(x > 0.0 ? kPio4 : 3.0 * kPio4, y);
        return x > 0.0 ? std::copysign(0.0, y) : std::copysign(kPi, y);
    }
    if (std::isinf(y)) return std::copysign(kPio2, y);
    double a = atanPositive(std::fabs(y) / std::fabs(x));
    if (x < 0.0) a = kPi - a;
    return std::copysign(a, y);
}

// e^v for |v| < 700: v = k ln2 + r, Taylor series of e^r to degree 13, scaled by 2^k.
double expDouble(double v) {
    const double k = std::floor(v * kInvLn2 + 0.5);
    const double r = (v - k * kLn2Hi) - k * kLn2Lo;
    double p = 1.0;
    for (int i = 13; i >= 1; --i) p = 1.0 + r * p / i;
    return std::ldexp(p, static_cast<int>(k));
}

float nan(float x) { return x - x; }

}  // namespace

extern "C" {

float sinf(float x) SR_LIBM_NOEXCEPT {
    if (!std::isfinite(x)) return nan(x);
    if (std::fabs(x) < kTiny) return x;
    double s, c;
    sinCos(x, s, c);
    return static_cast<float>(s);
}

float cosf(float x) SR_LIBM_NOEXCEPT {
    if (!std::isfinite(x)) return nan(x);
    double s, c;
    sinCos(x, s, c);
    return static_cast<float>(c);
}

void sincosf(float x, float* sinOut, float* cosOut) SR_LIBM_NOEXCEPT {
    if (!std::isfinite(x)) {
        *sinOut = *cosOut = nan(x);
        return;
    }
    double s, c;
    sinCos(x, s, c);
    *sinOut = std::fabs(x) < kTiny ? x : static_cast<float>(s);
    *cosOut = static_cast<float>(c);
}

float tanf(float x) SR_LIBM_NOEXCEPT {
    if (!std::isfinite(x)) return nan(x);
    if (std::fabs(x) < kTiny) return x;
    double s, c;
    sinCos(x, s, c);
    return static_cast<float>(s / c);
}

float atanf(float x) SR_LIBM_NOEXCEPT {
    if (std::fabs(x) < kTiny) return x;  // NaN falls through and stays NaN
    return static_cast<float>(std::copysign(atanPositive(std::fabs(static_cast<double>(x))), static_cast<double>(x)));
}

float atan2f(float y, float x) SR_LIBM_NOEXCEPT { return static_cast<float>(atan2Double(y, x)); }

float asinf(float x) SR_LIBM_NOEXCEPT {
    if (std::fabs(x) < kTiny) return x;
    if (!(std::fabs(x) <= 1.0f)) return (x - x) / (x - x);  // NaN, as the library gives
    const double d = x;
    return static_cast<float>(atan2Double(d, std::sqrt((1.0 - d) * (1.0 + d))));
}

float acosf(float x) SR_LIBM_NOEXCEPT {
    if (!(std::fabs(x) <= 1.0f)) return (x - x) / (x - x);
    const double d = x;
    return static_cast<float>(atan2Double(std::sqrt((1.0 - d) * (1.0 + d)), d));
}

float tanhf(float x) SR_LIBM_NOEXCEPT {
    if (std::fabs(x) < kTiny) return x;
    if (std::isnan(x)) return x;
    if (std::fabs(x) > 9.1f) return std::copysign(1.0f, x);  // within half a float step of 1
    const double e = expDouble(2.0 * std::fabs(static_cast<double>(x)));
    return static_cast<float>(std::copysign((e - 1.0) / (e + 1.0), static_cast<double>(x)));
}

float hypotf(float x, float y) SR_LIBM_NOEXCEPT {
    if (std::isinf(x) || std::isinf(y)) return HUGE_VALF;
    const double dx = x, dy = y;  // products of floats are exact in double
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

}  // extern "C"
