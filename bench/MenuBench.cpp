// The start menu: one workshop action (read the record, change it, write it with its backup,
// refresh the display from a further read) and the loading of a menu → battle → menu round
// trip (the scene builds and their first frames; the fades are not counted), headless.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/DefaultRecord.h"
#include "core/Files.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/World.h"
#include "menu/StartMenuWorkshop.h"
#include "platform/bullet/BulletPhysics.h"
#include "scenes/BattleScene.h"
#include "scenes/StartMenuScene.h"

namespace {

std::string freshDataDir() {
    char dir[] = "/tmp/skyrain-bench-XXXXXX";
    if (!mkdtemp(dir)) return {};
    sr::Files::setDataDir(dir);
    sr::Prefs::reload();
    sr::Prefs::setInt("TutorialOffered", 1);
    return dir;
}

void BM_WorkshopAction(benchmark::State& state) {
    const std::string dir = freshDataDir();
    if (dir.empty()) return state.SkipWithError("no temporary directory");
    sr::content::registerGameContent();
    {
        sr::World world;
        world.registerScene(0, [](sr::World& w) { sr::scenes::buildStartMenuScene(w); });
        world.loadSceneNow(0);
        world.frame(1.0f / 60.0f);
        auto* menu = world.find("StartMenu")->getComponent<StartMenuWorkshop>();
        bool down = true;
        for (auto _ : state) {
            // Browsing back and forth: each press reads, writes (with the backup) and refreshes.
            menu->PlaneSelector(down ? "down" : "up");
            down = !down;
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WorkshopAction)->Unit(benchmark::kMillisecond);

void BM_MenuBattleMenuRoundTrip(benchmark::State& state) {
    const std::string dir = freshDataDir();
    if (dir.empty()) return state.SkipWithError("no temporary directory");
    sr::content::registerGameContent();
    {
        sr::BulletPhysics physics;
        sr::World world;
        physics.attach(world);
        sr::Random::initState(4242);
        world.registerScene(0, [](sr::World& w) { sr::scenes::buildStartMenuScene(w); });
        world.registerScene(1, [](sr::World& w) { sr::scenes::buildBattleScene(w); });
        world.loadSceneNow(0);
        world.frame(1.0f / 60.0f);
        // The shared models and sounds are built by the first visit, which start-up pays for.
        world.loadScene(1);
        world.frame(1.0f / 60.0f);
        world.loadScene(0);
        world.frame(1.0f / 60.0f);
        for (auto _ : state) {
            world.loadScene(1);
            world.frame(1.0f / 60.0f);  // the load happens at the end of this frame
            world.frame(1.0f / 60.0f);  // the battle's first frame
            world.loadScene(0);
            world.frame(1.0f / 60.0f);
            world.frame(1.0f / 60.0f);
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MenuBattleMenuRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
