#pragma once
// A stand-alone scene for the renderer's screenshot test and benchmark: displaced terrain
// chunks with the terrain material, a water plane, instanced trees, buildings, vehicles,
// smoke and fire, an aircraft with wing-tip trails flying over it all, world-space health
// bars and a full HUD. Built from core objects and the content libraries only; none of the
// game's behaviour classes run in it.
#include "core/World.h"

namespace sr::scenes {

struct DemoSceneOptions {
    int chunksPerSide = 7;        ///< the battle's 7 × 7 grid
    int verticesPerSide = 13;     ///< per chunk edge
    float chunkSpacing = 358.8f;  ///< world units between chunk centres
    int trees = 4000;
    int buildings = 60;
    int vehicles = 40;
    int particles = 300;          ///< particles alive once the emitters have warmed up
    bool hud = true;
    float farClip = 1400.0f;
    unsigned seed = 7;
};

/// The objects a test looks for on screen.
struct DemoSceneInfo {
    GameObject* camera = nullptr;
    GameObject* aircraft = nullptr;
    GameObject* healthBar = nullptr;  ///< UIFillBar "HUD Health", top left
    GameObject* bombButton = nullptr; ///< UIHoldButton "HUD Bomb", bottom right
    int trees = 0;
    int buildings = 0;
    int vehicles = 0;
    int emitters = 0;
};

/// Fills `world` (meant to be empty) with the demo scene.
DemoSceneInfo buildDemoScene(World& world, const DemoSceneOptions& options = {});

/// Terrain height of the demo scene at world (x, z), in world units; water lies at y = 0.
float demoTerrainHeight(float x, float z, unsigned seed);

}  // namespace sr::scenes
