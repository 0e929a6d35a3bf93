#pragma once
// The display quality levels: what each one changes in the picture and its cost. The
// platform's renderer reads the table for World::qualityLevel; the settings list the names.
// Cost on a software rasteriser (the slowest hardware the game meets) is mostly per pixel,
// so the levels trade scene pixels and per-pixel work, never the game itself.
#include <array>
#include <cstddef>

namespace sr {

struct QualityLevel {
    const char* name;          ///< shown in the settings drop-down
    float renderScale;         ///< scene pixels per window pixel on each axis (the HUD stays full size)
    bool clouds;               ///< the cloud layer under the sky
    bool detailedShading;      ///< four blended ground textures with haze per pixel, the sky worked out per pixel (else one ground texture read, blend, haze and sky per vertex)
    bool waterReflections;     ///< sky reflection, fresnel and sun glint per pixel on the water (else per vertex)
    bool groundParts;          ///< the ground cut along the shore and the waterline, so that what lies above the shore and under the water is drawn by cheaper programs (costs triangles, pays where the scene has many pixels)
    float detailDistance;      ///< factor on the distance at which models switch to coarser copies (1 = full detail)
    bool cloudShadows;         ///< the cloud layer's shadows drifting over the ground and what stands on it, and over the plain water (worked out per corner)
};

/// Lowest first; index = World::qualityLevel. Below full scale the scene is scaled up to the
/// window with a filtered copy, which costs a software rasteriser about what a textured
/// full-screen surface does: a scale pays only well below 1.
inline constexpr std::array<QualityLevel, 4> kQualityLevels{{
    // What each level adds to the one below it:
    // Low shades a quarter of the window's pixels under a plain sky: its scale-up and its HUD
    // cost the same at any scale, so the scene is what is left to cut. At that scale the
    // ground's parts cost more in triangles than they save in pixels.
    {"Low", 0.5f, false, false, false, false, 2.5f, false},
    // Medium: three quarters of the pixels on each axis, the cloud layer in the sky, finer
    // models farther out.
    {"Medium", 0.75f, true, false, false, true, 1.6f, false},
    // High: every pixel, full model detail, the cloud puffs around the aircraft (see
    // ParticleEmitter::minimumQuality) and the clouds' shadows drifting over the hills (a
    // texture read per corner on the submitting thread, next to nothing per pixel).
    {"High", 1.0f, true, false, false, true, 1.0f, true},
    // Ultra: the detailed ground (four textures blended per pixel, so no parts), the sky
    // worked out per pixel, and water with the sky's reflection, fresnel and sun glint.
    {"Ultra", 1.0f, true, true, true, false, 1.0f, true},
}};

/// The level World::qualityLevel starts at.
inline constexpr int kDefaultQualityLevel = 2;

/// The entry for `level`, clamped into the table.
inline const QualityLevel& qualityLevel(int level) {
    const int i = level < 0 ? 0 : level >= static_cast<int>(kQualityLevels.size()) ? static_cast<int>(kQualityLevels.size()) - 1 : level;
    return kQualityLevels[static_cast<std::size_t>(i)];
}

}  // namespace sr
