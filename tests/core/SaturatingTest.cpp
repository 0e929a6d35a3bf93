/*
 * Pins saturatingAdd, saturatingSub and saturatingInt to clamping at INT_MIN and INT_MAX instead
 * of wrapping.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "core/Saturating.h"

using namespace sr;

TEST(Saturating, SumsAndTruncationsStopAtTheEndsOfTheIntRange) {
    // The second operand is 64-bit, so 3000000000 arrives whole and -7 plus it clamps to INT_MAX;
    // narrowed to int first, it would turn negative.
    struct Sum {
        int a;
        std::int64_t b;
        int expected;
    } sums[] = {
        {1000, 700, 1700},
        {INT_MAX, 700, INT_MAX},
        {INT_MAX - 5, 5, INT_MAX},
        {INT_MIN, -1, INT_MIN},
        {INT_MAX, INT_MIN, -1},
        {0, INT64_MAX, INT_MAX},
        {0, INT64_MIN, INT_MIN},
        {-7, 3000000000LL, INT_MAX},
    };
    for (const Sum& s : sums) {
        SCOPED_TRACE(std::to_string(s.a) + " + " + std::to_string(s.b));
        EXPECT_EQ(saturatingAdd(s.a, s.b), s.expected);
    }
    EXPECT_EQ(saturatingSub(INT_MAX, INT_MIN), INT_MAX) << "a negative price does not wrap the money round";
    EXPECT_EQ(saturatingSub(INT_MIN, 1), INT_MIN);
    EXPECT_EQ(saturatingSub(500, 125), 375);

    // Fractions drop toward zero, so -1.9 gives -1 and not -2; NaN, which has no end to clamp to,
    // gives 0.
    struct Truncation {
        double v;
        int expected;
    } truncations[] = {{150.6, 150}, {-1.9, -1}, {3e9, INT_MAX}, {-3e9, INT_MIN}, {HUGE_VAL, INT_MAX}, {NAN, 0}};
    for (const Truncation& t : truncations) {
        SCOPED_TRACE(t.v);
        EXPECT_EQ(saturatingInt(t.v), t.expected);
    }
}
