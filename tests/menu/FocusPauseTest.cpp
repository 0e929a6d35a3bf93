// The window going to the background during a battle: the battle pauses and stays paused
// until the player continues; a battle left paused for the menu leaves time running there;
// what the battle has earned is held beside the record when the app may be ended; and on a
// touch screen the HUD leaves out its key hints.
#include <gtest/gtest.h>

#include "content/DefaultRecord.h"
#include "core/App.h"
#include "core/Prefs.h"
#include "core/Time.h"
#include "mission/BattleTestScene.h"
#include "progress/ProgressStore.h"
#include "scenes/BattleScene.h"
#include "scenes/StartMenuScene.h"
#include "support/PhysicsWorld.h"
#include "support/TempDataDir.h"

using namespace sr;

namespace {

class FocusPauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetBattleState();
        content::registerGameContent();
        ProgressStore::write(content::defaultRecord());
        Prefs::setInt("TutorialOffered", 1);
        pw.world.registerScene(0, [](World& w) { scenes::buildStartMenuScene(w); });
        pw.world.registerScene(1, [](World& w) { scenes::buildBattleScene(w); });
        pw.world.loadSceneNow(1);
        pw.seconds(3.0);  // controls unlock after 2.3 s
    }
    void TearDown() override { test::resetBattleState(); }
    void frame(bool focused, bool minimised) {
        Input& in = pw.world.input();
        in.beginFrame();
        in.windowFocused = focused;
        in.windowMinimised = minimised;
        pw.frames(1);
    }

    test::TempDataDir dir;
    test::PhysicsWorld pw;
};

TEST_F(FocusPauseTest, LosingTheWindowPausesAndThePanelWaits) {
    struct Case {
        bool focused, minimised;
    } away[] = {{false, false}, {true, true}, {false, true}};
    for (const Case& c : away) {
        SCOPED_TRACE(std::to_string(c.focused) + std::to_string(c.minimised));
        ASSERT_EQ(BattleManager::CurrentPlayMode, 0);
        frame(c.focused, c.minimised);
        frame(c.focused, c.minimised);
        EXPECT_EQ(BattleManager::CurrentPlayMode, 1);
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
        for (int i = 0; i < 5; ++i) frame(true, false);  // back: still paused
        EXPECT_EQ(BattleManager::CurrentPlayMode, 1);
        BattleManager::instance->runCommand("Continue");
        for (int i = 0; i < 3; ++i) frame(true, false);
    }
}

TEST_F(FocusPauseTest, TimeAndSoundRunAgainInTheMenuAfterAPausedBattle) {
    Prefs::setFloat("SFX", 0.7f);
    BattleManager::instance->runCommand("Pause");
    pw.frames(1);
    ASSERT_FLOAT_EQ(Time::timeScale(), 0.0f);
    ASSERT_FLOAT_EQ(pw.world.masterVolume, 0.0f);
    BattleManager::instance->runCommand("Exit");
    pw.seconds(3.0);  // the exit's fade runs in real time
    EXPECT_EQ(pw.world.activeScene(), 0);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(pw.world.masterVolume, 0.7f);
}

TEST_F(FocusPauseTest, AwayWhileTheControlsUnlockPausesThen) {
    // A page turned upright from the start: the battle must not unlock under the note.
    pw.world.loadSceneNow(1);
    for (int i = 0; i < 200; ++i) frame(false, false);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(FocusPauseTest, EarningsAreHeldWhenSuspendedAndGivenUpOnLeaving) {
    const int inFile = ProgressStore::read().TotalMoney;
    BattleManager::instance->UpdateMoney(500);
    App::suspend();
    EXPECT_EQ(Prefs::getInt("UnsavedBattleMoney", 0), 500);
    EXPECT_EQ(ProgressStore::read().TotalMoney, inFile);  // the record keeps its own rules
    // Written at the battle's end, the record holds the money: nothing is held any more.
    ProgressStore::write(BattleManager::instance->progress);
    EXPECT_FALSE(Prefs::hasKey("UnsavedBattleMoney"));
    BattleManager::instance->UpdateMoney(-40);  // a hit costs money too
    App::suspend();
    EXPECT_EQ(Prefs::getInt("UnsavedBattleMoney", 0), -40);
    BattleManager::instance->runCommand("Exit");
    pw.seconds(3.0);
    ASSERT_EQ(pw.world.activeScene(), 0);
    EXPECT_FALSE(Prefs::hasKey("UnsavedBattleMoney"));
    App::suspend();  // no battle: nothing to hold
    EXPECT_FALSE(Prefs::hasKey("UnsavedBattleMoney"));
}

TEST_F(FocusPauseTest, TouchScreenLeavesOutKeyHintsAndEnlargesControlsUntilAKeyIsUsed) {
    auto heightOf = [&](const char* name) {
        GameObject* go = pw.world.find(name);
        return go ? go->getComponent<UIRect>()->screenRect(1280, 720).h : -1.0f;
    };
    const float pauseHeight = heightOf("Pause");
    ASSERT_NE(pw.world.find("Pause Key"), nullptr);
    for (bool touch : {true, false}) {
        SCOPED_TRACE(touch);
        pw.world.input().touchFirst = touch;
        pw.frames(2);
        EXPECT_EQ(pw.world.find("Pause Key") == nullptr, touch);
        EXPECT_EQ(pw.world.find("B0 Key") == nullptr, touch);
        EXPECT_EQ(heightOf("Pause") > pauseHeight, touch);
        if (touch) EXPECT_GE(heightOf("someLuckyButtons NuclearBomb"), 81.0f);
    }
}

}  // namespace
