// The two autopilot personas: the human's decisions on small fixtures (flares on the
// warning, the repair threshold, what it buys in the workshop), and each persona flying a
// whole first battle of the game's own scene.
#include <gtest/gtest.h>

#include "battle/BattleStats.h"
#include "content/DefaultRecord.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "mission/BattleManager.h"
#include "progress/ProgressStore.h"
#include "scenes/Autopilot.h"
#include "scenes/AutopilotWorkshop.h"
#include "support/BattleFixture.h"
#include "support/ContentBattle.h"
#include "support/PhysicsWorld.h"

using namespace sr;
using scenes::Autopilot;
using scenes::AutopilotWorkshop;

namespace {

// Flares need everything at once: a warning shown for the full reaction time, a threat not yet
// answered, stock, and the last salvo over. Each refusing row breaks just one of these, and both
// frame limits are tried at the exact value, which fires, and one frame short, which does not.
TEST(AutopilotHumanTest, FlaresWhenTheWarningHasShownANewMissile) {
    const long long react = Autopilot::kReactionFrames;
    struct Case {
        const char* name;
        long long warned;
        bool newThreat;
        int stock;
        long long sinceSalvo;
        bool fires;
    } cases[] = {
        {"a new missile, seen long enough", react, true, 1, 10000, true},
        {"not yet reacted", react - 1, true, 1, 10000, false},
        {"already met with a salvo", react * 3, false, 1, 10000, false},
        {"nothing in stock", react, true, 0, 10000, false},
        {"a salvo still running", react, true, 3, Autopilot::kSalvoFrames - 1, false},
        {"the next salvo", react, true, 3, Autopilot::kSalvoFrames, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Autopilot::humanDropsFlares(c.warned, c.newThreat, c.stock, c.sinceSalvo), c.fires) << c.name;
}

TEST(AutopilotHumanTest, RepairsBelowHalfHealthWithAKitAndNoRepairRunning) {
    // The threshold is a fraction of the aircraft's own maximum, and health must be strictly under
    // it. At a fraction of 0.5, 50 of 100 does not repair but 99 of 200 does.
    const float below = Autopilot::kHumanRepairBelow;
    struct Case {
        const char* name;
        float health, maximum;
        int kits;
        long long sinceRepair;
        bool repairs;
    } cases[] = {
        {"just under the threshold", below * 100.0f - 0.5f, 100.0f, 1, 10000, true},
        {"at the threshold", below * 100.0f, 100.0f, 1, 10000, false},
        {"of a sturdier aircraft", below * 200.0f - 1.0f, 200.0f, 1, 10000, true},
        {"no kit", 10.0f, 100.0f, 0, 10000, false},
        {"a repair running", 10.0f, 100.0f, 2, Autopilot::kRepairFrames - 1, false},
        {"already lost", 0.0f, 100.0f, 2, 10000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Autopilot::humanRepairs(c.health, c.maximum, c.kits, c.sinceRepair), c.repairs) << c.name;
}

TEST(AutopilotHumanTest, BuysTheNextAircraftWhenAffordableElseTheBestUpgradePerCoin) {
    using Kind = AutopilotWorkshop::Purchase::Kind;
    const ProgressData defaults = content::defaultRecord();
    // Taken from the default record, so the first case has exactly the price in hand whatever the
    // aircraft costs.
    const int secondPrice = defaults.aircraft[1].price;
    struct Case {
        const char* name;
        int money;
        Kind kind;
        int index;
    } cases[] = {
        {"the next aircraft's price in hand", secondPrice, Kind::Aircraft, 1},
        {"short of it: the blast radius, most help per coin", 3000, Kind::Upgrade, 4},
        {"half the money saved: nothing fits", 900, Kind::None, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an untouched record, with only the money changed. When nothing is
        // to be bought, the index is -1.
        ProgressData r = defaults;
        r.TotalMoney = c.money;
        const AutopilotWorkshop::Purchase p = AutopilotWorkshop::next(r, defaults);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.index, c.index);
    }

    // The purchases go through the workshop's own operations: money paid, levels bought.
    ProgressData r = defaults;
    r.TotalMoney = 5000;
    // Worked out while the purse is still full: asked after the shopping, it would see only the
    // money left. The last check below needs this figure.
    const int keep = AutopilotWorkshop::savings(r, defaults);
    // The shopping changes r in place, so the levels and money read below are what it left behind.
    ASSERT_GE(AutopilotWorkshop::shop(r, defaults), 1);
    int levels = 0, spent = 0;
    for (std::size_t k = 0; k < r.aircraft[0].upgrades.size(); ++k) {
        const UpgradeData& d = r.aircraft[0].upgrades[k];
        levels += d.level;
        // Going from level l to the next costs coefficients[2] + coefficients[3] * l. Three levels
        // therefore cost three times the first plus (0 + 1 + 2) times the second. The sum assumes
        // the default record starts with no levels bought and that only the first aircraft is
        // upgraded.
        for (int l = 0; l < d.level; ++l) spent += d.coefficients[2] + d.coefficients[3] * l;
    }
    EXPECT_GT(levels, 0);
    EXPECT_EQ(r.TotalMoney, 5000 - spent);
    EXPECT_GE(r.TotalMoney, 2500) << "half kept towards the next aircraft";
    EXPECT_EQ(AutopilotWorkshop::next(r, defaults, keep).kind, Kind::None) << "it shops until nothing fits";
}

// Each persona flies the game's first attack battle to a win within five minutes.
class AutopilotPersonaTest : public test::BattleStateFixture, public ::testing::WithParamInterface<Autopilot::Persona> {
protected:
    // The persona is static and outlives the test, so it goes back to Expert here; otherwise the
    // Human run would hand its persona to whatever test follows in the same process.
    void TearDown() override {
        Autopilot::persona = Autopilot::Persona::Expert;
        Prefs::deleteAll();
        BattleStateFixture::TearDown();
    }
    test::PhysicsWorld pw;
};

TEST_P(AutopilotPersonaTest, WinsTheFirstBattleWithinFiveMinutes) {
    Autopilot::persona = GetParam();
    ProgressStore::write(content::defaultRecord());
    // Cleared before the two settings below, which it would otherwise wipe out.
    Prefs::deleteAll();
    Prefs::setInt("Playmode", 1);
    Prefs::setInt("Level", 1);
    // A fixed seed, set before the battle is loaded, gives each persona the same random start on
    // every run.
    Random::initState(4);
    test::loadContentBattle(pw.world);
    // At most 18000 rounds, counted as 60 to the second. Mode 3 is a win and ends the loop; mode 2
    // is a loss and fails at once with its cause, not after the remaining rounds.
    for (int i = 0; i < 300 * 60 && BattleManager::CurrentPlayMode != 3; ++i) {
        test::autopilotFrames(pw);
        ASSERT_NE(BattleManager::CurrentPlayMode, 2) << "lost after " << i / 60 << " s: " << BattleStats::causeOfLoss;
    }
    // Also catches a battle that ran out of rounds neither won nor lost.
    EXPECT_EQ(BattleManager::CurrentPlayMode, 3);
    ASSERT_FALSE(BattleStats::battles.empty());
    EXPECT_EQ(BattleStats::battles[0].outcome, "victory");
    EXPECT_LE(BattleStats::battles[0].gameSeconds, 300.0);
}

INSTANTIATE_TEST_SUITE_P(Personas, AutopilotPersonaTest,
                         ::testing::Values(Autopilot::Persona::Expert, Autopilot::Persona::Human),
                         [](const ::testing::TestParamInfo<Autopilot::Persona>& i) {
                             // The name becomes part of the test's name, where GoogleTest takes
                             // only letters, digits and underscores.
                             return std::string(Autopilot::personaName(i.param));
                         });

}  // namespace
