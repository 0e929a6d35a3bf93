#pragma once
// An input source that flies the player's aircraft without a player: demo runs, end-to-end
// tests and benchmarks. It holds the start altitude (or a safe height over high ground, or
// above the reach of the ground launchers nearby), picks the ground target tagged "Enemy"
// cheapest to reach (leading one that moves; one out of reach is waited for on its side),
// turns in on it as tightly as the aircraft allows and holds the bomb button while bombs
// would land within the blast's reach; a target too close and off the nose is passed and
// come back to. With no target it
// flies figure-eights, turning back toward the centre when it strays far out. When a battle
// ends it presses "NextLevel" after a victory and "Restart" after a defeat, so that a run
// plays level after level. It reads only the scene's state and the frame count, never a
// clock or a random draw, so the same battle flies the same way.
#include "core/World.h"

namespace sr::scenes {

class Autopilot {
public:
    /// Writes this frame's autopilot stick into world.input() (and marks the autopilot
    /// active). Call after the platform has read input and before World::frame.
    static void drive(World& world);

    /// Degrees of heading change after which a figure-eight loop reverses its turn.
    static constexpr float kLoopDegrees = 360.0f;
    /// Distance from the centre (x, z) beyond which the autopilot heads home, and within
    /// which it resumes its loops.
    static constexpr float kHomeRadius = 600.0f;
    static constexpr float kResumeRadius = 300.0f;

    /// Defence: a flare salvo when a missile is this many seconds from impact (and the
    /// stock holds one), at most one salvo per kSalvoFrames; a repair kit below this
    /// fraction of the maximum health, at most one per kRepairFrames. Climbs on the
    /// ground-proximity alert.
    static constexpr float kFlareSeconds = 1.6f;
    static constexpr long long kSalvoFrames = 150;
    static constexpr float kRepairBelow = 0.45f;
    static constexpr long long kRepairFrames = 600;
    /// Switch for runs that must meet the missiles without flares.
    static inline bool useFlares = true;
    /// Switch for runs that must meet the defences: off, the autopilot no longer climbs out
    /// of the ground launchers' range.
    static inline bool evadeDefences = true;
};

}  // namespace sr::scenes
