// Frame time of the battle-sized demo scene in a real 1280 × 720 window: 49 terrain chunks,
// 4,000 trees, 100 buildings and vehicles, 300 particles and the full HUD. Needs a display;
// without one the benchmark reports an error and does nothing. Under Xvfb with Mesa
// llvmpipe: `xvfb-run -s "-screen 0 1280x720x24" build/bench/skyrain_bench --benchmark_filter=RenderBench`.
//
// Counters: draw_calls and ui_draw_calls per frame, meshes drawn and culled, triangles,
// submit_ms (CPU time building and issuing the scene's GL calls; on a software rasteriser
// this includes vertex processing, which runs on the calling thread).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "scenes/DemoScene.h"
#include "core/World.h"
#include "platform/sdl/SdlPlatform.h"

namespace {

struct RenderBenchScene {
    std::unique_ptr<sr::World> world;
    std::unique_ptr<sr::SdlPlatform> platform;
    std::string error;

    bool open() {
        if (!sr::SdlPlatform::displayAvailable()) {
            error = "no display (run under Xvfb)";
            return false;
        }
        world = std::make_unique<sr::World>();
        sr::scenes::buildDemoScene(*world);
        sr::WindowOptions options;
        options.vsync = false;
        options.resizable = false;
        options.fixedFrameSeconds = 1.0f / 60.0f;
        options.title = "skyrain render benchmark";
        platform = std::make_unique<sr::SdlPlatform>(options);
        if (!platform->open(&error)) return false;
        for (int i = 0; i < 30; ++i) frame();  // uploads, particle warm-up
        return true;
    }

    void frame() {
        platform->beginFrame(*world);
        world->frame(platform->frameSeconds());
        platform->endFrame(*world);
    }
};

void RenderBench_BattleFrame(benchmark::State& state) {
    RenderBenchScene scene;
    if (!scene.open()) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    double submit = 0, ui = 0, calls = 0, uiCalls = 0, drawn = 0, culled = 0, tris = 0, particles = 0;
    for (auto _ : state) {
        scene.frame();
        const sr::FrameStats& s = scene.platform->stats();
        submit += s.submitMs;
        ui += s.uiMs;
        calls += s.drawCalls;
        uiCalls += s.uiDrawCalls;
        drawn += s.meshInstances;
        culled += s.culled;
        tris += static_cast<double>(s.triangles);
        particles += s.particles;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["submit_ms"] = submit / n;
    state.counters["ui_ms"] = ui / n;
    state.counters["draw_calls"] = calls / n;
    state.counters["ui_draw_calls"] = uiCalls / n;
    state.counters["meshes_drawn"] = drawn / n;
    state.counters["meshes_culled"] = culled / n;
    state.counters["triangles"] = tris / n;
    state.counters["particles"] = particles / n;
    state.SetLabel(scene.platform->rendererName());
}
BENCHMARK(RenderBench_BattleFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
