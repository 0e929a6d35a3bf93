#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "content/DefaultRecord.h"
#include "core/Files.h"
#include "core/Prefs.h"
#include "mission/BattleTestScene.h"
#include "progress/ProgressStore.h"
#include "support/BattleFixture.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"

using namespace sr;

namespace {

class BattleManagerTest : public test::BattleFixture {
protected:
    // The record the battle reads; written before the scene is built.
    void writeRecord(int money, int selected, std::size_t aircraft = 4) {
        ProgressData r = content::defaultRecord();
        r.aircraft.resize(aircraft, r.aircraft[0]);
        r.TotalMoney = money;
        r.SelectedPlane = selected;
        ProgressStore::write(r);
    }
};

TEST_F(BattleManagerTest, StartUpPlacesTheSelectedAircraftAndCollectsTheSoundSlots) {
    writeRecord(1234, 1);
    BattleManager::currentPowerUp = 3;  // left over from an earlier battle
    auto s = test::buildBattleTestScene(w);

    EXPECT_EQ(BattleManager::instance.get(), s.gm);
    EXPECT_EQ(s.gm->progress.TotalMoney, 1234);
    ASSERT_TRUE(s.gm->ActivePlane);
    EXPECT_EQ(s.gm->ActivePlane->name(), "PlaneB(Clone)");
    EXPECT_EQ(s.gm->AllSounds, s.slots);
    EXPECT_EQ(BattleManager::currentPowerUp, 0);
    // The copy is made at (20, 100, 20), then the aircraft moves itself to its start point.
    EXPECT_EQ(s.gm->ActivePlane->transform().position().x, 250.0f);
}

// A record may name an aircraft this scene has no template for (a newer workshop, a hand-
// edited file): the battle must still start, with the first aircraft.
TEST_F(BattleManagerTest, SelectedPlaneWithoutTemplateFallsBackToTheFirstAircraft) {
    struct Case {
        const char* what;
        int selected;
        std::size_t recordAircraft;
        std::vector<TemplateRef> planes;
    };
    const Case cases[] = {
        {"index beyond the templates", 3, 4, {&test::testPlane(0), &test::testPlane(1)}},
        {"empty template slot", 1, 4, {&test::testPlane(0), nullptr}},
        {"index beyond the record", 7, 2, {&test::testPlane(0), &test::testPlane(1)}},
        {"negative index", -1, 2, {&test::testPlane(0), &test::testPlane(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A directory of its own: a shorter record next to the backup of a longer one
        // would be taken for a damaged file.
        test::TempDataDir caseDir;
        test::TestWorld local;
        test::resetBattleState();
        writeRecord(0, c.selected, c.recordAircraft);
        auto s = test::buildBattleTestScene(local.world, c.planes);
        ASSERT_TRUE(s.gm->ActivePlane);
        EXPECT_EQ(s.gm->ActivePlane->name(), "PlaneA(Clone)");
        local.frames(3);
        ASSERT_NE(s.plane(), nullptr);
        EXPECT_GT(PlaneController::Health, 0.0f);
    }
}

// The manager's template and the aircraft's stats come from one rule, so a model never
// flies with another's stats.
TEST_F(BattleManagerTest, PlaneIndexIsValidForBothTheRecordAndTheTemplates) {
    const Template& a = test::testPlane(0);
    const Template& b = test::testPlane(1);
    struct Case {
        const char* what;
        int selected;
        std::size_t recordAircraft;
        std::vector<TemplateRef> planes;
        bool noManager;
        std::size_t expected;
    };
    const Case cases[] = {
        {"valid for both", 1, 2, {&a, &b}, false, 1},
        {"beyond the templates", 2, 3, {&a, &b}, false, 0},
        {"beyond the record", 2, 2, {&a, &b, &a}, false, 0},
        {"empty template slot", 1, 2, {&a, nullptr}, false, 0},
        {"negative", -1, 2, {&a, &b}, false, 0},
        {"no templates at all", 1, 2, {}, false, 0},
        {"no manager: the record alone decides", 1, 2, {}, true, 1},
        {"no manager, beyond the record", 2, 2, {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgressData r = content::defaultRecord();
        r.aircraft.resize(c.recordAircraft, r.aircraft[0]);
        r.SelectedPlane = c.selected;
        EXPECT_EQ(BattleManager::planeIndex(r, c.noManager ? nullptr : &c.planes), c.expected);
    }
}

TEST_F(BattleManagerTest, AircraftWithoutTemplateFliesTheFirstAircraftsStats) {
    ProgressData r = content::defaultRecord();
    r.aircraft.resize(3, r.aircraft[0]);
    r.aircraft[2].upgrades[3].coefficients[1] = 777;  // a health only aircraft 2 has
    r.SelectedPlane = 2;
    ProgressStore::write(r);
    auto s = test::buildBattleTestScene(w);  // two templates: aircraft 2 has none
    ASSERT_TRUE(s.gm->ActivePlane);
    EXPECT_EQ(s.gm->ActivePlane->name(), "PlaneA(Clone)");
    ASSERT_NE(s.plane(), nullptr);
    EXPECT_EQ(s.plane()->aircraftData, r.aircraft[0]);
}

// Money stops at the ends of the int range instead of overflowing: a fortune beyond it reads
// as the largest int, a reward adds nothing to that, and what is saved is that end, never a
// wrapped-round debt.
TEST_F(BattleManagerTest, MoneyStopsAtTheEndsOfTheIntRange) {
    struct Case {
        const char* what;
        const char* storedMoney;
        int change;
        int expected;
    } cases[] = {
        {"a reward on a fortune beyond the range", "30000000000", 700, INT_MAX},
        {"a reward just below the top", "2147483000", 700, INT_MAX},
        {"damage on a debt at the bottom", "-2147483600", -100, INT_MIN},
        {"the largest loss on the largest fortune", "2147483647", INT_MIN, -1},
        {"an ordinary reward", "1000", 700, 1700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDataDir caseDir;
        test::TestWorld local;
        test::resetBattleState();
        writeRecord(0, 0);
        std::string text = *Files::readText(ProgressStore::recordPath());
        const std::string money = "\"TotalMoney\":0";
        text.replace(text.find(money), money.size(), std::string("\"TotalMoney\":") + c.storedMoney);
        ASSERT_TRUE(Files::writeTextAtomic(ProgressStore::recordPath(), text));
        auto s = test::buildBattleTestScene(local.world);
        s.gm->UpdateMoney(c.change);
        EXPECT_EQ(s.gm->progress.TotalMoney, c.expected);
        s.gm->UpdateMoney(c.change);
        ProgressStore::write(s.gm->progress);
        EXPECT_EQ(ProgressStore::read().TotalMoney, s.gm->progress.TotalMoney);
        if (c.change > 0) EXPECT_GT(ProgressStore::read().TotalMoney, 0) << "never wrapped round";
    }
}

TEST_F(BattleManagerTest, ResetShowsRetriesKitsAndCountersByLevel) {
    struct Case {
        int level;  // -1: never stored
        int chanceBefore, healthBefore;
        const char* retries;
        const char* kits;
    };
    // A first battle (level unset or 0) always starts with 3 retries and 1 repair kit;
    // later battles keep what the previous one left.
    const Case cases[] = {{-1, 0, 0, "3x", "1x"}, {0, 1, 4, "3x", "1x"}, {3, 1, 4, "1x", "4x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        test::TestWorld local;
        test::resetBattleState();
        Prefs::deleteAll();
        if (c.level >= 0) Prefs::setInt("Level", c.level);
        BattleManager::retries = c.chanceBefore;
        BattleManager::repairKits = c.healthBefore;
        BattleManager::nuclearBombs = 2;
        BattleManager::flareSalvos = 5;
        writeRecord(777, 0);
        auto s = test::buildBattleTestScene(local.world);

        EXPECT_EQ(s.chanceLabel->text, c.retries);
        EXPECT_EQ(s.lucky(1), "2x");
        EXPECT_EQ(s.lucky(2), "0x");
        EXPECT_EQ(s.lucky(3), "5x");
        EXPECT_EQ(s.lucky(4), c.kits);
        EXPECT_EQ(s.lucky(0), "") << "entry 0 is not touched";
        EXPECT_EQ(s.gm->LevelIndicator->text, "Level - " + std::to_string(c.level < 0 ? 0 : c.level));
        EXPECT_EQ(s.gm->MoneyIndicator->text, "777");
        EXPECT_EQ(BattleManager::Money, 777);
        EXPECT_EQ(s.startMessage->text, "Amazing Performance!");
        EXPECT_FALSE(s.askForAd->activeSelf());
        EXPECT_EQ(s.gm->bomb0Indicator->target(), 1.0f);
    }
}

TEST_F(BattleManagerTest, ControlIsHandedOverAfterTwoPointThreeSeconds) {
    writeRecord(0, 0);
    // Left paused in the previous battle; this one runs at full speed meanwhile.
    BattleManager::CurrentPlayMode = 1;
    auto s = test::buildBattleTestScene(w);
    Camera* cam = s.cam->getComponent<Camera>();

    tw.seconds(2.25);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 1);
    EXPECT_EQ(w.clock().timeScale, 1.0f);
    tw.seconds(0.1);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
    EXPECT_EQ(cam->farClip, 650.0f) << "the hand-over's own default";
    EXPECT_TRUE(s.panels[0]->activeSelf());
    EXPECT_FALSE(s.panels[1]->activeSelf());

    Prefs::setFloat("RenderDistance", 1200.0f);
    s.gm->UnlockControls();
    EXPECT_EQ(cam->farClip, 1200.0f);
}

TEST_F(BattleManagerTest, PlayModesSetTimeVolumeViewDistancePanelsAndSounds) {
    writeRecord(0, 0);
    Prefs::setFloat("SFX", 0.7f);
    auto s = test::buildBattleTestScene(w);
    Camera* cam = s.cam->getComponent<Camera>();

    struct Case {
        int mode;
        float timeScale, volume, farClip;
        int panel;       // the one panel shown, or -1
        int sound;       // the slot played once, or -1
    };
    const Case cases[] = {
        {1, 0.0f, 0.0f, 2000.0f, 1, -1},
        {0, 1.0f, 0.7f, 850.0f, 0, -1},
        {2, 0.2f, 0.7f, 2000.0f, 2, 7},
        {0, 1.0f, 0.7f, 850.0f, 0, -1},  // a restart after a defeat restores full speed
        {3, 0.2f, 0.7f, 2000.0f, 3, 6},
        {7, 0.2f, 0.7f, 2000.0f, -1, -1},  // unknown: panels and volume only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<unsigned> before;
        for (auto* e : s.slots) before.push_back(e->playCount());
        s.gm->ChangePlayMode(c.mode);

        EXPECT_EQ(BattleManager::CurrentPlayMode, c.mode);
        EXPECT_FLOAT_EQ(w.clock().timeScale, c.timeScale);
        EXPECT_FLOAT_EQ(w.masterVolume, c.volume);
        EXPECT_EQ(cam->farClip, c.farClip);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(s.panels[static_cast<std::size_t>(i)]->activeSelf(), i == c.panel) << i;
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(s.slot(i)->playCount() - before[static_cast<std::size_t>(i)], i == c.sound ? 1u : 0u) << i;
    }
}

TEST_F(BattleManagerTest, PauseSilencesAndContinueRestoresTheEffectsVolume) {
    writeRecord(0, 0);
    auto s = test::buildBattleTestScene(w);
    tw.seconds(2.4);
    Prefs::setFloat("SFX", 0.4f);

    s.gm->runCommand("Pause");
    EXPECT_EQ(BattleManager::CurrentPlayMode, 1);
    EXPECT_EQ(w.masterVolume, 0.0f);
    EXPECT_EQ(w.clock().timeScale, 0.0f);
    s.gm->runCommand("Continue");
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
    EXPECT_FLOAT_EQ(w.masterVolume, 0.4f);
    EXPECT_EQ(w.clock().timeScale, 1.0f);
    s.gm->runCommand("pause");  // words match exactly: only the click
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
    EXPECT_EQ(s.slot(8)->playCount(), 3u);
}

TEST_F(BattleManagerTest, MoneyHasNoBoundsAndIsNotWritten) {
    writeRecord(10, 0);
    auto s = test::buildBattleTestScene(w);
    s.gm->UpdateMoney(-30);
    EXPECT_EQ(s.gm->progress.TotalMoney, -20);
    EXPECT_EQ(s.gm->MoneyIndicator->text, "-20");
    EXPECT_EQ(ProgressStore::read().TotalMoney, 10);
}

TEST_F(BattleManagerTest, CountersOutliveTheBattleSceneAndTheManagerReferenceDoesNot) {
    writeRecord(0, 0);
    Prefs::setInt("Level", 2);
    {
        test::TestWorld first;
        auto s = test::buildBattleTestScene(first.world);
        BattleManager::splitBombs = 3;
        BattleManager::repairKits = 2;
        EXPECT_TRUE(BattleManager::instance);
    }
    EXPECT_FALSE(BattleManager::instance) << "cleared with its scene";

    test::TestWorld second;
    auto s = test::buildBattleTestScene(second.world);
    EXPECT_EQ(BattleManager::instance.get(), s.gm);
    EXPECT_EQ(s.lucky(2), "3x");
    EXPECT_EQ(s.lucky(4), "2x");
}

}  // namespace
