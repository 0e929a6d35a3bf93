#pragma once
// The battle's ground as scene data: the chunk grid on the object "TerrainSystem", the chunk
// template it copies (the terrain values, one shared terrain material with the four texture
// lists, the collision mesh) and the water plane at height 0.
#include "core/GameObject.h"
#include "core/Render.h"
#include "core/Template.h"
#include "core/World.h"

namespace sr::scenes {

/// Builds the terrain into `world`: the water plane (tag "Water", solid static box whose top
/// is at y = 0, covering ±1300, scrolling), the cloud layer, the friendly's health panel (the
/// population's defendOnly[0], shown in defend battles) and the object "TerrainSystem" with
/// its ChunkGrid, which starts at once: it draws frequency, seed and textures and spawns its
/// 49 chunks with their trees, and its MissionPopulation, whose buildings, vehicles and
/// enemy aircraft come from TargetContent.
/// Returns the "TerrainSystem" object (owned by the world).
GameObject* buildTerrainSystem(World& world);

/// The friendly's health panel "FriendlyHealth" (hidden), with the image "ThisImageOfficr"
/// and its caption, under the targets' bar at the top of the screen. Part of the above.
GameObject* buildFriendlyHealthPanel(World& world);

/// The terrain material every chunk shares (the level's look recolours it).
const MaterialPtr& terrainMaterial();

/// The chunk template (name "ProceduralMesh", tag "terrain"); it lives for the whole run and
/// its TerrainChunk values are TerrainChunk::templateValues(&terrainChunkTemplate()).
const Template& terrainChunkTemplate();

}  // namespace sr::scenes
