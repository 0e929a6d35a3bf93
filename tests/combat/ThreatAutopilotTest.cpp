/*
 * Flies the autopilot in a small threat scene and checks three reactions: flares against a closing
 * missile, a repair kit at low health and a climb on the proximity alert. The first two run whole
 * frames and read the stocks afterwards, while the climb test calls the autopilot once and reads
 * its stick.
 */
#include <gtest/gtest.h>

#include "combat/ThreatTestScene.h"
#include "scenes/Autopilot.h"
#include "scenes/ThreatTemplates.h"
#include "support/ContentBattle.h"
#include "support/TempDataDir.h"

using namespace sr;

namespace {

class ThreatAutopilotTest : public ::testing::Test {
protected:
    // The switch is static and would stay off for later tests after the case that disables it.
    void TearDown() override { scenes::Autopilot::useFlares = true; }
    void drive(test::ThreatScene& t, int frames = 1) { test::autopilotFrames(t.pw, frames); }
    // Starts the missile straight behind along z, turned towards where the aircraft is now.
    void missileAt(test::ThreatScene& t, float distance) {
        const Vec3 p = t.plane->transform().position();
        const Vec3 from = p - Vec3(0.0f, 0.0f, distance);
        t.world().instantiate(scenes::missileTemplate(), from, lookRotation(p - from));
    }
    test::TempDataDir dir;
};

TEST_F(ThreatAutopilotTest, FiresOneSalvoWhenAMissileIsAboutToHit) {
    struct Case {
        const char* what;
        float distance;
        int stock;
        bool enabled;
        int salvos;
    };
    const Case cases[] = {
        {"close: a salvo", 30.0f, 2, true, 1},
        {"far: none yet", 200.0f, 2, true, 0},
        {"no stock", 30.0f, 0, true, 0},
        {"switched off", 30.0f, 2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ThreatScene t(false);
        t.holdAircraft(Vec3(250.0f, 100.0f, 20.0f));
        scenes::Autopilot::useFlares = c.enabled;
        BattleManager::flareSalvos = c.stock;
        missileAt(t, c.distance);
        drive(t, 2);  // the missile starts, then the autopilot sees it closing
        // Twenty more frames show that one missile costs one salvo: a stock of 2 must end at 1,
        // not 0.
        drive(t, 20);
        EXPECT_EQ(BattleStats::flaresUsed, c.salvos);
        EXPECT_EQ(BattleManager::flareSalvos, c.stock - c.salvos);
    }
}

TEST_F(ThreatAutopilotTest, UsesARepairKitWhenBadlyHurt) {
    // One health on either side of the 45 mark: at 30 the kit is spent, at 80 it is kept.
    for (float health : {30.0f, 80.0f}) {
        SCOPED_TRACE(health);
        test::ThreatScene t(false);
        BattleManager::repairKits = 1;
        PlaneController::Health = health;
        drive(t, 2);
        EXPECT_EQ(BattleManager::repairKits, health < 45.0f ? 0 : 1);
    }
}

TEST_F(ThreatAutopilotTest, ClimbsOnTheProximityAlert) {
    for (int yAxis : {-1, 1}) {
        SCOPED_TRACE(yAxis);
        test::ThreatScene t(false);
        t.plane->yAxis = yAxis;
        t.plane->transform().setPosition(Vec3(250.0f, 300.0f, 20.0f));  // above the hold height
        t.plane->panicking = true;
        // The autopilot is called directly and no world frame runs, so it reads the alert flag
        // just as set above.
        t.world().input().beginFrame();
        scenes::Autopilot::drive(t.world());
        // Multiplying by the axis setting cancels the inversion: a stick of 1 with an axis of -1
        // gives -1, nose up, as does -1 with 1.
        const float pitch = t.world().input().autopilotStick.y * static_cast<float>(yAxis);
        EXPECT_LT(pitch, 0.0f) << "nose up, whatever the altitude hold wants";
    }
}

}  // namespace
