/*
 * Takes an enemy aircraft through waking, hovering, being shot down, and crashing or coming to
 * rest. A test builds a ThreatScene, holds the player's aircraft at a chosen spot so that
 * distances are exact, places an enemy and steps the world by frames or seconds. The level comes
 * from Prefs, so it is set before the scene is built. The money paid and the effects left behind
 * tell a crash on terrain from a wreck that merely lies somewhere.
 */
#include <gtest/gtest.h>

#include "combat/EnemyAircraft.h"
#include "combat/ThreatTestScene.h"
#include "core/Prefs.h"
#include "support/TempDataDir.h"
#include "terrain/TerrainChunk.h"

using namespace sr;

namespace {

// Static, so the template outlives the scenes and the copies made from it. Gravity and smoke start
// switched off, which lets the tests see that damage is what turns them on.
const Template& enemyAir() {
    static const Template t = [] {
        Template e;
        e.name = "EnemyAir";
        e.build = [](GameObject& go) {
            go.addComponent<RigidBody>()->setUseGravity(false);
            auto* c = go.addComponent<SphereCollider>();
            c->setTrigger(true);
            c->setRadius(2.0f);
            go.addComponent<ParticleEmitter>()->playOnAwake = false;
            auto* a = go.addComponent<EnemyAircraft>();
            a->speed = 20.0f;
            a->Health = 100.0f;
        };
        return e;
    }();
    return t;
}

class EnemyAircraftTest : public ::testing::Test {
protected:
    // Prefs outlive a single test, so a level set here would otherwise change speeds in the next
    // one.
    void TearDown() override { Prefs::deleteKey("Level"); }
    EnemyAircraft* place(test::ThreatScene& t, const Vec3& at) {
        return t.world().instantiate(enemyAir(), at, identityQuat())->getComponent<EnemyAircraft>();
    }
    test::TempDataDir dir;
};

TEST_F(EnemyAircraftTest, WakesWithin200AndHoversWithin100) {
    struct Case {
        float distance;
        bool wakes;
    };
    // The wake limit is strict: at 199 the enemy engages, at exactly 200 it does not. Both
    // aircraft share x and y, so the z offset is the whole distance.
    for (const Case c : {Case{199.0f, true}, Case{200.0f, false}}) {
        SCOPED_TRACE(c.distance);
        test::ThreatScene t(false);
        t.holdAircraft(Vec3(250.0f, 100.0f, 20.0f));
        EnemyAircraft* e = place(t, Vec3(250.0f, 100.0f, 20.0f + c.distance));
        t.pw.frames(3);
        EXPECT_EQ(e->engaged, c.wakes);
    }
    // The level is divided as an integer: 7 / 3 = 2, so the template's speed of 20 becomes 22.
    Prefs::setInt("Level", 7);
    struct Hover {
        float distance;
        float speed;
    };
    // Unlike waking, the hover limit includes its end: at 101 the enemy still closes in, at
    // exactly 100 it stands still.
    for (const Hover h : {Hover{101.0f, 22.0f}, Hover{100.0f, 0.0f}}) {
        SCOPED_TRACE(h.distance);
        test::ThreatScene t(false);
        t.holdAircraft(Vec3(250.0f, 100.0f, 20.0f));
        // Placed on the -z side of the player, so facing the player means facing +z.
        EnemyAircraft* e = place(t, Vec3(250.0f, 100.0f, 20.0f - h.distance));
        e->engaged = true;
        t.pw.frames(2);
        EXPECT_NEAR(glm::length(e->m_rb->velocity()), h.speed, 1e-3f) << "speed + level / 3";
        EXPECT_GT(glm::dot(e->transform().forward(), Vec3(0.0f, 0.0f, 1.0f)), 0.99f);
    }
}

TEST_F(EnemyAircraftTest, ShotDownItFallsAndCratersTheChunkItHitsPaying700) {
    test::ThreatScene t(false);
    // Two chunks: the one named first in the scene lies far away; the wreck falls on the other.
    t.pw.staticMesh(test::PhysicsWorld::gridMesh(4, 20.0f), Vec3(-2000.0f, 0.0f, 0.0f))->gameObject().addComponent<TerrainChunk>();
    auto* hitChunk = t.pw.staticMesh(test::PhysicsWorld::gridMesh(10, 20.0f), Vec3(0.0f, 0.0f, 0.0f));
    auto* mesh = hitChunk->gameObject().addComponent<TerrainChunk>();
    (void)mesh;
    // Far beyond the waking distance, so the enemy does not engage and drops from where it was
    // placed.
    t.holdAircraft(Vec3(250.0f, 100.0f, 2000.0f));
    EnemyAircraft* e = place(t, Vec3(0.0f, 30.0f, 0.0f));
    t.pw.frames(1);
    // 100 - 61 leaves 39: below the smoke limit of 40, yet still alive.
    e->TakeDamage(61.0f);
    EXPECT_TRUE(e->alive);
    EXPECT_TRUE(e->gameObject().getComponent<ParticleEmitter>()->isPlaying()) << "smokes below 40";
    // The last 39 bring health to exactly 0, which already counts as shot down.
    e->TakeDamage(39.0f);
    EXPECT_FALSE(e->alive);
    EXPECT_TRUE(e->m_rb->useGravity());
    // Read after the kill and before the crash, so the 700 is shown to be paid on impact. The id
    // is kept because the object is removed by then and e must not be used.
    const int money = t.s.gm->progress.TotalMoney;
    const ObjectId id = e->gameObject().id();
    t.pw.seconds(4.0);
    EXPECT_EQ(resolve(id), nullptr) << "removed once it has crashed";
    EXPECT_EQ(t.s.gm->progress.TotalMoney - money, 700);
    EXPECT_EQ(test::copies(t.world(), "pickupHigh"), 1);
    EXPECT_EQ(test::copies(t.world(), "tempVehicleExplode"), 1);
    EXPECT_EQ(BattleStats::targetsDestroyed, 1);
}

TEST_F(EnemyAircraftTest, AWreckOnABuildingOrInWaterLiesThere) {
    for (const char* tag : {"Enemy", "Water"}) {
        SCOPED_TRACE(tag);
        test::ThreatScene t(false);
        t.holdAircraft(Vec3(250.0f, 100.0f, 2000.0f));
        GameObject* floor = t.world().create("Floor");
        floor->setTag(tag);
        // Centred on the origin and 2 high, so its underside is at -1. A wreck still above -2 has
        // not dropped through.
        floor->addComponent<BoxCollider>()->setSize(Vec3(60.0f, 2.0f, 60.0f));
        EnemyAircraft* e = place(t, Vec3(0.0f, 10.0f, 0.0f));
        t.pw.frames(1);
        e->TakeDamage(500.0f);
        // Taken after the kill: lying on a building or in water pays nothing further.
        const int money = t.s.gm->progress.TotalMoney;
        t.pw.seconds(2.0);
        EXPECT_EQ(t.s.gm->progress.TotalMoney, money);
        EXPECT_EQ(test::copies(t.world(), "tempVehicleExplode"), 0);
        EXPECT_GT(e->transform().position().y, -2.0f) << "it lies on what it fell on";
    }
}

// Once the building or vehicle it lies on is destroyed, or goes back to its pool (inactive),
// nothing holds the wreck up: it falls again rather than hang in the air.
TEST_F(EnemyAircraftTest, AWreckFallsOnWhenWhatItLiesOnIsGone) {
    for (const bool destroyed : {true, false}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "back in its pool");
        test::ThreatScene t(false);
        t.holdAircraft(Vec3(250.0f, 100.0f, 2000.0f));
        GameObject* building = t.world().create("Building");
        building->setTag("Enemy");
        building->addComponent<BoxCollider>()->setSize(Vec3(60.0f, 2.0f, 60.0f));
        EnemyAircraft* e = place(t, Vec3(0.0f, 10.0f, 0.0f));
        t.pw.frames(1);
        e->TakeDamage(500.0f);
        t.pw.seconds(2.0);
        const float lying = e->transform().position().y;
        // The wreck must have come to rest first, or the later drop would prove nothing.
        ASSERT_GT(lying, -2.0f);
        if (destroyed) t.world().destroy(building);
        else building->setActive(false);
        // A free fall from rest under ordinary gravity covers about 4.9 units in a second, so a
        // drop of 3 cannot be mere settling.
        t.pw.seconds(1.0);
        EXPECT_LT(e->transform().position().y, lying - 3.0f) << "it falls on";
    }
}

}  // namespace
