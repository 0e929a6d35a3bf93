/*
 * Runs GroundVehicles in a ThreatScene with flat ground and checks how they drive, take damage,
 * pay out, drop pickups and find lost ground again. Vehicles are spawned from templates kept per
 * tag and health, so a destroyed one goes back to a pool that a later spawn or check can reach.
 * The tests run the physics world and then read the vehicle's position and NextPos, the manager's
 * progress and the battle statistics.
 */
#include <gtest/gtest.h>

#include "combat/GroundVehicle.h"
#include "combat/ThreatTestScene.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "support/TempDataDir.h"

using namespace sr;

namespace {

// Gives one template per tag and health, so that repeated calls reach the same pool. The health is
// cut to a whole number for the name: "Enemy" with 150 becomes "Vehicle Enemy150", so healths that
// differ only after the point share a template.
const Template& vehicleTemplate(const char* tag, float health) {
    // Held by pointer, so that references already handed out stay valid when the vector grows.
    static std::vector<std::unique_ptr<Template>> all;
    const std::string name = std::string("Vehicle ") + tag + std::to_string(static_cast<int>(health));
    for (auto& t : all)
        if (t->name == name) return *t;
    auto t = std::make_unique<Template>();
    t->name = name;
    t->tag = tag;
    t->build = [health](GameObject& go) {
        go.addComponent<BoxCollider>()->setSize(Vec3(2.0f));
        // Off at the start, so that the smoke seen in the damage test can only come from the
        // damage.
        go.addComponent<ParticleEmitter>()->playOnAwake = false;
        auto* nav = go.addComponent<GroundVehicle>();
        nav->MyHealth = health;
        nav->speed = 10.0f;
    };
    all.push_back(std::move(t));
    return *all.back();
}

class VehicleTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::setInt("Playmode", 1); }
    void TearDown() override { Prefs::deleteKey("Playmode"); }
    GroundVehicle* place(test::ThreatScene& t, const Vec3& at, const char* tag = "Enemy", float health = 100.0f) {
        GameObject* go = t.world().spawn(vehicleTemplate(tag, health), at, identityQuat());
        return go->getComponent<GroundVehicle>();
    }
    test::TempDataDir dir;
};

TEST_F(VehicleTest, RidesOneAboveTheGroundAndDrivesToTheAircraftUntil30Away) {
    test::ThreatScene t;
    t.holdAircraft(Vec3(250.0f, 10.0f, 20.0f));
    GroundVehicle* v = place(t, Vec3(250.0f, 5.0f, -100.0f));
    t.pw.frames(2);
    EXPECT_NEAR(v->transform().position().y, 1.0f, 1e-3f);
    EXPECT_EQ(v->NextPos, Vec3(250.0f, 10.0f, 20.0f)) << "light vehicles chase the aircraft";
    // The gap starts at about 120. It is measured to the aircraft itself, 9 above the vehicle, so
    // the 30 counts along the slanted line and not along the ground.
    t.pw.seconds(30.0);
    const Vec3 p = v->transform().position();
    const float d = glm::length(v->NextPos - p);
    EXPECT_LE(d, 30.0f);
    EXPECT_GT(d, 29.0f) << "stops at the 30-unit ring, not on the spot";
    t.pw.seconds(1.0);
    EXPECT_NEAR(glm::length(v->transform().position() - p), 0.0f, 1e-3f) << "stands still within 30";
}

TEST_F(VehicleTest, DestroyedAtExactlyZeroPaysAndGoesBackToThePool) {
    test::ThreatScene t;
    GroundVehicle* v = place(t, Vec3(200.0f, 5.0f, 0.0f), "Enemy", 150.0f);
    t.pw.frames(1);
    GameObject* bar = v->myHp.get();
    ASSERT_NE(bar, nullptr);
    const int money = t.s.gm->progress.TotalMoney;
    // 150 - 120 leaves 30, so the bar shrinks to 30 / 150 = 0.2. The next hit of 30 lands on
    // exactly 0, and the one after it must not pay again: 240 in all, not 480.
    v->decrementHealth(120.0f);
    EXPECT_FALSE(v->destroyed());
    GameObject* fill = &bar->transform().child(0)->gameObject();
    EXPECT_NEAR(fill->transform().localScale().x, 0.2f, 1e-5f);
    EXPECT_TRUE(v->gameObject().getComponent<ParticleEmitter>()->isPlaying()) << "smokes below 40";
    v->decrementHealth(30.0f);
    EXPECT_TRUE(v->destroyed());
    v->decrementHealth(30.0f);  // a second collider of the same blast
    EXPECT_EQ(t.s.gm->progress.TotalMoney - money, 240);
    EXPECT_EQ(BattleStats::moneyEarned, 240);
    EXPECT_EQ(BattleStats::targetsDestroyed, 1);
    EXPECT_EQ(test::copies(t.world(), "tempVehicleExplode"), 1);
    EXPECT_EQ(t.s.slot(3)->playCount(), 1u);
    t.pw.frames(1);
    EXPECT_EQ(t.world().pooledCount(vehicleTemplate("Enemy", 150.0f)), 1u);
}

TEST_F(VehicleTest, PickupOddsAreFourInFifteenAndNoneUnderAPowerUp) {
    for (int powerUp : {0, 2}) {
        SCOPED_TRACE(powerUp);
        test::ThreatScene t;
        // A fixed seed makes the draws repeatable. Over 600 vehicles the standard error of a share
        // of 4/15 is about 0.018, so the tolerance of 0.05 is nearly three of them.
        Random::initState(3);
        const int n = 600;
        for (int i = 0; i < n; ++i) {
            BattleManager::currentPowerUp = powerUp;
            GroundVehicle* v = place(t, Vec3(200.0f, 5.0f, 0.0f), "Friendly");
            v->decrementHealth(100.0f);
            // One frame lets the destroyed vehicle return to the pool before the next is placed on
            // the same spot.
            t.pw.frames(1);
        }
        const int dropped = test::copies(t.world(), "pickupHigh");
        EXPECT_EQ(test::copies(t.world(), "pickupLow"), 0) << "only entries 5 to 7";
        if (powerUp) EXPECT_EQ(dropped, 0);
        else EXPECT_NEAR(static_cast<double>(dropped) / n, 4.0 / 15.0, 0.05);
        EXPECT_EQ(BattleStats::targetsDestroyed, 0) << "friendlies are no targets";
    }
}

TEST_F(VehicleTest, FriendlyBarIsGreenAndHeavyVehiclesRoam) {
    test::ThreatScene t;
    GroundVehicle* f = place(t, Vec3(200.0f, 5.0f, 0.0f), "Friendly");
    GroundVehicle* heavy = place(t, Vec3(300.0f, 5.0f, 0.0f), "Enemy", 220.0f);
    t.pw.frames(2);
    const Vec4 c = f->myHp->transform().child(0)->gameObject().getComponent<SpriteRenderer>()->color;
    EXPECT_GT(c.y, c.x);
    EXPECT_NE(heavy->NextPos, t.plane->transform().position()) << "above 100 it does not chase";
}

TEST_F(VehicleTest, StopsChoosingWhenTheAircraftIsLost) {
    test::ThreatScene t;
    GroundVehicle* v = place(t, Vec3(250.0f, 5.0f, -100.0f));
    t.pw.frames(2);
    t.plane->destroyAircraft();
    // Read after the loss, so any later change would be a choice made without an aircraft.
    const Vec3 last = v->NextPos;
    t.pw.seconds(12.0);
    EXPECT_EQ(v->NextPos, last);
}

// Vehicles that lost the ground under them used to stand frozen for good (or ride the
// crown of a tree), out of reach of every blast: a battle that could never be won.
TEST_F(VehicleTest, FindsTheGroundAgainWhereverItLostIt) {
    struct Case {
        const char* name;
        Vec3 at;
        Vec3 tilt;        // Euler angles of the vehicle as placed
        bool treeUnder;   // the crown of a tree (a trigger) between it and the ground
    };
    // The ground is 20 cells of 40 centred on z = 20, so it ends at 20 - 400 = -380; the last case
    // starts 3 beyond that edge.
    const Case cases[] = {
        {"on the crown of a tree", {250.0f, 12.0f, -100.0f}, {0.0f, 0.0f, 0.0f}, true},
        {"tipped on its side", {250.0f, 5.0f, -100.0f}, {0.0f, 0.0f, 100.0f}, false},
        {"beneath the ground", {250.0f, -6.0f, -100.0f}, {0.0f, 0.0f, 0.0f}, false},
        {"just off the edge of the ground", {250.0f, 5.0f, -383.0f}, {0.0f, 0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ThreatScene t;
        t.holdAircraft(Vec3(250.0f, 10.0f, 20.0f));
        if (c.treeUnder) t.pw.triggerBall(Vec3(c.at.x, 4.0f, c.at.z), 3.0f, false, "tree");
        GroundVehicle* v = place(t, c.at);
        v->transform().setRotation(euler(c.tilt.x, c.tilt.y, c.tilt.z));
        t.pw.seconds(3.0);
        const Vec3 p = v->transform().position();
        EXPECT_NEAR(p.y, 1.0f, 1e-3f) << "rides the ground";
        // Within about 11.5 degrees of vertical; the tipped case starts at 100 degrees, with its
        // up vector pointing slightly down.
        EXPECT_GT(v->transform().up().y, 0.98f) << "upright";
        EXPECT_GT(p.z, -380.0f) << "on the ground, on its way to the aircraft";
        EXPECT_GT(p.z, c.at.z + 10.0f) << "drives on";
    }
}

}  // namespace
