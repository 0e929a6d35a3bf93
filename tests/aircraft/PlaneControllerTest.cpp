#include <gtest/gtest.h>

#include <cmath>

#include "content/DefaultRecord.h"
#include "core/Prefs.h"
#include "mission/BattleTestScene.h"
#include "progress/ProgressStore.h"
#include "support/BattleFixture.h"
#include "support/PhysicsWorld.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"

using namespace sr;

namespace {

// Aircraft 0 of the test record: speed 50, handling 10, altitude 100, health 100, fuel 100,
// 20 bombs, each reached through a non-zero level so that the integer rule is exercised.
ProgressData testRecord() {
    ProgressData r = content::defaultRecord();
    r.aircraft[0].upgrades = {
        {{5, 35, 0, 0}, 3},   // speed 50
        {{2, 4, 0, 0}, 3},    // handling 10
        {{10, 70, 0, 0}, 3},  // altitude 100
        {{20, 40, 0, 0}, 3},  // health 100
        {{1, 5, 0, 0}, 3},    // blast 8
        {{7, 79, 0, 0}, 3},   // fuel 100
        {{4, 8, 0, 0}, 3},    // bombs 20
    };
    r.SelectedPlane = 0;
    return r;
}

// Euler angles are expected here in 0 to 360, so a nose-up pitch of -10 reads as 350 and is
// brought back to -10. Exactly 180 stays positive.
float wrapSigned(float deg) { return deg > 180.0f ? deg - 360.0f : deg; }

class PlaneControllerTest : public test::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        ProgressStore::write(testRecord());
    }

    // Also points the fixture's plane at the new aircraft, which angles() relies on.
    test::BattleTestScene build(World& world) {
        auto s = test::buildBattleTestScene(world);
        plane = s.plane();
        return s;
    }
    // The stick position stays in force for later frames until it is set again.
    void stick(World& world, float h, float v) {
        world.input().autopilotActive = true;
        world.input().autopilotStick = Vec2(h, v);
    }
    Vec3 angles() const { return plane->transform().eulerAngles(); }

    PlaneController* plane = nullptr;
};

TEST_F(PlaneControllerTest, StartsWithTheUpgradedStatsAtTheLevelsStartPoint) {
    struct Case {
        int level;  // -1: never stored
        float x;
    };
    // From the saturation level on the start point stays where it is there: far levels would
    // put the aircraft millions of units out, where a float no longer holds its position.
    for (const Case c : {Case{-1, 250.0f}, Case{0, 250.0f}, Case{5, 350.0f}, Case{60, 1450.0f}, Case{100000, 1450.0f}}) {
        SCOPED_TRACE(c.level);
        test::resetBattleState();
        Prefs::deleteAll();
        if (c.level >= 0) Prefs::setInt("Level", c.level);
        test::TestWorld local;
        auto s = test::buildBattleTestScene(local.world);
        PlaneController* p = s.plane();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->speed, 50.0f);
        EXPECT_EQ(p->intensity, 10.0f);
        EXPECT_EQ(p->maxHeight, 100.0f);
        EXPECT_EQ(PlaneController::Health, 100.0f);
        EXPECT_FLOAT_EQ(p->fuel, 100.0f - 0.012f) << "the drain burns its first step at once";
        EXPECT_EQ(p->NoOfBomb0, 20.0f);
        EXPECT_EQ(p->transform().position(), Vec3(c.x, 100.0f, 20.0f));
        EXPECT_EQ(p->transform().rotation(), identityQuat());
        EXPECT_FALSE(p->planeRB->useGravity());
        EXPECT_EQ(p->cameraRig.get(), &s.rig->gameObject());
        EXPECT_EQ(s.rig->pl.get(), &p->gameObject());
        EXPECT_EQ(p->yAxis, -1);
    }
}

TEST_F(PlaneControllerTest, FliesForwardAtSpeedPlusBoostTimesTheFixedStep) {
    build(w);
    tw.frames(1);
    EXPECT_NEAR(glm::length(plane->planeRB->velocity()), 13.0f, 1e-4f);  // (50 + 600) × 0.02

    BattleManager::currentPowerUp = 3;
    tw.frames(1);
    EXPECT_NEAR(glm::length(plane->planeRB->velocity()), 41.0f, 1e-4f);  // (50 + 2000) × 0.02
    BattleManager::currentPowerUp = 0;
    tw.frames(1);
    EXPECT_NEAR(glm::length(plane->planeRB->velocity()), 13.0f, 1e-4f);

    // Without health the aircraft keeps its last velocity.
    PlaneController::Health = 0.0f;
    plane->planeRB->setVelocity(Vec3(1.0f, 2.0f, 3.0f));
    tw.frames(1);
    EXPECT_EQ(plane->planeRB->velocity(), Vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(PlaneControllerTest, StickSetsPitchAndBankAndTurnsOnlyOutsideTheDeadZone) {
    struct Case {
        const char* what;
        int yAxis;
        float h, v;
        float pitch, bank, turnPerFrame;
    };
    // Pitch is 10 × yAxis × v, bank is -10 × h, and the turn is 0.5 × h per frame once h leaves
    // the dead zone. Half left with the nose down gives -1 × -0.5 × 10 = 5 of pitch, 5 of bank and
    // -0.25 of turn.
    const Case cases[] = {
        {"stick up is nose up", -1, 0.0f, 1.0f, -10.0f, 0.0f, 0.0f},
        {"inverted pitch", 1, 0.0f, 1.0f, 10.0f, 0.0f, 0.0f},
        {"full right", -1, 1.0f, 0.0f, 0.0f, -10.0f, 0.5f},
        {"half left, nose down", -1, -0.5f, -0.5f, 5.0f, 5.0f, -0.25f},
        {"dead zone: no turn, small pitch and bank", -1, 0.15f, 0.1f, -1.0f, -1.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::resetBattleState();
        // Must precede the build, since the aircraft picks up the inversion when it starts.
        Prefs::setInt("yAxisInverted", c.yAxis);
        test::TestWorld local;
        auto s = test::buildBattleTestScene(local.world);
        plane = s.plane();
        stick(local.world, c.h, c.v);
        local.frames(10);
        const Vec3 e = angles();
        EXPECT_NEAR(wrapSigned(e.x), c.pitch, 1e-3f);
        EXPECT_NEAR(wrapSigned(e.z), c.bank, 1e-3f);
        // Only the turn adds up over the ten frames, to 5 degrees at full right. Pitch and bank
        // follow the stick directly and stay at their one-frame values.
        EXPECT_NEAR(wrapSigned(e.y), 10 * c.turnPerFrame, 1e-3f);
        EXPECT_FLOAT_EQ(plane->EngineSound->pitch, 1.0f - 0.5f * std::abs(c.h + c.v));
    }
    // Preferences are not tied to a world, so the key is removed lest it invert the pitch in a
    // later test.
    Prefs::deleteKey("yAxisInverted");
}

TEST_F(PlaneControllerTest, EitherBombKeyHoldsTheButtonUntilBothAreReleased) {
    build(w);
    w.input().setKey("f", true);
    w.input().screenB0 = true;
    tw.frames(2);
    EXPECT_TRUE(plane->HoldButton);
    // With the key up and the screen button still down, the hold must survive; an aircraft that
    // reacted to a single release would stop bombing here.
    w.input().setKey("f", false);
    tw.frames(1);
    EXPECT_TRUE(plane->HoldButton);
    w.input().screenB0 = false;
    tw.frames(1);
    EXPECT_FALSE(plane->HoldButton);
}

TEST_F(PlaneControllerTest, CeilingFloorAndPlayArea) {
    build(w);
    // Above twice the altitude stat: held at the ceiling, x and z kept, still pitching.
    plane->transform().setPosition(Vec3(10.0f, 250.0f, 30.0f));
    stick(w, 0.0f, 1.0f);
    tw.frames(1);
    EXPECT_EQ(plane->transform().position(), Vec3(10.0f, 200.0f, 30.0f));
    EXPECT_NEAR(wrapSigned(angles().x), -10.0f, 1e-3f);

    // Below the floor: 500 damage in every frame (outside play, so it is not lost at once).
    BattleManager::CurrentPlayMode = 3;
    plane->transform().setPosition(Vec3(10.0f, -60.0f, 30.0f));
    tw.frames(2);
    EXPECT_EQ(PlaneController::Health, 100.0f - 1000.0f);
    PlaneController::Health = 100.0f;
    BattleManager::CurrentPlayMode = 0;

    // Outside the square: turned to face the centre point.
    stick(w, 0.0f, 0.0f);
    plane->transform().setPosition(Vec3(900.0f, 100.0f, 0.0f));
    tw.frames(1);
    const Vec3 toCentre = glm::normalize(Vec3(0.0f, 50.0f, 0.0f) - Vec3(900.0f, 100.0f, 0.0f));
    EXPECT_GT(glm::dot(plane->transform().forward(), toCentre), 0.9999f);
    // Still outside, a hard right stick cannot turn it away: it is pointed home every frame.
    stick(w, 1.0f, 0.0f);
    tw.frames(5);
    EXPECT_NEAR(angles().y, 270.0f, 1e-2f);
    EXPECT_GT(glm::dot(plane->transform().forward(), toCentre), 0.9999f);
}

TEST_F(PlaneControllerTest, RestartingRunsExactlyOneFuelDrain) {
    build(w);
    tw.frames(1);
    const std::size_t running = w.sequenceCount();
    // Each restart has to end the previous drain before beginning its own. If it did not, three
    // restarts would leave three more sequences than before.
    for (int i = 0; i < 3; ++i) plane->StartPlane();
    tw.frames(1);
    EXPECT_EQ(w.sequenceCount(), running);
}

TEST(PlaneControllerPhysicsTest, ProbesTheGroundAndPlacesTheImpactPredictor) {
    test::TempDataDir dir;
    test::resetBattleState();
    content::registerGameContent();
    ProgressStore::write(testRecord());
    test::PhysicsWorld pw;
    // Ground under the start point only: x 0..500, z -100..400.
    pw.staticMesh(test::PhysicsWorld::gridMesh(10, 50.0f), Vec3(250.0f, 0.0f, 150.0f));
    auto s = test::buildBattleTestScene(pw.world);
    PlaneController* plane = s.plane();
    pw.frames(30);

    const Vec3 p = plane->transform().position();
    ASSERT_TRUE(plane->RayGoingDown);
    EXPECT_NEAR(plane->RayGoingDown.distance, p.y, 1e-2f);
    EXPECT_GT(p.z, 20.0f) << "the body moved forward";
    const Vec3 v = plane->planeRB->velocity();
    const Vec3 expected = p + plane->transform().forward() +
                          v * 0.02f * std::sqrt(0.204f * plane->RayGoingDown.distance) * 38.0f;
    const Vec3 marker = s.predictor->transform().position();
    EXPECT_NEAR(marker.x, expected.x, 1e-2f);
    EXPECT_NEAR(marker.y, expected.y, 1e-2f);
    EXPECT_NEAR(marker.z, expected.z, 1e-2f);

    // Off the edge of the ground the probe finds nothing: a zero record, the predictor
    // one unit ahead.
    plane->transform().setPosition(Vec3(700.0f, 100.0f, 0.0f));
    plane->transform().setRotation(identityQuat());
    pw.world.input().autopilotActive = true;
    pw.frames(1);
    EXPECT_FALSE(plane->RayGoingDown);
    EXPECT_EQ(plane->RayGoingDown.distance, 0.0f);
    const Vec3 q = plane->transform().position();
    EXPECT_LT(glm::length(s.predictor->transform().position() - (q + plane->transform().forward())), 1e-3f);
    test::resetBattleState();
}

}  // namespace
