// Every HUD command without touch: the keyboard keys of the in-play buttons, and moving
// between and pressing the panel buttons with the keyboard or a controller.
#include <gtest/gtest.h>

#include "battle/BattleStats.h"
#include "content/DefaultRecord.h"
#include "replay/Recorder.h"
#include "replay/Viewer.h"
#include "scenes/BattleReplay.h"
#include "core/Prefs.h"
#include "core/Settings.h"
#include "core/UI.h"
#include "mission/BattleTestScene.h"
#include "progress/ProgressStore.h"
#include "scenes/BattleHud.h"
#include "support/BattleFixture.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"

using namespace sr;

namespace {

class BattleHudKeysTest : public test::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        Prefs::deleteAll();
        Settings::resetKeys();
        ProgressStore::write(content::defaultRecord());
    }

    // The game's HUD wired to a manager, as the battle scene wires it.
    void build() {
        hud = scenes::buildHud(w);
        w.create("Base")->setTag("Friendly");
        GameObject* managerObject = w.create("GameManager");
        managerObject->setActive(false);
        for (int i = 0; i < 10; ++i) managerObject->addComponent<SoundEmitter>();
        gm = managerObject->addComponent<BattleManager>();
        scenes::connectHud(*gm, hud);
        gm->Planes = {&test::testPlane(0)};
        managerObject->setActive(true);
        tw.seconds(2.4);  // control handed over
    }

    // One frame with these keys going down, then one with them let go.
    void press(std::initializer_list<const char*> keys) {
        Input& in = w.input();
        in.beginFrame();
        for (const char* k : keys) in.setKey(k, true);
        w.frame(tw.frameSeconds);
        in.beginFrame();
        for (const char* k : keys) in.setKey(k, false);
        w.frame(tw.frameSeconds);
    }
    void controller(bool a, float stickY, bool start) {
        Input& in = w.input();
        in.beginFrame();
        in.controllerB0 = a;
        in.controllerStick = Vec2(0.0f, stickY);
        in.controllerPause = start;
        w.frame(tw.frameSeconds);
    }
    // One frame with these pad buttons held, then one with them let go.
    void pad(std::initializer_list<PadButton> buttons) {
        Input& in = w.input();
        in.beginFrame();
        for (PadButton b : buttons) in.padButtons |= padBit(b);
        w.frame(tw.frameSeconds);
        in.beginFrame();
        in.padButtons = 0;
        w.frame(tw.frameSeconds);
    }
    // The text of the first live caption named `name`.
    std::string caption(const std::string& name) {
        std::string out = "?";
        w.forEachObject([&](GameObject& go) {
            if (out == "?" && go.name() == name)
                if (auto* t = go.getComponent<UIText>()) out = t->text;
        });
        return out;
    }
    // The panel button that wears the focus frame, by its command word, or "".
    std::string focused(int panel) const {
        std::string out;
        std::vector<Transform*> stack{&hud.panels[static_cast<std::size_t>(panel)]->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            const std::string& name = t->gameObject().name();
            if (t->gameObject().activeSelf() && name.size() > 6 && name.ends_with(" Focus"))
                out = name.substr(0, name.size() - 6);
            for (Transform* c : t->children()) stack.push_back(c);
        }
        return out;
    }

    scenes::Hud hud;
    BattleManager* gm = nullptr;
};

TEST_F(BattleHudKeysTest, InPlayKeysRunTheSpecialItemCommands) {
    Prefs::setInt("Level", 2);  // at level 0 every reset hands out a repair kit
    build();
    BattleManager::repairKits = 1;
    BattleManager::flareSalvos = 2;
    BattleManager::nuclearBombs = 0;  // nothing to drop: stays 0
    BattleManager::splitBombs = 1;
    PlaneController::Health = 50.0f;
    press({"r"});
    EXPECT_EQ(BattleManager::repairKits, 0);
    EXPECT_GT(PlaneController::Health, 50.0f) << "repairing";
    press({"g"});
    EXPECT_EQ(BattleManager::flareSalvos, 1);
    press({"1"});
    EXPECT_EQ(BattleManager::nuclearBombs, 0);
    press({"2"});
    EXPECT_EQ(BattleManager::splitBombs, 0);
    // Panel keys do nothing while their panel is hidden.
    press({"m", "n", "return"});
    EXPECT_EQ(hud.transition->state(), "");
    EXPECT_EQ(Prefs::getInt("Level", 0), 2);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0);

    press({"escape"});
    EXPECT_EQ(BattleManager::CurrentPlayMode, 1);
    // On the pause panel R is the restart, never a repair.
    BattleManager::repairKits = 1;
    tw.seconds(0.5);
    press({"r"});
    EXPECT_EQ(BattleManager::repairKits, 0) << "the restart clears the counters";
    EXPECT_EQ(BattleStats::battles.size(), 2u);
}

TEST_F(BattleHudKeysTest, EveryItemCommandFollowsItsReboundKeyAndItsHint) {
    Prefs::setInt("Level", 2);
    struct Case {
        Settings::Action action;
        const char* key;
        const char* button;
    } cases[] = {{Settings::Action::Repair, "t", "someLuckyButtons fixPlane"},
                 {Settings::Action::Flares, "h", "someLuckyButtons DeployFlares"},
                 {Settings::Action::NuclearBomb, "7", "someLuckyButtons NuclearBomb"},
                 {Settings::Action::SplitBomb, "8", "someLuckyButtons SplitBomb"}};
    for (const Case& c : cases) ASSERT_TRUE(Settings::bindKey(c.action, c.key));
    build();
    BattleManager::repairKits = 1;
    BattleManager::flareSalvos = 1;
    BattleManager::splitBombs = 1;
    PlaneController::Health = 50.0f;
    press({"r", "g", "2"});  // the old keys do nothing now
    EXPECT_EQ(BattleManager::repairKits, 1);
    EXPECT_EQ(BattleManager::flareSalvos, 1);
    EXPECT_EQ(BattleManager::splitBombs, 1);
    press({"t"});
    EXPECT_EQ(BattleManager::repairKits, 0);
    press({"h"});
    EXPECT_EQ(BattleManager::flareSalvos, 0);
    press({"8"});
    EXPECT_EQ(BattleManager::splitBombs, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string upper = Settings::keyCaption(c.action);
        EXPECT_EQ(w.find(std::string(c.button) + " Key")->getComponent<UIText>()->text, upper);
    }
    // The start tips name the player's keys too.
    bool named = false;
    for (const std::string& tip : scenes::loadingTips()) named = named || tip.find("flares (H)") != std::string::npos;
    EXPECT_TRUE(named);
    // A touch screen shows no keys, and its tips name none; as many of them, as the battle's
    // random pick depends on it.
    const auto touchTips = scenes::loadingTips(/*touch=*/true);
    EXPECT_EQ(touchTips.size(), scenes::loadingTips().size());
    for (const std::string& tip : touchTips) EXPECT_EQ(tip.find('('), std::string::npos) << tip;
}

TEST_F(BattleHudKeysTest, AnItemPressedWithNoneInStockSaysSo) {
    Prefs::setInt("Level", 2);
    build();
    BattleManager::flareSalvos = 0;
    BattleManager::repairKits = 0;
    auto caption = [&](const char* name) { return w.find(name)->getComponent<UIButton>()->label; };
    EXPECT_EQ(caption("someLuckyButtons DeployFlares"), "FLARES");
    press({"g"});
    EXPECT_EQ(caption("someLuckyButtons DeployFlares"), "NONE LEFT") << "G with no flares";
    tw.seconds(1.5);
    EXPECT_EQ(caption("someLuckyButtons DeployFlares"), "FLARES");
    // A touch on the button says the same, and a stocked item says nothing.
    ASSERT_TRUE(UISystem::click(w, "someLuckyButtons fixPlane"));
    tw.frames(1);
    EXPECT_EQ(caption("someLuckyButtons fixPlane"), "NONE LEFT");
    BattleManager::flareSalvos = 1;
    press({"g"});
    EXPECT_EQ(BattleManager::flareSalvos, 0);
    EXPECT_EQ(caption("someLuckyButtons DeployFlares"), "FLARES");
    tw.seconds(1.5);
    EXPECT_EQ(caption("someLuckyButtons fixPlane"), "REPAIR");
}

TEST_F(BattleHudKeysTest, ArrowsMoveTheFocusAndEnterPressesIt) {
    build();
    press({"escape"});
    ASSERT_EQ(BattleManager::CurrentPlayMode, 1);
    EXPECT_EQ(focused(1), "Continue");
    press({"down"});
    EXPECT_EQ(focused(1), "Continue") << "a new panel ignores keys for a moment";
    tw.seconds(0.5);
    press({"down"});
    EXPECT_EQ(focused(1), "Restart");
    press({"down"});
    EXPECT_EQ(focused(1), "Exit");
    press({"down"});
    EXPECT_EQ(focused(1), "Continue") << "wraps round";
    press({"up"});
    EXPECT_EQ(focused(1), "Exit");
    press({"up"});
    press({"up"});
    EXPECT_EQ(focused(1), "Continue");
    press({"return"});
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
    EXPECT_EQ(focused(1), "");
}

TEST_F(BattleHudKeysTest, AControllerPausesMovesTheFocusAndPresses) {
    build();
    // A held from bombing when the pause comes must be let go before it counts.
    controller(true, 0.0f, true);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 1);
    tw.seconds(0.5);
    controller(true, 0.0f, false);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 1);
    controller(false, 0.0f, false);
    controller(false, -1.0f, false);  // stick (or d-pad) down: one step, however long held
    controller(false, -1.0f, false);
    controller(false, 0.0f, false);
    EXPECT_EQ(focused(1), "Restart");
    controller(false, -1.0f, false);
    controller(false, 0.0f, false);
    controller(false, 1.0f, false);
    controller(false, 0.0f, false);
    EXPECT_EQ(focused(1), "Restart");
    controller(true, 0.0f, false);
    EXPECT_EQ(BattleStats::battles.size(), 2u) << "restarted";
    // Start on the pause panel resumes.
    tw.seconds(2.4);
    controller(false, 0.0f, true);
    controller(false, 0.0f, false);
    ASSERT_EQ(BattleManager::CurrentPlayMode, 1);
    tw.seconds(0.5);
    controller(false, 0.0f, true);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
}

TEST_F(BattleHudKeysTest, PanelButtonsHaveKeysAndTheRestartShowsTheRetriesLeft) {
    Prefs::setInt("Level", 3);
    BattleManager::retries = 2;
    build();
    gm->ChangePlayMode(2);
    tw.frames(1);
    // Every panel button shows its key.
    for (std::size_t p = 1; p < hud.panels.size(); ++p)
        for (UIButton* b : hud.panels[p]->getComponentsInChildren<UIButton>(true)) {
            SCOPED_TRACE(b->argument);
            auto* key = b->gameObject().getComponentInChildren<UIText>(true);
            ASSERT_NE(key, nullptr);
            EXPECT_FALSE(key->text.empty());
        }
    std::vector<std::string> retries;
    w.forEachObject([&](GameObject& go) {
        if (go.name() == "Retries" && go.activeInHierarchy()) retries.push_back(go.getComponent<UIText>()->text);
    });
    ASSERT_EQ(retries.size(), 1u);
    EXPECT_EQ(retries[0], "2 retries left");

    tw.seconds(0.5);
    press({"m"});
    EXPECT_EQ(hud.transition->state(), "fadeTransition") << "M leaves for the menu";
}

// A panel stays up for the 2.3 s until control is handed back after a restart: a second
// press meanwhile (an impatient player, a key bouncing) must not restart again. One press,
// one retry; one press, one level.
struct DoublePress {
    const char* name;
    int mode;          // the panel: 1 pause, 2 defeat, 3 victory
    const char* word;  // its button
    const char* key;   // or its key (nullptr: the button is clicked)
    int retriesAfter;
    int levelAfter;
};

class BattleHudDoublePressTest : public BattleHudKeysTest, public ::testing::WithParamInterface<DoublePress> {};

TEST_P(BattleHudDoublePressTest, APanelPressedTwiceActsOnce) {
    const DoublePress& c = GetParam();
    Prefs::setInt("Level", 3);
    BattleManager::retries = 2;
    build();
    gm->ChangePlayMode(c.mode);
    tw.seconds(0.5);
    const std::size_t battles = BattleStats::battles.size();
    UIButton* button = nullptr;
    for (UIButton* b : hud.panels[static_cast<std::size_t>(c.mode)]->getComponentsInChildren<UIButton>(true))
        if (b->argument == c.word) button = b;
    ASSERT_NE(button, nullptr);
    for (int k = 0; k < 2; ++k) {
        if (c.key) press({c.key});
        else button->onClick();
        tw.seconds(0.3);
    }
    EXPECT_EQ(BattleManager::retries, c.retriesAfter);
    EXPECT_EQ(Prefs::getInt("Level", 0), c.levelAfter);
    EXPECT_EQ(BattleStats::battles.size(), battles + 1) << "one new battle";
    tw.seconds(2.0);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0) << "control handed back";
    // In play again, the next restart counts as usual.
    gm->runCommand("Restart");
    EXPECT_EQ(BattleManager::retries, c.retriesAfter - 1);
}

INSTANTIATE_TEST_SUITE_P(Panels, BattleHudDoublePressTest,
                         ::testing::Values(DoublePress{"RetryClicked", 2, "Restart", nullptr, 1, 3},
                                           DoublePress{"RKeyOnDefeat", 2, "Restart", "r", 1, 3},
                                           DoublePress{"RestartOnPause", 1, "Restart", nullptr, 1, 3},
                                           DoublePress{"PlayAgainKey", 3, "Restart", "r", 1, 3},
                                           DoublePress{"NextLevelClicked", 3, "NextLevel", nullptr, 2, 4},
                                           DoublePress{"NextLevelKey", 3, "NextLevel", "n", 2, 4}),
                         [](const ::testing::TestParamInfo<DoublePress>& i) { return std::string(i.param.name); });

TEST_F(BattleHudKeysTest, ThePadsBoundButtonsRunEveryCommandAndFollowARebinding) {
    Prefs::setInt("Level", 2);
    build();
    BattleManager::repairKits = 1;
    BattleManager::flareSalvos = 2;
    BattleManager::splitBombs = 1;
    PlaneController::Health = 50.0f;
    pad({PadButton::RightShoulder});
    EXPECT_EQ(BattleManager::repairKits, 0);
    pad({PadButton::LeftShoulder});
    EXPECT_EQ(BattleManager::flareSalvos, 1);
    pad({PadButton::X});
    EXPECT_EQ(BattleManager::splitBombs, 0);
    // Flares moved to Y: LB does nothing now, Y fires (and the nuke moved to LB).
    ASSERT_TRUE(Settings::bindPad(Settings::PadAction::Flares, PadButton::Y));
    EXPECT_EQ(Settings::padButton(Settings::PadAction::Nuke), PadButton::LeftShoulder);
    pad({PadButton::LeftShoulder});
    EXPECT_EQ(BattleManager::flareSalvos, 1);
    pad({PadButton::Y});
    EXPECT_EQ(BattleManager::flareSalvos, 0);
    Settings::resetPad();
}

TEST_F(BattleHudKeysTest, CaptionsNameTheKeysOrThePadsButtonsByTheDeviceUsedLast) {
    build();
    const struct {
        InputDevice device;
        const char* flares;
        const char* bomb;
        const char* pause;
    } cases[] = {
        {InputDevice::Keyboard, "G", "F / SPACE", "ESC"},
        {InputDevice::Pad, "LB", "A / RT", "START"},
        {InputDevice::Mouse, "G", "F / SPACE", "ESC"},
        {InputDevice::Touch, "G", "F / SPACE", "ESC"},
        {InputDevice::Pad, "LB", "A / RT", "START"},
        {InputDevice::Keyboard, "G", "F / SPACE", "ESC"},
    };
    for (const auto& c : cases) {
        w.input().lastDevice = c.device;
        tw.frames(1);
        SCOPED_TRACE(static_cast<int>(c.device));
        EXPECT_EQ(caption("someLuckyButtons DeployFlares Key"), c.flares);
        EXPECT_EQ(caption("B0 Key"), c.bomb);
        EXPECT_EQ(caption("Pause Key"), c.pause);
    }
    // A rebound bomb key or pad button shows at once.
    ASSERT_TRUE(Settings::bindKey(Settings::Action::Bomb, "b"));
    ASSERT_TRUE(Settings::bindPad(Settings::PadAction::Bomb, PadButton::RightShoulder));
    tw.frames(1);
    EXPECT_EQ(caption("B0 Key"), "B / SPACE");
    w.input().lastDevice = InputDevice::Pad;
    tw.frames(1);
    EXPECT_EQ(caption("B0 Key"), "RB / RT");
    Settings::resetKeys();
    Settings::resetPad();
}

TEST_F(BattleHudKeysTest, APadPulledOutInPlayPausesTheBattle) {
    build();
    Input& in = w.input();
    in.padsConnected = 1;
    in.lastDevice = InputDevice::Keyboard;
    tw.frames(1);
    in.padsConnected = 0;  // a pad nobody was using: nothing happens
    tw.frames(1);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
    in.padsConnected = 1;
    in.lastDevice = InputDevice::Pad;
    tw.frames(1);
    in.padsConnected = 0;  // the one in the player's hands
    tw.frames(1);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 1);
}

TEST_F(BattleHudKeysTest, HeadlessEndPanelsHoldWhatTheyAlwaysHeld) {
    // Headless, the panels hold what they always held.
    build();
    EXPECT_EQ(w.find("WatchReplay"), nullptr);
    gm->ChangePlayMode(3);
    tw.frames(1);
    EXPECT_FALSE(UISystem::click(w, "WatchReplay"));
}

TEST_F(BattleHudKeysTest, WatchReplayAsksForTheRecordingFromTheLatestBattle) {
    w.presented = true;
    replay::Recorder::Config config;
    config.battleCount = scenes::battlesSoFar;
    config.battle = scenes::describeBattle;
    replay::Recorder recorder(config);
    w.setTap(&recorder);
    recorder.sceneBuilding(w, 1);
    build();
    for (int i = 0; i < 30; ++i) {
        w.input().beginFrame();
        w.processInput();
        w.frame(tw.frameSeconds);
    }
    gm->runCommand("Restart");  // a second battle of the session
    tw.seconds(2.5);
    gm->ChangePlayMode(2);
    tw.frames(1);
    ASSERT_TRUE(UISystem::click(w, "WatchReplay"));
    const auto asked = replay::Viewer::takeRequest();
    ASSERT_TRUE(asked.has_value());
    ASSERT_EQ(asked->replay->chapters.size(), 2u);
    EXPECT_EQ(asked->startFrame, asked->replay->chapters.back().frame);
    EXPECT_GT(asked->startFrame, 0u);
    EXPECT_EQ(asked->replay->chapters.back().outcome, "defeat");
    EXPECT_FALSE(replay::Viewer::takeRequest().has_value()) << "asked once";
}

}  // namespace
