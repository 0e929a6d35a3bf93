// A whole battle frame, headless: the full 49-chunk terrain, physics, the aircraft under the
// autopilot, the camera and the HUD. The label carries a hash of the aircraft's path, so the
// same binary proves its own determinism run after run.
#include <benchmark/benchmark.h>

#include <cstring>

#include <vector>

#include "aircraft/PlaneController.h"
#include "bench/BenchSupport.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/UI.h"
#include "core/World.h"
#include "mission/BattleManager.h"

namespace {

std::uint64_t mix(std::uint64_t h, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 1099511628211ull;
}

void BM_BattleFrameHeadless(benchmark::State& state) {
    bench::TempDataDir data;
    if (!data.ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    {
        bench::HeadlessBattle battle(4242);
        sr::World& world = battle.world;
        auto step = [&] { battle.frame(); };
        // Past the start-up: terrain built, controls unlocked.
        for (int i = 0; i < 240; ++i) step();
        std::uint64_t hash = 1469598103934665603ull;
        for (auto _ : state) {
            step();
            if (auto* p = world.findWithTag("Player")) {
                const sr::Vec3 pos = p->transform().position();
                hash = mix(mix(mix(hash, pos.x), pos.y), pos.z);
            }
        }
        state.SetLabel("objects=" + std::to_string(world.objectCount()) + " path-hash=" + std::to_string(hash % 1000000007ull));
    }
}
BENCHMARK(BM_BattleFrameHeadless)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The same frame at level 12 (attack): 49 buildings, up to 29 vehicles, the trees, and 20
// bombs kept falling across the ground the whole time (each burst is replaced by a new one
// high up), so blasts, craters and target damage are part of what is timed.
void BM_BattleFrameLevel12With20Bombs(benchmark::State& state) {
    bench::TempDataDir data;
    if (!data.ok()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    sr::Prefs::setInt("Level", 12);
    sr::Prefs::setInt("Playmode", 1);
    {
        bench::HeadlessBattle battle(3);
        sr::World& world = battle.world;
        auto step = [&] { battle.frame(); };
        for (int i = 0; i < 240; ++i) step();  // past the mission population at 2 s
        const sr::Template* bombTemplate = nullptr;
        if (auto* gm = BattleManager::instance.get())
            if (auto* plane = gm->ActivePlane.get())
                if (auto* pc = plane->getComponent<PlaneController>(); pc && !pc->bombs.empty()) bombTemplate = pc->bombs[0];
        if (!bombTemplate) {
            state.SkipWithError("no bomb template");
            return;
        }
        std::vector<sr::ObjectRef> falling;
        std::uint32_t spot = 1;
        long long bursts = 0;
        for (auto _ : state) {
            // A deterministic scatter over the inner ground, outside the game's generator.
            for (auto& ref : falling)
                if (!ref) {
                    spot = spot * 1664525u + 1013904223u;
                    const float x = static_cast<float>(spot % 1400u) - 700.0f;
                    const float z = static_cast<float>((spot >> 11) % 1400u) - 700.0f;
                    ref = world.instantiate(*bombTemplate, sr::Vec3(x, 220.0f, z), bombTemplate->rotation);
                    ++bursts;
                }
            while (falling.size() < 20) falling.emplace_back();
            step();
        }
        state.counters["bombs_replaced"] = benchmark::Counter(static_cast<double>(bursts));
        state.SetLabel("objects=" + std::to_string(world.objectCount()));
    }
}
BENCHMARK(BM_BattleFrameLevel12With20Bombs)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
