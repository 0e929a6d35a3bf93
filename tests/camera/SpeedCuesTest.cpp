/*
 * Checks how speed is made visible, by a wider field of view and by streaks of wind. The first
 * test asks the widening rule directly; the other runs SpeedCues in a world, where it follows the
 * body tagged "Player" and drives the Camera and WindStreaks beside it.
 */
#include <gtest/gtest.h>

#include "camera/SpeedCues.h"
#include "core/Physics.h"
#include "core/Render.h"
#include "mission/BattleTestScene.h"
#include "support/TestWorld.h"

using namespace sr;

namespace {

TEST(SpeedCues, WidensWithSpeedAndInADiveNoFurther) {
    // Speed and sink each add their own share. A sink of 0.17 of the cruise speed already gives
    // the full widenInDive, and a negative sink counts as none.
    SpeedCues cues;
    // (speed, sink, degrees wanted)
    const struct {
        float speed, sink, widening;
    } cases[] = {
        {13.0f, 0.0f, cues.widenAtFast * (1.0f / 30.0f)},           // cruise: barely
        {cues.fastSpeed, 0.0f, cues.widenAtFast},                   // the speed power-up
        {200.0f, 0.0f, cues.widenAtFast},                           // and no wider above it
        {cues.cruiseSpeed, cues.cruiseSpeed * 0.17f, cues.widenInDive},  // a full dive at cruise
        {cues.cruiseSpeed, -5.0f, 0.0f},                            // climbing adds nothing
    };
    for (const auto& c : cases) EXPECT_NEAR(cues.widening(c.speed, c.sink), c.widening, 1e-4f) << c.speed << " " << c.sink;
}

// The cues on a camera behind a moving body tagged "Player".
class SpeedCuesWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetBattleState();
        GameObject* plane = w.create("Player");
        plane->setTag("Player");
        body = plane->addComponent<RigidBody>();
        // Gravity would add a sink, and with it the widening of a dive, to a test that is about
        // speed alone.
        body->setUseGravity(false);
        GameObject* cam = w.create("Main Camera");
        cam->setTag("MainCamera");
        camera = cam->addComponent<Camera>();
        streaks = cam->addComponent<WindStreaks>();
        cues = cam->addComponent<SpeedCues>();
    }
    void TearDown() override { test::resetBattleState(); }

    test::TestWorld tw;
    World& w = tw.world;
    RigidBody* body = nullptr;
    Camera* camera = nullptr;
    WindStreaks* streaks = nullptr;
    SpeedCues* cues = nullptr;
};

TEST_F(SpeedCuesWorldTest, FollowTheAircraftInPlayAndFadeOutsideIt) {
    body->setVelocity(Vec3(0.0f, 0.0f, cues->fastSpeed));
    tw.seconds(3.0);
    EXPECT_NEAR(camera->fieldOfViewOffset, cues->widenAtFast, 0.05f);
    EXPECT_NEAR(streaks->strength, 1.0f, 0.01f);
    EXPECT_EQ(streaks->wind, Vec3(0.0f, 0.0f, -cues->fastSpeed));
    EXPECT_EQ(camera->fieldOfView, 60.0f) << "the game's own field of view is left alone";
    // Streaks are born in front of the camera and stay within reach.
    ASSERT_EQ(static_cast<int>(streaks->streaks().size()), streaks->count);
    for (const auto& s : streaks->streaks()) {
        EXPECT_GT(s.position.z, 0.0f);
        EXPECT_LT(glm::length(s.position), streaks->radius * 1.2f + 1e-3f);
    }

    BattleState::CurrentPlayMode = 1;
    // Game time stands still, yet offset and strength must still reach exactly 0, so their fade
    // cannot depend on it. The age of the streaks does, and must not move.
    Time::setTimeScale(0.0f);
    // A copy taken before the three seconds, so the ages can be compared with the later ones.
    const auto frozen = streaks->streaks();
    tw.seconds(3.0);
    EXPECT_EQ(camera->fieldOfViewOffset, 0.0f) << "paused: the view gets its own width back";
    EXPECT_EQ(streaks->strength, 0.0f);
    for (std::size_t i = 0; i < frozen.size(); ++i) EXPECT_EQ(streaks->streaks()[i].age, frozen[i].age) << "air stands still";
}

}  // namespace
