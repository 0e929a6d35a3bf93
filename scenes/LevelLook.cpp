#include "scenes/LevelLook.h"

#include <algorithm>
#include <cmath>

namespace sr::scenes {

namespace {

constexpr int kLevelsPerLook = 4;

// Colours are the values the shaders take (no gamma). A ground entry's alpha is how much of
// the palette's colour replaces the texture's own mean: the hills keep their pattern.
const std::array<LevelLook, 4> kLooks{{
    // Spring morning: the textures' own sand, rock and snow; the grass a fresher green.
    {.skyTop = {0.32f, 0.56f, 0.92f},
     .skyHorizon = {0.80f, 0.88f, 0.97f},
     .fogStart = 0.38f,
     .clouds = {1.0f, 1.0f, 1.0f},
     .sunElevation = 40.0f,
     .sunYaw = -30.0f,
     .sunColor = {1.0f, 0.95f, 0.86f},
     .sunIntensity = 1.0f,
     .ambientSky = {0.55f, 0.62f, 0.75f},
     .ambientGround = {0.30f, 0.27f, 0.22f},
     .ground = {{{0.0f, 0.0f, 0.0f, 0.0f}, {0.34f, 0.62f, 0.26f, 0.45f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}}},
     .water = {0.30f, 0.58f, 0.80f, 0.78f},
     .trees = {1.0f, 1.0f, 1.0f}},
    // Summer noon: the sun high, a deep sky and little haze; grass burnt golden, pale sand,
    // warm rock, turquoise water.
    {.skyTop = {0.14f, 0.40f, 0.86f},
     .skyHorizon = {0.74f, 0.85f, 0.96f},
     .fogStart = 0.46f,
     .clouds = {1.0f, 1.0f, 1.0f},
     .sunElevation = 66.0f,
     .sunYaw = 40.0f,
     .sunColor = {1.0f, 0.98f, 0.92f},
     .sunIntensity = 1.08f,
     .ambientSky = {0.58f, 0.64f, 0.74f},
     .ambientGround = {0.38f, 0.33f, 0.22f},
     .ground = {{{0.88f, 0.80f, 0.56f, 0.8f}, {0.66f, 0.64f, 0.30f, 0.85f}, {0.64f, 0.54f, 0.42f, 0.7f}, {0.80f, 0.72f, 0.56f, 0.6f}}},
     .water = {0.16f, 0.62f, 0.70f, 0.74f},
     .trees = {1.08f, 1.02f, 0.78f}},
    // Autumn sunset: the sun low and orange across the hills, the sky purple over an
    // orange horizon, red-brown grass and orange crowns, dark water.
    {.skyTop = {0.26f, 0.30f, 0.56f},
     .skyHorizon = {0.94f, 0.70f, 0.54f},
     .fogStart = 0.34f,
     .clouds = {1.0f, 0.80f, 0.70f},
     .sunElevation = 12.0f,
     .sunYaw = 110.0f,
     .sunColor = {1.0f, 0.68f, 0.42f},
     .sunIntensity = 1.2f,
     .ambientSky = {0.52f, 0.48f, 0.58f},
     .ambientGround = {0.32f, 0.25f, 0.20f},
     .ground = {{{0.60f, 0.52f, 0.40f, 0.7f}, {0.70f, 0.38f, 0.16f, 0.85f}, {0.50f, 0.44f, 0.40f, 0.6f}, {0.80f, 0.76f, 0.72f, 0.5f}}},
     .water = {0.20f, 0.30f, 0.42f, 0.82f},
     .trees = {1.3f, 0.8f, 0.45f}},
    // Winter dusk: snow over the hills, a grey frozen shore, cold blue light from a low sun,
    // a dark sky, thick haze.
    {.skyTop = {0.10f, 0.15f, 0.32f},
     .skyHorizon = {0.60f, 0.68f, 0.80f},
     .fogStart = 0.26f,
     .clouds = {0.80f, 0.84f, 0.94f},
     .sunElevation = 20.0f,
     .sunYaw = -140.0f,
     .sunColor = {0.80f, 0.86f, 1.0f},
     .sunIntensity = 1.0f,
     .ambientSky = {0.62f, 0.70f, 0.88f},
     .ambientGround = {0.40f, 0.42f, 0.48f},
     .ground = {{{0.70f, 0.72f, 0.76f, 0.8f}, {1.12f, 1.15f, 1.22f, 0.9f}, {0.46f, 0.48f, 0.54f, 0.7f}, {1.15f, 1.17f, 1.22f, 0.6f}}},
     .water = {0.26f, 0.38f, 0.50f, 0.86f},
     .trees = {0.78f, 0.90f, 1.05f}},
}};

}  // namespace

LevelLook LevelLook::forLevel(int level) {
    const int round = kLevelsPerLook * static_cast<int>(kLooks.size());
    const int step = (std::max(level, 1) - 1) % round;
    const int key = step / kLevelsPerLook;
    const float t = static_cast<float>(step % kLevelsPerLook) / static_cast<float>(kLevelsPerLook);
    return mix(kLooks[static_cast<std::size_t>(key)], kLooks[static_cast<std::size_t>((key + 1) % static_cast<int>(kLooks.size()))], t);
}

LevelLook LevelLook::mix(const LevelLook& a, const LevelLook& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    auto m = [t](const auto& x, const auto& y) { return x + (y - x) * t; };
    LevelLook o;
    o.skyTop = m(a.skyTop, b.skyTop);
    o.skyHorizon = m(a.skyHorizon, b.skyHorizon);
    o.fogStart = m(a.fogStart, b.fogStart);
    o.clouds = m(a.clouds, b.clouds);
    o.sunElevation = m(a.sunElevation, b.sunElevation);
    const float turn = std::remainder(b.sunYaw - a.sunYaw, 360.0f);
    o.sunYaw = a.sunYaw + turn * t;
    o.sunColor = m(a.sunColor, b.sunColor);
    o.sunIntensity = m(a.sunIntensity, b.sunIntensity);
    o.ambientSky = m(a.ambientSky, b.ambientSky);
    o.ambientGround = m(a.ambientGround, b.ambientGround);
    for (std::size_t i = 0; i < o.ground.size(); ++i) {
        // A slot one look leaves to its texture blends from the texture's own colour, not
        // from the palette's unused black: its colour is the other look's, its share fades.
        const Vec4& ga = a.ground[i];
        const Vec4& gb = b.ground[i];
        const Vec3 ca = ga.w > 0.0f ? Vec3(ga) : Vec3(gb);
        const Vec3 cb = gb.w > 0.0f ? Vec3(gb) : Vec3(ga);
        o.ground[i] = Vec4(m(ca, cb), m(ga.w, gb.w));
    }
    o.water = m(a.water, b.water);
    o.trees = m(a.trees, b.trees);
    return o;
}

}  // namespace sr::scenes
