#pragma once
// What happened in the battle scene, for the run report: counters the game code bumps as
// things happen. Class-level like the rest of the battle state; the battle manager clears
// the per-battle part when a battle starts, and the list of battles lives for the run.
// The notes below count for the report and for the player's records (stats/) at once.
#include <string>
#include <vector>

#include "core/Saturating.h"
#include "stats/PlayerStats.h"

struct BattleStats {
    // ---- since the battle scene was loaded ----
    static inline int targetsDestroyed = 0;   ///< buildings, vehicles and enemy aircraft tagged "Enemy"
    static inline int bombsDropped = 0;       ///< every bomb released (bay, nuclear, split, sub-bombs)
    static inline int bombsOnTarget = 0;      ///< bombs whose blast reached an enemy (the end panels' accuracy)
    static inline int cratersDug = 0;         ///< CreateCrater calls that lowered at least one vertex
    static inline int moneyEarned = 0;        ///< rewards paid (never the money lost to damage)
    static inline float healthLost = 0.0f;    ///< damage the aircraft actually took
    static inline int missilesLaunched = 0;
    static inline int missilesDodged = 0;     ///< missiles that ended without hitting the aircraft
    static inline int flaresUsed = 0;
    static inline int flaresOffered = 0;      ///< flare pickups left by destroyed targets
    static inline std::string causeOfLoss;    ///< empty while the aircraft flies
    // ---- for the end panels (not in the report) ----
    /// The player's best level of this battle's kind as it stood when the battle began: the
    /// end panels say when the battle beat it.
    static inline int bestLevelBefore = 0;

    /// One finished (or running) battle of the run.
    struct Battle {
        int level = 0;
        int kind = 0;             ///< the "Playmode" preference: 0 defend, other attack
        std::string outcome;      ///< "victory", "defeat", "restart", "exit" or "running"
        double gameSeconds = 0.0;
        int moneyChange = 0;
        std::string cause;        ///< cause of defeat, empty otherwise
        // The battle's own counters, as they stood when it ended (or now, while it runs).
        float healthLost = 0.0f;
        int missilesLaunched = 0;
        int missilesDodged = 0;
        int flaresUsed = 0;
        int flaresOffered = 0;
    };
    static inline std::vector<Battle> battles;

    /// A target tagged "Enemy" destroyed, of the kind given (building, vehicle or aircraft),
    /// that paid `reward`.
    static void targetDestroyed(sr::PlayerStats::Event kind, int reward) {
        moneyEarned = sr::saturatingAdd(moneyEarned, reward);
        ++targetsDestroyed;
        sr::StatsBook::note(kind);
        sr::StatsBook::note(sr::PlayerStats::Event::MoneyEarned, reward);
    }
    /// A reward paid for anything else destroyed (a friendly lost pays nothing, but a
    /// friendly's reward is the game's to set).
    static void rewardPaid(int reward) {
        moneyEarned = sr::saturatingAdd(moneyEarned, reward);
        sr::StatsBook::note(sr::PlayerStats::Event::MoneyEarned, reward);
    }
    static void bombDropped() {
        ++bombsDropped;
        sr::StatsBook::note(sr::PlayerStats::Event::BombDropped);
    }
    /// A bomb whose blast damaged at least one target (for the player's accuracy).
    static void bombOnTarget() {
        ++bombsOnTarget;
        sr::StatsBook::note(sr::PlayerStats::Event::BombOnTarget);
    }
    static void missileDodged() {
        ++missilesDodged;
        sr::StatsBook::note(sr::PlayerStats::Event::MissileDodged);
    }
    static void flareSalvo() {
        ++flaresUsed;
        sr::StatsBook::note(sr::PlayerStats::Event::FlareUsed);
    }

    /// Clears the per-scene counters (not the list of battles).
    static void resetScene() {
        targetsDestroyed = bombsDropped = bombsOnTarget = cratersDug = moneyEarned = 0;
        healthLost = 0.0f;
        missilesLaunched = missilesDodged = flaresUsed = flaresOffered = 0;
        causeOfLoss.clear();
    }
};
