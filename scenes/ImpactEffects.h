#pragma once
// What a window shows when something blows up, on top of the battle's own effects: a
// fireball, smoke and debris sized to what was destroyed (a bomb's burst to its blast radius,
// the aircraft's crash with a splash on water), a short camera kick and a hit-stop on a kill.
// Called by the battle's presentation for each BattleState::Spectacle; nothing here changes
// what the battle does.
#include "battle/BattleState.h"
#include "core/World.h"

namespace sr::scenes {

/// How a blast looks, from what blew up: each count and size in particles and world units.
struct BlastLook {
    int fire = 0;          ///< fireball particles
    float fireSize = 0.0f; ///< their starting size
    int smoke = 0;
    float smokeSize = 0.0f;
    int debris = 0;
    float debrisSpeed = 0.0f;
    int splash = 0;        ///< water thrown up (a crash into the water)
    float seconds = 0.0f;  ///< until the last particle is gone
    float hitStop = 0.0f;  ///< wall seconds of hit-stop (kills only)
    float kick = 0.0f;     ///< camera trauma added (kills and the crash)
};

/// The look of one spectacle: grows with its size, within bounds that keep the picture cheap.
BlastLook blastLook(const BattleState::Spectacle& s);

/// Spawns the blast's effect into `world` and kicks the camera; asks for the hit-stop while
/// the battle is being played.
void showImpact(World& world, const BattleState::Spectacle& s);

}  // namespace sr::scenes
