// What each autopilot persona costs a frame: a level-12 attack battle on the null platform,
// flown by the expert and by the human persona from the same seed, 20 s in (the mission
// placed, launchers firing, the first targets falling). Timed: 1,200 frames each, the whole
// frame and, as a counter, the autopilot's own drive (drive_us, per frame). The goal: the
// human's frame within the expert's + 20 %.
#include <benchmark/benchmark.h>
#include <time.h>

#include "bench/BenchSupport.h"
#include "core/Prefs.h"
#include "progress/ProgressStore.h"
#include "scenes/Autopilot.h"

namespace {

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void AutopilotBench_Level12Frame(benchmark::State& state) {
    using sr::scenes::Autopilot;
    const auto persona = static_cast<Autopilot::Persona>(state.range(0));
    bench::TempDataDir dir;
    if (!dir.ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    ProgressStore::write(ProgressStore::defaultRecord());
    sr::Prefs::setInt("Level", 12);
    sr::Prefs::setInt("Playmode", 1);
    Autopilot::persona = persona;
    bench::HeadlessBattle battle(3);
    for (int i = 0; i < 20 * 60; ++i) battle.frame();
    double drive = 0.0;
    long long frames = 0;
    for (auto _ : state) {
        battle.platform.beginFrame(battle.world);
        const double t0 = threadCpuSeconds();
        Autopilot::drive(battle.world);
        drive += threadCpuSeconds() - t0;
        battle.world.frame(battle.platform.frameSeconds());
        battle.platform.endFrame(battle.world);
        ++frames;
    }
    Autopilot::persona = Autopilot::Persona::Expert;
    state.counters["drive_us"] = frames ? drive / static_cast<double>(frames) * 1e6 : 0.0;
    state.SetLabel(std::string(Autopilot::personaName(persona)));
}
BENCHMARK(AutopilotBench_Level12Frame)
    ->Arg(static_cast<int>(sr::scenes::Autopilot::Persona::Expert))
    ->Arg(static_cast<int>(sr::scenes::Autopilot::Persona::Human))
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1200);

}  // namespace
