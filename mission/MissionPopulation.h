#pragma once
// The mission population: what stands on the ground for a battle and what comes back after a
// target falls. It lives on the scene object "TerrainSystem" beside the chunk grid and places
// its buildings (on flattened pads), vehicles, the friendly command post and the enemy
// aircraft on the grid's chunks, by battle kind and level. The grid shapes the ground; this
// decides what the battle is fought over.
#include <vector>

#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Math.h"
#include "core/Sequence.h"
#include "core/Template.h"

class ChunkGrid;
class TerrainChunk;

class MissionPopulation final : public sr::Behaviour {
public:
    std::vector<sr::TemplateRef> buildings;   ///< enemy buildings, by rank
    std::vector<sr::TemplateRef> vehicles;    ///< ground vehicles, by rank
    std::vector<sr::TemplateRef> friendlies;  ///< entry 0: the command post of defend battles
    /// Enemy aircraft (attack battles, from level 3): the gun fighter, then the missile jet.
    std::vector<sr::TemplateRef> enemyAircraft;
    /// Shown in defend battles, hidden in attack battles (the command post's health panel).
    std::vector<sr::ObjectRef> defendOnly;
    /// Sites above −25 and at or below this height are raised by 2 before a building stands there.
    static inline float waterLevelHeight = 0.0f;
    /// While set (the tutorial's lessons) the population places nothing of its own: neither
    /// the mission at the start nor replacements. Cleared, the next spawnMission (the next
    /// level, a restart in place) populates as usual.
    bool standingBy = false;

    /// First enable: schedules spawnMission 2 s of game time later (the grid beside it has
    /// laid its chunks out by then) and offers spawnReplacement to the battle's targets.
    void onEnable() override;
    void onDestroy() override;

    /// Attack battle ("Playmode" not 0): with L the battle's level (BattleLevel::fought: the
    /// stored level, up to the saturation level) and x = L / 1.7 − 1, ceil(x) batches of
    /// spawnBuildings(x) on picked chunks, L × 2 + 5 single vehicles on picked chunks, the
    /// enemy aircraft, defendOnly[0] hidden. Defend battle: ten single vehicles, the friendly,
    /// defendOnly[0] shown.
    void spawnMission();
    /// The enemy aircraft of an attack battle: how many for the level, where they wait.
    void spawnEnemyAircraft();
    /// Number of enemy aircraft an attack battle at `level` starts with.
    static int enemyAircraftCount(int level);
    /// One replacement step after a target is destroyed: nothing while more than five
    /// objects are tagged "Enemy"; else 7 in 9 a picked chunk's spawnVehicles(0 … 2), 2 in 9
    /// a random building at the grid's randomFromTerrains() + (0, 3, 0), no pad, with 2
    /// chances in 10 of raising "Level" by 1.
    void spawnReplacement();

    /// `amount` tries on `chunk`: a random location above −25 (brought within the bombs'
    /// reach like a building's site) gets vehicles[min(r, last)], r drawn from 0 … the battle's level,
    /// 15 units above it, unrotated, without a parent.
    void spawnVehicles(TerrainChunk& chunk, int amount);
    /// ceil(howMany) buildings on `chunk` (none when howMany ≤ 0), the k-th from
    /// buildings[min(k, last)]: a random site of the chunk; one beyond the bombs' reach comes
    /// in over the band inside it (the next chunk in, for an outer chunk), and one too near a
    /// building already standing moves to the nearest vertex clear of it, so that no two pads
    /// overlap. The site is raised by 2 when above −25 and at or below the water level, its
    /// pad flattened, the building stands 3 above it, turned −90° about x. Then the meshes
    /// of the chunks that got a pad (this one always) are uploaded.
    void spawnBuildings(TerrainChunk& chunk, float howMany);
    /// friendlies[0] at world (0, 20, 0), turned −90° about x, without a parent.
    void spawnFriendlies();
    /// buildings[min(kind, last)] on a pad levelled at `site` (world space, on the ground)
    /// across every chunk the pad reaches, 3 above it, standing; nullptr without a template.
    sr::GameObject* spawnBuildingAt(const sr::Vec3& site, int kind);
    /// Forever, while the chunk lives: one building (1 chance in 7) or one vehicle on it,
    /// then `interval` seconds.
    sr::Sequence ContinuouslySpawn(sr::Ref<TerrainChunk> chunk, float interval);

    /// The population BattleState::replacement calls on, to be put back as it was after a
    /// replay's battle ran beside this one.
    static sr::Ref<MissionPopulation> offering() { return offered_; }
    static void setOffering(sr::Ref<MissionPopulation> p) { offered_ = p; }

private:
    ChunkGrid* grid() const;
    /// The chunk whose ground covers world point p (x, z): `chunk` itself, or another of the
    /// grid's; `chunk` when none does.
    TerrainChunk* holderOf(TerrainChunk& chunk, const sr::Vec3& p) const;
    /// A point drawn on `chunk`, or, beyond the bombs' reach, the vertex nearest where it
    /// comes in to (the band inside the reach).
    sr::Vec3 withinReach(TerrainChunk& chunk, const sr::Vec3& drawn) const;
    /// The population whose spawnReplacement BattleState::replacement calls.
    static inline sr::Ref<MissionPopulation> offered_;
    bool scheduled_ = false;
};
