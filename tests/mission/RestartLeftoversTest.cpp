// What a battle leaves behind when the game goes on in place: the restart and the next level
// rebuild the ground and place a new population, so nothing of the old one may stay on top
// of it, and a long campaign must not pile up objects from battle to battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "content/DefaultRecord.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "mission/BattleTestScene.h"
#include "progress/ProgressStore.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleScene.h"
#include "scenes/TargetContent.h"
#include "support/BattleFixture.h"
#include "support/ContentBattle.h"
#include "support/PhysicsWorld.h"
#include "support/TempDataDir.h"

using namespace sr;

namespace {

class RestartLeftoversTest : public test::BattleStateFixture {
protected:
    void SetUp() override {
        BattleStateFixture::SetUp();
        ProgressStore::write(content::defaultRecord());
    }

    void load(test::PhysicsWorld& pw, int playmode, int seed) {
        Prefs::setInt("Level", 1);
        Prefs::setInt("Playmode", playmode);
        Random::initState(seed);
        test::loadContentBattle(pw.world);
    }
    static void fly(test::PhysicsWorld& pw, double seconds) {
        test::autopilotFrames(pw, static_cast<int>(seconds * 60.0));
    }
    // The buildings and vehicles standing, either side.
    static std::vector<ObjectRef> targets(World& w) {
        std::vector<ObjectRef> out;
        w.forEachObject([&](GameObject& go) {
            if (!go.destroyPending() && (go.getComponent<GroundVehicle>() || go.getComponent<GroundTarget>())) out.emplace_back(&go);
        });
        return out;
    }
    // Everything but the trees, whose number varies with the ground drawn.
    static std::size_t nonTrees(World& w) {
        std::size_t n = 0;
        w.forEachObject([&](GameObject& go) { n += !go.destroyPending() && !go.compareTag("tree"); });
        return n;
    }
};

TEST_F(RestartLeftoversTest, RestartsReplaceThePopulationInsteadOfAddingToIt) {
    struct Case {
        int playmode;
        const char* command;
    };
    const Case cases[] = {{0, "Restart"}, {1, "Restart"}, {0, "NextLevel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.playmode) + " " + c.command);
        test::resetBattleState();
        test::PhysicsWorld pw;
        load(pw, c.playmode, 77);
        fly(pw, 5.0);  // the population is placed 2 s in
        const std::size_t firstBattle = nonTrees(pw.world);
        std::size_t most = firstBattle;
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(round);
            const std::vector<ObjectRef> before = targets(pw.world);
            ASSERT_FALSE(before.empty());
            BattleManager* gm = BattleManager::instance.get();
            ASSERT_NE(gm, nullptr);
            gm->runCommand(c.command);
            fly(pw, 3.0);
            for (const ObjectRef& old : before) EXPECT_FALSE(old.get()) << "left over from the last battle";
            if (c.playmode == 0) EXPECT_EQ(pw.world.findAllWithTag("Friendly").size(), 1u);
            else EXPECT_TRUE(pw.world.findAllWithTag("Friendly").empty());
            most = std::max(most, nonTrees(pw.world));
        }
        // One population's worth of slack (vehicles on drowned sites are not placed);
        // leftovers would add a whole population per round.
        EXPECT_LE(most, firstBattle + 40) << "objects grow from battle to battle";
    }
}

TEST_F(RestartLeftoversTest, ABurstBombLeavesItsTrailAndNotItsBody) {
    test::PhysicsWorld pw;
    pw.staticMesh(test::PhysicsWorld::gridMesh(4, 10.0f), Vec3(0.0f));
    const auto& bombs = scenes::bombTemplates();
    for (std::size_t k = 0; k < 2; ++k) pw.world.instantiate(*bombs[k], Vec3(static_cast<float>(k) * 8.0f, 6.0f, 0.0f));
    auto named = [&](const char* name) {
        std::size_t n = 0;
        pw.world.forEachObject([&](GameObject& go) { n += !go.destroyPending() && go.name() == name; });
        return n;
    };
    ASSERT_EQ(named("Model"), 2u);
    pw.seconds(2.0);
    EXPECT_TRUE(pw.world.findAllWithTag("Bomb").empty()) << "the bombs burst on the ground";
    EXPECT_EQ(named("Model"), 0u);
    EXPECT_EQ(named("Trail"), 2u) << "the trails linger a while";
    pw.seconds(6.0);
    EXPECT_EQ(named("Trail"), 0u);
}

}  // namespace
