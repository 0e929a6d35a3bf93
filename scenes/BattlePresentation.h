#pragma once
// What a window adds to the battle scene for the player's eyes only: the target guidance and
// the money pop-ups on the in-play HUD, the damage vignette and the health bar's blink, the
// results card on the defeat and victory panels, the crash camera, and the explosions,
// debris, camera kick and hit-stop of every BattleState::Spectacle. None of it changes what
// the battle does, and a headless world (World::presented false) gets none of it.
#include "core/World.h"
#include "scenes/BattleHud.h"

namespace sr::scenes {

/// Builds it all into `world` around the HUD `hud` and starts listening to the battle.
void buildBattlePresentation(World& world, const Hud& hud);

}  // namespace sr::scenes
