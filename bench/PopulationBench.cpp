// The mission population of an attack battle at level 12 in one frame: 49 buildings on their
// pads (7 batches of 7, each batch one mesh upload), 29 vehicles and 49 × 80 trees, spawned
// from the content's templates with the Bullet backend attached, so every collider really
// enters the physics world. Arg 0: a fresh world each time (nothing pooled); arg 1: the
// objects of the previous iteration went back to the pool first (a level rebuild's case).
// Second arg 0 runs without a physics backend, to show the colliders' share.
// A second figure, start_ms, is the frame after the placement: the starts of everything
// placed (health bars spawned and parented); mission_ms is the buildings' and vehicles' share
// of the placement.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/BenchSupport.h"
#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/World.h"
#include "mission/BattleManager.h"
#include "mission/MissionPopulation.h"
#include "platform/bullet/BulletPhysics.h"
#include "scenes/TerrainContent.h"
#include "terrain/ChunkGrid.h"
#include "terrain/TerrainChunk.h"

namespace {

struct PopulationScene {
    sr::BulletPhysics physics;
    sr::World world;
    ChunkGrid* grid = nullptr;
    MissionPopulation* population = nullptr;
    explicit PopulationScene(bool withPhysics) {
        if (withPhysics) physics.attach(world);
        sr::Random::initState(3);
        sr::GameObject* terrain = sr::scenes::buildTerrainSystem(world);
        grid = terrain->getComponent<ChunkGrid>();
        population = terrain->getComponent<MissionPopulation>();
        // The chunks' own first tree placement: let it run, then clear it away, so that each
        // iteration places the full mission and all trees.
        world.frame(1.0f / 60.0f);
        clear();
    }
    std::vector<sr::GameObject*> placed() {
        std::vector<sr::GameObject*> out;
        world.forEachObject([&](sr::GameObject& go) {
            if (go.destroyPending()) return;
            if (go.compareTag("tree") || go.getComponent<GroundTarget>() || go.getComponent<GroundVehicle>()) out.push_back(&go);
        });
        return out;
    }
    void clear() {
        for (sr::GameObject* go : placed()) world.despawn(go);
        world.frame(1.0f / 60.0f);
    }
    double missionSeconds = 0.0;
    void populate() {
        const auto t0 = std::chrono::steady_clock::now();
        population->spawnMission();
        missionSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        for (const auto& ref : grid->alt)
            if (auto* chunk = ref->getComponent<TerrainChunk>()) grid->startSequence(chunk->SpawnTrees());
    }
};

void BM_PopulationLevel12(benchmark::State& state) {
    const bool pooled = state.range(0) != 0;
    const bool withPhysics = state.range(1) != 0;
    bench::TempDataDir data;
    if (!data.ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    sr::Prefs::setInt("Level", 12);
    sr::Prefs::setInt("Playmode", 1);

    std::unique_ptr<PopulationScene> scene = std::make_unique<PopulationScene>(withPhysics);
    std::size_t objects = 0;
    double startSeconds = 0.0, missionSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        if (pooled) scene->clear();
        else scene = std::make_unique<PopulationScene>(withPhysics);
        sr::Prefs::setInt("Level", 12);  // a replacement step may have raised it
        state.ResumeTiming();
        scene->populate();
        state.PauseTiming();
        missionSeconds += scene->missionSeconds;
        scene->missionSeconds = 0.0;
        objects = scene->placed().size();
        const auto t0 = std::chrono::steady_clock::now();
        scene->world.frame(1.0f / 60.0f);
        startSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.ResumeTiming();
    }
    state.counters["mission_ms"] = benchmark::Counter(missionSeconds * 1000.0 / static_cast<double>(state.iterations()));
    state.counters["start_ms"] = benchmark::Counter(startSeconds * 1000.0 / static_cast<double>(state.iterations()));
    state.SetLabel(std::string(pooled ? "pooled" : "fresh") + (withPhysics ? " bullet" : " no physics") +
                   " placed=" + std::to_string(objects));
    scene.reset();
}
BENCHMARK(BM_PopulationLevel12)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
