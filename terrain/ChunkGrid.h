#pragma once
// The battle's ground: a fixed (2l + 1)² grid of terrain chunks around the world origin, all
// copies of one chunk template. The grid owns the noise frequency every chunk builds with,
// seeds the noise once per battle scene, picks the terrain textures and regenerates the whole
// terrain for each new level. It lives on the scene object named "TerrainSystem". The mission
// population and the blast handling are hosted here too.
#include <array>
#include <optional>
#include <vector>

#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Math.h"
#include "core/Template.h"

namespace sr {
class World;
}

struct TerrainTextures;

class ChunkGrid : public sr::Behaviour {
public:
    /// World units between neighbouring chunk centres: 13 × 27.6, in single precision.
    static constexpr float kChunkSpacing = 13.0f * 27.6f;

    sr::TemplateRef terrainChunk = nullptr;  ///< copied for every grid cell
    float frequencyMin = 0.01f;              ///< bounds of the noise frequency draws
    float frequencyMax = 0.024f;
    /// The noise frequency every chunk builds with; replaced at each start-up and rebuild.
    static inline float frequency = 0.001f;
    std::vector<sr::ObjectRef> alt;    ///< the spawned chunks: column a outer, row i inner
    std::vector<sr::ObjectRef> stuff;  ///< switched by the battle kind; entry 0 is used
    /// Enemy aircraft the mission population draws from (attack battles, from level 3).
    std::vector<sr::TemplateRef> enemyAircraft;
    int l = 3;                         ///< half-width of the grid in chunks

    /// First enable: draws the frequency, then the noise seed in [0, 999999], then the
    /// template's four texture indices; spawns the chunks under this object (world position
    /// kept) and schedules spawnMission 2 s of game time later. Later enables change nothing.
    void onEnable() override;

    /// New frequency and texture indices, then for every chunk in alt order: its indices,
    /// CreateShape, applyTextures and its SpawnTrees sequence (run by this behaviour); then
    /// spawnMission at once. The seed and the chunk positions stay.
    void reBuildTerrain();
    /// Sets every chunk's levelOfDetail from its distance to the reference point and rebuilds
    /// it. Does nothing when there is no reference point.
    void UpdateTheTerrains();

    /// The mission population. Attack battle ("Playmode" not 0): with x = Level / 1.7 − 1,
    /// ceil(x) batches of spawnBuildingOnTerrain(x) on picked chunks, Level × 2 + 5 single
    /// vehicles on picked chunks, the enemy aircraft, stuff[0] hidden. Defend battle: ten
    /// single vehicles, the friendly, stuff[0] shown.
    void spawnMission();
    /// The enemy aircraft of the mission population: how many for the level, where they
    /// wait. Part of spawnMission in attack battles.
    void spawnEnemyAircraft();
    /// Number of enemy aircraft an attack battle at `level` starts with.
    static int enemyAircraftCount(int level);
    /// One replacement step after a target is destroyed: nothing while more than five
    /// objects are tagged "Enemy"; else 7 in 9 a picked chunk's spawnVehicle(0 … 2), 2 in 9
    /// a random building of the first chunk's list at randomFromTerrains() + (0, 3, 0), no
    /// pad, with 2 chances in 10 of raising "Level" by 1.
    void spawnReplacement();
    /// GetRandomLocation of a chunk drawn from alt entries 6 … count − 7 (a fixed 6,
    /// whatever l is); the world origin when there is no such chunk.
    sr::Vec3 randomFromTerrains();
    /// A chunk drawn from alt entries 2l … count − 2l − 1, or nullptr when that range holds
    /// no live chunk.
    class TerrainChunk* pickChunk();

    /// Blast handling: every collider within 1.6 × radius of `position` is visited in the
    /// query's order, once per collider; objects standing exactly at the position are passed
    /// over; damage is 3 × radius − 0.5 × distance. The first matching rule acts: an enemy
    /// vehicle (GroundVehicle, "Enemy") takes decrementHealth, an enemy aircraft (EnemyAircraft) takes
    /// TakeDamage, an enemy building (GroundTarget, "Enemy") takes DoDamage, a tree ("tree") falls,
    /// a chunk (TerrainChunk) gets CreateCrater(position, radius truncated).
    static void makeCrater(const sr::Vec3& position, float radius);

    /// World position of grid cell (a, i): (a × 13 × 27.6, 0, i × 13 × 27.6) in single precision.
    static sr::Vec3 cellPosition(int a, int i);
    /// The level of detail for a chunk `distance` units from the reference point:
    /// 6 beyond 3000, 3 beyond 1000 up to 3000, 2 up to 1000.
    static int levelOfDetailAt(float distance);
    /// The point detail is measured from: the battle manager's ActivePlane, else the object
    /// tagged "Player", else nothing.
    static std::optional<sr::Vec3> referencePosition(const sr::World& world);

private:
    /// The template's texture lists (or the first chunk's when the template has no values).
    const TerrainTextures* templatePresets() const;
    std::array<int, 4> drawTextureIndices() const;
    bool laidOut_ = false;
};
