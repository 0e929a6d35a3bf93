// One blast of radius 40 where four chunks meet: the sphere query, the damage rules over what
// it finds, four crater passes over 169 vertices and four render-mesh and collision-mesh
// updates. Every timed blast really digs: between iterations (untimed) the four chunks are
// put back to their undug surface and uploaded, so each refit sees moved vertices rather
// than taking the "nothing moved" shortcut.
#include <benchmark/benchmark.h>

#include <vector>

#include "combat/Blast.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/World.h"
#include "platform/bullet/BulletPhysics.h"
#include "scenes/TerrainContent.h"
#include "terrain/ChunkGrid.h"
#include "terrain/TerrainChunk.h"

namespace {

void BM_MakeCraterAtFourChunkCorner(benchmark::State& state) {
    sr::BulletPhysics physics;
    sr::World world;
    physics.attach(world);
    sr::Random::initState(7);
    auto* grid = sr::scenes::buildTerrainSystem(world)->getComponent<ChunkGrid>();
    for (const auto& ref : grid->alt) ref->getComponent<TerrainChunk>()->treesNum = 0;
    world.frame(1.0f / 60.0f);

    // Cells (0, 0), (0, 1), (1, 0), (1, 1) meet at the far corner of cell (0, 0).
    const int side = 2 * grid->l + 1;
    auto cell = [&](int a, int i) {
        return grid->alt[static_cast<std::size_t>((a + grid->l) * side + (i + grid->l))]->getComponent<TerrainChunk>();
    };
    std::vector<TerrainChunk*> four{cell(0, 0), cell(0, 1), cell(1, 0), cell(1, 1)};
    std::vector<std::vector<sr::Vec3>> undug;
    for (TerrainChunk* c : four) undug.push_back(c->meshData.vertices);
    // The corner vertex of cell (0, 0) is its column 12 of row 0 (the +x, +z corner).
    const sr::Vec3 corner = four[0]->transform().position() + four[0]->meshData.vertices[12];

    long long dug = 0;
    for (auto _ : state) {
        Blast::makeCrater(corner, 40.0f);
        state.PauseTiming();
        for (std::size_t k = 0; k < four.size(); ++k) {
            dug += four[k]->meshData.vertices != undug[k];
            four[k]->meshData.vertices = undug[k];
            four[k]->UpdateMesh();
        }
        state.ResumeTiming();
    }
    state.counters["chunks_dug"] = benchmark::Counter(static_cast<double>(dug) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_MakeCraterAtFourChunkCorner)->Unit(benchmark::kMicrosecond);

}  // namespace
