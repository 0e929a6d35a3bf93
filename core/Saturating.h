#pragma once
// Integer sums and truncations that stop at the ends of the int range instead of overflowing:
// for money and the other counters the progress record holds, which a hand-edited record (a
// fortune beyond the int range reads as the largest int) or a long campaign can drive to
// those ends. Overflowing a signed int is undefined behaviour; this keeps the number where it
// was stopped.
#include <cstdint>
#include <limits>

namespace sr {

/// a + b, held within the int range.
constexpr int saturatingAdd(int a, std::int64_t b) {
    constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // |b| beyond twice the int range cannot matter: the sum is at one end either way.
    const std::int64_t c = b < 2 * lo ? 2 * lo : b > 2 * hi ? 2 * hi : b;
    const std::int64_t s = static_cast<std::int64_t>(a) + c;
    return static_cast<int>(s < lo ? lo : s > hi ? hi : s);
}

/// a - b, held within the int range.
constexpr int saturatingSub(int a, int b) { return saturatingAdd(a, -static_cast<std::int64_t>(b)); }

/// v truncated toward zero and held within the int range; NaN gives 0.
constexpr int saturatingInt(double v) {
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace sr
