// A battle under full threat load: level 12 (attack), the aircraft under the autopilot, the
// mission's vehicles driving (each a ground ray per frame), launchers trimmed to 30 and
// aiming, 50 homing missiles, 6 enemy aircraft and 20 bombs kept in the air the whole time
// (each one that ends is replaced out of sight of the timing: a new copy at once). The
// aircraft cannot be lost (its health is topped up), so every frame carries the whole load.
//
//   ThreatBench_HeadlessFrame  CPU time of one frame on the null platform (goal: 1 ms)
//   ThreatBench_RenderedFrame  the same load drawn in a 1280 × 720 window; needs a display:
//     xvfb-run -a -s "-screen 0 1280x720x24" build/bench/skyrain_bench --benchmark_filter=ThreatBench
// Counters: vehicles, launchers, missiles, enemy_aircraft, bombs (as timed, per frame on
// average) and, rendered, cpu_ms (all threads) and draw_calls.
#include <benchmark/benchmark.h>
#include <time.h>

#include <memory>
#include <string>
#include <vector>

#include "aircraft/PlaneController.h"
#include "bench/BenchSupport.h"
#include "bench/WindowSupport.h"
#include "combat/AntiAircraftLauncher.h"
#include "combat/EnemyAircraft.h"
#include "combat/GroundVehicle.h"
#include "combat/Missile.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/World.h"
#include "mission/BattleManager.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlPlatform.h"
#include "progress/ProgressStore.h"
#include "scenes/ThreatTemplates.h"

namespace {

constexpr int kLaunchers = 30;
constexpr std::size_t kMissiles = 50, kBombs = 20, kEnemyAircraft = 6;

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Load {
    std::vector<sr::ObjectRef> missiles, bombs, aircraft;
    std::uint32_t spot = 1;
    double vehicles = 0, launchers = 0, missilesFlying = 0, enemyAircraft = 0, bombsFalling = 0;
    long long frames = 0;

    float next(float span) {
        spot = spot * 1664525u + 1013904223u;
        return static_cast<float>((spot >> 8) % 10000u) / 10000.0f * span;
    }

    // Trims the mission's launchers to 30, so that every run times the same number.
    static void trimLaunchers(sr::World& world) {
        int kept = 0;
        std::vector<sr::GameObject*> extra;
        world.forEachObject([&](sr::GameObject& go) {
            if (!go.getComponent<AntiAircraftLauncher>() || go.destroyPending()) return;
            if (kept < kLaunchers) ++kept;
            else extra.push_back(&go);
        });
        for (sr::GameObject* go : extra) world.destroy(go);
    }

    void keep(sr::World& world) {
        sr::GameObject* plane = world.findWithTag("Player");
        PlaneController::Health = 1e6f;  // never lost: the load stays whole
        if (!plane) return;
        const sr::Vec3 p = plane->transform().position();
        missiles.resize(kMissiles);
        for (auto& ref : missiles)
            if (!ref) {
                const float a = next(6.2831853f);
                const sr::Vec3 at = p + sr::Vec3(std::cos(a) * 220.0f, -40.0f + next(30.0f), std::sin(a) * 220.0f);
                ref = world.instantiate(sr::scenes::missileTemplate(), at, sr::lookRotation(p - at));
            }
        const sr::Template* bombTemplate = nullptr;
        if (auto* pc = plane->getComponent<PlaneController>(); pc && !pc->bombs.empty()) bombTemplate = pc->bombs[0];
        bombs.resize(kBombs);
        for (auto& ref : bombs)
            if (!ref && bombTemplate)
                ref = world.instantiate(*bombTemplate, sr::Vec3(next(1400.0f) - 700.0f, 220.0f, next(1400.0f) - 700.0f),
                                        bombTemplate->rotation);
        aircraft.resize(kEnemyAircraft);
        const auto& kinds = sr::scenes::enemyAircraftTemplates();
        for (std::size_t i = 0; i < aircraft.size(); ++i)
            if (!aircraft[i]) {
                const float a = next(6.2831853f);
                aircraft[i] = world.instantiate(*kinds[i % kinds.size()], p + sr::Vec3(std::cos(a) * 150.0f, 20.0f, std::sin(a) * 150.0f),
                                                sr::identityQuat());
            }
    }

    void count(sr::World& world) {
        ++frames;
        missilesFlying += static_cast<double>(Missile::inFlight(world).size());
        for (auto& b : bombs) bombsFalling += b ? 1.0 : 0.0;
        for (auto& a : aircraft) enemyAircraft += a ? 1.0 : 0.0;
        world.forEachObject([&](sr::GameObject& go) {
            if (go.getComponent<GroundVehicle>()) ++vehicles;
            if (go.getComponent<AntiAircraftLauncher>()) ++launchers;
        });
    }

    void report(benchmark::State& state) const {
        const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
        state.counters["vehicles"] = vehicles / n;
        state.counters["launchers"] = launchers / n;
        state.counters["missiles"] = missilesFlying / n;
        state.counters["enemy_aircraft"] = enemyAircraft / n;
        state.counters["bombs"] = bombsFalling / n;
    }
};

struct DataDir : bench::TempDataDir {
    DataDir() {
        if (!ok()) return;
        ProgressStore::write(ProgressStore::defaultRecord());
        sr::Prefs::setInt("Level", 12);
        sr::Prefs::setInt("Playmode", 1);
    }
};

template <class Platform>
void warmUp(sr::World& world, Platform& platform, Load& load) {
    auto step = [&] { bench::autopilotFrame(world, platform); };
    for (int i = 0; i < 240; ++i) step();  // past the mission population at 2 s
    Load::trimLaunchers(world);
    // Long enough for the first missiles to close in and the vehicles to get moving.
    for (int i = 0; i < 120; ++i) {
        load.keep(world);
        step();
    }
}

void ThreatBench_HeadlessFrame(benchmark::State& state) {
    DataDir data;
    if (!data.ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    bench::HeadlessBattle battle(3);
    sr::World& world = battle.world;
    sr::HeadlessPlatform& platform = battle.platform;
    Load load;
    warmUp(world, platform, load);
    Load counted;
    for (auto _ : state) {
        state.PauseTiming();
        Load::trimLaunchers(world);  // replacements for destroyed targets bring new ones
        load.keep(world);
        load.count(world);
        state.ResumeTiming();
        bench::autopilotFrame(world, platform);
    }
    load.report(state);
    state.SetLabel("objects=" + std::to_string(world.objectCount()));
}
BENCHMARK(ThreatBench_HeadlessFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void ThreatBench_RenderedFrame(benchmark::State& state) {
    bench::forgetGameThreadCount();
    if (!sr::SdlPlatform::displayAvailable()) {
        state.SkipWithError("no display (run under Xvfb)");
        return;
    }
    DataDir data;
    if (!data.ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    {
        sr::BulletPhysics physics;
        auto world = std::make_unique<sr::World>();
        physics.attach(*world);
        sr::Random::initState(3);
        bench::loadBattle(*world);
        sr::WindowOptions options;
        options.vsync = false;
        options.resizable = false;
        options.fixedFrameSeconds = 1.0f / 60.0f;
        options.title = "skyrain threat benchmark";
        sr::SdlPlatform platform(options);
        std::string error;
        if (!platform.open(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        Load load;
        warmUp(*world, platform, load);
        double cpu = 0.0, calls = 0.0;
        for (auto _ : state) {
            Load::trimLaunchers(*world);
            load.keep(*world);
            load.count(*world);
            const double c0 = processCpuSeconds();
            bench::autopilotFrame(*world, platform);
            cpu += processCpuSeconds() - c0;
            calls += platform.stats().drawCalls + platform.stats().uiDrawCalls;
        }
        const double n = static_cast<double>(state.iterations());
        state.counters["cpu_ms"] = cpu / n * 1e3;
        state.counters["draw_calls"] = calls / n;
        load.report(state);
        world.reset();
    }
}
BENCHMARK(ThreatBench_RenderedFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
