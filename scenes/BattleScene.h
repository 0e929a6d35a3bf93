#pragma once
// Scene 1, the battle: the battle manager with its sound slots, effect and aircraft
// templates, the chase-camera rig with the main camera, the sun, the terrain, the bomb-impact
// predictor, the HUD with its four play-mode panels, and the keyboard/controller pause key.
// The manager starts up last, once everything it and the aircraft look up exists.
#include <string>
#include <vector>

#include "core/World.h"

namespace sr::scenes {

/// Fills `world` (just emptied by a scene load) with the battle scene.
void buildBattleScene(World& world);

/// Names of the aircraft templates, one per aircraft of the default record, in record order.
std::vector<std::string> battleAircraftNames();

}  // namespace sr::scenes
