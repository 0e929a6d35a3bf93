// The whole chain in the real battle scene, headless: the autopilot lines up on a target,
// holds the bomb button, the bay drops real bombs, the blast destroys the target and its
// reward reaches the money in the report.
#include <gtest/gtest.h>

#include <map>

#include <nlohmann/json.hpp>

#include "battle/BattleStats.h"
#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "content/DefaultRecord.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "mission/BattleManager.h"
#include "mission/BattleTestScene.h"
#include "progress/ProgressStore.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleReport.h"
#include "scenes/BattleScene.h"
#include "support/ContentBattle.h"
#include "support/PhysicsWorld.h"
#include "support/TempDataDir.h"

using namespace sr;

namespace {

// Money each standing target would pay, by handle.
std::map<std::uint64_t, int> rewards(World& world) {
    std::map<std::uint64_t, int> out;
    for (GameObject* go : world.findAllWithTag("Enemy")) {
        const std::uint64_t key = (static_cast<std::uint64_t>(go->id().index) << 32) | go->id().generation;
        if (auto* b = go->getComponent<GroundTarget>(); b && b->started()) out[key] = static_cast<int>(b->MyReward);
        else if (auto* v = go->getComponent<GroundVehicle>(); v && v->started()) out[key] = static_cast<int>(v->myReward);
    }
    return out;
}

TEST(TargetEndToEndTest, AutopilotDestroysATargetAtLevelFiveAndItsRewardReachesTheReport) {
    test::TempDataDir dir;
    test::resetBattleState();
    content::registerGameContent();
    ProgressStore::write(content::defaultRecord());
    Prefs::setInt("Level", 5);
    Prefs::setInt("Playmode", 1);

    test::PhysicsWorld pw;
    Random::initState(12345);
    test::loadContentBattle(pw.world);
    BattleManager* gm = BattleManager::instance.get();
    ASSERT_NE(gm, nullptr);

    int paid = -1;
    const int frames = 120 * 60;
    for (int f = 0; f < frames && paid < 0; ++f) {
        const auto before = rewards(pw.world);
        const int money = gm->progress.TotalMoney;
        const float hurt = BattleStats::healthLost;
        const int destroyed = BattleStats::targetsDestroyed;
        test::autopilotFrames(pw);
        if (BattleStats::targetsDestroyed == destroyed) continue;
        ASSERT_EQ(BattleStats::healthLost, hurt) << "the aircraft was hit in the same frame; the sum below assumes not";
        // The targets that were standing and are gone now paid exactly their rewards.
        const auto after = rewards(pw.world);
        int sum = 0;
        for (const auto& [key, reward] : before)
            if (!after.count(key)) sum += reward;
        EXPECT_GT(sum, 0);
        EXPECT_EQ(gm->progress.TotalMoney - money, sum);
        paid = sum;
    }
    ASSERT_GT(paid, 0) << "no target destroyed within 120 s of game time";
    EXPECT_LE(pw.world.clock().time, 120.5);

    const nlohmann::json report = nlohmann::json::parse(scenes::battleReport(pw.world, 12345));
    EXPECT_GE(report["targetsDestroyed"].get<int>(), 1);
    EXPECT_GE(report["bombsDropped"].get<int>(), 1);
    EXPECT_GE(report["moneyEarned"].get<int>(), paid);
    EXPECT_EQ(report["money"].get<int>(), gm->progress.TotalMoney);
    EXPECT_TRUE(report["buildingsAlive"].is_object());
    EXPECT_TRUE(report["vehiclesAlive"].is_object());
    test::resetBattleState();
}

// A level-1 attack battle, flown to its end: the vehicles start far apart, some beyond the
// square the aircraft flies in, in lakes or among trees, and every one must go. Vehicles that
// froze off the grid or under the ground once kept battles like these running for good.
TEST(TargetEndToEndTest, AutopilotWinsALevelOneAttackBattleWithinFourMinutes) {
    for (const unsigned seed : {3u, 11u}) {
        SCOPED_TRACE(seed);
        test::TempDataDir dir;
        test::resetBattleState();
        content::registerGameContent();
        ProgressStore::write(content::defaultRecord());
        Prefs::setInt("Level", 1);
        Prefs::setInt("Playmode", 1);

        test::PhysicsWorld pw;
        Random::initState(seed);
        test::loadContentBattle(pw.world);
        const auto ended = [] {
            return !BattleStats::battles.empty() && BattleStats::battles.front().outcome != "running";
        };
        for (int f = 0; f < 240 * 60 && !ended(); ++f) test::autopilotFrames(pw);
        ASSERT_TRUE(ended()) << "still running after 240 s of game time";
        EXPECT_EQ(BattleStats::battles.front().outcome, "victory");
        EXPECT_GT(BattleStats::battles.front().gameSeconds, 20.0) << "seven vehicles, far apart";
        EXPECT_TRUE(pw.world.findAllWithTag("Enemy").empty());
        test::resetBattleState();
    }
}

}  // namespace
