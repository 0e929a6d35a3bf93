#pragma once
// The battle's look by level: the season of the ground and the time of day of the sky, so
// that a player climbing the levels sees the world change. Four looks stand four levels
// apart and the levels between blend from one to the next, sixteen levels a round:
//   level 1 a spring morning (fresh green, clear blue sky),
//   level 5 a summer noon (dry golden grass, sun high, turquoise water, little haze),
//   level 9 an autumn sunset (red-brown hills, the sun low and orange, a warm haze),
//   level 13 a winter dusk (snow on the hills, cold blue light, dark water, thick haze).
// Worked out from the level alone, never from the game's random sequence: what it changes is
// only drawn.
#include <array>

#include "core/Math.h"

namespace sr::scenes {

struct LevelLook {
    Vec3 skyTop{0.0f}, skyHorizon{0.0f};
    float fogStart = 0.35f;  ///< fraction of the far clip where the haze begins
    Vec3 clouds{1.0f};       ///< tint of the cloud layer and the cloud puffs
    float sunElevation = 45.0f;  ///< degrees over the horizon
    float sunYaw = 0.0f;         ///< degrees: the heading the sunlight travels along
    Vec3 sunColor{1.0f};
    float sunIntensity = 1.0f;
    Vec3 ambientSky{0.5f}, ambientGround{0.3f};
    /// As Material::terrainColors: low ground, grass, rock, high ground.
    std::array<Vec4, 4> ground{};
    Vec4 water{1.0f};  ///< the water's colour and opacity
    Vec3 trees{1.0f};  ///< tint of the trees and rocks

    /// The look of `level` (levels below 1 look like level 1).
    static LevelLook forLevel(int level);
    /// From `a` (t = 0) to `b` (t = 1); the sun turns the short way round.
    static LevelLook mix(const LevelLook& a, const LevelLook& b, float t);
};

}  // namespace sr::scenes
