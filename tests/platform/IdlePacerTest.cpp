/*
 * Drives an idle pacer with invented clock times and checks which frames it draws and when its
 * loop may sleep. The table-driven test sends each case's steps through a single pacer, so what a
 * step expects depends on the steps before it. Every step asks for the draw decision first and for
 * the wait second, at the same time. Two further tests cover the timed redraw of an unchanged
 * picture and how far two view poses may differ and still count as the same.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/sdl/IdlePacer.h"

using namespace sr;

namespace {

// A run of frames at 60 Hz through one pacer: what each frame says, and what it must decide.
struct Step {
    // The rows below fill these members by position, so swapping two flags here would still
    // compile but change what the rows mean.
    bool idle, away, exposed;
    // Only a change from one step to the next matters in the rows: going from 1 to 2 stands for a
    // changed HUD.
    std::uint64_t hud;
    float cameraX;  // the camera's position along x; everything else stays
    bool drawn;     // expected: this frame is drawn
    bool sleeps;    // expected: the next frame may wait for an event
};

struct Case {
    // Also becomes the test's name, with punctuation and spaces replaced, so it must stay unique
    // after that.
    const char* name;
    std::vector<Step> steps;
};

class IdlePacerTest : public ::testing::TestWithParam<Case> {};

TEST_P(IdlePacerTest, DrawsWhatChangedAndSleepsOnceSettled) {
    IdlePacer pacer;
    double now = 100.0;
    int i = 0;
    for (const Step& s : GetParam().steps) {
        // Built afresh for each step, so nothing carries over between frames except what the pacer
        // itself remembers.
        IdlePacer::Frame f;
        f.now = now;
        f.idle = s.idle;
        f.away = s.away;
        f.exposed = s.exposed;
        f.hud = s.hud;
        f.view.position = Vec3(s.cameraX, 50.0f, 0.0f);
        f.view.width = 1280;
        f.view.height = 720;
        EXPECT_EQ(pacer.draw(f), s.drawn) << "frame " << i;
        // Asked after draw, so the answer takes this frame's decision into account. Only the sign
        // is checked here; the length of the wait has its own test below.
        EXPECT_EQ(pacer.waitSeconds(now) > 0.0, s.sleeps) << "frame " << i;
        // With a picture drawn at frame 0, a change at frame 1 comes after 1/60 s and is held
        // back, while frame 2 comes after 2/60 = 1/30 s and may draw it.
        now += 1.0 / 60.0;
        ++i;
    }
}

// Frames 1/60 s apart: an idle picture that changes is drawn every other frame (30 a second).
INSTANTIATE_TEST_SUITE_P(
    Frames, IdlePacerTest,
    ::testing::Values(
        Case{"playing draws every frame, moving or not",
             {{false, false, false, 1, 0, true, false},
              {false, false, false, 1, 0, true, false},
              {false, false, false, 2, 5, true, false}}},
        Case{"paused and still: one picture, then sleep",
             {{true, false, false, 1, 0, true, true},
              {true, false, false, 1, 0, false, true},
              {true, false, false, 1, 0, false, true},
              {true, false, false, 1, 0, false, true}}},
        Case{"paused while the camera glides out: followed at half the rate, no sleep",
             {{false, false, false, 1, 0, true, false},
              {true, false, false, 1, 1, false, false},
              {true, false, false, 1, 2, true, false},
              {true, false, false, 1, 3, false, false},
              {true, false, false, 1, 4, true, false},
              {true, false, false, 1, 4, false, true}}},
        Case{"in the background the glide is not followed",
             {{true, true, false, 1, 0, true, true},
              {true, true, false, 1, 1, false, true},
              {true, true, false, 1, 2, false, true},
              {true, true, false, 1, 3, false, true}}},
        Case{"a HUD change is drawn, focused or not, and then the loop sleeps again",
             {{true, true, false, 1, 0, true, true},
              {true, true, false, 1, 0, false, true},
              {true, true, false, 2, 0, true, true},
              {true, true, false, 2, 0, false, true}}},
        Case{"a change within a thirtieth of a second waits for the next frame",
             {{true, false, false, 1, 0, true, true},
              {true, false, false, 2, 0, false, false},
              {true, false, false, 2, 0, true, true}}},
        Case{"lost window contents are drawn again",
             {{true, false, false, 1, 0, true, true},
              {true, false, false, 1, 0, false, true},
              {true, false, true, 1, 0, true, true},
              {true, false, false, 1, 0, false, true}}},
        Case{"unpausing draws at once",
             {{true, false, false, 1, 0, true, true},
              {true, false, false, 1, 0, false, true},
              {false, false, false, 1, 0, true, false}}}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores here: "paused and still: one"
        // becomes "paused_and_still__one". The cast is needed because isalnum is undefined for
        // negative char values.
        for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(IdlePacer, RedrawsAStillPictureEveryHalfSecondAndSleepsUntilThen) {
    IdlePacer pacer;
    IdlePacer::Frame f;
    // The same frame is reused with only its time moved on, so elapsed time is the sole reason for
    // a second draw.
    f.idle = true;
    f.hud = 7;
    f.now = 10.0;
    EXPECT_TRUE(pacer.draw(f));
    EXPECT_NEAR(pacer.waitSeconds(10.0), IdlePacer::kRedrawSeconds, 1e-9);
    f.now = 10.0 + IdlePacer::kRedrawSeconds * 0.9;
    EXPECT_FALSE(pacer.draw(f));
    // A refused draw must not restart the interval: after nine tenths of it, one tenth is left.
    EXPECT_NEAR(pacer.waitSeconds(f.now), IdlePacer::kRedrawSeconds * 0.1, 1e-9);
    // Exactly one full interval later already counts as due.
    f.now = 10.0 + IdlePacer::kRedrawSeconds;
    EXPECT_TRUE(pacer.draw(f));
}

TEST(ViewPose, ToleratesWhatNoPixelShowsAndNothingMore) {
    ViewPose a;
    a.position = Vec3(100.0f, 300.0f, -600.0f);
    a.fieldOfView = 40.0f;
    a.width = 1280;
    a.height = 720;
    ViewPose b = a;
    b.position.x += 0.001f;
    EXPECT_TRUE(a.sameAs(b));
    // Adds to the earlier 0.001, so b is now about 0.051 away from a.
    b.position.x += 0.05f;
    EXPECT_FALSE(a.sameAs(b));
    // Start from a again each time, so that a single field accounts for the difference.
    b = a;
    b.rotation = euler(Vec3(0.0f, 0.1f, 0.0f));
    EXPECT_FALSE(a.sameAs(b));
    b = a;
    b.fieldOfView += 0.5f;
    EXPECT_FALSE(a.sameAs(b));
    b = a;
    b.width = 640;
    EXPECT_FALSE(a.sameAs(b));
}

}  // namespace
