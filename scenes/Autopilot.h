#pragma once
// An input source that flies the player's aircraft without a player: demo runs, end-to-end
// tests and benchmarks. It holds the start altitude (or a safe height over high ground) and
// flies figure-eights, turning back toward the centre when it strays far out. It reads only
// the scene's state, never a clock or a random draw, so the same battle flies the same way.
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
};

}  // namespace sr::scenes
