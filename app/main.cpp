// skyrain: picks the window or the headless platform, loads the game's scenes and runs the
// frame loop until the player quits or the requested frames or seconds are done.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/Options.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleReport.h"
#include "scenes/BattleScene.h"
#include "content/DefaultRecord.h"
#include "core/App.h"
#include "core/Files.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/World.h"
#include "menu/StartMenuWorkshop.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/HeadlessPlatform.h"
#if SKYRAIN_WITH_WINDOW
#include "scenes/Gallery.h"
#include "platform/sdl/SdlPlatform.h"
#endif

namespace {

constexpr int kBattleScene = 1;

int run(const sr::Options& opt) {
    if (opt.dataDir) sr::Files::setDataDir(*opt.dataDir);
    sr::Prefs::reload();
    sr::content::registerGameContent();

    // The battle reads the record at start; until the start menu exists it is written here
    // when missing, as the menu would on its first visit.
    if (!sr::Files::exists(sr::Files::dataDir() + "/fileData.json"))
        StartMenuWorkshop::SaveIntoJson(StartMenuWorkshop::defaultRecord());
    if (opt.level) sr::Prefs::setInt("Level", *opt.level);
    if (opt.playmode) sr::Prefs::setInt("Playmode", *opt.playmode);

    // The physics outlives the world: the world's objects unregister from it on the way out.
    sr::BulletPhysics physics;
    sr::World world;
    physics.attach(world);

    std::unique_ptr<sr::Platform> platform;
    if (opt.headless) {
        platform = std::make_unique<sr::HeadlessPlatform>();
    } else {
#if SKYRAIN_WITH_WINDOW
        if (!sr::SdlPlatform::displayAvailable()) {
            std::fprintf(stderr, "skyrain: no display found; run with --headless for a run without a window\n");
            return 1;
        }
        sr::WindowOptions cfg;
        cfg.width = opt.windowWidth;
        cfg.height = opt.windowHeight;
        cfg.fullscreen = opt.fullscreen;
        auto sdl = std::make_unique<sr::SdlPlatform>(cfg);
        std::string error;
        if (!sdl->open(&error)) {
            std::fprintf(stderr, "skyrain: %s\n", error.c_str());
            return 1;
        }
        platform = std::move(sdl);
#else
        std::fprintf(stderr, "skyrain: built without a window; run with --headless\n");
        return 1;
#endif
    }

    const int seed = opt.seed ? *opt.seed
                              : (opt.headless ? 12345
                                              : static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff));
    sr::Random::initState(seed);

#if SKYRAIN_WITH_WINDOW
    if (opt.gallery) {
        world.registerScene(0, [](sr::World& w) { sr::scenes::buildGallery(w); });
        world.loadSceneNow(0);
    } else
#endif
    {
        world.registerScene(kBattleScene, [](sr::World& w) { sr::scenes::buildBattleScene(w); });
        world.loadSceneNow(kBattleScene);
    }

    long long frames = 0;
    const long long frameLimit = opt.frames ? *opt.frames
                                 : opt.seconds ? static_cast<long long>(*opt.seconds * 60.0 + 0.5)
                                               : -1;
    while ((frameLimit < 0 || frames < frameLimit) && platform->beginFrame(world)) {
        if (opt.autopilot) sr::scenes::Autopilot::drive(world);
        world.frame(platform->frameSeconds());
        platform->endFrame(world);
        sr::Prefs::flush();
        ++frames;
    }
    sr::Prefs::flush();

    int status = 0;
    if (opt.screenshot && !platform->screenshot(*opt.screenshot)) {
        std::fprintf(stderr, "skyrain: could not write the screenshot %s%s\n", opt.screenshot->c_str(),
                     opt.headless ? " (headless runs draw nothing)" : "");
        status = 1;
    }
    if (opt.report && *opt.report == "-") {
        std::printf("%s\n", sr::scenes::battleReport(world, seed).c_str());
    } else if (opt.report) {
        std::ofstream out(*opt.report, std::ios::binary | std::ios::trunc);
        out << sr::scenes::battleReport(world, seed) << "\n";
        if (!out) {
            std::fprintf(stderr, "skyrain: could not write the report %s\n", opt.report->c_str());
            status = 1;
        }
    }
    const auto& clock = world.clock();
    std::printf("skyrain %s: %lld frames, %.2f s game time, %zu objects, seed %d\n", opt.headless ? "headless" : "window",
                frames, clock.time, world.objectCount(), seed);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto opt = sr::parseOptions(args, error);
    if (!opt) {
        std::fprintf(stderr, "skyrain: %s\n\n%s", error.c_str(), sr::usage().c_str());
        return 2;
    }
    if (opt->help) {
        std::fputs(sr::usage().c_str(), stdout);
        return 0;
    }
    if (opt->version) {
        std::printf("skyrain %s\n", sr::App::version().c_str());
        return 0;
    }
    return run(*opt);
}
