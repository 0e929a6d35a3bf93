// Start-up to the first drawn start-menu frame in a real window (run it under Xvfb, alone, for
// a cold figure: `skyrain_bench --benchmark_filter=FirstMenuFrame`): the game's content, the
// window with its GL context, renderer and fonts, the menu scene and its first frame. Process
// start and library loading come on top (a few tens of milliseconds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/WindowSupport.h"
#include "content/DefaultRecord.h"
#include "core/Files.h"
#include "core/Prefs.h"
#include "core/Settings.h"
#include "core/World.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/sdl/SdlPlatform.h"
#include "scenes/StartMenuScene.h"

namespace {

void BM_FirstMenuFrame(benchmark::State& state) {
    bench::forgetGameThreadCount();
    if (!sr::SdlPlatform::displayAvailable()) return state.SkipWithError("no display (run under Xvfb)");
    char dir[] = "/tmp/skyrain-bench-XXXXXX";
    if (!mkdtemp(dir)) return state.SkipWithError("no temporary directory");
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        sr::Files::setDataDir(dir);
        sr::Prefs::reload();
        sr::Prefs::setInt("TutorialOffered", 1);
        sr::content::registerGameContent();
        sr::BulletPhysics physics;
        sr::World world;
        physics.attach(world);
        sr::Settings::load(world);
        sr::WindowOptions options;
        options.vsync = false;
        sr::SdlPlatform platform(options);
        std::string error;
        const auto tc = std::chrono::steady_clock::now();
        if (!platform.open(&error)) return state.SkipWithError(error.c_str());
        const auto to = std::chrono::steady_clock::now();
        world.registerScene(0, [](sr::World& w) { sr::scenes::buildStartMenuScene(w); });
        world.loadSceneNow(0);
        const auto ts = std::chrono::steady_clock::now();
        platform.beginFrame(world);
        world.frame(platform.frameSeconds());
        platform.endFrame(world);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
        // Where the time goes: the content, the window (GL context, renderer, fonts, audio),
        // the menu scene, and its first frame (first uploads and shader use included).
        state.counters["content_ms"] = ms(t0, tc);
        state.counters["window_ms"] = ms(tc, to);
        state.counters["scene_ms"] = ms(to, ts);
        state.counters["frame_ms"] = ms(ts, t1);
    }
    std::filesystem::remove_all(dir);
}
// One iteration: the first is the cold one; later ones would find the content already built.
BENCHMARK(BM_FirstMenuFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
