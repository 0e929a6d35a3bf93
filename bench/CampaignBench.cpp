// Going on from battle to battle, headless: the restart in place at a late level (trees
// away, the terrain rebuilt and repopulated, the aircraft back at its start), which must fit
// in a frame so the transition shows no hitch, and the whole half-hour autopilot campaign in
// simulated seconds per wall-clock second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "battle/BattleStats.h"
#include "bench/BenchSupport.h"
#include "content/DefaultRecord.h"
#include "core/Files.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/World.h"
#include "mission/BattleManager.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/HeadlessPlatform.h"
#include "progress/ProgressStore.h"

namespace {

// A battle scene in a fresh data directory, stepped as the headless app steps it.
class HeadlessBattle {
public:
    HeadlessBattle(int level, int playmode, int seed) {
        char pattern[] = "/tmp/skyrain-bench-XXXXXX";
        if (mkdtemp(pattern)) dir_ = pattern;
        sr::Files::setDataDir(dir_);
        sr::Prefs::reload();
        sr::content::registerGameContent();
        ProgressStore::write(ProgressStore::defaultRecord());
        sr::Prefs::setInt("Level", level);
        sr::Prefs::setInt("Playmode", playmode);
        BattleStats::battles.clear();
        physics_.attach(world);
        sr::Random::initState(seed);
        bench::loadBattle(world);
    }
    ~HeadlessBattle() {
        sr::Files::setDataDir("");
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    bool ok() const { return !dir_.empty(); }
    void step() { bench::autopilotFrame(world, platform_); }

private:
    std::string dir_;
    sr::BulletPhysics physics_;  // before the world: it is taken down while this exists

public:
    sr::World world;

private:
    sr::HeadlessPlatform platform_;
};

void BM_RestartInPlaceLevel12(benchmark::State& state) {
    std::string label;
    for (auto _ : state) {
        // Each restart in a battle of its own, 6 s in (terrain, trees and targets placed,
        // control handed over), so that every measurement sees the same scene.
        state.PauseTiming();
        auto battle = std::make_unique<HeadlessBattle>(12, 1, 4242);
        if (!battle->ok()) {
            state.SkipWithError("no temporary directory");
            return;
        }
        for (int i = 0; i < 360; ++i) battle->step();
        label = "objects=" + std::to_string(battle->world.objectCount()) +
                " trees=" + std::to_string(battle->world.findAllWithTag("tree").size()) +
                " enemies=" + std::to_string(battle->world.findAllWithTag("Enemy").size());
        state.ResumeTiming();

        // The restart and the frame it happens in (the old trees leave at that frame's end).
        if (BattleManager* gm = BattleManager::instance.get()) gm->runCommand("Restart");
        battle->step();

        state.PauseTiming();
        battle.reset();
        state.ResumeTiming();
    }
    state.SetLabel(label);
}
BENCHMARK(BM_RestartInPlaceLevel12)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_HeadlessCampaign(benchmark::State& state) {
    constexpr int kSeconds = 1800;
    double simulated = 0.0, wall = 0.0;
    int level = 0;
    std::size_t battles = 0;
    for (auto _ : state) {
        HeadlessBattle battle(1, 1, 12345);
        if (!battle.ok()) {
            state.SkipWithError("no temporary directory");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kSeconds * 60; ++frame) battle.step();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // As --seconds counts them: frames of 1/60 s (the slow motion after a battle included).
        simulated += kSeconds;
        level = sr::Prefs::getInt("Level", 0);
        battles = BattleStats::battles.size();
    }
    state.counters["sim_s_per_wall_s"] = simulated / wall;
    state.SetLabel("level reached=" + std::to_string(level) + " battles=" + std::to_string(battles));
}
BENCHMARK(BM_HeadlessCampaign)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
