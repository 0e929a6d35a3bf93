/*
 * Runs the aircraft's fuel, bombs, flares and ground alert in a stepped battle scene and checks
 * counts, gauges and health at known times. The fixture's start() saves a record, builds the scene
 * and lets one frame pass; tests then set aircraft fields or button input and advance frames
 * before reading results. Play mode, power-up, health and battle counts are static, so they
 * outlive a world and are reset around each scene. Expected numbers follow from the saved record
 * and the wait between steps.
 */
#include <gtest/gtest.h>

#include "aircraft/AircraftTestScene.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "support/PhysicsWorld.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"

using namespace sr;

namespace {

// Members are built in declaration order and destroyed in reverse, so the data directory exists
// before the world and outlasts it.
class PlaneConsumablesTest : public ::testing::Test {
protected:
    // The record must be written before the scene is built, since the aircraft takes its stats
    // from it when it starts; the closing frame lets that start happen.
    void start(int bayCapacity = 20) {
        test::resetBattleState();
        content::registerGameContent();
        ProgressStore::write(test::aircraftTestRecord(bayCapacity));
        s = test::buildAircraftScene(w);
        plane = s.plane();
        tw.frames(1);
    }
    void TearDown() override { test::resetBattleState(); }
    void hold(bool down) { w.input().screenB0 = down; }

    test::TempDataDir dir;
    test::TestWorld tw;
    World& w = tw.world;
    test::BattleTestScene s;
    PlaneController* plane = nullptr;
};

// A normal step burns 0.012, so going from 100 to below the reserve mark of 5 takes 95 / 0.012 =
// 7916.7, rounded up to 7917 steps.
TEST_F(PlaneConsumablesTest, NormalBurnReachesTheReserveAfter7917StepsAtFullHealth) {
    start();
    BattleManager::CurrentPlayMode = 0;
    int steps = 1;  // the first ran when the aircraft started
    float last = plane->fuel;
    while (plane->fuel >= 5.0f && steps < 9000) {
        tw.frames(1);
        // Steps are seen as changes in fuel. Waits last several frames, so one frame never hides
        // two steps.
        if (plane->fuel != last) ++steps;
        last = plane->fuel;
    }
    EXPECT_EQ(steps, 7917);
    // About 792 s of game time: each 0.1 s wait ends on the first frame at or past it, six
    // or seven frames of 1/60 s.
    EXPECT_GE(w.clock().time, 791.0);
    EXPECT_LE(w.clock().time, 791.7 * 7.0 / 6.0);
    EXPECT_NEAR(s.gm->FuelIndicator->target(), plane->fuel / 100.0f, 1e-5f);
}

TEST_F(PlaneConsumablesTest, ReserveBeepsAndHurtsAndEmptyDamagesOnlyInPlay) {
    struct Case {
        int mode;
        float healthAfter;  // after the tank is dry
    };
    // Both modes pay 4 health for the two reserve steps, which leaves 96 in mode 3; in mode 0 the
    // dry tank takes 100 more, giving -4.
    for (const Case c : {Case{0, -4.0f}, Case{3, 96.0f}}) {
        SCOPED_TRACE(c.mode);
        test::resetBattleState();
        test::TestWorld local;
        auto scene = test::buildAircraftScene(local.world);
        PlaneController* p = scene.plane();
        local.frames(1);
        BattleManager::CurrentPlayMode = c.mode;
        Time::setTimeScale(1.0f);
        p->fuel = 0.05f;  // two reserve steps left
        // The drain begun at start-up has to stop first, or two drains would burn the same tank
        // and the beep count would be off.
        p->stopAllSequences();
        p->startSequence(p->drainFuel());
        // A dry tank in play loses the aircraft: read it through a handle from here on.
        const Ref<PlaneController> plane = p;
        local.seconds(2.5);
        EXPECT_EQ(scene.slot(5)->playCount(), 2u) << "a beep per reserve step";
        EXPECT_FLOAT_EQ(PlaneController::Health, c.healthAfter);
        if (const PlaneController* still = plane.get()) EXPECT_LT(still->fuel, 0.0f);
        else EXPECT_EQ(c.mode, 0) << "only a loss in play removes the aircraft";
    }
}

TEST_F(PlaneConsumablesTest, BayDropsEveryIntervalAndShowsCountOver20ThenRefillsOverCapacity) {
    start(30);
    ASSERT_EQ(plane->NoOfBomb0, 30.0f);
    hold(true);
    tw.frames(1);
    EXPECT_EQ(test::copies(w, "Bomb0"), 1) << "the first bomb falls in the frame of the press";
    // While dropping, the gauge divides by 20 whatever the capacity, so 29 bombs read 1.45; once
    // refilling it divides by the capacity, here 30.
    EXPECT_FLOAT_EQ(s.gm->bomb0Indicator->target(), 29.0f / 20.0f);
    EXPECT_EQ(test::copies(w, "mark"), 1) << "the marker leaves a mark";
    EXPECT_EQ(BattleStats::bombsDropped, 1);
    tw.seconds(1.0);
    // One bomb at the press and five in the following second make 6, leaving 30 - 6 = 24.
    EXPECT_EQ(test::copies(w, "Bomb0"), 6);
    EXPECT_FLOAT_EQ(plane->NoOfBomb0, 24.0f);
    hold(false);
    tw.seconds(0.5);
    EXPECT_GT(plane->NoOfBomb0, 24.0f);
    EXPECT_FLOAT_EQ(s.gm->bomb0Indicator->target(), plane->NoOfBomb0 / 30.0f);
    tw.seconds(3.0);
    EXPECT_EQ(plane->NoOfBomb0, 30.0f) << "refilled up to the capacity, not past it";
    EXPECT_FLOAT_EQ(s.gm->bomb0Indicator->target(), 1.0f);
}

TEST_F(PlaneConsumablesTest, BombsLeaveWithTheAircraftsVelocityOver12) {
    start();
    // No frame may run between this and the drop, because the aircraft sets its own velocity again
    // in each frame.
    plane->planeRB->setVelocity(Vec3(0.0f, 0.0f, 12.0f));
    plane->DropABomb(1);
    GameObject* b = nullptr;
    w.forEachObject([&](GameObject& go) {
        if (go.name() == "Bomb1(Clone)") b = &go;
    });
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->getComponent<RigidBody>()->velocity().z, 10.0f, 1e-4f);
    EXPECT_EQ(plane->NoOfBomb0, 20.0f) << "special bombs change no count";
    EXPECT_EQ(test::copies(w, "mark"), 0) << "and leave no mark";
    plane->DropABomb(7);  // no such template: nothing
    EXPECT_EQ(BattleStats::bombsDropped, 1);
}

// Bombs fall about 0.2 s apart. The 0.1 s before the pause and 0.15 s after it complete one
// interval but not two, so exactly one more bomb falls.
TEST_F(PlaneConsumablesTest, PausingWithTheButtonHeldLetsOneMoreBombFallAfterAFrame) {
    start();
    hold(true);
    tw.frames(1);
    ASSERT_EQ(test::copies(w, "Bomb0"), 1);
    tw.seconds(0.1);
    s.gm->ChangePlayMode(1);
    tw.seconds(0.15);  // the interval ends (in real frames, the pause freezes game time)
    EXPECT_EQ(test::copies(w, "Bomb0"), 1);
    // Game time is frozen: the wait in flight does not end while paused.
    tw.seconds(2.0);
    EXPECT_EQ(test::copies(w, "Bomb0"), 1);
    s.gm->ChangePlayMode(0);
    tw.seconds(0.15);
    EXPECT_EQ(test::copies(w, "Bomb0"), 2);
}

TEST_F(PlaneConsumablesTest, ElectricOnlyChargesHeldButtonBombs) {
    start();
    BattleManager::currentPowerUp = 1;
    hold(true);
    tw.frames(1);
    hold(false);
    plane->DropABomb(1);
    plane->DropABomb(0);
    int charged = 0, plain = 0;
    w.forEachObject([&](GameObject& go) {
        auto* b = go.getComponent<Bomb>();
        if (!b) return;
        auto* trail = go.getComponentInChildren<Trail>(true);
        const bool blue = trail && trail->gradient.front() == Vec4(0.0f, 0.0f, 1.0f, 1.0f) &&
                          trail->gradient.back() == Vec4(1.0f, 0.0f, 0.0f, 0.6f);
        // A bomb with only one of the two marks, blue trail or radius 40, counts in neither group,
        // so a half-applied charge fails the totals.
        if (blue && b->m_blastRadius == 40) ++charged;
        else if (!blue && b->m_blastRadius != 40) ++plain;
    });
    EXPECT_EQ(charged, 1);
    EXPECT_EQ(plain, 2);
}

TEST_F(PlaneConsumablesTest, FlareSalvoThrowsTwentyAndEndsWithTheAircraft) {
    start();
    // The salvo runs on the game manager, so destroying the aircraft does not stop it by itself;
    // the salvo has to notice the loss.
    s.gm->startSequence(plane->DeployFlares());
    tw.seconds(1.0);
    const int halfway = test::copies(w, "flares");
    EXPECT_GE(halfway, 9);
    EXPECT_LE(halfway, 11);
    EXPECT_EQ(BattleStats::flaresUsed, 1);
    plane->destroyAircraft();
    tw.seconds(2.0);
    EXPECT_EQ(test::copies(w, "flares"), halfway) << "a salvo stops once the aircraft is gone";

    // A full salvo elsewhere: 20 flares.
    test::resetBattleState();
    test::TestWorld local;
    auto scene = test::buildAircraftScene(local.world);
    local.frames(1);
    scene.gm->startSequence(scene.plane()->DeployFlares());
    local.seconds(3.0);
    EXPECT_EQ(test::copies(local.world, "flares"), 20);
}

// The upper bound is excluded, leaving 20 equally likely values of which 1 to 9 are positive: 9 /
// 20 = 0.45. The fixed seed makes the result repeatable.
TEST(FlareSideTest, NineInTwentyGoRight) {
    // The side draw of a flare: [-10, 9], right when above 0.
    Random::initState(7);
    int right = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) right += Random::range(-10, 10) > 0;
    EXPECT_NEAR(static_cast<double>(right) / n, 9.0 / 20.0, 0.01);
}

TEST(ProximityAlertTest, BeepsFasterCloserAndStopsWhenTheGroundGoesOrTheProbeObjectDies) {
    test::TempDataDir dir;
    test::resetBattleState();
    content::registerGameContent();
    ProgressStore::write(test::aircraftTestRecord());
    test::PhysicsWorld pw;
    auto s = test::buildAircraftScene(pw.world);
    PlaneController* plane = s.plane();
    pw.frames(1);
    BattleManager::CurrentPlayMode = 0;
    // A floor 15 units under the aircraft, moving with it: beeps every 0.375 s.
    GameObject* floor = pw.world.create("Floor");
    floor->setTag("terrain");
    floor->addComponent<BoxCollider>()->setSize(Vec3(400.0f, 2.0f, 400.0f));
    const Vec3 p = plane->transform().position();
    // The box is 2 thick, so a centre 16 below the aircraft puts its top 15 below.
    floor->transform().setPosition(Vec3(p.x, p.y - 16.0f, p.z));
    pw.frames(2);
    ASSERT_TRUE(plane->panicking);
    const unsigned first = s.slot(5)->playCount();
    pw.seconds(3.0);
    const unsigned beeps = s.slot(5)->playCount() - first;
    // 3 s / 0.375 s gives 8 beeps, with one either way for where the window falls in the rhythm.
    EXPECT_GE(beeps, 7u);
    EXPECT_LE(beeps, 9u);

    // The object under the aircraft vanishes between the probe and the alert's next step:
    // the alert reads the hit through its handle and ends, it never touches the dead collider.
    pw.world.destroy(floor);
    pw.frames(1);
    // Longer than the 0.375 s wait, so the alert surely reaches its next step and finds the ground
    // gone.
    pw.seconds(0.5);
    EXPECT_FALSE(plane->panicking);
    EXPECT_FALSE(plane->RayGoingDownObject);
    test::resetBattleState();
}

}  // namespace
