// Can the missiles be beaten? Level 5 (and 10, 15 for the starting aircraft), the battle
// scene's own aircraft (its real hit capsule) flying level; missiles launched at it as the ground launchers launch them (from
// below, within their range, nose on the aircraft), one at a time, from 24 places around it.
// Each defence meets the same 24 launches; the counters are the hits out of 24:
//
//   straight        no defence
//   break           0.3 s after the warning (it shows at once: launchers fire from inside
//                   its distance), full stick towards the missile until it has gone past
//   flares_cue      a salvo 0.3 s after the warning, flying straight
//   flares_close    a salvo when the warning's mark reads 45 or less (seen 0.3 s late)
//   human           what the human persona does: the break, and the salvo when close
//
// Not a speed figure: a balance one (make bench, or --benchmark_filter=Dodge).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "aircraft/PlaneController.h"
#include "bench/BenchSupport.h"
#include "combat/AntiAircraftLauncher.h"
#include "combat/EnemyAircraft.h"
#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "combat/Missile.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Prefs.h"
#include "core/World.h"
#include "mission/BattleManager.h"
#include "progress/ProgressStore.h"
#include "scenes/Autopilot.h"
#include "scenes/ThreatTemplates.h"

namespace {

enum class Defence { Straight, Break, FlaresAtCue, FlaresClose, Human };

constexpr long long kReaction = sr::scenes::Autopilot::kReactionFrames;

// Everything that could interfere goes: targets, vehicles, launchers, enemy aircraft.
void clearThreats(sr::World& world) {
    std::vector<sr::GameObject*> gone;
    world.forEachObject([&](sr::GameObject& go) {
        if (go.destroyPending() || go.transform().parent()) return;
        // Friendly targets stay: without them the defend battle is lost.
        if (((go.getComponent<GroundTarget>() || go.getComponent<GroundVehicle>()) && go.compareTag("Enemy")) ||
            go.getComponent<EnemyAircraft>() || go.getComponent<Missile>())
            gone.push_back(&go);
    });
    for (sr::GameObject* go : gone) world.destroy(go);
}

// One launch against one defence: true when the missile hit.
bool trial(bench::HeadlessBattle& b, const sr::Vec3& offset, Defence defence) {
    sr::World& world = b.world;
    sr::GameObject* plane = world.findWithTag("Player");
    if (!plane) return false;
    // A fresh start: level, full health, out of any salvo's way.
    plane->transform().setPosition(sr::Vec3(0.0f, 150.0f, 0.0f));
    plane->transform().setRotation(sr::euler(0.0f, 0.0f, 0.0f));
    for (sr::GameObject* f : world.findAllWithTag("Flares")) world.destroy(f);
    BattleManager::flareSalvos = 100;
    PlaneController::Health = 1000.0f;
    sr::Input& in = world.input();
    auto frame = [&](sr::Vec2 stick) {
        b.platform.beginFrame(world);
        in.autopilotActive = true;
        in.autopilotB0 = false;
        in.autopilotStick = stick;
        world.frame(b.platform.frameSeconds());
        b.platform.endFrame(world);
    };
    frame(sr::Vec2(0.0f));
    const sr::Vec3 p = plane->transform().position();
    sr::GameObject* m = world.instantiate(sr::scenes::missileTemplate(), p + offset, sr::lookRotation(-offset));
    const sr::ObjectId id = m->id();
    float seen[64] = {};
    float side = 0.0f, last = 1e9f;
    bool salvo = false, breaking = false, broke = false;
    for (long long f = 0; f < 12 * 60; ++f) {
        sr::GameObject* mg = sr::resolve(id);
        if (!mg || mg->destroyPending()) break;
        sr::GameObject* pl = world.findWithTag("Player");
        if (!pl) break;
        const sr::Vec3 a = pl->transform().position(), q = mg->transform().position();
        seen[f % 64] = glm::length(q - a);
        const float late = f >= kReaction ? seen[(f - kReaction) % 64] : 1e9f;
        const bool cue = f >= kReaction;
        sr::Vec2 stick(0.0f);
        if ((defence == Defence::Break || defence == Defence::Human) && cue) {
            if (!broke && !breaking) {
                const float bearing = std::remainder(std::atan2(q.x - a.x, q.z - a.z) * sr::kRad2Deg -
                                                         pl->transform().eulerAngles().y, 360.0f);
                side = bearing >= 0.0f ? 1.0f : -1.0f;
                breaking = true;
            }
            if (breaking && late > last + 0.5f) {
                breaking = false;
                broke = true;
            }
            if (breaking) stick.x = side;
        }
        last = late;
        const bool fire = (defence == Defence::FlaresAtCue && cue) ||
                          ((defence == Defence::FlaresClose || defence == Defence::Human) && late <=
                                                                                                 sr::scenes::Autopilot::kHumanFlareDistance);
        if (fire && !salvo) {
            salvo = true;
            if (BattleManager* gm = BattleManager::instance.get()) gm->runCommand("DeployFlares");
        }
        frame(stick);
    }
    for (int i = 0; i < 30; ++i) frame(sr::Vec2(0.0f));
    return PlaneController::Health < 1000.0f;
}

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
        // Launchers stand below, within their range: 8 bearings × 3 distances.
        for (int k = 0; k < 8; ++k)
            for (const float h : {0.28f, 0.56f, 0.8f}) {
                // Launched from below at the level's range, less a little.
                const float range = static_cast<float>(5 * state.range(1) + 100) - 5.0f;
                const float a = static_cast<float>(k) * 0.785398f + 0.3f;
                const sr::Vec3 offset(std::sin(a) * h * range, -std::sqrt(1.0f - h * h) * range, std::cos(a) * h * range);
                ++launches;
                for (int d = 0; d < 5; ++d) {
                    clearThreats(battle.world);
                    hits[d] += trial(battle, offset, static_cast<Defence>(d));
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
