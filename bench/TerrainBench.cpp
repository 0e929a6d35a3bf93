// The terrain's two synchronous builds: the battle start-up (49 chunks spawned, each sampling
// its heights and uploading triangles, UVs, normals, bounds and its collision mesh) and the
// level rebuild of the same 49 chunks. Both run with the Bullet backend attached, so the
// collision meshes are really built and refitted; population is left out (no trees), it is
// measured on its own.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/GameObject.h"
#include "core/Random.h"
#include "core/World.h"
#include "platform/bullet/BulletPhysics.h"
#include "scenes/TerrainContent.h"
#include "terrain/ChunkGrid.h"
#include "terrain/TerrainChunk.h"

namespace {

struct Scene {
    sr::BulletPhysics physics;  // outlives the world
    sr::World world;
    explicit Scene(bool withPhysics) {
        if (withPhysics) physics.attach(world);
    }
};



void BM_TerrainStartUp(benchmark::State& state) {
    const bool withPhysics = state.range(0) != 0;
    { Scene warm(withPhysics); sr::scenes::buildTerrainSystem(warm.world); }  // textures, template
    std::size_t vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(withPhysics);
        sr::Random::initState(7);
        state.ResumeTiming();
        sr::GameObject* system = sr::scenes::buildTerrainSystem(scene->world);
        benchmark::DoNotOptimize(system);
        state.PauseTiming();
        vertices = 0;
        for (const auto& ref : system->getComponent<ChunkGrid>()->alt)
            vertices += ref->getComponent<TerrainChunk>()->mesh_gl->vertices.size();
        scene.reset();
        state.ResumeTiming();
    }
    state.SetLabel(std::string(withPhysics ? "bullet" : "no physics") + " vertices=" + std::to_string(vertices));
}
BENCHMARK(BM_TerrainStartUp)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_TerrainRebuild(benchmark::State& state) {
    const bool withPhysics = state.range(0) != 0;
    Scene scene(withPhysics);
    sr::Random::initState(7);
    auto* grid = sr::scenes::buildTerrainSystem(scene.world)->getComponent<ChunkGrid>();
    for (const auto& ref : grid->alt) ref->getComponent<TerrainChunk>()->treesNum = 0;
    for (auto _ : state) {
        grid->reBuildTerrain();
        state.PauseTiming();
        scene.world.frame(1.0f / 60.0f);  // lets the rebuild's tree sequences end
        state.ResumeTiming();
    }
    state.SetLabel(withPhysics ? "bullet" : "no physics");
}
BENCHMARK(BM_TerrainRebuild)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One chunk's CreateShape at full detail, for the per-chunk share of the two above.
void BM_TerrainChunkCreateShape(benchmark::State& state) {
    Scene scene(true);
    sr::Random::initState(7);
    auto* grid = sr::scenes::buildTerrainSystem(scene.world)->getComponent<ChunkGrid>();
    TerrainChunk* chunk = grid->alt[17]->getComponent<TerrainChunk>();
    for (auto _ : state) chunk->CreateShape();
}
BENCHMARK(BM_TerrainChunkCreateShape)->Unit(benchmark::kMicrosecond);

}  // namespace
