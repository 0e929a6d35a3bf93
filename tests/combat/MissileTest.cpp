/*
 * Flies missiles built from the game's own template and checks what they burst on, the damage they
 * deal, their fuel and speed, and whether a player can escape them. The level is stored in Prefs
 * before the scene is built, since it feeds into the damage. A burst removes the missile, so tests
 * keep its ObjectId and take a null resolve to mean it is gone. Effects, player health and the
 * dodge counter then tell how it ended.
 */
#include <gtest/gtest.h>

#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "combat/Missile.h"
#include "combat/ThreatTestScene.h"
#include "core/Prefs.h"
#include "scenes/ThreatTemplates.h"
#include "support/TempDataDir.h"

using namespace sr;

namespace {

class MissileTest : public ::testing::Test {
protected:
    void TearDown() override { Prefs::deleteKey("Level"); }
    // Points the missile at where the player's aircraft is now; with both at the same x and y it
    // flies straight along z. Damage is overwritten before the first frame runs, and the level
    // bonus comes on top of it.
    GameObject* launchAt(test::ThreatScene& t, const Vec3& from, float damage = 20.0f) {
        const Vec3 p = t.plane->transform().position();
        GameObject* m = t.world().instantiate(scenes::missileTemplate(), from, lookRotation(p - from));
        m->getComponent<Missile>()->Damage = damage;
        return m;
    }
    test::TempDataDir dir;
};

// The level adds 3 damage per step: 20 + 3 * 4 = 32. A hit on the player does not count as dodged,
// and with 68 health left no cause of loss is recorded.
TEST_F(MissileTest, AHitAtLevel4Deals32AndShakesTheCamera) {
    Prefs::setInt("Level", 4);
    test::ThreatScene t;
    t.holdAircraft(Vec3(250.0f, 60.0f, 20.0f));
    GameObject* m = launchAt(t, Vec3(250.0f, 60.0f, -20.0f));
    const ObjectId id = m->id();
    t.pw.seconds(3.0);
    EXPECT_FLOAT_EQ(PlaneController::Health, 100.0f - 32.0f);
    EXPECT_EQ(resolve(id), nullptr);
    EXPECT_EQ(test::copies(t.world(), "tempMissileBlast"), 1);
    EXPECT_EQ(t.s.slot(1)->playCount(), 1u);
    EXPECT_EQ(BattleStats::missilesDodged, 0);
    EXPECT_EQ(BattleStats::causeOfLoss, "");
}

TEST_F(MissileTest, PassesThroughTargetsAndVehiclesButBurstsOnFlaresAndTerrain) {
    struct Case {
        const char* tag;
        bool enemyTarget;
        bool bursts;
    };
    // Enemy appears twice, with and without a GroundTarget, to show that the missile passes
    // through either way.
    const Case cases[] = {{"Enemy", true, false}, {"Enemy", false, false}, {"tree", false, false},
                          {"Water", false, false}, {"Flares", false, true}, {"terrain", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        test::ThreatScene t(false);
        t.holdAircraft(Vec3(250.0f, 60.0f, 200.0f));  // far off: the missile flies on its nose
        GameObject* block = t.world().create("Block");
        block->setTag(c.tag);
        block->transform().setPosition(Vec3(250.0f, 60.0f, 40.0f));
        // Covers z 34 to 46, right across the path from z 0 towards the aircraft at z 200.
        block->addComponent<BoxCollider>()->setSize(Vec3(12.0f));
        if (c.enemyTarget) block->addComponent<GroundTarget>();
        GameObject* m = launchAt(t, Vec3(250.0f, 60.0f, 0.0f));
        const ObjectId id = m->id();
        // The flare and terrain rows burst within this time over the same distance, which shows
        // that the other missiles did reach the block and passed it.
        t.pw.seconds(2.5);
        EXPECT_EQ(resolve(id) == nullptr, c.bursts);
        // The burst happens about 160 units from the aircraft and must not hurt it.
        EXPECT_EQ(PlaneController::Health, 100.0f);
        if (c.bursts) EXPECT_EQ(BattleStats::missilesDodged, 1);
    }
}

// Same rule as against the player: 20 + 3 * 2 = 26 at level 2.
TEST_F(MissileTest, FriendlyTargetsTakeTheHit) {
    Prefs::setInt("Level", 2);
    test::ThreatScene t(false);
    t.holdAircraft(Vec3(250.0f, 60.0f, 200.0f));
    GameObject* friendly = t.world().create("Friendly");
    friendly->setTag("Friendly");
    friendly->transform().setPosition(Vec3(250.0f, 60.0f, 40.0f));
    friendly->addComponent<BoxCollider>()->setSize(Vec3(12.0f));
    auto* target = friendly->addComponent<GroundTarget>();
    target->Health = 300.0f;
    launchAt(t, Vec3(250.0f, 60.0f, 0.0f));
    t.pw.seconds(2.5);
    EXPECT_FLOAT_EQ(target->Health, 300.0f - 26.0f);
}

TEST_F(MissileTest, EveryMissileBurstsAtTheFirstStepAfterTheBattleEnds) {
    test::ThreatScene t(false);
    // Too far to be reached in the few frames of this test, so a missile can vanish only because
    // the battle ended.
    t.holdAircraft(Vec3(250.0f, 60.0f, 2000.0f));
    std::vector<ObjectId> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(launchAt(t, Vec3(250.0f + 30.0f * i, 60.0f, 0.0f))->id());
    t.pw.frames(10);
    // Still flying before the mode changes; otherwise the check after it could pass for the wrong
    // reason.
    for (ObjectId id : ids) ASSERT_NE(resolve(id), nullptr);
    t.s.gm->ChangePlayMode(3);
    t.pw.frames(8);  // time runs at 0.2: a physics step within a few frames
    for (ObjectId id : ids) EXPECT_EQ(resolve(id), nullptr);
    // Missiles ended this way count as dodged, one for each of the five.
    EXPECT_EQ(BattleStats::missilesDodged, 5);
}

TEST_F(MissileTest, FuelRunsOutAfterTenSecondsAtEveryLevel) {
    // A low and a high level, to show that the burning time does not depend on it. The missile is
    // there at 9.9 s and gone by 10.1 s.
    for (int level : {1, 12}) {
        SCOPED_TRACE(level);
        Prefs::setInt("Level", level);
        test::ThreatScene t(false);
        test::PhysicsWorld& pw = t.pw;
        t.plane->gameObject().setTag("Untagged");  // nothing to home on: it flies along +z
        GameObject* m = t.world().instantiate(scenes::missileTemplate(), Vec3(0.0f, 500.0f, 0.0f), identityQuat());
        const ObjectId id = m->id();
        pw.seconds(9.9);
        ASSERT_NE(resolve(id), nullptr);
        pw.seconds(0.2);
        EXPECT_EQ(resolve(id), nullptr);
        // Running dry ends in the same blast effect as a hit, not in a silent removal.
        EXPECT_EQ(test::copies(t.world(), "tempMissileBlast"), 1);
    }
}

TEST_F(MissileTest, FlightSpeedComesFromTheFirstAircraftsSpeedUpgradeWhicheverFlies) {
    ProgressData r = test::aircraftTestRecord();
    // 3 * 5 + 35 gives the 50, and 50 * 27 gives the 1350 expected below.
    r.aircraft[0].upgrades[0] = {{5, 35, 0, 0}, 3};  // 50
    EXPECT_EQ(Missile::speedFromRecord(r), 1350.0f);
    // Selecting another aircraft must leave the result alone, since only the first one's upgrade
    // is read.
    r.SelectedPlane = 1;
    EXPECT_EQ(Missile::speedFromRecord(r), 1350.0f);
    Prefs::setInt("Level", 0);
    test::ThreatScene t(false);
    t.plane->gameObject().setTag("Untagged");
    GameObject* m = t.world().instantiate(scenes::missileTemplate(), Vec3(0.0f, 500.0f, 0.0f), identityQuat());
    t.pw.frames(3);
    // The figure from the record is scaled by 0.02, so 1350 becomes 27 units per second.
    EXPECT_NEAR(m->getComponent<RigidBody>()->velocity().z, 1350.0f * 0.02f, 1e-3f);
}

// What makes the missiles fair: at level 5 one flown straight at hits, one met with a hard
// turn started early mostly misses, and a flare salvo 1 to 2 s before impact stops it.
TEST_F(MissileTest, CanBeDodgedByTurningHardOrByFlares) {
    Prefs::setInt("Level", 5);
    // Launch points relative to the aircraft, roughly 108 to 117 away. That lies outside the 100
    // at which the turn starts, so the missile approaches a little before the defence begins.
    const Vec3 offsets[] = {{0, -60, -100}, {80, -60, -40}, {-80, -80, 20}, {0, -90, 60}, {60, -40, 90}, {0, 0, -110}};
    enum class Defence { None, Turn, Flares };
    // Flies one missile from each offset in a scene of its own and returns how many of the six
    // cost the aircraft health.
    auto hits = [&](Defence defence) {
        int n = 0;
        for (const Vec3& o : offsets) {
            test::ThreatScene t(false);
            auto* col = t.plane->gameObject().getComponent<SphereCollider>();
            col->setRadius(2.0f);  // about a real aircraft's
            Input& in = t.world().input();
            in.autopilotActive = true;
            const Vec3 p = t.plane->transform().position();
            GameObject* m = t.world().instantiate(scenes::missileTemplate(), p + o, lookRotation(-o));
            const ObjectId id = m->id();
            bool flares = false;
            // The id is resolved before each pass, because the missile may have burst in the
            // previous frame and the body dereferences it.
            for (int i = 0; i < 660 && resolve(id); ++i) {
                const float d = glm::length(resolve(id)->transform().position() - t.plane->transform().position());
                // The stick is never released, so the turn goes on even if the distance grows past
                // 100 again.
                if (defence == Defence::Turn && d < 100.0f) in.autopilotStick = Vec2(1.0f, 0.0f);
                // The flag keeps this to one salvo per missile; without it a new one would start
                // on each frame below 30.
                if (defence == Defence::Flares && !flares && d < 30.0f) {
                    flares = true;
                    t.s.gm->startSequence(t.plane->DeployFlares());
                }
                t.pw.frames(1);
            }
            // Adds 1 for a damaged aircraft, however much it lost. Health is static, so it is read
            // while this scene is still the current one.
            n += PlaneController::Health < 100.0f;
        }
        return n;
    };
    // Out of six: flying on must be hit at least 4 times, turning at most twice, and flares must
    // stop them all.
    EXPECT_GE(hits(Defence::None), 4);
    EXPECT_LE(hits(Defence::Turn), 2);
    EXPECT_EQ(hits(Defence::Flares), 0);
}

}  // namespace
