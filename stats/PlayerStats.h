#pragma once
// The player's records over every battle: battles fought and won, targets destroyed by
// kind, bombs dropped and how many found a target, missiles dodged, flares used, money
// earned and spent, the best level reached in each battle kind, the longest defend battle,
// time flown. Kept as "stats.json" in the data directory, written as the progress record is
// (atomically, the previous file kept as "stats.json.bak"; a damaged file is kept aside and
// the backup used). The record's own file is not touched.
//
// The game notes what happens as it happens (note()); the figures live in memory for the
// whole run (the book) and are written when a battle ends and when the run does.
#include <cstdint>
#include <string>
#include <string_view>

namespace sr {

struct PlayerStats {
    int battles = 0;
    int wins = 0;
    int defeats = 0;
    int buildingsDestroyed = 0;
    int vehiclesDestroyed = 0;
    int aircraftDestroyed = 0;
    int bombsDropped = 0;
    int bombsOnTarget = 0;  ///< bombs whose blast damaged at least one target
    int missilesDodged = 0;
    int flaresUsed = 0;
    long long moneyEarned = 0;
    long long moneySpent = 0;
    int bestDefendLevel = 0;
    int bestAttackLevel = 0;
    double longestDefendSeconds = 0.0;  ///< game seconds of the longest defend battle
    double secondsFlown = 0.0;          ///< game seconds in play, over every battle
    bool operator==(const PlayerStats&) const = default;

    int targetsDestroyed() const { return buildingsDestroyed + vehiclesDestroyed + aircraftDestroyed; }
    /// Bombs on target per bomb dropped, 0..1 (0 before the first bomb).
    double accuracy() const;

    /// What the game notes. `amount` is a count, money or seconds; `level` and `kind` (the
    /// "Playmode" preference: 0 defend) are the battle's.
    enum class Event {
        BattleStarted,  ///< level, kind
        Victory,        ///< level, kind
        Defeat,         ///< level, kind
        VictoryLost,    ///< a won battle turned into a defeat (the aircraft went down after it)
        BuildingDestroyed,
        VehicleDestroyed,
        AircraftDestroyed,
        BombDropped,
        BombOnTarget,
        MissileDodged,
        FlareUsed,
        MoneyEarned,   ///< amount
        MoneySpent,    ///< amount
        SecondsFlown,  ///< amount
        DefendHeld,    ///< amount: game seconds a defend battle has lasted so far
    };
    void note(Event e, double amount = 1.0, int level = 0, int kind = 0);

    std::string toJson() const;
    /// Reads what toJson wrote; nothing for text that is no stats object. Values out of range
    /// (negative counts, non-numbers) read as 0.
    static bool fromJson(std::string_view text, PlayerStats& out);
};

/// The run's figures, read from the data directory on first use.
class StatsBook {
public:
    static constexpr std::size_t kMaxFileBytes = 1 << 20;
    static PlayerStats& current();
    static void note(PlayerStats::Event e, double amount = 1.0, int level = 0, int kind = 0);
    /// Writes the figures if they changed since the last write; false when that failed.
    static bool save();
    /// Forgets the figures in memory: the next use reads the then-current data directory.
    static void reload();
    /// The book as it stands, and put back as it stood: a replay plays on the figures its
    /// battle started with and hands the player's back untouched.
    struct State {
        PlayerStats stats;
        bool dirty = false;
        std::string saved;
    };
    static State state();
    static void setState(const State& s);
    static std::string path();
};

}  // namespace sr
