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
//
// Two personas fly it. The expert sees everything at once, bombs precisely and climbs out of
// the ground launchers' reach, whose ranges it knows. The human flies as a decent player:
// it sees with a reaction delay, misses by more the faster and farther it aims, knows no
// ranges (it reacts to the missile warning and the HUD's other signs), breaks hard towards
// a missile the warning shows, drops flares when the warning shows a new missile, repairs
// when hurt, flies to the pickups it can reach, and between battles spends its money in the
// workshop (see AutopilotWorkshop).
#include <string_view>

#include "core/World.h"

namespace sr::scenes {

class Autopilot {
public:
    enum class Persona { Expert, Human };
    /// Who flies; the expert unless the command line says otherwise.
    static inline Persona persona = Persona::Expert;
    /// "expert" or "human", as the command line and the report name them.
    static std::string_view personaName(Persona p);
    /// The persona of a name; false for a name that is neither.
    static bool personaFromName(std::string_view name, Persona& out);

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

    // ---- the human persona ---------------------------------------------------------------
    /// Frames between what the human sees and what it does about it (0.3 s).
    static constexpr long long kReactionFrames = 18;
    /// Its bombs land off the aim point by this much per unit of ground speed and per unit
    /// of distance to the target when the run starts: a fast pass and a long one miss more.
    static constexpr float kAimErrorPerSpeed = 0.25f;
    static constexpr float kAimErrorPerDistance = 0.03f;
    /// It repairs below this fraction of the maximum health.
    static constexpr float kHumanRepairBelow = 0.5f;
    /// A break towards the missile lasts at most this long.
    static constexpr long long kBreakFrames = 240;

    /// The human's decisions, for what it sees: a salvo when the warning has shown for the
    /// reaction time on a missile no salvo has met yet (a new warning, or the mark moving on
    /// to another missile), the stock holds one and the last salvo is over.
    static bool humanDropsFlares(long long warnedFrames, bool newThreat, int stock, long long framesSinceSalvo);
    /// A repair kit when health is under the threshold, a kit is there and no repair runs.
    static bool humanRepairs(float health, float maximum, int kits, long long framesSinceRepair);
};

}  // namespace sr::scenes
