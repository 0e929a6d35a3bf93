// How fast the headless game runs, the figure the balance table's thousands of battles live
// on: a level-12 attack battle flown by the expert autopilot for 600 s of game time (36,000
// frames, restarts included, as `skyrain --headless --battle --level 12 --playmode 1 --seed 3
// --autopilot --seconds 600` runs it), reported as game seconds per wall second. The goal is
// at least 500 (600 s in 1.2 s) on an idle core.
//
//   make bench BENCH_ARGS=--benchmark_filter=HeadlessSpeed
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/BenchSupport.h"
#include "core/Prefs.h"
#include "core/World.h"
#include "progress/ProgressStore.h"

namespace {

void BM_HeadlessSpeedLevel12(benchmark::State& state) {
    constexpr long long kFrames = 36000;  // 600 s at the headless 1/60 s
    double gameSeconds = 0.0, wallSeconds = 0.0;
    std::size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::TempDataDir data;
        if (!data.ok()) {
            state.SkipWithError("no temporary directory");
            return;
        }
        ProgressStore::write(ProgressStore::defaultRecord());
        sr::Prefs::setInt("Level", 12);
        sr::Prefs::setInt("Playmode", 1);
        {
            bench::HeadlessBattle battle(3);
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            for (long long f = 0; f < kFrames; ++f) battle.frame();
            wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            gameSeconds += battle.world.clock().time;
            objects = battle.world.objectCount();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] = wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0;
    state.counters["wall_s_per_600_game_s"] = gameSeconds > 0.0 ? 600.0 * wallSeconds / gameSeconds : 0.0;
    state.SetLabel("objects=" + std::to_string(objects));
}
BENCHMARK(BM_HeadlessSpeedLevel12)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
