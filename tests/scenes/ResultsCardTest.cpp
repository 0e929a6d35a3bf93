#include <gtest/gtest.h>

#include <string>

#include "core/Prefs.h"
#include "replay/Replay.h"
#include "scenes/BestRuns.h"
#include "scenes/MoneyPopups.h"
#include "scenes/ResultsCard.h"
#include "support/TempDataDir.h"

using namespace sr;
using namespace sr::scenes;

namespace {

std::string cell(const CardText& t, const std::string& caption) {
    for (const auto& [c, v] : t.cells)
        if (c.rfind(caption, 0) == 0) return v;
    return "<none>";
}

// What each ending says: a defend battle reads as a score run and its end by fuel says so
// in the title; an attack battle gives its cause in plain words; figures read as a player
// reads them.
TEST(ResultsCardTest, EachEndingSaysWhatHappened) {
    struct Case {
        const char* what;
        BattleResult r;
        std::string title, cause, time, accuracy, targets;
    };
    BattleResult defendFuel;
    defendFuel.kind = 0;
    defendFuel.level = 5;
    defendFuel.cause = "fuel";
    defendFuel.seconds = 841.7;
    defendFuel.targets = 22;
    defendFuel.bombsDropped = 200;
    defendFuel.bombsOnTarget = 51;
    BattleResult defendLost = defendFuel;
    defendLost.cause = "every friendly lost";
    BattleResult attackMissile;
    attackMissile.kind = 1;
    attackMissile.cause = "missile";
    attackMissile.seconds = 65.0;
    attackMissile.targets = 3;
    attackMissile.targetsLeft = 9;
    BattleResult attackWon = attackMissile;
    attackWon.victory = true;
    attackWon.cause = "";
    attackWon.targetsLeft = 0;
    attackWon.bombsDropped = 40;
    attackWon.bombsOnTarget = 10;
    BattleResult crash = attackMissile;
    crash.cause = "water";
    const Case cases[] = {
        {"defend, out of fuel", defendFuel, "OUT OF FUEL", "The tank ran dry. The base held for 14:02.", "14:02", "26 %", "22"},
        {"defend, base lost", defendLost, "", "THE BASE WAS DESTROYED", "14:02", "26 %", "22"},
        {"attack, shot down", attackMissile, "", "SHOT DOWN BY A MISSILE", "1:05", "-", "3 of 12"},
        {"attack, crashed", crash, "", "CRASHED INTO THE WATER", "1:05", "-", "3 of 12"},
        {"attack, won", attackWon, "", "", "1:05", "25 %", "3 of 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CardText t = describeResult(c.r);
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.cause, c.cause);
        EXPECT_EQ(cell(t, c.r.kind == 0 ? "TIME HELD" : "TIME"), c.time);
        EXPECT_EQ(cell(t, "ACCURACY"), c.accuracy);
        EXPECT_EQ(cell(t, "TARGETS"), c.targets);
        EXPECT_EQ(t.cells.size(), 5u);
        EXPECT_EQ(cell(t, "BEST, LEVEL " + std::to_string(c.r.level)), "-") << "no best yet";
    }
}

TEST(ResultsCardTest, NumbersReadAsAPlayerReadsThem) {
    EXPECT_EQ(replay::clockText(0.4), "0:00");
    EXPECT_EQ(replay::clockText(65.0), "1:05");
    EXPECT_EQ(replay::clockText(3725.0), "1:02:05");
    EXPECT_EQ(moneyText(0), "+0");
    EXPECT_EQ(moneyText(999), "+999");
    EXPECT_EQ(moneyText(1250), "+1,250");
    EXPECT_EQ(moneyText(1234567), "+1,234,567");
    EXPECT_EQ(moneyText(-340), "-340");
    BattleResult r;
    r.moneyEarned = 1200;
    r.moneyChange = 860;
    EXPECT_EQ(cell(describeResult(r), "MONEY"), "+1,200  (net +860)") << "damage costs show as the net";
    r.moneyChange = 1200;
    EXPECT_EQ(cell(describeResult(r), "MONEY"), "+1,200");
}

// The best runs live in the preferences store, one key per battle kind and level: a defend
// battle counts its time held however it ends, an attack battle only a win and its time.
TEST(ResultsCardTest, BestRunsAreKeptPerKindAndLevel) {
    test::TempDataDir dir;
    Prefs::reload();
    EXPECT_EQ(bestruns::key(0, 5), "DefendBest5");
    EXPECT_EQ(bestruns::key(1, 12), "AttackBest12");
    struct Step {
        int kind, level;
        float seconds;
        bool won;
        float best;
        bool isNew;
    };
    const Step steps[] = {
        {0, 5, 100.0f, false, 100.0f, true},  // the first defend run is the best so far
        {0, 5, 80.0f, false, 100.0f, false},  // a shorter one is not
        {0, 5, 120.0f, false, 120.0f, true},
        {0, 6, 50.0f, false, 50.0f, true},    // another level has its own
        {1, 5, 300.0f, false, -1.0f, false},  // a lost attack sets nothing
        {1, 5, 300.0f, true, 300.0f, true},
        {1, 5, 350.0f, true, 300.0f, false},  // a slower win is not
        {1, 5, 250.0f, true, 250.0f, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seconds);
        const auto out = bestruns::record(s.kind, s.level, s.seconds, s.won);
        EXPECT_FLOAT_EQ(out.best, s.best);
        EXPECT_EQ(out.isNew, s.isNew);
    }
    EXPECT_FLOAT_EQ(bestruns::best(0, 5), 120.0f);
    EXPECT_FLOAT_EQ(Prefs::getFloat("AttackBest5", -1.0f), 250.0f) << "kept under its key";
    BattleResult r;
    r.kind = 0;
    r.level = 5;
    r.best = {120.0f, true};
    const CardText t = describeResult(r);
    EXPECT_TRUE(t.newBest);
    EXPECT_EQ(cell(t, "BEST, LEVEL 5"), "2:00  NEW BEST");
}

}  // namespace
