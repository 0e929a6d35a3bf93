#pragma once
// What happened in the battle scene, for the run report: counters the game code bumps as
// things happen. Class-level like the rest of the battle state; the battle manager clears
// the per-battle part when a battle starts, and the list of battles lives for the run.
#include <string>
#include <vector>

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

    /// Clears the per-scene counters (not the list of battles).
    static void resetScene() {
        targetsDestroyed = bombsDropped = bombsOnTarget = cratersDug = moneyEarned = 0;
        healthLost = 0.0f;
        missilesLaunched = missilesDodged = flaresUsed = flaresOffered = 0;
        causeOfLoss.clear();
    }
};
