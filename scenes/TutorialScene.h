#pragma once
// The tutorial: a battle scene set up for the scripted first flight, with the tutorial driver
// "tutManager", its rings and its missile, and the HUD parts it reveals one after another.
#include "core/World.h"

namespace sr::scenes {

/// Builds the tutorial battle into `world`.
void buildTutorialScene(World& world);

}  // namespace sr::scenes
