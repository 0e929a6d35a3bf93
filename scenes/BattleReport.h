#pragma once
// A compact JSON summary of a battle's state, written at the end of a headless run: enough
// to compare two runs and to see at a glance whether the battle played. It holds no
// wall-clock value and no address, so the same seed and inputs give the same text.
#include <string>

#include "core/World.h"

namespace sr::scenes {

/// One JSON object: seed, level, play mode, battle kind, frames, game seconds, money,
/// health, fuel, the aircraft's position (null when it is gone), the count of live objects
/// per tag (tags in alphabetical order), the buildings and vehicles standing by tag, and the
/// run counters (targets destroyed, bombs dropped, craters dug, money earned...).
std::string battleReport(World& world, int seed);

}  // namespace sr::scenes
