#include <gtest/gtest.h>

#include "battle/BattleStats.h"
#include "bench/DodgeTrial.h"
#include "combat/AntiAircraftLauncher.h"
#include "combat/EnemyAircraft.h"
#include "combat/Missile.h"
#include "content/DefaultRecord.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "mission/BattleTestScene.h"
#include "mission/MissionPopulation.h"
#include "progress/ProgressStore.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleScene.h"
#include "support/BattleFixture.h"
#include "support/ContentBattle.h"
#include "support/PhysicsWorld.h"
#include "support/TempDataDir.h"
#include "terrain/ChunkGrid.h"

using namespace sr;

namespace {

// Whole attack battles of the content scene flown by the autopilot, as the app runs them.
class ThreatBattleTest : public test::BattleStateFixture {
protected:
    void SetUp() override {
        BattleStateFixture::SetUp();
        ProgressStore::write(content::defaultRecord());
        Prefs::deleteAll();
        Prefs::setInt("Playmode", 1);
    }
    void TearDown() override {
        scenes::Autopilot::useFlares = true;
        scenes::Autopilot::evadeDefences = true;
        Prefs::deleteAll();
        BattleStateFixture::TearDown();
    }
    void load(int level, int seed) {
        Prefs::setInt("Level", level);
        Random::initState(seed);
        test::loadContentBattle(pw.world);
    }
    void frame() { test::autopilotFrames(pw); }
    int missilesInFlight() {
        int n = 0;
        for (const Missile* m : Missile::inFlight(pw.world)) n += !m->exploded();
        return n;
    }

    test::PhysicsWorld pw;
};

TEST_F(ThreatBattleTest, Level9WithoutFlaresTheMissilesFindTheAircraft) {
    scenes::Autopilot::useFlares = false;
    scenes::Autopilot::evadeDefences = false;  // it would climb out of the launchers' reach
    load(9, 4);
    int hits = 0;
    for (int i = 0; i < 120 * 60 && hits == 0; ++i) {
        frame();
        // A missile neither dodged nor still flying must have hit something: 3 launched, 1 dodged
        // and 1 in flight leave 1.
        hits = BattleStats::missilesLaunched - BattleStats::missilesDodged - missilesInFlight();
    }
    EXPECT_GE(BattleStats::missilesLaunched, 1);
    EXPECT_GE(hits, 1) << "a missile reached the aircraft";
    EXPECT_GT(BattleStats::healthLost, 0.0f);
    EXPECT_EQ(BattleStats::flaresUsed, 0);
}

TEST_F(ThreatBattleTest, Level1TheAutopilotSurvivesTwoMinutes) {
    load(1, 4);
    for (int i = 0; i < 120 * 60; ++i) {
        frame();
        ASSERT_NE(BattleManager::CurrentPlayMode, 2) << "lost after " << i / 60 << " s: " << BattleStats::causeOfLoss;
    }
    for (const BattleStats::Battle& b : BattleStats::battles) EXPECT_NE(b.outcome, "defeat");
    EXPECT_GT(PlaneController::Health, 0.0f);
}

// The missiles can be beaten, against the aircraft's real hit capsule as it ships: at level 5,
// of 24 launches from below (as the ground launchers fire), flying straight on lets most of
// them hit, and once the warning has shown for 0.3 s a hard break towards the missile makes
// at least half miss and a salvo of flares (flying straight on) decoys at least four in five.
TEST_F(ThreatBattleTest, AtLevel5ABreakOrFlaresAtTheWarningBeatTheMissiles) {
    Prefs::setInt("Playmode", 0);  // no victory check to end the trials
    load(5, 5);
    for (int i = 0; i < 200; ++i) frame();  // control handed over
    auto step = [&](auto&& setInput) {
        pw.world.input().beginFrame();
        setInput();
        pw.world.frame(pw.frameSeconds);
    };
    int straight = 0, broke = 0, flares = 0, launches = 0;
    for (const Vec3& offset : dodge::launchOffsets(5)) {
        ++launches;
        dodge::clearThreats(pw.world);
        straight += dodge::trial(pw.world, step, offset, dodge::Defence::Straight);
        dodge::clearThreats(pw.world);
        broke += dodge::trial(pw.world, step, offset, dodge::Defence::Break);
        dodge::clearThreats(pw.world);
        flares += dodge::trial(pw.world, step, offset, dodge::Defence::FlaresAtCue);
    }
    ASSERT_EQ(BattleManager::CurrentPlayMode, 0);
    EXPECT_GE(straight * 3, launches * 2) << "flown straight at, most hit";
    EXPECT_LE(broke * 2, launches) << "a break at the warning makes half miss";
    EXPECT_LE(flares * 5, launches) << "a salvo at the warning decoys four in five";
}

TEST_F(ThreatBattleTest, EnemyAircraftJoinTheMissionFromLevel3AndGrowWithIt) {
    struct Case {
        int level, aircraft;
    };
    for (const Case c : {Case{2, 0}, Case{3, 1}, Case{4, 1}, Case{5, 2}, Case{6, 2}, Case{7, 3}, Case{8, 3}, Case{9, 4},
                         Case{11, 4}, Case{12, 5}, Case{14, 5}, Case{15, 6}, Case{60, 6}})
        EXPECT_EQ(MissionPopulation::enemyAircraftCount(c.level), c.aircraft) << c.level;

    load(5, 4);
    for (int i = 0; i < 200; ++i) frame();  // past the mission population at 2 s
    int aircraft = 0, launchers = 0;
    pw.world.forEachObject([&](GameObject& go) {
        if (go.getComponent<EnemyAircraft>()) ++aircraft;
        if (go.getComponent<AntiAircraftLauncher>()) ++launchers;
    });
    EXPECT_EQ(aircraft, 2);
    EXPECT_GT(launchers, 2);
}

}  // namespace
