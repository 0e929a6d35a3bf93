// What the window's presentation costs at level 12 (attack, seed 3): the target guidance, the
// hit effects and the money pop-ups, against the same battle without them. The battle flies
// with the autopilot in a real 1280 × 720 window, once as a window shows it (World::presented)
// and once without; every half second of game time the enemy target nearest the middle of the
// view is destroyed, so that blasts, debris and pop-ups are on show all the time (the same
// targets go in both runs). Each iteration is one whole frame, world and draw; the figures are
// CPU time of all the process's threads per frame. Under Xvfb with Mesa llvmpipe:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/skyrain_bench --benchmark_filter=PresentationBench
// Compare cpu_ms of presented:1 with presented:0 (run with --benchmark_repetitions to see the
// spread); fx_particles and ui_draw_calls say what was on screen.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <memory>

#include "bench/BenchSupport.h"
#include "bench/WindowSupport.h"
#include "combat/EnemyAircraft.h"
#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "platform/sdl/SdlPlatform.h"
#include "progress/ProgressStore.h"
#include "scenes/ScreenPoint.h"

namespace {

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The enemy nearest the middle of the view goes up, as a bomb would take it.
void destroyOneInView(sr::World& world) {
    sr::scenes::View view;
    if (!sr::scenes::View::of(world, view)) return;
    sr::GameObject* best = nullptr;
    float bestOff = 1e9f;
    for (sr::GameObject* go : world.findAllWithTag("Enemy")) {
        const sr::scenes::ScreenPoint p = sr::scenes::project(view, go->transform().position());
        const float off = p.inView ? glm::length(p.ndc) : 10.0f + glm::length(p.ndc);
        if (off < bestOff) {
            bestOff = off;
            best = go;
        }
    }
    if (!best) return;
    if (auto* b = best->getComponent<GroundTarget>()) b->DoDamage(1e9f);
    else if (auto* v = best->getComponent<GroundVehicle>()) v->decrementHealth(1e9f);
    else if (auto* a = best->getComponent<EnemyAircraft>()) a->TakeDamage(1e9f);
}

void PresentationBench_Level12Frame(benchmark::State& state) {
    const bool presented = state.range(0) != 0;
    bench::forgetGameThreadCount();
    if (!sr::SdlPlatform::displayAvailable(2)) {
        state.SkipWithError("no display (run under Xvfb)");
        return;
    }
    bench::TempDataDir data;
    if (!data.ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    ProgressStore::write(ProgressStore::defaultRecord());
    sr::Prefs::setInt("Level", 12);
    sr::Prefs::setInt("Playmode", 1);
    {
        auto physics = std::make_unique<sr::BulletPhysics>();
        auto world = std::make_unique<sr::World>();
        physics->attach(*world);
        world->presented = presented;
        sr::Random::initState(3);
        bench::loadBattle(*world);
        sr::WindowOptions options;
        options.vsync = false;
        options.resizable = false;
        options.keepFrame = false;
        options.fixedFrameSeconds = 1.0f / 60.0f;
        options.title = "skyrain presentation benchmark";
        auto platform = std::make_unique<sr::SdlPlatform>(options);
        std::string error;
        if (!platform->open(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        double nextKill = 0.0;
        auto frame = [&] {
            if (world->clock().time >= nextKill) {
                destroyOneInView(*world);
                nextKill = world->clock().time + 0.5;
            }
            bench::autopilotFrame(*world, *platform);
        };
        // Past the start-up: terrain and targets placed, controls handed over, uploads done.
        for (int i = 0; i < 240; ++i) frame();
        double cpu = 0.0, particles = 0.0, uiCalls = 0.0;
        for (auto _ : state) {
            const double c0 = processCpuSeconds();
            frame();
            cpu += processCpuSeconds() - c0;
            particles += platform->stats().particles;
            uiCalls += platform->stats().uiDrawCalls;
        }
        const double n = static_cast<double>(state.iterations());
        state.counters["cpu_ms"] = cpu / n * 1e3;
        state.counters["fx_particles"] = particles / n;
        state.counters["ui_draw_calls"] = uiCalls / n;
        state.SetLabel(presented ? "with guidance, effects and pop-ups" : "without");
        platform.reset();
        world.reset();
        physics.reset();
    }
}
BENCHMARK(PresentationBench_Level12Frame)->ArgName("presented")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(8.0);

}  // namespace
