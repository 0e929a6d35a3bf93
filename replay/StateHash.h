#pragma once
// The fingerprint of a running battle that a replay is checked against once a second: the
// clock, the random generator, the number of objects, every rigid body's place and speed,
// and the registered game state. Cheap enough to take every second while recording.
#include <cstdint>

#include "core/World.h"

namespace sr::replay {

std::uint64_t stateHash(World& world);

}  // namespace sr::replay
