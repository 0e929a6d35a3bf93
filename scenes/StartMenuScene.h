#pragma once
// Scene 0, the start menu: the workshop stand with one turning aircraft per entry of the
// default record at (100 × k, …), the stand camera, the background music, and the menu's UI
// (title, main buttons, aircraft browser, upgrade view, battle-kind panel, settings panel,
// first-run tutorial offer, scene fade), all wired to one StartMenuWorkshop.
#include <string>
#include <vector>

#include "core/World.h"

namespace sr::scenes {

/// Scene index of the tutorial: a battle scene with the tutorial driver in it.
inline constexpr int kTutorialScene = 2;

/// Builds the start menu into `world`.
void buildStartMenuScene(World& world);

/// Display names of the aircraft on the stand, in stand order.
const std::vector<std::string>& aircraftDisplayNames();

}  // namespace sr::scenes
