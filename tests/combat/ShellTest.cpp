/*
 * Fires shells from the content template at an aircraft, at vehicles and through obstacles, then
 * checks the damage, the hit effect and how long a shell lasts. The level preference is set before
 * the scene is built, and the shell is followed by its id, since it is expected to be gone by the
 * end. The fixture supplies the firing helper and removes the level preference after each test.
 */
#include <gtest/gtest.h>

#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "combat/Shell.h"
#include "combat/ThreatTestScene.h"
#include "core/Prefs.h"
#include "scenes/ThreatTemplates.h"
#include "support/TempDataDir.h"

using namespace sr;

namespace {

class ShellTest : public ::testing::Test {
protected:
    void TearDown() override { Prefs::deleteKey("Level"); }
    GameObject* fire(test::ThreatScene& t, const Vec3& from, const Vec3& towards) {
        // Aimed by rotation alone: the shell gets no target, so what it hits depends on what lies
        // along its path.
        GameObject* b = t.world().instantiate(scenes::bulletTemplate(), from, lookRotation(towards - from));
        b->getComponent<Shell>()->Damage = 5.0f;
        return b;
    }
    test::TempDataDir dir;
};

TEST_F(ShellTest, AtLevel2ItTakes11FromTheAircraftAndVehiclesOfEitherSide) {
    Prefs::setInt("Level", 2);
    for (const char* victim : {"aircraft", "Enemy", "Friendly"}) {
        SCOPED_TRACE(victim);
        test::ThreatScene t(false);
        t.holdAircraft(Vec3(250.0f, 100.0f, 20.0f));
        Vec3 at = t.plane->transform().position();
        GroundVehicle* nav = nullptr;
        if (std::string(victim) != "aircraft") {
            GameObject* v = t.world().create("Vehicle");
            v->setTag(victim);
            v->transform().setPosition(Vec3(0.0f, 50.0f, 0.0f));
            v->addComponent<BoxCollider>()->setSize(Vec3(4.0f));
            nav = v->addComponent<GroundVehicle>();
            nav->MyHealth = 100.0f;
            at = v->transform().position();
        }
        // Starts 50 units short of the victim along z, so the shell flies straight into it well
        // within the 0.8 s below.
        GameObject* b = fire(t, at - Vec3(0.0f, 0.0f, 50.0f), at);
        const ObjectId id = b->id();
        t.pw.seconds(0.8);
        EXPECT_EQ(resolve(id), nullptr);
        if (nav) EXPECT_FLOAT_EQ(nav->MyHealth, 100.0f - 11.0f);
        else EXPECT_FLOAT_EQ(PlaneController::Health, 100.0f - 11.0f);
        EXPECT_EQ(t.s.slot(2)->playCount(), 1u);
        EXPECT_EQ(test::copies(t.world(), "tempBulletExplodeParticle"), 1);
    }
}

TEST_F(ShellTest, CarriesAcrossTheLaunchersRangeAndPassesTerrainAndEnemyTargets) {
    Prefs::setInt("Level", 1);
    test::ThreatScene t(false);
    // Held 250 to the side and 2000 ahead, well off the line of fire along z.
    t.holdAircraft(Vec3(250.0f, 100.0f, 2000.0f));
    for (const char* tag : {"terrain", "Enemy"}) {
        GameObject* wall = t.world().create("Wall");
        wall->setTag(tag);
        wall->transform().setPosition(Vec3(0.0f, 0.0f, std::string(tag) == "terrain" ? 20.0f : 50.0f));
        wall->addComponent<BoxCollider>()->setSize(Vec3(20.0f, 20.0f, 2.0f));
        if (std::string(tag) == "Enemy") wall->addComponent<GroundTarget>();
    }
    GameObject* b = fire(t, Vec3(0.0f), Vec3(0.0f, 0.0f, 100.0f));
    const ObjectId id = b->id();
    // At 112 units a second 0.95 s covers about 106, past both walls at 20 and 50 and just short
    // of the one-second end.
    t.pw.seconds(0.95);
    ASSERT_NE(resolve(id), nullptr);
    EXPECT_GT(resolve(id)->transform().position().z, 105.0f) << "112 units a second at level 1";
    t.pw.seconds(0.1);
    EXPECT_EQ(resolve(id), nullptr) << "ends after one second with its effect";
    EXPECT_EQ(test::copies(t.world(), "tempBulletExplodeParticle"), 1);
}

}  // namespace
