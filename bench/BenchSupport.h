#pragma once
// What the battle benchmarks share: a data directory of their own, the battle scene loaded
// as the app loads it, and a frame stepped as the headless app steps it.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/DefaultRecord.h"
#include "core/Files.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/World.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleScene.h"

namespace bench {

/// A fresh temporary data directory, made current with the settings read from it and the
/// game content registered; removed again (and the data directory reset) at the end.
class TempDataDir {
public:
    TempDataDir() {
        char dir[] = "/tmp/skyrain-bench-XXXXXX";
        if (!mkdtemp(dir)) return;
        path_ = dir;
        sr::Files::setDataDir(path_);
        sr::Prefs::reload();
        sr::content::registerGameContent();
    }
    ~TempDataDir() {
        if (path_.empty()) return;
        sr::Files::setDataDir("");
        std::filesystem::remove_all(path_);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    /// False when no directory could be made (the benchmark should skip).
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

/// Registers the battle as scene 1 and loads it at once.
inline void loadBattle(sr::World& world) {
    world.registerScene(1, [](sr::World& w) { sr::scenes::buildBattleScene(w); });
    world.loadSceneNow(1);
}

/// One frame with the autopilot flying, as the headless app runs it.
template <class Platform>
void autopilotFrame(sr::World& world, Platform& platform) {
    platform.beginFrame(world);
    sr::scenes::Autopilot::drive(world);
    world.frame(platform.frameSeconds());
    platform.endFrame(world);
}

/// The battle scene on the null platform with the Bullet backend, the generator seeded first.
struct HeadlessBattle {
    sr::BulletPhysics physics;  // before the world: it is taken down while this exists
    sr::World world;
    sr::HeadlessPlatform platform;

    explicit HeadlessBattle(int seed) {
        physics.attach(world);
        sr::Random::initState(seed);
        loadBattle(world);
    }
    void frame() { autopilotFrame(world, platform); }
};

}  // namespace bench
