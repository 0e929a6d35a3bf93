// What a battle costs by level, headless: the whole battle scene under the autopilot, as the
// app runs it. Past the saturation level every count and threat stays where it is there, so
// levels 100, 1000 and 100000 must start and run at the saturation level's cost.
//
//   LevelBench_Start  from loading the battle to 3 s of game time, the mission population
//                     (2 s in) included; worst_frame_ms is the longest single frame of it
//   LevelBench_Frame  one frame of the battle after that, with everything placed
// Counters: objects (live scene objects) and enemies (objects tagged "Enemy").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/World.h"
#include "progress/BattleLevel.h"

namespace {

constexpr int kStartFrames = 180;  // 3 s: the population runs 2 s after the grid starts

std::unique_ptr<bench::HeadlessBattle> startBattle(int level, int kind, double* worstFrame = nullptr) {
    sr::Prefs::setInt("Level", level);
    sr::Prefs::setInt("Playmode", kind);
    auto battle = std::make_unique<bench::HeadlessBattle>(3);
    for (int i = 0; i < kStartFrames; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        battle->frame();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (worstFrame) *worstFrame = std::max(*worstFrame, ms);
    }
    return battle;
}

void counters(benchmark::State& state, sr::World& world) {
    state.counters["objects"] = static_cast<double>(world.objectCount());
    state.counters["enemies"] = static_cast<double>(world.findAllWithTag("Enemy").size());
}

void LevelBench_Start(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0)), kind = static_cast<int>(state.range(1));
    double worst = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::TempDataDir data;
        if (!data.ok()) {
            state.SkipWithError("no temporary directory");
            return;
        }
        state.ResumeTiming();
        auto battle = startBattle(level, kind, &worst);
        state.PauseTiming();
        counters(state, battle->world);
        battle.reset();
        state.ResumeTiming();
    }
    state.counters["worst_frame_ms"] = worst;
}

void LevelBench_Frame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0)), kind = static_cast<int>(state.range(1));
    bench::TempDataDir data;
    if (!data.ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    auto battle = startBattle(level, kind);
    for (auto _ : state) battle->frame();
    counters(state, battle->world);
}

void levels(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{12, BattleLevel::kSaturation, 100, 1000, 100000}, {1, 0}})->ArgNames({"level", "kind"});
}

}  // namespace

BENCHMARK(LevelBench_Start)->Apply(levels)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LevelBench_Frame)->Apply(levels)->Unit(benchmark::kMicrosecond)->Iterations(1200);
