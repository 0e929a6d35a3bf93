// Winning, losing and going on: the victory check, the restart in place, the next level, the
// way out to the start menu, the in-battle commands and the list of battles for the report.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/DefaultRecord.h"
#include "core/Prefs.h"
#include "mission/BattleTestScene.h"
#include "progress/ProgressStore.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"
#include "terrain/ChunkGrid.h"

using namespace sr;

namespace {

// A small template whose copies are only counted.
Template marker(const char* name, const char* tag = "Untagged") {
    // No components are set here, so the tests recognise a copy purely by its name, such as
    // "Nuke(Clone)" for the template "Nuke".
    Template t;
    t.name = name;
    t.tag = tag;
    return t;
}

// Much of the battle state is static (BattleManager, BattleStats, PlaneController::Health,
// ChunkGrid::frequency) and would leak from one test into the next, so it is reset on both sides
// of every test. Tests set their preferences first and build the scene afterwards. Tests that loop
// over cases ignore the fixture's world and repeat the reset with a local one.
class BattleFlowTest : public ::testing::Test {
protected:
    // The fixture's members, including the temporary data directory, already exist when this runs,
    // so the record can be written here. Stored preferences are wiped first; a test that needs a
    // level or a battle kind sets it before building its scene.
    void SetUp() override {
        test::resetBattleState();
        content::registerGameContent();
        Prefs::deleteAll();
        writeRecord(1000);
    }
    void TearDown() override { test::resetBattleState(); }

    // The record the battle reads: aircraft 0 with `maxHealth` as its health stat.
    void writeRecord(int money, int maxHealth = 100) {
        // Starting from the default record keeps all other fields filled in, so a test changes
        // just money, selection and health.
        ProgressData r = content::defaultRecord();
        r.TotalMoney = money;
        r.SelectedPlane = 0;
        // With the first coefficient at 0 and the second at `maxHealth`, full health comes out as
        // exactly `maxHealth`: 100 by default, 150 in the repair test.
        r.aircraft[0].upgrades[3].coefficients[0] = 0;
        r.aircraft[0].upgrades[3].coefficients[1] = maxHealth;
        ProgressStore::write(r);
    }

    // The scene plus what the flow looks for: a terrain grid without chunks and the
    // aircraft's special bombs.
    test::BattleTestScene build() {
        auto s = test::buildBattleTestScene(w);
        GameObject* grid = w.create("TerrainSystem");
        terrain = grid->addComponent<ChunkGrid>();
        // Every later draw of the frequency gives this: a rebuild shows as this value.
        terrain->frequencyMin = terrain->frequencyMax = 0.5f;
        // Deliberately different from the 0.5 that a draw would give, so a test can tell a rebuilt
        // terrain from an untouched one.
        ChunkGrid::frequency = 0.001f;
        // The position in this list is the index given to bombButton: 1 drops the nuke, 2 the
        // split bomb. The list holds pointers to the fixture's own templates, which is why those
        // must outlive the world.
        if (PlaneController* pc = s.plane()) pc->bombs = {&bomb0, &nuke, &split};
        return s;
    }
    GameObject* enemy() { return tagged("Enemy"); }
    GameObject* friendly() { return tagged("Friendly"); }
    // The object's name equals its tag, and it has no behaviour of its own: the victory check just
    // needs something to count.
    GameObject* tagged(const char* tag) {
        GameObject* go = w.create(tag);
        go->setTag(tag);
        return go;
    }
    // Destroyed objects may linger until the world removes them, so those already marked for
    // destruction are left out.
    std::size_t named(const char* name) const {
        std::size_t n = 0;
        w.forEachObject([&](GameObject& go) { n += !go.destroyPending() && go.name() == name; });
        return n;
    }
    // Hands control over (2.3 s) and lets the first baseline be taken (3 s later).
    void untilBaseline() { tw.seconds(5.4); }

    // Before the world, so that they outlive every copy.
    Template bomb0 = marker("Bomb0", "Bomb"), nuke = marker("Nuke", "Bomb"), split = marker("Split", "Bomb");
    // Members are destroyed in reverse order, so the world goes before the directory its battle
    // writes to.
    test::TempDataDir dir;
    test::TestWorld tw;
    World& w = tw.world;
    ChunkGrid* terrain = nullptr;
};

TEST_F(BattleFlowTest, TheCheckEndsTheBattleByItsKind) {
    struct Case {
        const char* what;
        int playmode;  // -1: never stored
        bool loseEnemies, loseFriendly;
        int mode;      // play mode after the next check
        int sound;     // slot played, or -1
    };
    const Case cases[] = {
        {"attack: the last enemy gone is a victory", 1, true, false, 3, 6},
        {"\"Playmode\" 2 is an attack battle too", 2, true, false, 3, 6},
        {"attack: losing the friendly changes nothing", 1, false, true, 0, -1},
        {"defend: no enemy left is no victory", 0, true, false, 0, -1},
        {"defend, kind never stored: the same", -1, true, false, 0, -1},
        {"defend: the last friendly gone is a defeat", 0, false, true, 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world per case starts the clock at zero, so the same waits hit the same moments
        // each time.
        test::TestWorld local;
        test::resetBattleState();
        Prefs::deleteAll();
        // For -1 the key stays absent, which must behave like kind 0, a defend battle, and be
        // reported as 0 too.
        if (c.playmode >= 0) Prefs::setInt("Playmode", c.playmode);
        writeRecord(1000);
        World& lw = local.world;
        auto s = test::buildBattleTestScene(lw);
        std::vector<GameObject*> enemies, friendlies;
        for (int i = 0; i < 2; ++i) {
            enemies.push_back(lw.create("Enemy"));
            enemies.back()->setTag("Enemy");
        }
        // The scene's own base is the one friendly, so destroying it means that every friendly is
        // lost.
        friendlies.push_back(s.base);
        local.seconds(5.4);  // baseline taken
        // Earned money makes the two states distinguishable: the stored record still says 1000
        // while the battle holds 1250.
        s.gm->UpdateMoney(250);
        if (c.loseEnemies)
            for (GameObject* e : enemies) lw.destroy(e);
        if (c.loseFriendly) lw.destroy(friendlies[0]);
        // 5.4 + 2.8 = 8.2 s. The objects are already gone, but nothing may happen until the check
        // comes round; the next 0.2 s step over 8.3 s.
        local.seconds(2.8);  // just before the decision at 8.3 s
        EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
        EXPECT_EQ(ProgressStore::read().TotalMoney, 1000);
        local.seconds(0.2);
        EXPECT_EQ(BattleManager::CurrentPlayMode, c.mode);
        // Both end sounds are counted, so a victory that also played the defeat sound would fail,
        // and so would a sound played twice.
        for (int i = 6; i <= 7; ++i) EXPECT_EQ(s.slot(i)->playCount(), i == c.sound ? 1u : 0u) << i;
        // The record is written when the battle ends, with the money earned so far.
        EXPECT_EQ(ProgressStore::read().TotalMoney, c.mode == 0 ? 1000 : 1250);
        ASSERT_EQ(BattleStats::battles.size(), 1u);
        const BattleStats::Battle& b = BattleStats::battles[0];
        EXPECT_EQ(b.outcome, c.mode == 3 ? "victory" : c.mode == 2 ? "defeat" : "running");
        EXPECT_EQ(b.kind, c.playmode < 0 ? 0 : c.playmode);
        if (c.mode == 2) EXPECT_EQ(b.cause, "every friendly lost");
        if (c.mode != 0) {
            EXPECT_EQ(b.moneyChange, 250);
            EXPECT_NEAR(b.gameSeconds, 8.3, 0.05);
        }
    }
}

// The bar shows the share of the baseline that is gone: (baseline - alive) / baseline. The
// baseline is counted once, and enemies that arrive later don't change it.
TEST_F(BattleFlowTest, EnemyBarCountsFromTheBaselineAndAnEmptyBaselineShowsNothing) {
    Prefs::setInt("Playmode", 1);
    auto s = build();
    std::vector<GameObject*> enemies;
    for (int i = 0; i < 4; ++i) enemies.push_back(enemy());
    tw.seconds(2.4);
    // The bar is set right after the baseline, then after every check.
    tw.seconds(3.0);
    EXPECT_FLOAT_EQ(s.gm->EnemyIndicator->target(), 0.0f);
    w.destroy(enemies[0]);
    tw.seconds(3.0);
    // One of four is gone: (4 - 3) / 4 = 0.25.
    EXPECT_FLOAT_EQ(s.gm->EnemyIndicator->target(), 0.25f);
    // More enemies than at the baseline (replacements) push the fraction below 0.
    enemy();
    enemy();
    tw.seconds(3.0);
    // Three survivors and two newcomers make five against a baseline of four: (4 - 5) / 4 = -0.25.
    // The value isn't clamped at 0.
    EXPECT_FLOAT_EQ(s.gm->EnemyIndicator->target(), -0.25f);
}

TEST_F(BattleFlowTest, ABaselineOfNoEnemiesKeepsTheBarEmptyAndTheCheckRunning) {
    // A defend battle that starts without enemies: nothing to count against, yet losing the
    // friendly later must still end it.
    auto s = build();
    // A visible value is put in first, so that the 0 expected below proves the bar was really set
    // and did not just keep its starting value.
    s.gm->EnemyIndicator->setFraction(0.6f, true);
    // Long enough for several decisions after 8.3 s; none of them may end the battle or stop the
    // check.
    tw.seconds(20.0);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
    EXPECT_FLOAT_EQ(s.gm->EnemyIndicator->target(), 0.0f);
    enemy();  // arrives after the baseline: still no fraction to show
    tw.seconds(3.0);
    EXPECT_FLOAT_EQ(s.gm->EnemyIndicator->target(), 0.0f);
    w.destroy(s.base);
    // Slightly longer than the 3 s between checks, so at least one decision falls inside, whatever
    // the phase.
    tw.seconds(3.1);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 2);
}

TEST_F(BattleFlowTest, APausedCheckWaitsForPlayToResume) {
    Prefs::setInt("Playmode", 1);
    auto s = build();
    GameObject* last = enemy();
    untilBaseline();  // 5.4 s: the next decision is due at 8.3 s of game time
    w.destroy(last);
    s.gm->runCommand("Pause");
    // Far more than the 2.9 s left until the decision: a check that ran on real time would have
    // ended the battle here.
    tw.seconds(10.0);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 1) << "game time stood still";
    s.gm->runCommand("Continue");
    // Game time resumes at 5.4 s and reaches 8.2 s, still short of the decision; the pause neither
    // shortened nor restarted the wait.
    tw.seconds(2.8);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
    tw.seconds(0.2);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 3);
}

// A restart at level 1 or above takes one retry if there is one. With none left it still goes
// ahead, the count stays at 0 instead of going negative, and the message differs.
TEST_F(BattleFlowTest, RestartSpendsARetryFromLevelOneOnAndIsNeverRefused) {
    struct Case {
        int level, chanceBefore;
        int chanceAfter;
        const char* message;
    };
    const Case cases[] = {
        {3, 2, 1, "Great"},
        {3, 0, 0, "Amazing Performance!"},
        {0, 2, 3, "Amazing Performance!"},  // below level 1 nothing is spent (and the reset gives 3)
    };
    for (const Case& c : cases) {
        // Level and retries in one number: 32, 30 and 2 for the three cases.
        SCOPED_TRACE(c.level * 10 + c.chanceBefore);
        test::TestWorld local;
        test::resetBattleState();
        Prefs::deleteAll();
        Prefs::setInt("Level", c.level);
        writeRecord(1000);
        World& lw = local.world;
        auto s = test::buildBattleTestScene(lw);
        local.seconds(3.0);
        // Set after the battle has started, so these are the values that the restart finds and has
        // to clear.
        BattleManager::retries = c.chanceBefore;
        BattleManager::nuclearBombs = 2;
        BattleManager::splitBombs = 1;
        BattleManager::flareSalvos = 4;
        BattleManager::repairKits = 3;
        GameObject* planeBefore = s.gm->ActivePlane.get();
        // Position and health are spoiled on purpose; otherwise an aircraft that was never put
        // back would pass the checks below.
        planeBefore->transform().setPosition(Vec3(-300.0f, 40.0f, 600.0f));
        PlaneController::Health = 12.0f;
        s.gm->ChangePlayMode(1);

        s.gm->runCommand("Restart");
        EXPECT_EQ(BattleManager::retries, c.chanceAfter);
        EXPECT_EQ(BattleManager::startingText, c.message);
        EXPECT_EQ(s.startMessage->text, c.message);
        EXPECT_EQ(s.chanceLabel->text, std::to_string(c.chanceAfter) + "x");
        // The labels must follow the emptied stock. Label 4 counts repair kits, and at level 0 the
        // reset hands out one, hence "1x".
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(s.lucky(k), k == 4 && c.level == 0 ? "1x" : "0x") << k;
        // Repair kits are left out of the sum because the level 0 case ends with one.
        EXPECT_EQ(BattleManager::nuclearBombs + BattleManager::splitBombs + BattleManager::flareSalvos, 0);
        // In place: the same aircraft, back at the level's start with full health.
        EXPECT_EQ(s.gm->ActivePlane.get(), planeBefore);
        // The start's x grows with the level: level 3 gives (4 * 3 + 50) * 5 = 310, level 0 gives
        // 250.
        EXPECT_EQ(planeBefore->transform().position(),
                  Vec3(static_cast<float>((4 * c.level + 50) * 5), s.plane()->maxHeight, 20.0f));
        EXPECT_EQ(PlaneController::Health, 100.0f);
        EXPECT_EQ(lw.clock().timeScale, 1.0f);
        // The pause panel stays until control is handed over again, 2.3 s later.
        EXPECT_EQ(BattleManager::CurrentPlayMode, 1);
        local.seconds(2.4);
        EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
        // The restart closes the running entry in the report and opens a new one, so both attempts
        // are listed.
        ASSERT_EQ(BattleStats::battles.size(), 2u);
        EXPECT_EQ(BattleStats::battles[0].outcome, "restart");
        EXPECT_EQ(BattleStats::battles[1].outcome, "running");
        EXPECT_EQ(BattleStats::battles[1].level, c.level);
    }
}

TEST_F(BattleFlowTest, NextLevelRaisesTheLevelRebuildsAndRestartsInPlace) {
    Prefs::setInt("Level", 4);
    Prefs::setInt("Playmode", 1);
    auto s = build();
    // The message is one of these tips, and the test accepts whichever was chosen.
    s.gm->loadingTips = {"tip one", "tip two", "tip three"};
    // Trees belong to the old terrain. The rebuild has to clear them, or they would pile up from
    // level to level.
    std::vector<GameObject*> trees;
    for (int i = 0; i < 3; ++i) trees.push_back(tagged("tree"));
    untilBaseline();
    tw.seconds(3.0);  // no enemy: victory at the first decision
    ASSERT_EQ(BattleManager::CurrentPlayMode, 3);
    EXPECT_TRUE(s.panels[3]->activeSelf());

    s.gm->runCommand("NextLevel");
    EXPECT_EQ(Prefs::getInt("Level", 0), 5);
    const auto& tips = s.gm->loadingTips;
    EXPECT_NE(std::find(tips.begin(), tips.end(), BattleManager::startingText), tips.end());
    EXPECT_EQ(s.startMessage->text, BattleManager::startingText);
    EXPECT_FALSE(s.panels[3]->activeSelf()) << "the victory panel goes at once";
    EXPECT_EQ(ChunkGrid::frequency, 0.5f) << "the terrain was rebuilt";
    EXPECT_EQ(w.findAllWithTag("tree").size(), 0u);
    // Level 5 gives (4 * 5 + 50) * 5 = 350, so the aircraft is placed with the raised level, not
    // the old one.
    EXPECT_EQ(s.gm->ActivePlane->transform().position(), Vec3(350.0f, s.plane()->maxHeight, 20.0f));
    EXPECT_EQ(s.gm->LevelIndicator->text, "Level - 5");
    EXPECT_EQ(w.clock().timeScale, 1.0f);
    tw.seconds(2.4);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
    ASSERT_EQ(BattleStats::battles.size(), 2u);
    // Going on must not overwrite the result of the finished battle, whose entry also keeps its
    // own level, 4.
    EXPECT_EQ(BattleStats::battles[0].outcome, "victory");
    EXPECT_EQ(BattleStats::battles[0].level, 4);
    EXPECT_EQ(BattleStats::battles[1].level, 5);

    // The check runs again: the new level is won in its turn.
    tw.seconds(6.1);
    // 2.4 + 6.1 = 8.5 s after the command, just past the new battle's first decision at 8.3 s.
    EXPECT_EQ(BattleManager::CurrentPlayMode, 3);
}

TEST_F(BattleFlowTest, ExitFadesLoadsTheMenuAndSavesNothing) {
    bool menuLoaded = false;
    // The menu is replaced by a loader that sets a flag, so the test sees the moment of the scene
    // change.
    w.registerScene(0, [&](World&) { menuLoaded = true; });
    auto s = build();
    tw.seconds(3.0);
    s.gm->UpdateMoney(500);
    s.gm->ChangePlayMode(1);
    s.gm->runCommand("Exit");
    EXPECT_EQ(s.fade->state(), "fadeTransition");
    // The exit is given from the pause, where time stands still; it has to run again for the fade
    // and the scene change to come.
    EXPECT_EQ(w.clock().timeScale, 1.0f);
    // Pressed during the fade, a restart would stop it half way: the battle is being left.
    s.gm->runCommand("Restart");
    EXPECT_EQ(BattleStats::battles.size(), 1u);
    // 0.9 s and then 0.2 s more bracket the scene change, which comes about one second after the
    // command.
    tw.seconds(0.9);
    EXPECT_FALSE(menuLoaded);
    tw.seconds(0.2);
    EXPECT_TRUE(menuLoaded);
    EXPECT_EQ(ProgressStore::read().TotalMoney, 1000) << "money since the last write is lost";
    ASSERT_EQ(BattleStats::battles.size(), 1u);
    EXPECT_EQ(BattleStats::battles[0].outcome, "exit");
    EXPECT_EQ(BattleStats::battles[0].moneyChange, 500);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 1) << "the next battle starts in the mode this one left";
}

// The aircraft's object is gone after its loss, yet the restart and the next level need an
// aircraft tagged "Player" and a camera that follows it.
TEST_F(BattleFlowTest, RestartAndNextLevelAfterTheAircraftWasLostBringItBack) {
    struct Case {
        int playmode;
        const char* command;
        int level;  // after the command
    };
    // Both battle kinds with both commands. "Restart" keeps level 2, "NextLevel" raises it to 3
    // even though the battle was lost.
    const Case cases[] = {{1, "Restart", 2}, {1, "NextLevel", 3}, {0, "Restart", 2}, {0, "NextLevel", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.playmode) + " " + c.command);
        test::TestWorld local;
        test::resetBattleState();
        Prefs::deleteAll();
        Prefs::setInt("Level", 2);
        Prefs::setInt("Playmode", c.playmode);
        writeRecord(1000);
        World& lw = local.world;
        auto s = test::buildBattleTestScene(lw);
        GameObject* e = lw.create("Enemy");
        e->setTag("Enemy");
        local.seconds(3.0);
        BattleManager::currentPowerUp = 2;  // its countdown ends with the aircraft
        s.powerUp->setActive(true);
        // The text given here becomes the cause of the defeat in the report.
        s.plane()->destroyAircraft("test");
        // Lets the destruction take effect, so that the lookup by tag below finds no aircraft.
        local.frames(2);
        ASSERT_EQ(lw.findWithTag("Player"), nullptr);
        ASSERT_EQ(BattleManager::CurrentPlayMode, 2);
        EXPECT_EQ(BattleStats::battles[0].cause, "test");

        s.gm->runCommand(c.command);
        GameObject* plane = lw.findWithTag("Player");
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(s.gm->ActivePlane.get(), plane);
        EXPECT_EQ(plane->name(), "PlaneA(Clone)");
        EXPECT_EQ(s.rig->pl.get(), plane) << "the camera follows the new aircraft";
        PlaneController* pc = plane->getComponent<PlaneController>();
        ASSERT_NE(pc, nullptr);
        // Level 2 starts at x = 290, level 3 at 310. The height is read from the new aircraft's
        // own controller, as the old one is gone.
        EXPECT_EQ(plane->transform().position(), Vec3(static_cast<float>((4 * c.level + 50) * 5), pc->maxHeight, 20.0f));
        EXPECT_EQ(PlaneController::Health, 100.0f);
        EXPECT_EQ(BattleManager::currentPowerUp, 0);
        EXPECT_FALSE(s.powerUp->activeSelf());
        EXPECT_EQ(Prefs::getInt("Level", 0), c.level);

        local.seconds(2.4);
        EXPECT_EQ(BattleManager::CurrentPlayMode, 0) << "flying again";
        // Passes several decisions with the enemy and the base alive: the earlier loss must not
        // end the new battle as well.
        local.seconds(10.0);
        EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
        // Exactly one: the new aircraft must not be created twice.
        EXPECT_EQ(lw.findAllWithTag("Player").size(), 1u);
        // And the battle can still be won.
        lw.destroy(e);
        local.seconds(6.1);
        // With the last enemy gone an attack battle is won, while a defend battle simply goes on.
        EXPECT_EQ(BattleManager::CurrentPlayMode, c.playmode == 0 ? 0 : 3);
        ASSERT_EQ(BattleStats::battles.size(), 2u);
        EXPECT_EQ(BattleStats::battles[0].outcome, "defeat");
    }
}

// The second restart comes 1 s after the first, before control is handed over. It must replace the
// pending start, not add to it, or two checks would run side by side.
TEST_F(BattleFlowTest, TwoRestartsInQuickSuccessionRunOneCheck) {
    Prefs::setInt("Playmode", 1);
    auto s = build();
    tw.seconds(3.0);
    s.gm->ChangePlayMode(1);
    s.gm->runCommand("Restart");
    tw.seconds(1.0);
    s.gm->runCommand("Restart");  // the pause panel is still up
    tw.seconds(2.4);
    ASSERT_EQ(BattleManager::CurrentPlayMode, 0);
    tw.seconds(6.1);  // no enemy: victory at the first decision, once
    EXPECT_EQ(BattleManager::CurrentPlayMode, 3);
    // A leftover check from the first restart could announce the victory a second time; one play
    // shows there was a single decision.
    EXPECT_EQ(s.slot(6)->playCount(), 1u);
}

TEST_F(BattleFlowTest, AnAircraftLostBeforeControlIsHandedBackStaysADefeat) {
    Prefs::setInt("Playmode", 1);
    auto s = build();
    enemy();
    tw.seconds(3.0);
    s.gm->runCommand("Restart");
    // Lost inside the 2.3 s between restart and handover. The handover still to come would set
    // play mode 0 and must not do so over a defeat.
    s.plane()->destroyAircraft("terrain");
    tw.seconds(2.4);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 2) << "the defeat panel stays, so the player can go on";
    EXPECT_EQ(s.slot(7)->playCount(), 1u);
    // The defeat is not a dead end: another restart goes through to play mode 0.
    s.gm->runCommand("Restart");
    tw.seconds(2.4);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
}

TEST_F(BattleFlowTest, RepairAddsOneHealthEveryTenthOfASecondUpToTheMaximum) {
    // A maximum other than 100 separates the two divisors: the bar divides by 100, the damage
    // picture by the maximum.
    writeRecord(1000, 150);
    auto s = build();
    tw.seconds(2.4);
    BattleManager::repairKits = 1;
    PlaneController::Health = 40.0f;
    s.gm->runCommand("fixPlane");
    EXPECT_EQ(BattleManager::repairKits, 0);
    EXPECT_EQ(s.lucky(4), "0x");
    // The first point is added within the command itself, without waiting for the first tenth of a
    // second.
    EXPECT_FLOAT_EQ(PlaneController::Health, 41.0f);
    EXPECT_FLOAT_EQ(s.gm->HealthIndicator->target(), 0.41f) << "divided by 100, not the maximum";
    // Opacity is the missing share of health: 1 - 41 / 150 is about 0.73, and it reaches 0 at full
    // health.
    EXPECT_NEAR(s.damage->color.w, 1.0f - 41.0f / 150.0f, 1e-5f);
    EXPECT_EQ(s.damage->color.x, 1.0f) << "only the opacity changes";
    // From 41 to 150 takes 109 steps, about 10.9 s. The rest of the wait shows that health stops
    // at the maximum.
    tw.seconds(12.0);
    EXPECT_FLOAT_EQ(PlaneController::Health, 150.0f);
    EXPECT_FLOAT_EQ(s.gm->HealthIndicator->target(), 1.5f);
    EXPECT_NEAR(s.damage->color.w, 0.0f, 1e-5f);

    // Repairs stack: two kits at once add two per step.
    BattleManager::repairKits = 2;
    PlaneController::Health = 50.0f;
    s.gm->runCommand("fixPlane");
    s.gm->runCommand("fixPlane");
    EXPECT_FLOAT_EQ(PlaneController::Health, 52.0f);
    tw.seconds(1.0);
    // Ten steps of two points lead from 52 to 72. The tolerance allows one double step more or
    // less, depending on how the frames fall.
    EXPECT_NEAR(PlaneController::Health, 72.0f, 2.1f);
}

// Commands are matched exactly, so a different case or a trailing space makes a word unknown. The
// first two words are real commands that fail for want of stock. All of them still give the click
// sound.
TEST_F(BattleFlowTest, CommandsWithNothingInStockOrUnknownWordsOnlyClick) {
    auto s = build();
    tw.seconds(2.4);
    BattleManager::repairKits = 0;
    BattleManager::flareSalvos = 0;
    PlaneController::Health = 30.0f;
    const char* words[] = {"fixPlane", "DeployFlares", "restart", "Exit ", "", "NEXTLEVEL", "pause", "continue"};
    unsigned clicks = s.slot(8)->playCount();
    // A repair or a salvo would run as a sequence, so an unchanged count shows that nothing was
    // started.
    const std::size_t sequences = w.sequenceCount();
    for (const char* word : words) {
        SCOPED_TRACE(word);
        s.gm->runCommand(word);
        EXPECT_EQ(s.slot(8)->playCount(), ++clicks);
        EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
        EXPECT_EQ(w.sequenceCount(), sequences);
        EXPECT_EQ(Prefs::getInt("Level", 0), 0);
        EXPECT_EQ(s.fade->state(), "");
    }
    // A repair running in the background would have raised the health by about ten points in this
    // time.
    tw.seconds(1.0);
    EXPECT_EQ(PlaneController::Health, 30.0f);
    EXPECT_EQ(BattleManager::repairKits, 0);
    EXPECT_EQ(BattleStats::battles.size(), 1u);
}

// Each button draws from its own stock: a nuke button with no nukes drops nothing, however many
// split bombs are held. Indices 0 and 3 drop nothing even with both in stock.
TEST_F(BattleFlowTest, SpecialBombButtonsDropFromStockAndShowWhatIsLeft) {
    struct Case {
        int index;
        int nukes, splits;  // held before
        const char* label;  // label of the button pressed afterwards
        const char* dropped;  // template copied, or nullptr
    };
    const Case cases[] = {
        {1, 2, 0, "1x", "Nuke(Clone)"},
        {2, 0, 3, "2x", "Split(Clone)"},
        {1, 0, 3, nullptr, nullptr},
        {2, 2, 0, nullptr, nullptr},
        {3, 2, 3, nullptr, nullptr},
        {0, 2, 3, nullptr, nullptr},
    };
    auto s = build();
    tw.seconds(2.4);
    for (const Case& c : cases) {
        // Index, nukes and splits as digits: the first case shows as 120, the second as 203.
        SCOPED_TRACE(c.index * 100 + c.nukes * 10 + c.splits);
        BattleManager::nuclearBombs = c.nukes;
        BattleManager::splitBombs = c.splits;
        // The stock was changed directly, so the labels are brought in line by hand before the
        // button is pressed.
        for (int k = 1; k <= 2; ++k) s.gm->setItemLabel(k, k == 1 ? c.nukes : c.splits);
        const unsigned clicks = s.slot(8)->playCount();
        // Copies from earlier cases may still be in the scene, so the checks compare with the
        // count before the press.
        const std::size_t nukes = named("Nuke(Clone)"), splits = named("Split(Clone)");
        s.gm->bombButton(c.index);
        EXPECT_EQ(s.slot(8)->playCount(), clicks) << "no click";
        const bool drops = c.dropped != nullptr;
        // The condition counts as 1 or 0, so exactly one bomb leaves the stock on a drop and none
        // otherwise.
        EXPECT_EQ(BattleManager::nuclearBombs, c.nukes - (drops && c.index == 1));
        EXPECT_EQ(BattleManager::splitBombs, c.splits - (drops && c.index == 2));
        if (drops) EXPECT_EQ(s.lucky(c.index), c.label);
        EXPECT_EQ(named("Nuke(Clone)"), nukes + (drops && c.index == 1));
        EXPECT_EQ(named("Split(Clone)"), splits + (drops && c.index == 2));
    }
}

TEST_F(BattleFlowTest, FlareSalvoComesFromStockAndEndsWithARestart) {
    auto s = build();
    tw.seconds(2.4);
    BattleManager::flareSalvos = 2;
    // The manager already has sequences of its own running, so the salvo is recognised as one more
    // than before.
    const std::size_t before = w.sequenceCount();
    s.gm->runCommand("DeployFlares");
    EXPECT_EQ(BattleManager::flareSalvos, 1);
    EXPECT_EQ(s.lucky(3), "1x");
    EXPECT_EQ(w.sequenceCount(), before + 1) << "the salvo runs";
    s.gm->runCommand("Restart");
    // The salvo left in stock is lost too: a restart doesn't carry flares over.
    EXPECT_EQ(BattleManager::flareSalvos, 0);
    EXPECT_EQ(s.lucky(3), "0x");
    EXPECT_LT(w.sequenceCount(), before + 1) << "a restart stops the manager's sequences";
}

}  // namespace
