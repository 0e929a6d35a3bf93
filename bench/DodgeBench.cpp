// Can the missiles be beaten? Level 5 (and 10, 15 for the starting aircraft), the battle
// scene's own aircraft (its real hit capsule) flying level; missiles launched at it as the
// ground launchers launch them (from below, within their range, nose on the aircraft), one
// at a time, from 24 places around it (bench/DodgeTrial.h).
// Each defence meets the same 24 launches; the counters are the hits out of 24:
//
//   straight        no defence
//   break           0.3 s after the warning (it shows at once: launchers fire from inside
//                   its distance), full stick towards the missile until it has gone past
//   flares_cue      a salvo 0.3 s after the warning, flying straight
//   flares_close    a salvo only when the warning's mark reads 45 or less (seen 0.3 s late)
//   human           what the human persona does: the break and the salvo at the warning
//
// Not a speed figure: a balance one (make bench, or --benchmark_filter=Dodge).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchSupport.h"
#include "bench/DodgeTrial.h"
#include "core/Prefs.h"
#include "mission/BattleManager.h"
#include "progress/ProgressStore.h"

namespace {

void DodgeBench(benchmark::State& state) {
    bench::TempDataDir dir;
    if (!dir.ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    // Argument: the aircraft flown (0 the starting one).
    ProgressData record = ProgressStore::defaultRecord();
    record.totalPlanesUnlocked = record.SelectedPlane = static_cast<int>(state.range(0));
    ProgressStore::write(record);
    sr::Prefs::setInt("Level", static_cast<int>(state.range(1)));
    sr::Prefs::setInt("Playmode", 0);
    bench::HeadlessBattle battle(5);
    for (int i = 0; i < 200; ++i) battle.frame();  // control handed over
    int hits[5] = {};
    int launches = 0;
    for (auto _ : state) {
        auto step = [&](auto&& setInput) {
            battle.platform.beginFrame(battle.world);
            setInput();
            battle.world.frame(battle.platform.frameSeconds());
            battle.platform.endFrame(battle.world);
        };
        for (const sr::Vec3& offset : dodge::launchOffsets(static_cast<int>(state.range(1)))) {
            ++launches;
            for (int d = 0; d < 5; ++d) {
                dodge::clearThreats(battle.world);
                hits[d] += dodge::trial(battle.world, step, offset, static_cast<dodge::Defence>(d));
            }
        }
    }
    if (BattleManager::CurrentPlayMode != 0) state.SkipWithError("the battle ended under the trials");
    const char* names[] = {"straight", "break", "flares_cue", "flares_close", "human"};
    for (int d = 0; d < 5; ++d) state.counters[names[d]] = hits[d];
    state.SetLabel("hits out of " + std::to_string(launches));
}
BENCHMARK(DodgeBench)
    ->ArgsProduct({{0, 1, 2, 3}, {5}})
    ->Args({0, 10})
    ->Args({0, 15})
    ->ArgNames({"aircraft", "level"})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
