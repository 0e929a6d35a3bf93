// The player's records: what each battle event adds, and a file that survives what the
// progress record survives.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "core/Files.h"
#include "stats/PlayerStats.h"
#include "support/TempDataDir.h"

namespace sr {
namespace {

using E = PlayerStats::Event;

// Checks the counters in memory and then their file. Table cases replay lists of Noted events into
// a fresh PlayerStats through note() and test the totals, while the file test goes through
// StatsBook, whose state is shared by the whole process and so is reloaded around the test. The
// defaults let {E::Victory} stand for one plain event, and only battle starts fill in level and
// kind.
struct Noted {
    E event;
    // Its meaning follows the event: a count, a sum of money or a number of seconds.
    double amount = 1.0;
    int level = 0;
    int kind = 0;
};

TEST(PlayerStats, EachBattleEventCountsWhereItShould) {
    // Each case pairs its events with a predicate on the result. Fractions such as 0.25 and 0.75
    // are exact in binary, so comparing them with == is sound here.
    const struct {
        const char* what;
        std::vector<Noted> events;
        std::function<bool(const PlayerStats&)> holds;
    } cases[] = {
        {"a battle started counts and raises the best level of its kind only",
         {{E::BattleStarted, 1, 7, 0}, {E::BattleStarted, 1, 3, 0}, {E::BattleStarted, 1, 5, 1}},
         [](const PlayerStats& s) { return s.battles == 3 && s.bestDefendLevel == 7 && s.bestAttackLevel == 5; }},
        {"any kind other than 0 is an attack",
         {{E::BattleStarted, 1, 9, 2}},
         [](const PlayerStats& s) { return s.bestAttackLevel == 9 && s.bestDefendLevel == 0; }},
        {"wins and defeats", {{E::Victory}, {E::Defeat}, {E::Defeat}},
         [](const PlayerStats& s) { return s.wins == 1 && s.defeats == 2; }},
        {"targets by kind",
         {{E::BuildingDestroyed}, {E::BuildingDestroyed}, {E::VehicleDestroyed}, {E::AircraftDestroyed}},
         [](const PlayerStats& s) {
             // The total is the sum of the three kinds: 2 + 1 + 1 = 4.
             return s.buildingsDestroyed == 2 && s.vehiclesDestroyed == 1 && s.aircraftDestroyed == 1 &&
                    s.targetsDestroyed() == 4;
         }},
        {"accuracy is bombs on target per bomb dropped",
         {{E::BombDropped}, {E::BombDropped}, {E::BombDropped}, {E::BombDropped}, {E::BombOnTarget}},
         [](const PlayerStats& s) { return s.bombsDropped == 4 && s.accuracy() == 0.25; }},
        {"no bomb yet is no accuracy, not a division by zero", {}, [](const PlayerStats& s) { return s.accuracy() == 0.0; }},
        {"money both ways", {{E::MoneyEarned, 120}, {E::MoneyEarned, 30}, {E::MoneySpent, 75}},
         [](const PlayerStats& s) { return s.moneyEarned == 150 && s.moneySpent == 75; }},
        {"negative or not-a-number amounts add nothing", {{E::MoneyEarned, -50}, {E::SecondsFlown, NAN}},
         [](const PlayerStats& s) { return s.moneyEarned == 0 && s.secondsFlown == 0.0; }},
        {"time flown adds up", {{E::SecondsFlown, 0.5}, {E::SecondsFlown, 0.25}},
         [](const PlayerStats& s) { return s.secondsFlown == 0.75; }},
        {"the longest defend battle is the longest, not the last",
         {{E::DefendHeld, 95}, {E::DefendHeld, 240}, {E::DefendHeld, 60}},
         [](const PlayerStats& s) { return s.longestDefendSeconds == 240.0; }},
        {"dodges and flares", {{E::MissileDodged}, {E::FlareUsed}, {E::FlareUsed}},
         [](const PlayerStats& s) { return s.missilesDodged == 1 && s.flaresUsed == 2; }},
    };
    for (const auto& c : cases) {
        // A new object per case, so no count carries over, and a failing case does not stop the
        // rest.
        PlayerStats s;
        for (const Noted& n : c.events) s.note(n.event, n.amount, n.level, n.kind);
        EXPECT_TRUE(c.holds(s)) << c.what;
    }
}

TEST(PlayerStats, CountersStopAtTheirTopInsteadOfTurningNegative) {
    PlayerStats s;
    // One more than INT_MAX would overflow a signed int, which is undefined behaviour, so the
    // counter has to hold at its limit.
    s.wins = INT_MAX;
    s.note(E::Victory);
    EXPECT_EQ(s.wins, INT_MAX);
}

TEST(PlayerStats, FileKeepsTheFiguresAndABackupAndSurvivesDamage) {
    test::TempDataDir dir;
    // Drops whatever the process held before, now that the temporary directory is in place.
    StatsBook::reload();
    StatsBook::note(E::BattleStarted, 1, 4, 1);
    StatsBook::note(E::Victory);
    ASSERT_TRUE(StatsBook::save());
    // The first save held 1 battle and the second holds 2, so the two files can be told apart by
    // that figure.
    StatsBook::note(E::BattleStarted, 1, 5, 1);
    ASSERT_TRUE(StatsBook::save());
    // The file before the last save is the backup.
    PlayerStats backup;
    ASSERT_TRUE(PlayerStats::fromJson(Files::readText(dir.file("stats.json.bak")).value_or(""), backup));
    EXPECT_EQ(backup.battles, 1);

    // Reloading makes the next checks read the saved file rather than the figures still in memory.
    StatsBook::reload();
    EXPECT_EQ(StatsBook::current().battles, 2);
    EXPECT_EQ(StatsBook::current().bestAttackLevel, 5);

    // A damaged file is kept aside and the backup read; the next save writes a good one.
    ASSERT_TRUE(Files::writeTextAtomic(dir.file("stats.json"), "{\"battles\": 2, \"wi"));
    StatsBook::reload();
    EXPECT_EQ(StatsBook::current().battles, 1);
    EXPECT_EQ(dir.filesStartingWith("stats.json.damaged-").size(), 1u);
    ASSERT_TRUE(StatsBook::save());
    PlayerStats again;
    EXPECT_TRUE(PlayerStats::fromJson(Files::readText(dir.file("stats.json")).value_or(""), again));
    EXPECT_EQ(again.battles, 1);
    StatsBook::reload();
}

TEST(PlayerStats, ValuesOutOfRangeReadAsNothingOrTheTop) {
    PlayerStats s;
    // One bad field does not reject the file: -4 and the text "many" become 0, 1e30 is capped at
    // INT_MAX, and 12.5 is kept as it is.
    ASSERT_TRUE(PlayerStats::fromJson(R"({"battles": -4, "wins": "many", "bombsDropped": 1e30, "secondsFlown": 12.5})", s));
    EXPECT_EQ(s.battles, 0);
    EXPECT_EQ(s.wins, 0);
    EXPECT_EQ(s.bombsDropped, INT_MAX);
    EXPECT_EQ(s.secondsFlown, 12.5);
    // Valid JSON that is not an object is refused as a whole.
    EXPECT_FALSE(PlayerStats::fromJson("[1, 2]", s));
}

}  // namespace
}  // namespace sr
