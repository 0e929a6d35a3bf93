#include <gtest/gtest.h>

#include "core/Prefs.h"
#include "progress/BattleLevel.h"
#include "support/TempDataDir.h"

using sr::Prefs;

// The level a battle is fought at is the stored one up to the saturation level, and stays
// there beyond it; the stored number, which the HUD shows and the next level raises, keeps
// counting.
TEST(BattleLevel, FoughtLevelStopsAtTheSaturationLevel) {
    sr::test::TempDataDir dir;
    struct Case {
        int stored;  // -1: never stored
        int reached, fought, foughtLauncherDefault;
    } cases[] = {
        {-1, 0, 0, 1},
        {0, 0, 0, 0},
        {12, 12, 12, 12},
        {BattleLevel::kSaturation, BattleLevel::kSaturation, BattleLevel::kSaturation, BattleLevel::kSaturation},
        {BattleLevel::kSaturation + 1, BattleLevel::kSaturation + 1, BattleLevel::kSaturation, BattleLevel::kSaturation},
        {100000, 100000, BattleLevel::kSaturation, BattleLevel::kSaturation},
        {2000000000, Prefs::kMaxLevel, BattleLevel::kSaturation, BattleLevel::kSaturation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.stored >= 0) Prefs::setInt("Level", c.stored);
        else Prefs::deleteKey("Level");
        EXPECT_EQ(BattleLevel::reached(), c.reached);
        EXPECT_EQ(BattleLevel::fought(), c.fought);
        EXPECT_EQ(BattleLevel::fought(1), c.foughtLauncherDefault);
    }
}
