// The start menu and its workshop, on the real menu scene: start-up, command words, settings,
// launch, browsing, buying and upgrading against the record file, and the music player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/DefaultRecord.h"
#include "core/App.h"
#include "core/Audio.h"
#include "core/Files.h"
#include "core/Prefs.h"
#include "core/Render.h"
#include "core/Settings.h"
#include "core/Time.h"
#include "core/UI.h"
#include "menu/BackgroundMusic.h"
#include "menu/StartMenuWorkshop.h"
#include "progress/ProgressStore.h"
#include "scenes/StartMenuScene.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"

using namespace sr;

namespace {

// The recorder is a plain function without captures, so the links it collects need a list at
// namespace scope. SetUp() empties it, which keeps one test's links out of the next.
std::vector<std::string> gOpened;
void recordUrl(const std::string& url) { gOpened.push_back(url); }

// The menu is not opened in SetUp(): a test first writes the record and the preferences it needs,
// then calls open(), because start-up reads both.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        content::registerGameContent();
        App::resetQuit();
        gOpened.clear();
        App::setOpenUrlRecorder(recordUrl);
    }
    // The quit flag, the link recorder, the key bindings and the UI scale are static and outlive
    // the test's world, so they are put back here or they would leak into the next test.
    void TearDown() override {
        App::setOpenUrlRecorder(nullptr);
        App::resetQuit();
        Settings::resetKeys();
        UIRect::setUserScale(1.0f);
    }

    // Registers the menu as scene 0 and a bare scene 1, and opens the menu.
    StartMenuWorkshop& open() {
        tw.world.registerScene(0, [](World& w) { scenes::buildStartMenuScene(w); });
        // A launch ends by loading scene 1, so something must be registered there. An empty scene
        // is enough to see that the change happened.
        tw.world.registerScene(1, [](World& w) { w.create("Battle stand-in"); });
        tw.world.loadSceneNow(0);
        // The tests read the record, labels and sliders straight after open(), so the menu gets
        // its first frame here.
        tw.frames(1);
        return menu();
    }
    // Looks the menu up again on each call. A reference kept from open() would dangle once the
    // scene has been left and rebuilt, as in the music player test.
    StartMenuWorkshop& menu() {
        GameObject* go = tw.world.find("StartMenu");
        EXPECT_NE(go, nullptr);
        return *go->getComponent<StartMenuWorkshop>();
    }
    // An absent object and an object without a text both give "<missing>", so a comparison fails
    // with a readable word instead of a crash.
    std::string text(const char* name) {
        GameObject* go = tw.world.find(name);
        return go && go->getComponent<UIText>() ? go->getComponent<UIText>()->text : std::string("<missing>");
    }
    std::string fileText() { return Files::readText(ProgressStore::recordPath()).value_or(""); }
    // A record the workshop must rewrite: the same values, but not in the compact file form.
    void writeLoosely(const ProgressData& r) {
        // The extra blank and newline leave the JSON valid but change its bytes. If the file later
        // equals toJson() exactly, the workshop must have written it again.
        Files::writeTextAtomic(ProgressStore::recordPath(), " " + ProgressRecord::toJson(r) + "\n");
    }
    // `unlocked` is the highest aircraft index owned, not a count: 0 means that only aircraft 0 is
    // owned, and 3 covers aircraft 0 to 3.
    static ProgressData record(int money, int unlocked, int selected) {
        ProgressData r = content::defaultRecord();
        r.TotalMoney = money;
        r.totalPlanesUnlocked = unlocked;
        r.SelectedPlane = selected;
        return r;
    }
    // `kind` indexes upgradeIndicators in the same order as an aircraft's upgrades, so
    // buyButton(5) belongs to upgrades[5].
    UIButton* buyButton(int kind) {
        auto& ind = menu().upgradeIndicators;
        return ind[static_cast<std::size_t>(kind)]->getComponentInChildren<UIButton>(true);
    }
    UIFillBar* bar(int kind) {
        auto& ind = menu().upgradeIndicators;
        return ind[static_cast<std::size_t>(kind)]->getComponentInChildren<UIFillBar>(true);
    }

    // Members are built in this order and destroyed in reverse, so the temporary directory is
    // there before the world is created and goes only after the world is gone.
    test::TempDataDir dir;
    test::TestWorld tw;
};

// The browsed index is compared with the selected one first, then with the highest owned, and the
// price is what remains. For 2/0/1: 2 is not the selected 0 and lies above the owned 1, so the
// label is the price of aircraft 2. For 2/0/3 it lies within the owned range and reads "Select".
TEST_F(MenuTest, StatusLabelRule) {
    ProgressData r = content::defaultRecord();
    struct Case {
        // The browsed, the selected and the highest unlocked aircraft, in that order; the trace
        // below prints them the same way.
        int b, s, u;
        std::string want;
    } cases[] = {
        {1, 1, 1, "Selected"},
        {0, 2, 2, "Select"},     // below the selected one
        {2, 0, 3, "Select"},     // owned, above the selected one
        {3, 0, 3, "Select"},     // the highest owned
        {2, 0, 1, std::to_string(r.aircraft[2].price)},
        {3, 1, 1, std::to_string(r.aircraft[3].price)},
        {0, 0, 0, "Selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.b) + "/" + std::to_string(c.s) + "/" + std::to_string(c.u));
        r.SelectedPlane = c.s;
        r.totalPlanesUnlocked = c.u;
        EXPECT_EQ(StartMenuWorkshop::statusLabel(r, c.b), c.want);
    }
}

TEST_F(MenuTest, FirstRunWritesTheDefaultRecordAndShowsEveryDefault) {
    // Guards the premise: with a record already in place the test would no longer show that
    // start-up creates one.
    ASSERT_FALSE(Files::exists(ProgressStore::recordPath()));
    StartMenuWorkshop& m = open();
    EXPECT_EQ(ProgressStore::read(), content::defaultRecord());
    // SettingsSlider mixes kinds of control. This helper fits entries 0, 1, 2 and 5 only; entry 3
    // is a dropdown and entry 4 a toggle, and they are read separately.
    auto slider = [&](std::size_t i) { return m.SettingsSlider[i]->getComponent<UISlider>()->value; };
    EXPECT_FLOAT_EQ(slider(0), 1.0f);
    EXPECT_FLOAT_EQ(slider(1), 0.6f);
    EXPECT_FLOAT_EQ(slider(2), 1.0f);
    EXPECT_FALSE(m.SettingsSlider[4]->getComponent<UIToggle>()->isOn);
    EXPECT_FLOAT_EQ(slider(5), 850.0f);
    EXPECT_EQ(m.SettingsSlider[3]->getComponent<UIDropdown>()->value, tw.world.qualityLevel);
    // The fallback -9 is no valid choice, so a key that was never stored cannot pass for the
    // default 1.
    EXPECT_EQ(Prefs::getInt("Playmode", -9), 1);
    EXPECT_EQ(Prefs::getInt("StartDifficulty", -9), 1);
    // The music plays at what its slider shows, not silently until the slider is touched.
    EXPECT_FLOAT_EQ(Prefs::getFloat("Music", -1.0f), 0.6f);
    ASSERT_NE(BackgroundMusic::Instance(), nullptr);
    EXPECT_FLOAT_EQ(BackgroundMusic::Instance()->gameObject().getComponent<SoundEmitter>()->volume, 0.6f);
    EXPECT_EQ(text("planeName"), scenes::aircraftDisplayNames()[0]);
    EXPECT_EQ(text("PlanePrice"), "Selected");
    EXPECT_EQ(text("monney"), "0");
    EXPECT_FALSE(m.settingsUi->activeSelf());
    EXPECT_FALSE(m.playmodeselect->activeSelf());
    // Index 1 shows as chosen in both selectors.
    EXPECT_EQ(m.playmodeSelectors[1]->getComponent<UIImage>()->color, Vec4(1, 0, 0, 1));
    EXPECT_EQ(m.difficultyselectors[1]->getComponent<UIImage>()->color, Vec4(1, 0, 0, 1));
    // Red marks the chosen entry and plain white the others, so this catches a selector that
    // colours everything.
    EXPECT_EQ(m.difficultyselectors[0]->getComponent<UIImage>()->color, Vec4(1.0f));
}

TEST_F(MenuTest, StartUpRefreshesBarScalesKeepsProgressAndRestartsTime) {
    ProgressData stored = record(1234, 2, 2);
    // These scales differ from the defaults on purpose. Start-up must replace them and leave the
    // money and the bought levels in the same record alone.
    stored.maxValues = {1, 2, 3, 4, 5, 6, 7};
    stored.aircraft[2].upgrades[0].level = 4;
    ProgressStore::write(stored);
    Prefs::setFloat("Music", 0.25f);
    Prefs::setInt("Playmode", 0);
    Time::setTimeScale(0.0f);  // as a paused battle leaves it
    StartMenuWorkshop& m = open();
    const ProgressData now = ProgressStore::read();
    EXPECT_EQ(now.maxValues, content::defaultRecord().maxValues);
    EXPECT_EQ(now.TotalMoney, 1234);
    EXPECT_EQ(now.aircraft[2].upgrades[0].level, 4);
    EXPECT_EQ(m.browsed(), 2);
    EXPECT_EQ(text("PlanePrice"), "Selected");
    EXPECT_EQ(text("monney"), "1234");
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    // The stored mode 0 comes back as 1: start-up resets this choice, while the music volume
    // stored beside it is kept.
    EXPECT_EQ(Prefs::getInt("Playmode", -9), 1);
    EXPECT_FLOAT_EQ(m.SettingsSlider[1]->getComponent<UISlider>()->value, 0.25f);
    EXPECT_FLOAT_EQ(BackgroundMusic::Instance()->gameObject().getComponent<SoundEmitter>()->volume, 0.25f);
    // The indicators show the browsed aircraft: value 4 levels up.
    const UpgradeData& d = now.aircraft[2].upgrades[0];
    EXPECT_FLOAT_EQ(bar(0)->caption(), static_cast<float>(ProgressRecord::statValue(d)));
    // Against the kind's own range on that aircraft: its value at the top level fills the bar.
    UpgradeData top = d;
    // Only the level differs between the copy and the stored upgrade, so the expected fill is the
    // value at level 4 divided by the value at kMaxLevel.
    top.level = ProgressRecord::kMaxLevel;
    EXPECT_FLOAT_EQ(bar(0)->target(), static_cast<float>(ProgressRecord::statValue(d)) / ProgressRecord::statValue(top));
    EXPECT_EQ(buyButton(0)->label, std::to_string(ProgressRecord::upgradeCost(d)));
}

TEST_F(MenuTest, BrowsingPastTheStoredEntriesAppendsDefaultsOneAtATime) {
    ProgressData stored = record(0, 0, 0);
    // Leaves a single stored aircraft, so one step down already goes past the end of the list.
    stored.aircraft.resize(1);
    ProgressStore::write(stored);
    StartMenuWorkshop& m = open();
    m.PlaneSelector("down");
    ProgressData now = ProgressStore::read();
    ASSERT_EQ(now.aircraft.size(), 2u);
    EXPECT_EQ(now.aircraft[1], content::defaultRecord().aircraft[1]);
    EXPECT_EQ(text("PlanePrice"), std::to_string(content::defaultRecord().aircraft[1].price));
    EXPECT_EQ(text("planeName"), scenes::aircraftDisplayNames()[1]);
    m.PlaneSelector("up");
    // Going back up lands on an entry that exists, so the list stays at two.
    EXPECT_EQ(ProgressStore::read().aircraft.size(), 2u);
    EXPECT_EQ(text("PlanePrice"), "Selected");
}

// The index stops at both ends, and a word other than the exact "up" or "down" leaves it where it
// is; "Up" with a capital counts as unknown. The record is written in each of these cases all the
// same.
TEST_F(MenuTest, BothEndsOfBrowsingAndUnknownWordsStillWrite) {
    StartMenuWorkshop& m = open();
    const int last = static_cast<int>(content::defaultRecord().aircraft.size()) - 1;
    struct Case {
        int from;
        std::string word;
        int to;
    } cases[] = {{0, "up", 0}, {last, "down", last}, {1, "sideways", 1}, {1, "Up", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        while (m.browsed() < c.from) m.PlaneSelector("down");
        while (m.browsed() > c.from) m.PlaneSelector("up");
        // Read after the walk to the starting aircraft, so whatever the walk itself wrote is
        // already part of the expected record.
        const ProgressData before = ProgressStore::read();
        writeLoosely(before);
        m.PlaneSelector(c.word);
        EXPECT_EQ(m.browsed(), c.to);
        EXPECT_EQ(fileText(), ProgressRecord::toJson(before));  // rewritten, unchanged
    }
}

// The two purchases compare differently: an aircraft needs money of at least its price, an upgrade
// needs strictly more than its cost. With money equal to the price the aircraft is bought and 0 is
// left; with money equal to the cost the upgrade is refused, and with cost + 1 it goes through and
// leaves 1.
TEST_F(MenuTest, EqualMoneyBuysAnAircraftButNotAnUpgrade) {
    const ProgressData defaults = content::defaultRecord();
    const int price = defaults.aircraft[1].price;
    ProgressStore::write(record(price, 0, 0));
    StartMenuWorkshop& m = open();
    m.PlaneSelector("down");
    m.ChooseThePlane();
    ProgressData now = ProgressStore::read();
    EXPECT_EQ(now.TotalMoney, 0);
    EXPECT_EQ(now.SelectedPlane, 1);
    EXPECT_EQ(now.totalPlanesUnlocked, 1);
    EXPECT_EQ(text("PlanePrice"), "Selected");

    const int cost = ProgressRecord::upgradeCost(now.aircraft[1].upgrades[3]);
    now.TotalMoney = cost;
    // The record is changed in the file while the menu is open. Upgrade() must work from the file
    // and not from a copy the menu holds, or the new amount would go unnoticed.
    ProgressStore::write(now);
    m.Upgrade(3);
    // Comparing the whole record shows that the refusal changed no level and no selection either,
    // not just that the money stayed.
    EXPECT_EQ(ProgressStore::read(), now);
    now.TotalMoney = cost + 1;
    ProgressStore::write(now);
    m.Upgrade(3);
    const ProgressData after = ProgressStore::read();
    EXPECT_EQ(after.TotalMoney, 1);
    EXPECT_EQ(after.aircraft[1].upgrades[3].level, 1);
    EXPECT_GE(m.gameObject().getComponent<SoundEmitter>()->playCount(), 1u);
}

TEST_F(MenuTest, ShortOfMoneyTheAircraftStaysUnboughtAndShowsItsPrice) {
    const int price = content::defaultRecord().aircraft[1].price;
    // One unit short, the closest amount that must still be refused.
    ProgressStore::write(record(price - 1, 0, 0));
    StartMenuWorkshop& m = open();
    m.PlaneSelector("down");
    m.ChooseThePlane();
    const ProgressData now = ProgressStore::read();
    EXPECT_EQ(now.TotalMoney, price - 1);
    EXPECT_EQ(now.SelectedPlane, 0);
    EXPECT_EQ(text("PlanePrice"), std::to_string(price));
    // The indicators went back to the selected aircraft.
    EXPECT_EQ(buyButton(0)->label, std::to_string(ProgressRecord::upgradeCost(now.aircraft[0].upgrades[0])));
}

TEST_F(MenuTest, BuyingAircraftThreeWithOneUnlockedOwnsTwoAsWell) {
    const int price = content::defaultRecord().aircraft[3].price;
    // Browsing starts at the selected aircraft, here 1, so the two steps down below end at 3. The
    // extra 500 shows later whether anything besides aircraft 3 was charged.
    ProgressStore::write(record(price + 500, 1, 1));
    StartMenuWorkshop& m = open();
    m.PlaneSelector("down");
    m.PlaneSelector("down");
    m.ChooseThePlane();
    // Ownership is a single highest index, so raising it from 1 to 3 takes in aircraft 2, which
    // was skipped.
    EXPECT_EQ(ProgressStore::read().totalPlanesUnlocked, 3);
    m.PlaneSelector("up");
    EXPECT_EQ(text("PlanePrice"), "Select");
    m.ChooseThePlane();
    const ProgressData now = ProgressStore::read();
    EXPECT_EQ(now.SelectedPlane, 2);
    // Choosing aircraft 2 cost nothing: the 500 left after buying aircraft 3 is still there.
    EXPECT_EQ(now.TotalMoney, 500);
    EXPECT_EQ(text("PlanePrice"), "Selected");
}

TEST_F(MenuTest, UpgradingWhileBrowsingAnotherUpgradesTheSelectedOne) {
    ProgressStore::write(record(100000, 0, 0));
    StartMenuWorkshop& m = open();
    m.PlaneSelector("down");
    m.PlaneSelector("down");
    const ProgressData before = ProgressStore::read();
    // Before the purchase the button shows the browsed aircraft's cost, although pressing it
    // upgrades the selected one.
    EXPECT_EQ(buyButton(5)->label, std::to_string(ProgressRecord::upgradeCost(before.aircraft[2].upgrades[5])));
    m.Upgrade(5);
    const ProgressData now = ProgressStore::read();
    EXPECT_EQ(now.aircraft[0].upgrades[5].level, 1);
    EXPECT_EQ(now.aircraft[2].upgrades[5].level, 0);
    EXPECT_EQ(now.TotalMoney, 100000 - ProgressRecord::upgradeCost(before.aircraft[0].upgrades[5]));
    // After the purchase the indicators switch to the selected aircraft 0, while the browsed index
    // stays at 2.
    EXPECT_EQ(buyButton(5)->label, std::to_string(ProgressRecord::upgradeCost(now.aircraft[0].upgrades[5])));
    EXPECT_EQ(m.browsed(), 2);
    EXPECT_EQ(text("monney"), std::to_string(now.TotalMoney));
}

TEST_F(MenuTest, LevelTenIsRefusedWhateverTheMoneyAndShowsMax) {
    ProgressData stored = record(10000000, 0, 0);
    stored.aircraft[0].upgrades[2].level = 10;
    stored.aircraft[0].upgrades[4].level = 9;
    ProgressStore::write(stored);
    StartMenuWorkshop& m = open();
    const std::string before = fileText();
    m.Upgrade(2);
    // Equal text means that the record's contents stayed exactly as they were. The money is ample,
    // so it is the level alone that stops the sale.
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(buyButton(2)->label, "Max");
    m.Upgrade(4);  // level 9 with money: the last level is still sold
    EXPECT_EQ(ProgressStore::read().aircraft[0].upgrades[4].level, 10);
    EXPECT_NE(buyButton(4)->label, "Max");
    // Kinds that do not exist do nothing.
    const std::string now = fileText();
    m.Upgrade(7);
    m.Upgrade(-1);
    EXPECT_EQ(fileText(), now);
}

TEST_F(MenuTest, ARecordDamagedBetweenActionsIsRepairedAndNothingBoughtIsLost) {
    ProgressStore::write(record(50000, 0, 0));
    StartMenuWorkshop& m = open();
    // The browsing steps that follow write the record again, so by the time the file is damaged
    // the bought level is also in the write before the last one, which is what the backup holds.
    m.Upgrade(0);  // the bought level reaches the file (and the backup keeps the previous write)
    m.PlaneSelector("down");
    m.PlaneSelector("down");
    m.PlaneSelector("down");
    const ProgressData good = ProgressStore::read();
    // Cut off in the middle of a string, as an interrupted write might leave it, so it cannot be
    // parsed as JSON.
    Files::writeTextAtomic(ProgressStore::recordPath(), "{\"AllUpgrades\":[{\"Sadd");
    m.ChooseThePlane();
    m.Upgrade(1);
    m.PlaneSelector("up");
    const ProgressData now = ProgressStore::read();
    EXPECT_EQ(now.aircraft[0].upgrades[0].level, 1);
    // The backup is one write older than the lost file and may lack the entry added last, hence
    // the allowance of one.
    EXPECT_GE(now.aircraft.size(), good.aircraft.size() - 1);
    // The damaged file is set aside under a name with this prefix instead of being silently
    // overwritten.
    EXPECT_FALSE(dir.filesStartingWith("fileData.json.damaged-").empty());
}

TEST_F(MenuTest, CommandWords) {
    StartMenuWorkshop& m = open();
    m.StartMenuButton("Play");
    EXPECT_TRUE(m.playmodeselect->activeSelf());
    m.StartMenuButton("Settings");
    EXPECT_TRUE(m.settingsUi->activeSelf());
    EXPECT_TRUE(m.playmodeselect->activeSelf());  // independent panels
    m.StartMenuButton("close");
    EXPECT_FALSE(m.playmodeselect->activeSelf());
    m.StartMenuButton("SettingsClose");
    EXPECT_FALSE(m.settingsUi->activeSelf());
    m.StartMenuButton("Upgrade");
    EXPECT_EQ(m.upgradeMenuAnimation->state(), "ShowUpgradeMenu");
    // Words must match exactly: different case, an empty word or a trailing blank does nothing.
    // The lower-case "quit" matters most, as the quit flag is checked right after.
    for (const char* unknown : {"play", "PLAY", "", "Settings ", "quit"}) m.StartMenuButton(unknown);
    EXPECT_FALSE(m.playmodeselect->activeSelf());
    EXPECT_FALSE(m.settingsUi->activeSelf());
    EXPECT_FALSE(App::quitRequested());
    for (const char* link : {"Reddit", "Rate", "Discord", "Twitter"}) m.StartMenuButton(link);
    EXPECT_EQ(gOpened, (std::vector<std::string>{m.RedditURL, m.RateURL, m.DiscordURL, m.TwitterURL}));
    // Comes last because the check above needs the quit flag still clear.
    m.StartMenuButton("Quit");
    EXPECT_TRUE(App::quitRequested());
}

TEST_F(MenuTest, SettingsHandlersStoreAndApplyAtOnce) {
    StartMenuWorkshop& m = open();
    m.setSensitivity(2.5f);
    m.SetMusic(0.3f);
    m.SetSFX(0.4f);
    m.SetQuality(0);
    m.invertYAxis(true);
    m.SetRenderDistance(1200.0f);
    // The key is stored under this spelling. Correcting it in one place only would cut the handler
    // off from the value already saved.
    EXPECT_FLOAT_EQ(Prefs::getFloat("Senstivity", 0), 2.5f);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Music", 0), 0.3f);
    EXPECT_FLOAT_EQ(BackgroundMusic::Instance()->gameObject().getComponent<SoundEmitter>()->volume, 0.3f);
    EXPECT_FLOAT_EQ(Prefs::getFloat("SFX", 0), 0.4f);
    // The effects slider drives the world's master volume.
    EXPECT_FLOAT_EQ(tw.world.masterVolume, 0.4f);
    EXPECT_EQ(tw.world.qualityLevel, 0);
    EXPECT_EQ(Prefs::getInt("yAxisInverted", 0), 1);
    m.invertYAxis(false);
    // Off is stored as -1, not 0, so the fallback 0 here would expose a missing value.
    EXPECT_EQ(Prefs::getInt("yAxisInverted", 0), -1);
    EXPECT_FLOAT_EQ(Prefs::getFloat("RenderDistance", 0), 1200.0f);
    // The slider's own change event reaches the handler.
    m.SettingsSlider[1]->getComponent<UISlider>()->set(0.9f);
    EXPECT_FLOAT_EQ(BackgroundMusic::Instance()->gameObject().getComponent<SoundEmitter>()->volume, 0.9f);
    m.PlaymodeSelector(0);
    m.LevelSelector(2);
    EXPECT_EQ(Prefs::getInt("Playmode", -1), 0);
    EXPECT_EQ(Prefs::getInt("StartDifficulty", -1), 2);
    EXPECT_EQ(m.playmodeSelectors[0]->getComponent<UIImage>()->color, Vec4(1, 0, 0, 1));
    // The earlier choice must lose its red when another is picked, or two entries would look
    // chosen.
    EXPECT_EQ(m.playmodeSelectors[1]->getComponent<UIImage>()->color, Vec4(1.0f));
    EXPECT_EQ(m.difficultyselectors[2]->getComponent<UIImage>()->color, Vec4(1, 0, 0, 1));
}

// Difficulty 0 starts at level 1 and 1 at level 5; every other number tried, negative ones
// included, gives 9. A damaged preference therefore still yields a level to start.
TEST_F(MenuTest, LaunchLevelsByDifficulty) {
    struct Case {
        int difficulty, level;
    } cases[] = {{0, 1}, {1, 5}, {2, 9}, {3, 9}, {17, 9}, {-1, 9}};
    for (const Case& c : cases) EXPECT_EQ(StartMenuWorkshop::startingLevel(c.difficulty), c.level) << c.difficulty;
}

TEST_F(MenuTest, DefaultLaunchIsAnAttackBattleAtFiveAfterTheFade) {
    StartMenuWorkshop& m = open();
    // The sequence runs up to its first wait at once: level, mode and fade are checked below
    // before any frame has passed. The scene is still the menu after 0.9 s and has changed by 1.1
    // s.
    m.startSequence(m.StartGame());
    EXPECT_EQ(Prefs::getInt("Level", 0), 5);
    EXPECT_EQ(Prefs::getInt("Playmode", 0), 1);
    EXPECT_EQ(m.TransitionAnimation->state(), "fadeTransition");
    tw.seconds(0.9);
    EXPECT_EQ(tw.world.activeScene(), 0);
    tw.seconds(0.2);
    EXPECT_EQ(tw.world.activeScene(), 1);
}

// START fades to the battle for a second; the menu's buttons take no presses meanwhile, so
// the battle launched is the one chosen when START was pressed.
TEST_F(MenuTest, ButtonsPressedDuringTheLaunchFadeDoNothing) {
    StartMenuWorkshop& m = open();
    // Calls onClick directly, without going through the pointer or the focus, so a refusal has to
    // happen behind the callback itself. Some names belong to the button and some to an object
    // that holds it, hence the search in the children. A failed ASSERT leaves only this lambda,
    // not the test.
    auto click = [&](const char* name) {
        GameObject* go = tw.world.find(name);
        ASSERT_NE(go, nullptr) << name;
        UIButton* b = go->getComponent<UIButton>() ? go->getComponent<UIButton>() : go->getComponentInChildren<UIButton>(true);
        ASSERT_NE(b, nullptr) << name;
        b->onClick();
    };
    // The panel has to be open first, since find() does not reach objects in inactive panels.
    m.StartMenuButton("Play");
    tw.frames(1);
    click("Playmode ATTACK Button");
    click("Difficulty NORMAL Button");
    click("StartGame");
    // Places the presses inside the one-second fade; the 0.8 s further down brings the total to
    // 1.1 s, past its end.
    tw.seconds(0.3);
    // Each of these would change something if it were heard: another mode, another difficulty, a
    // second launch or a closed panel.
    for (const char* name : {"Playmode DEFEND Button", "Difficulty EASY Button", "Difficulty HARD Button", "StartGame", "close"})
        click(name);
    EXPECT_TRUE(m.playmodeselect->activeSelf()) << "BACK did nothing";
    EXPECT_EQ(Prefs::getInt("Playmode", -1), 1);
    EXPECT_EQ(Prefs::getInt("StartDifficulty", -1), 1);
    EXPECT_EQ(Prefs::getInt("Level", 0), 5);
    tw.seconds(0.8);
    EXPECT_EQ(tw.world.activeScene(), 1);
    EXPECT_EQ(Prefs::getInt("Playmode", -1), 1);
}

TEST_F(MenuTest, OneMusicPlayerAcrossMenuBattleMenu) {
    open();
    BackgroundMusic* first = BackgroundMusic::Instance();
    ASSERT_NE(first, nullptr);
    // The id is kept rather than the pointer, because a new object could be given the address of a
    // destroyed one and pass for it.
    const ObjectId id = first->gameObject().id();
    // An unchanged play count shows that the music went on without starting over at each scene
    // change.
    const unsigned plays = first->gameObject().getComponent<SoundEmitter>()->playCount();
    // Goes round twice. Each return to scene 0 runs the scene builder again, so a second player
    // left behind would show in the count below.
    for (int scene : {1, 0, 1, 0}) {
        tw.world.loadScene(scene);
        tw.frames(2);
        int players = 0;
        tw.world.forEachObject([&](GameObject& go) { players += go.getComponent<BackgroundMusic>() ? 1 : 0; });
        EXPECT_EQ(players, 1) << scene;
        ASSERT_NE(BackgroundMusic::Instance(), nullptr);
        EXPECT_EQ(BackgroundMusic::Instance()->gameObject().id(), id);
        EXPECT_EQ(BackgroundMusic::Instance()->gameObject().getComponent<SoundEmitter>()->playCount(), plays);
    }
    // The menu's handler still finds the player by name after coming back.
    menu().SetMusic(0.1f);
    EXPECT_FLOAT_EQ(BackgroundMusic::Instance()->gameObject().getComponent<SoundEmitter>()->volume, 0.1f);
}

// A version parses only as digits, optionally followed by a dot and more digits. Signs, exponents,
// prefixes, a missing digit on either side of the dot and a second dot are all refused.
TEST_F(MenuTest, VersionRecord) {
    struct Case {
        const char* text;
        bool parses;
        double value;
    } cases[] = {{"1", true, 1.0},    {"1.25", true, 1.25}, {"0.1.0", false, 0}, {"", false, 0},
                 {"1.", false, 0},    {".5", false, 0},     {"v1", false, 0},    {"1e3", false, 0},
                 {"-1", false, 0},    {"12.0", true, 12.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = StartMenuWorkshop::parseVersion(c.text);
        ASSERT_EQ(v.has_value(), c.parses);
        if (c.parses) EXPECT_DOUBLE_EQ(*v, c.value);
    }
    // The record keeps a dotted version as its major.minor: this build's ("0.1.0") is stored.
    struct Recorded {
        const char* text;
        std::optional<double> value;
    } recorded[] = {{"0.1.0", 0.1}, {"2.5.13", 2.5}, {"1.25", 1.25}, {"3", 3.0}, {"1.x.0", std::nullopt}, {"", std::nullopt}};
    // versionNumber() is the more lenient of the two: it drops what follows the second part, so
    // "2.5.13" gives 2.5, yet "1.x.0" still fails because its second part is no number.
    for (const Recorded& r : recorded) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(StartMenuWorkshop::versionNumber(r.text), r.value);
    }
    // An older number is stored first, so the check at the end can only pass if opening the menu
    // replaced it.
    Prefs::setFloat("Changelog", 0.05f);
    open();
    const auto own = StartMenuWorkshop::versionNumber(App::version());
    ASSERT_TRUE(own.has_value()) << App::version();
    // Preferences hold floats, so the number is narrowed before comparing; 0.1 as a double is not
    // equal to 0.1 as a float.
    EXPECT_FLOAT_EQ(Prefs::getFloat("Changelog", -1), static_cast<float>(*own));
}

}  // namespace

namespace {

// Keys as a player presses them: down in one frame, up in the next, with the UI's input pass.
class MenuKeysTest : public MenuTest {
protected:
    // The key changes between beginFrame() and the UI pass, so the pass sees it as that frame's
    // input. The release gets a frame of its own, which lets the same key count as a new press
    // next time.
    void press(const char* key) {
        for (bool down : {true, false}) {
            tw.world.input().beginFrame();
            tw.world.input().setKey(key, down);
            UISystem::process(tw.world);
            tw.frames(1);
        }
    }
    std::string focusName() {
        GameObject* f = UISystem::focused(tw.world);
        return f ? f->name() : std::string("<none>");
    }
};

TEST_F(MenuKeysTest, ArrowsMoveTheFocusEnterPressesEscapeGoesBack) {
    Prefs::setInt("TutorialOffered", 1);
    StartMenuWorkshop& m = open();
    EXPECT_EQ(focusName(), "<none>");  // hidden until a key is used
    // The first key only reveals the focus, on Menu Play; it takes the second press to move it on.
    press("down");
    EXPECT_EQ(focusName(), "Menu Play");
    press("down");
    EXPECT_EQ(focusName(), "Menu Upgrade");
    press("up");
    press("return");
    ASSERT_TRUE(m.playmodeselect->activeSelf());
    // The focus is kept inside the open panel.
    const std::string inPanel = focusName();
    // The open panel is a root object of its own, so comparing roots tells whether the focus is
    // still inside it.
    EXPECT_EQ(&UISystem::focused(tw.world)->transform().root().gameObject(), m.playmodeselect.get()) << inPanel;
    for (int i = 0; i < 6; ++i) {
        press("down");
        EXPECT_EQ(&UISystem::focused(tw.world)->transform().root().gameObject(), m.playmodeselect.get());
    }
    press("escape");
    EXPECT_FALSE(m.playmodeselect->activeSelf());
    // Closing the panel returns the focus to the button that opened it.
    EXPECT_EQ(focusName(), "Menu Play");
}

TEST_F(MenuKeysTest, SettingsByKeysAndRebindingAKey) {
    Prefs::setInt("TutorialOffered", 1);
    StartMenuWorkshop& m = open();
    m.StartMenuButton("Settings");
    press("down");  // shows the focus on the panel's first control
    GameObject* first = UISystem::focused(tw.world);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getComponent<UISlider>(), nullptr);
    const float before = first->getComponent<UISlider>()->value;
    press("right");
    EXPECT_GT(first->getComponent<UISlider>()->value, before);
    // Moving the slider by key goes through its change event, so the new value is stored as well
    // as shown.
    EXPECT_FLOAT_EQ(Prefs::getFloat("Senstivity", 0), first->getComponent<UISlider>()->value);

    // The number in the name is the action's index; 4 is the bomb.
    GameObject* bomb = tw.world.find("Key 4");
    ASSERT_NE(bomb, nullptr);
    UISystem::setFocus(tw.world, bomb);
    press("return");
    press("down");  // while waiting, a key binds instead of moving the focus
    EXPECT_EQ(Settings::key(Settings::Action::Bomb), "down");
    EXPECT_EQ(focusName(), "Key 4");
    EXPECT_TRUE(tw.world.input().keyBindings().bomb == "down");
    // Starts a second wait for a key. The first Escape ends only that wait, and it takes another
    // one to close the panel.
    press("return");
    press("escape");  // cancels the wait and nothing else
    EXPECT_TRUE(m.settingsUi->activeSelf());
    EXPECT_EQ(Settings::key(Settings::Action::Bomb), "down");
    press("escape");
    EXPECT_FALSE(m.settingsUi->activeSelf());
    Settings::resetKeys();
    EXPECT_EQ(Settings::key(Settings::Action::Bomb), "f");
}

TEST(SettingsTest, BindingsSwapStoreAndLoad) {
    test::TempDataDir dir;
    World world;
    Settings::resetKeys();
    // Refused keys leave the binding as it was, which the check on Flares shows: it still has its
    // default G.
    EXPECT_FALSE(Settings::bindKey(Settings::Action::PitchUp, "escape"));
    EXPECT_FALSE(Settings::bindKey(Settings::Action::PitchUp, "f11"));
    EXPECT_FALSE(Settings::bindKey(Settings::Action::Flares, "space")) << "Space always bombs";
    EXPECT_FALSE(Settings::bindKey(Settings::Action::Repair, "left")) << "the arrows always steer";
    EXPECT_EQ(Settings::key(Settings::Action::Flares), "g");
    EXPECT_TRUE(Settings::bindKey(Settings::Action::PitchUp, "i"));
    EXPECT_TRUE(Settings::bindKey(Settings::Action::Bomb, "i"));  // takes it: pitch up gets F
    EXPECT_EQ(Settings::key(Settings::Action::Bomb), "i");
    EXPECT_EQ(Settings::key(Settings::Action::PitchUp), "f");
    // The values from here to the quality level are out of range or not offered. The checks
    // further down expect 45 to become 60, 0.1 to become 0.5 and 9 to become 1.25.
    Settings::setFrameCap(45);
    Settings::setRenderScale(0.1f);
    Settings::setUiScale(9.0f);  // kept within 0.75..1.25
    Settings::setQualityLevel(world, 99);
    Prefs::flush();
    Prefs::reload();
    Settings::resetKeys();  // forget the live bindings; the store must bring them back
    Prefs::reload();
    EXPECT_EQ(Settings::key(Settings::Action::Bomb), "f");
    Settings::bindKey(Settings::Action::Bomb, "i");
    // The binding has to reach the file before the reload, which reads the preferences from there
    // again.
    Prefs::flush();
    Input::keyBindings() = {};
    Prefs::reload();
    Settings::load(world);
    EXPECT_EQ(Settings::key(Settings::Action::Bomb), "i");
    // Every command keeps its own key across a restart, the items' as the stick's.
    const char* keys[Settings::kActions] = {"u", "j", "h", "k", "i", "v", "b", "9", "0"};
    // The keys are all different, so no later binding can take one from an earlier action by the
    // swap rule; with a repeated key the comparison below would fail.
    for (int a = 0; a < Settings::kActions; ++a) EXPECT_TRUE(Settings::bindKey(static_cast<Settings::Action>(a), keys[a]));
    Prefs::flush();
    Input::keyBindings() = {};
    Prefs::reload();
    Settings::load(world);
    for (int a = 0; a < Settings::kActions; ++a) EXPECT_EQ(Settings::key(static_cast<Settings::Action>(a)), keys[a]) << a;
    EXPECT_EQ(Input::keyBindings().flares, "v");
    // The stored name is lower case, and the caption shown to the player is upper case.
    EXPECT_EQ(Settings::keyCaption(Settings::Action::Repair), "B");
    Settings::resetKeys();
    EXPECT_EQ(Settings::key(Settings::Action::SplitBomb), "2");
    Settings::bindKey(Settings::Action::Bomb, "i");
    EXPECT_EQ(Settings::display().frameCap, 60);
    EXPECT_FLOAT_EQ(Settings::display().renderScale, 0.5f);
    EXPECT_FLOAT_EQ(Settings::uiScale(), 1.25f);
    EXPECT_FLOAT_EQ(UIRect::userScale(), 1.25f);
    // The level asked for was 99. Whatever it was limited to, the world and the settings must hold
    // the same number.
    EXPECT_EQ(world.qualityLevel, Settings::qualityLevel());
    EXPECT_EQ(Settings::qualityNames().size(), Settings::qualityDescriptions().size());
    // The input layer uses the bound key, and the fixed ones still work.
    world.input().setKey("i", true);
    EXPECT_TRUE(world.input().getButton("B0"));
    // Released before Space goes down, so the second check rests on Space alone.
    world.input().setKey("i", false);
    world.input().setKey("space", true);
    EXPECT_TRUE(world.input().getButton("B0"));
    Settings::resetKeys();
    UIRect::setUserScale(1.0f);
    Settings::setCameraShake(false);
    EXPECT_FALSE(CameraShake::enabled);
    // The flag is static, so it is switched back on for the tests that follow.
    Settings::setCameraShake(true);
}

}  // namespace
