#pragma once
// The battle's ground: a fixed (2l + 1)² grid of terrain chunks around the world origin, all
// copies of one chunk template. The grid owns the noise frequency every chunk builds with,
// seeds the noise once per battle scene, picks the terrain textures and regenerates the whole
// terrain for each new level. It lives on the scene object named "TerrainSystem", beside the
// mission population that places the battle's targets on its chunks.
#include <array>
#include <optional>
#include <vector>

#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Math.h"
#include "core/Template.h"

struct TerrainTextures;

class ChunkGrid final : public sr::Behaviour {
public:
    /// World units between neighbouring chunk centres: 13 × 27.6, in single precision.
    static constexpr float kChunkSpacing = 13.0f * 27.6f;

    sr::TemplateRef terrainChunk = nullptr;  ///< copied for every grid cell
    float frequencyMin = 0.01f;              ///< bounds of the noise frequency draws
    float frequencyMax = 0.024f;
    /// The noise frequency every chunk builds with; replaced at each start-up and rebuild.
    static inline float frequency = 0.001f;
    std::vector<sr::ObjectRef> alt;    ///< the spawned chunks: column a outer, row i inner
    int l = 3;                         ///< half-width of the grid in chunks
    /// The aircraft detail is measured from; the battle manager sets it to the one it places.
    sr::ObjectRef focus;

    /// First enable: draws the frequency, then the noise seed in [0, 999999], then the
    /// template's four texture indices; spawns the chunks under this object (world position
    /// kept). Later enables change nothing.
    void onEnable() override;

    /// New frequency and texture indices, then for every chunk in alt order: its indices,
    /// CreateShape, applyTextures and its SpawnTrees sequence (run by this behaviour). The
    /// seed and the chunk positions stay.
    void reBuildTerrain();
    /// Sets every chunk's levelOfDetail from its distance to the reference point and rebuilds
    /// it. Does nothing when there is no reference point.
    void UpdateTheTerrains();

    /// GetRandomLocation of a chunk drawn from alt entries 6 … count − 7 (a fixed 6,
    /// whatever l is); the world origin when there is no such chunk.
    sr::Vec3 randomFromTerrains();
    /// A chunk drawn from alt entries 2l … count − 2l − 1, or nullptr when that range holds
    /// no live chunk.
    class TerrainChunk* pickChunk();
    /// The chunk of alt entry `index`, or nullptr when there is none or it is gone.
    class TerrainChunk* chunkAt(int index) const;

    /// World position of grid cell (a, i): (a × 13 × 27.6, 0, i × 13 × 27.6) in single precision.
    static sr::Vec3 cellPosition(int a, int i);
    /// The level of detail for a chunk `distance` units from the reference point:
    /// 6 beyond 3000, 3 beyond 1000 up to 3000, 2 up to 1000.
    static int levelOfDetailAt(float distance);
    /// The point detail is measured from: focus, else the object tagged "Player", else nothing.
    std::optional<sr::Vec3> referencePosition() const;

private:
    /// The template's texture lists (or the first chunk's when the template has no values).
    const TerrainTextures* templatePresets() const;
    std::array<int, 4> drawTextureIndices() const;
    bool laidOut_ = false;
};
