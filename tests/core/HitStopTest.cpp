#include <gtest/gtest.h>

#include "core/HitStop.h"

using sr::HitStop;

namespace {

struct HitStopTest : ::testing::Test {
    void SetUp() override { HitStop::clear(); }
    void TearDown() override { HitStop::clear(); }
    // Game seconds of `frames` frames of 1/60 s of wall time.
    static double run(int frames) {
        double sum = 0.0;
        for (int i = 0; i < frames; ++i) sum += HitStop::stretch(1.0f / 60.0f);
        return sum;
    }
};

TEST_F(HitStopTest, SlowsTheFramesForItsWallTimeThenLetsGo) {
    EXPECT_FLOAT_EQ(HitStop::stretch(0.016f), 0.016f) << "no stop: frames pass as they are";
    HitStop::request(0.1f, 0.1f);
    EXPECT_TRUE(HitStop::active());
    // 0.1 s of wall time at a tenth of the pace, then a tenth of a second at full pace.
    EXPECT_NEAR(run(12), 0.1 * 0.1 + 0.1, 1e-5);
    EXPECT_FALSE(HitStop::active());
    EXPECT_NEAR(run(6), 0.1, 1e-5);
}

TEST_F(HitStopTest, OverlappingStopsKeepTheLongerAndTheSlower) {
    HitStop::request(0.05f, 0.5f);
    HitStop::request(0.02f, 0.1f);   // shorter but slower: the pace drops, the time stays
    EXPECT_NEAR(HitStop::stretch(0.05f), 0.05 * 0.1, 1e-6);
    EXPECT_FALSE(HitStop::active());
    HitStop::request(0.0f, 0.0f);    // nothing to stop for
    EXPECT_FALSE(HitStop::active());
    HitStop::request(0.04f, 0.0f);   // a full freeze still ends by the wall clock
    EXPECT_NEAR(HitStop::stretch(0.1f), 0.06, 1e-6) << "the frame's rest runs at the normal pace";
}

}  // namespace
