// What a window costs while nobody plays: the battle at level 12 (attack, seed 3) in a real
// 1280 × 720 window running on the wall clock as the game does, paused once the start is
// over, and measured over a few seconds after the camera has glided out to the overview. The
// figure is the CPU time of all the process's threads (the software rasteriser's included)
// as a share of one core; the same battle in play is measured beside it. Needs a display:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/skyrain_bench --benchmark_filter=IdleBench
//
// Counters: core_percent (CPU per wall second, in percent of one core) and loop_hz (frames
// the loop ran a second, drawn or not).
#include <benchmark/benchmark.h>

#include <time.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/WindowSupport.h"
#include "content/DefaultRecord.h"
#include "core/Files.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/Settings.h"
#include "core/World.h"
#include "mission/BattleManager.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/sdl/SdlPlatform.h"
#include "progress/ProgressStore.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleScene.h"

namespace {

double clockSeconds(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void runIdleBench(benchmark::State& state, bool paused) {
    bench::forgetGameThreadCount();
    if (!sr::SdlPlatform::displayAvailable()) return state.SkipWithError("no display (run under Xvfb)");
    char dir[] = "/tmp/skyrain-idle-bench-XXXXXX";
    if (!mkdtemp(dir)) return state.SkipWithError("no temporary directory");
    {
        sr::Files::setDataDir(dir);
        sr::Prefs::reload();
        sr::content::registerGameContent();
        ProgressStore::write(ProgressStore::defaultRecord());
        sr::Prefs::setInt("Level", 12);
        sr::Prefs::setInt("Playmode", 1);
        sr::BulletPhysics physics;
        sr::World world;
        physics.attach(world);
        sr::Settings::load(world);
        world.presented = true;
        sr::Random::initState(3);
        world.registerScene(1, [](sr::World& w) { sr::scenes::buildBattleScene(w); });
        world.loadSceneNow(1);
        sr::WindowOptions options;
        options.vsync = false;
        options.resizable = false;
        options.keepFrame = false;
        options.title = "skyrain idle benchmark";
        sr::SdlPlatform platform(options);
        std::string error;
        if (!platform.open(&error)) {
            state.SkipWithError(error.c_str());
        } else {
            auto runFor = [&](double seconds) {
                long frames = 0;
                const double until = clockSeconds(CLOCK_MONOTONIC) + seconds;
                while (clockSeconds(CLOCK_MONOTONIC) < until && platform.beginFrame(world)) {
                    sr::scenes::Autopilot::drive(world);
                    world.frame(platform.frameSeconds());
                    platform.endFrame(world);
                    ++frames;
                }
                return frames;
            };
            // Past the start (control is handed over at 2.3 s), then paused as the pause key
            // does, and the camera's glide out to the overview left to settle.
            runFor(3.0);
            if (paused) {
                if (BattleManager* gm = BattleManager::instance.get()) gm->runCommand("Pause");
                runFor(4.0);
            }
            double cpu = 0.0, wall = 0.0;
            long frames = 0;
            for (auto _ : state) {
                const double c0 = clockSeconds(CLOCK_PROCESS_CPUTIME_ID), w0 = clockSeconds(CLOCK_MONOTONIC);
                frames += runFor(3.0);
                cpu += clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
                const double w = clockSeconds(CLOCK_MONOTONIC) - w0;
                wall += w;
                state.SetIterationTime(w);
            }
            state.counters["core_percent"] = wall > 0.0 ? cpu / wall * 100.0 : 0.0;
            state.counters["loop_hz"] = wall > 0.0 ? static_cast<double>(frames) / wall : 0.0;
            state.SetLabel(platform.rendererName());
        }
    }
    sr::Files::setDataDir("");
    std::filesystem::remove_all(dir);
}

void IdleBench_PausedBattle(benchmark::State& state) { runIdleBench(state, true); }
void IdleBench_PlayingBattle(benchmark::State& state) { runIdleBench(state, false); }

BENCHMARK(IdleBench_PausedBattle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(IdleBench_PlayingBattle)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
