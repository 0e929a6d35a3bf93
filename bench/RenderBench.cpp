// Frame cost of the real battle (level 12, attack, seed 3, everything placed; ByLevel: at
// level 12, the saturation level and level 100000, at medium quality) and of the
// battle-sized demo scene (49 terrain chunks, 4,000 trees, 100 buildings and vehicles, 300
// particles, the full HUD) in a real 1280 × 720 window, at every display quality level.
// Needs a display; without one each benchmark reports an error and does nothing. Under Xvfb
// with Mesa llvmpipe:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/skyrain_bench --benchmark_filter=RenderBench
//
// A software rasteriser shades on worker threads, so the wall time of a frame says little
// about its cost: every figure here is CPU time of all the process's threads. Each iteration
// draws the same frozen frame twice, once as the game draws it and once with every scene
// surface drawn by a flat constant-colour shader (same geometry, state and draw calls), so the
// ratio shows what the shading costs over the bare rasterisation, measured side by side.
//
// The game caps the software rasteriser at six threads (more only add CPU time); set
// LP_NUM_THREADS to compare other counts.
//
// Counters (per frame): cpu_ms and flat_cpu_ms, main_cpu_ms and flat_main_cpu_ms (the main
// thread's share of each; the rest is the rasteriser's threads), ns_per_px and flat_ns_per_px (CPU per window
// pixel), shading_ratio (cpu / flat), draw_calls, ui_draw_calls, triangles, scene_px (pixels
// the scene is shaded at; below the window's at a lower render scale), submit_ms (main-thread
// time building and issuing the scene's GL calls).
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/WindowSupport.h"
#include "content/DefaultRecord.h"
#include "core/Files.h"
#include "core/Prefs.h"
#include "core/Quality.h"
#include "core/Random.h"
#include "core/World.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/sdl/SdlPlatform.h"
#include "progress/BattleLevel.h"
#include "progress/ProgressStore.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleScene.h"
#include "scenes/DemoScene.h"

namespace {

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double wallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

enum class SceneKind { Battle, Demo };

struct RenderBenchScene {
    std::string dataDir;
    std::unique_ptr<sr::BulletPhysics> physics;
    std::unique_ptr<sr::World> world;
    std::unique_ptr<sr::SdlPlatform> platform;
    std::string error;

    ~RenderBenchScene() {
        platform.reset();
        world.reset();
        physics.reset();
        if (!dataDir.empty()) {
            sr::Files::setDataDir("");
            std::filesystem::remove_all(dataDir);
        }
    }

    bool open(SceneKind kind, int quality, int level = 12) {
        bench::forgetGameThreadCount();
        if (!sr::SdlPlatform::displayAvailable(quality)) {
            error = "no display (run under Xvfb)";
            return false;
        }
        world = std::make_unique<sr::World>();
        world->qualityLevel = quality;
        if (kind == SceneKind::Battle) {
            char dir[] = "/tmp/skyrain-render-bench-XXXXXX";
            if (!mkdtemp(dir)) {
                error = "no temporary directory";
                return false;
            }
            dataDir = dir;
            sr::Files::setDataDir(dataDir);
            sr::Prefs::reload();
            sr::content::registerGameContent();
            ProgressStore::write(ProgressStore::defaultRecord());
            sr::Prefs::setInt("Level", level);
            sr::Prefs::setInt("Playmode", 1);
            physics = std::make_unique<sr::BulletPhysics>();
            physics->attach(*world);
            sr::Random::initState(3);
            world->registerScene(1, [](sr::World& w) { sr::scenes::buildBattleScene(w); });
            world->loadSceneNow(1);
        } else {
            sr::scenes::buildDemoScene(*world);
        }
        sr::WindowOptions options;
        options.vsync = false;
        options.resizable = false;
        options.keepFrame = false;  // as the game runs without --screenshot
        options.fixedFrameSeconds = 1.0f / 60.0f;
        options.qualityLevel = quality;
        options.title = "skyrain render benchmark";
        platform = std::make_unique<sr::SdlPlatform>(options);
        if (!platform->open(&error)) return false;
        // Past the start-up: terrain and targets placed, uploads done, particles warm.
        const int warmup = kind == SceneKind::Battle ? 240 : 30;
        for (int i = 0; i < warmup; ++i) step(kind == SceneKind::Battle);
        return true;
    }

    void step(bool autopilot) {
        platform->beginFrame(*world);
        if (autopilot) sr::scenes::Autopilot::drive(*world);
        world->frame(platform->frameSeconds());
        platform->endFrame(*world);
    }

    /// Draws the current state again without advancing the world; returns CPU seconds of all
    /// threads. The swap waits for the rasteriser, so the frame's work is all inside.
    double draw(bool flat, double* mainThread = nullptr) {
        platform->setFlatShading(flat);
        const double c0 = processCpuSeconds(), t0 = threadCpuSeconds();
        platform->beginFrame(*world);
        platform->endFrame(*world);
        if (mainThread) *mainThread += threadCpuSeconds() - t0;
        return processCpuSeconds() - c0;
    }
};

void runRenderBench(benchmark::State& state, SceneKind kind, int level = 12) {
    const int quality = static_cast<int>(state.range(0));
    RenderBenchScene scene;
    if (!scene.open(kind, quality, level)) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    double cpu = 0, flatCpu = 0, mainCpu = 0, flatMainCpu = 0, submit = 0, calls = 0, uiCalls = 0, tris = 0;
    for (auto _ : state) {
        // Alternating keeps a change in the machine's load from favouring either side.
        flatCpu += scene.draw(true, &flatMainCpu);
        const double w0 = wallSeconds();
        cpu += scene.draw(false, &mainCpu);
        state.SetIterationTime(wallSeconds() - w0);
        const sr::FrameStats& s = scene.platform->stats();
        submit += s.submitMs;
        calls += s.drawCalls;
        uiCalls += s.uiDrawCalls;
        tris += static_cast<double>(s.triangles);
    }
    const double n = static_cast<double>(state.iterations());
    const double px = static_cast<double>(scene.platform->drawableWidth()) * scene.platform->drawableHeight();
    state.counters["cpu_ms"] = cpu / n * 1e3;
    state.counters["flat_cpu_ms"] = flatCpu / n * 1e3;
    state.counters["main_cpu_ms"] = mainCpu / n * 1e3;
    state.counters["flat_main_cpu_ms"] = flatMainCpu / n * 1e3;
    state.counters["ns_per_px"] = cpu / n / px * 1e9;
    state.counters["flat_ns_per_px"] = flatCpu / n / px * 1e9;
    state.counters["shading_ratio"] = flatCpu > 0 ? cpu / flatCpu : 0.0;
    state.counters["submit_ms"] = submit / n;
    state.counters["draw_calls"] = calls / n;
    state.counters["ui_draw_calls"] = uiCalls / n;
    state.counters["triangles"] = tris / n;
    state.counters["scene_px"] = static_cast<double>(scene.platform->sceneWidth()) * scene.platform->sceneHeight();
    // The software rasteriser's thread count changes the CPU figures more than anything:
    // name it (the game caps it, see SdlPlatform; LP_NUM_THREADS overrides).
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string(sr::qualityLevel(quality).name) + ", " + scene.platform->rendererName() +
                   (threads ? std::string(", ") + threads + " raster threads" : std::string()));
}

void RenderBench_BattleFrame(benchmark::State& state) { runRenderBench(state, SceneKind::Battle); }
void RenderBench_BattleFrameByLevel(benchmark::State& state) {
    runRenderBench(state, SceneKind::Battle, static_cast<int>(state.range(1)));
}
void RenderBench_DemoFrame(benchmark::State& state) { runRenderBench(state, SceneKind::Demo); }

void qualityArgs(benchmark::internal::Benchmark* b) {
    for (int q = 0; q < static_cast<int>(sr::kQualityLevels.size()); ++q) b->Arg(q);
    b->ArgName("quality")->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
}
BENCHMARK(RenderBench_BattleFrame)->Apply(qualityArgs);
BENCHMARK(RenderBench_DemoFrame)->Apply(qualityArgs);
BENCHMARK(RenderBench_BattleFrameByLevel)
    ->ArgsProduct({{1}, {12, BattleLevel::kSaturation, 100000}})
    ->ArgNames({"quality", "level"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);

}  // namespace
