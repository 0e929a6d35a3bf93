// skyrain: picks the window or the headless platform, loads the game's scenes and runs the
// frame loop until the player quits or the requested frames or seconds are done.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <future>
#include <memory>
#include <vector>

#include <malloc.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; GCC does not ship its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <functional>
#endif

#include "app/Options.h"
#include "app/StopSignals.h"
#include "content/ContentCache.h"
#include "content/DefaultRecord.h"
#include "content/ModelLibrary.h"
#include "content/SoundLibrary.h"
#include "content/TextureLibrary.h"
#include "core/App.h"
#include "core/Files.h"
#include "core/HitStop.h"
#include "core/Log.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/Settings.h"
#include "core/UI.h"
#include "core/World.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/HeadlessPlatform.h"
#include "progress/ProgressStore.h"
#include "battle/BattleStats.h"
#include "replay/Player.h"
#include "replay/Recorder.h"
#include "replay/ReplayStore.h"
#include "replay/Viewer.h"
#include "stats/PlayerStats.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleReplay.h"
#include "scenes/BattleReport.h"
#include "scenes/BattleScene.h"
#include "scenes/ReplayControls.h"
#include "scenes/StartMenuScene.h"
#include "scenes/TutorialScene.h"
#if SKYRAIN_WITH_WINDOW
#include "platform/sdl/SdlPlatform.h"
#include "scenes/Gallery.h"
#endif

namespace {

constexpr int kMenuScene = 0;
constexpr int kBattleScene = 1;

// Bytes the program holds on the heap now, for the soak run's growth check.
std::size_t liveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__EMSCRIPTEN__)
    const struct mallinfo mi = mallinfo();
    return static_cast<std::size_t>(mi.uordblks) + static_cast<std::size_t>(mi.hblkhd);
#else
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
#endif
}

// Text the player asked for (the usage, the version) on standard output; a full device or a
// closed pipe is a failure like any other write.
int printOrFail(const std::string& text) {
    errno = 0;
    const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (ok) return 0;
    std::fprintf(stderr, "skyrain: cannot write to standard output: %s\n", std::strerror(errno ? errno : EIO));
    return 1;
}

// A run whose last save of the progress record or of the settings failed has lost what it
// was meant to keep: that is a failed run, whatever else went well. The reasons were printed
// when the saves failed; this says once what it means.
int unsavedStatus() {
    const auto unsaved = sr::App::unsavedFiles();
    if (unsaved.empty()) return 0;
    std::string what;
    for (std::size_t i = 0; i < unsaved.size(); ++i) what += (i == 0 ? "" : " and the ") + unsaved[i];
    std::fprintf(stderr, "skyrain: the %s could not be saved (see above); this run's changes to %s are lost\n",
                 what.c_str(), unsaved.size() > 1 ? "them" : "it");
    return 1;
}

// Writes the report where --report says; a full disk or a closed pipe is a failed run.
bool writeReport(const std::string& where, const std::string& text) {
    if (where == "-") {
        const bool ok = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        return std::fflush(stdout) == 0 && ok && !std::ferror(stdout);
    }
    return sr::Files::writeWhole(where, text);
}

#ifdef __EMSCRIPTEN__
// The page's world, for the page's own questions (skyrain_ui_json): it lives as long as the
// page, since the browser loop never returns from run().
sr::World* gPageWorld = nullptr;
// The replay viewer while one is open: its controls are what the screen shows then.
const std::unique_ptr<sr::replay::Viewer>* gPageViewer = nullptr;
int gPageFrames = 0;  // frames run, for measuring the frame rate from the page

// In a page the browser hands out the frames (requestAnimationFrame): the loop is handed over
// and run() never returns. Its locals stay alive, since the browser loop does not unwind the
// stack (simulate_infinite_loop).
[[noreturn]] void browserLoop(std::function<bool()> step) {
    static std::function<bool()> frame;
    frame = std::move(step);
    emscripten_set_main_loop_arg(
        [](void*) {
            // The aircraft turns by a step per frame, so displays faster than the frame-rate
            // cap (120 Hz phones) skip ticks rather than speed the game up. Three quarters of
            // the period leaves room for the browser's jitter on a display at the cap.
            static double last = 0.0;
            const int cap = sr::Settings::display().frameCap;
            const double now = emscripten_get_now();
            if (cap > 0 && last > 0.0 && now - last < 750.0 / cap) return;
            last = now;
            if (frame()) {
                ++gPageFrames;
                return;
            }
            sr::Prefs::flush(/*force=*/true);
            emscripten_cancel_main_loop();
            EM_ASM({ if (Module.onGameEnded) Module.onGameEnded(); });
        },
        nullptr, 0, true);
    __builtin_unreachable();
}
#endif

// Start-up order. A headless run draws and plays nothing: its textures get sizes but no
// pixels and its sounds no samples, which is most of the start-up's generation work. In a
// window the seed-independent content (textures, models, sounds and music) is generated on
// workers while SDL and the GL context open, and kept in the content cache for the next start;
// the scene's first use of a library waits for its worker if it is still busy.
std::vector<std::future<void>> prepareContent(const sr::Options& opt) {
    std::vector<std::future<void>> work;
    if (opt.headless) {
        sr::content::SoundLibrary::setSharedMode(sr::content::SoundLibrary::Mode::Silent);
        sr::content::TextureLibrary::setSharedMode(sr::content::TextureLibrary::Mode::SizesOnly);
        return work;
    }
#ifdef __EMSCRIPTEN__
    // No workers to make the sounds beside the first frame: each is made when first played.
    sr::content::SoundLibrary::setSharedMode(sr::content::SoundLibrary::Mode::OnDemand);
#else  // a page's files live in memory and leave with it: nothing to cache, no workers
    sr::content::ContentCache::enable();
    work.push_back(std::async(std::launch::async, [] {
        (void)sr::content::TextureLibrary::shared();
        sr::App::startupMark("textures ready");
    }));
    work.push_back(std::async(std::launch::async, [] {
        (void)sr::content::ModelLibrary::shared();
        sr::App::startupMark("models ready");
    }));
    // The start menu plays the music from its first frames: read back here, beside the rest.
    // A battle or the tutorial opened directly plays none, and leaves it out of memory.
    const bool menuFirst = !opt.battle && !opt.tutorial && !opt.gallery;
    work.push_back(std::async(std::launch::async, [menuFirst] {
        const auto& sounds = sr::content::SoundLibrary::shared();
        if (menuFirst) (void)sounds.clip("music");
        sr::App::startupMark("sounds ready");
    }));
#endif
    return work;
}

int run(const sr::Options& opt) {
    sr::App::startupMark("run");
    // A replay is read before anything else: a file that cannot be played is said at once.
    std::shared_ptr<const sr::replay::Replay> replay;
    if (opt.replay) {
        auto read = sr::replay::readReplayFile(*opt.replay);
        if (!read.replay) {
            std::fprintf(stderr, "skyrain: the replay %s %s\n", opt.replay->c_str(), read.error.c_str());
            return 1;
        }
        replay = std::make_shared<const sr::replay::Replay>(std::move(*read.replay));
    }
    const auto contentWork = prepareContent(opt);
    if (opt.dataDir) sr::Files::setDataDir(*opt.dataDir);
    // Temporaries of a writer killed mid-write (a crash, a power cut) are of no use to anyone.
    sr::Files::sweepTemporaries(sr::Files::dataDir());
    sr::Prefs::reload();
    sr::content::registerGameContent();
    sr::scenes::connectReplays();
    // A battle the app was ended in (a page closed in the background, a crash) left what it
    // had earned beside the record: it goes into the record now. Not in a replay's run,
    // which never changes the player's record or preferences.
    if (!replay) ProgressStore::settleInFlight();

    // The battle reads the record at start. Opened directly, it finds it written here when
    // missing (restored from the backup where there is one), as the start menu writes it on
    // its first visit.
    if (opt.battle || opt.tutorial) ProgressStore::createIfMissing(ProgressStore::defaultRecord());
    // A replay plays on in-memory copies of the files it was recorded with: nothing of the
    // player's changes, whatever it plays. (In a window the viewer keeps a stage of its own.)
    std::optional<sr::replay::Stage> stage;
    if (replay && opt.headless) stage.emplace(replay->start);
    if (opt.level) sr::Prefs::setInt("Level", *opt.level);
    if (opt.playmode) sr::Prefs::setInt("Playmode", *opt.playmode);

    // The physics outlives the world: the world's objects unregister from it on the way out.
    sr::BulletPhysics physics;
    sr::World world;
    physics.attach(world);
    sr::Settings::load(world);
    // For this run only: the stored setting stays as the player chose it.
    if (opt.quality) world.qualityLevel = *opt.quality;
    world.presented = !opt.headless;
    world.drawn = !opt.headless;

    sr::App::startupMark("world ready");
    const int seed = replay ? replay->start.seed
                     : opt.seed ? *opt.seed
                              : (opt.headless ? 12345
                                              : static_cast<int>(std::chrono::steady_clock::now().time_since_epoch().count() & 0x7fffffff));
    sr::Random::initState(seed);
    // Before the first battle is built: who flies is part of what its replay starts from.
    if (opt.autopilot) sr::scenes::Autopilot::personaFromName(opt.autopilotPersona, sr::scenes::Autopilot::persona);
    // Every battle is recorded as it is played (the replays/ folder of the data directory).
    sr::replay::RecordingKeeper keeper;
    sr::replay::Recorder::Config recording;
    recording.scenes = {kBattleScene, sr::scenes::kTutorialScene};
    recording.seed = seed;
    recording.build = sr::replay::buildName();
    recording.keep = [&keeper](const sr::replay::Replay& r, bool done) { keeper(r, done); };
    recording.battleCount = sr::scenes::battlesSoFar;
    recording.battle = sr::scenes::describeBattle;
    sr::replay::Recorder recorder(std::move(recording));
    sr::replay::Player player(replay ? replay : std::make_shared<const sr::replay::Replay>());
    if (!replay) world.setTap(&recorder);
    auto registerGameScenes = [](sr::World& w) {
        w.registerScene(kMenuScene, [](sr::World& s) { sr::scenes::buildStartMenuScene(s); });
        w.registerScene(kBattleScene, [](sr::World& s) { sr::scenes::buildBattleScene(s); });
        w.registerScene(sr::scenes::kTutorialScene, [](sr::World& s) { sr::scenes::buildTutorialScene(s); });
    };
    auto buildScene = [&] {
        if (replay) {
            // Headless, the app's world plays the replay; in a window the viewer opens it
            // in a world of its own.
            if (opt.headless) {
                registerGameScenes(world);
                player.begin(world);
            }
            sr::App::startupMark("scene built");
            return;
        }
#if SKYRAIN_WITH_WINDOW
        if (opt.gallery) {
            world.registerScene(0, [](sr::World& w) { sr::scenes::buildGallery(w); });
            world.loadSceneNow(0);
            return;
        }
#endif
        registerGameScenes(world);
        world.loadSceneNow(opt.battle ? kBattleScene : opt.tutorial ? sr::scenes::kTutorialScene : kMenuScene);
        sr::App::startupMark("scene built");
    };
    // A window's first frame needs the scene and the GL context, which have nothing in common
    // until then: the scene is built on a worker while this thread opens the window (tens of
    // ms each). The window's side shares no state with the scene's (it reads the settings
    // before the worker starts), and the scene's side makes no GL or SDL calls.
    std::future<void> sceneWork;
    bool sceneBuilt = false;

    std::unique_ptr<sr::Platform> platform;
#if SKYRAIN_WITH_WINDOW
    sr::SdlPlatform* window = nullptr;
#endif
    if (opt.headless) {
        platform = std::make_unique<sr::HeadlessPlatform>();
    } else {
#if SKYRAIN_WITH_WINDOW
        if (!sr::SdlPlatform::displayAvailable(world.qualityLevel)) {
            std::fprintf(stderr, "skyrain: no display found; run with --headless for a run without a window\n");
            return 1;
        }
        sr::WindowOptions cfg;
        cfg.width = opt.windowWidth;
        cfg.height = opt.windowHeight;
        cfg.fullscreen = opt.fullscreen || sr::Settings::display().fullscreen;
        cfg.vsync = sr::Settings::display().vsync;
        cfg.qualityLevel = world.qualityLevel;
        // Frames stay readable only when a screenshot is asked for: a copy less per frame.
        cfg.keepFrame = opt.screenshot.has_value();
        auto sdl = std::make_unique<sr::SdlPlatform>(cfg);
#ifndef __EMSCRIPTEN__
        sceneWork = std::async(std::launch::async, buildScene);
#endif
        std::string error;
        const bool opened = sdl->open(&error);
        // Whatever the outcome, the world is this thread's again from here.
        if (sceneWork.valid()) {
            // A first start generates its content, and the window is ready long before the
            // scene: the wait goes on compiling the programs the first frame would compile.
            if (opened)
                while (sceneWork.wait_for(std::chrono::seconds(0)) != std::future_status::ready && sdl->buildNextProgram()) {
                }
            sceneWork.get();
            sceneBuilt = true;
        }
        if (!opened) {
#ifdef __EMSCRIPTEN__
            // The page says it in its own words (web/shell.html); a desktop's advice and a
            // blocking dialog mean nothing in a browser.
            std::fprintf(stderr, "skyrain could not start: %s\n", error.c_str());
            return 1;
#endif
            const std::string text = "skyrain could not start: " + error +
                                     "\n\nWhat to try:\n"
                                     "- update the graphics driver; the game needs OpenGL 3.3\n"
                                     "- software rendering: LIBGL_ALWAYS_SOFTWARE=1 skyrain\n"
                                     "- a run without a window: skyrain --headless --battle --autopilot\n";
            std::fprintf(stderr, "%s", text.c_str());
            // A box waits for a click: only a player launching the game is there to give one,
            // never a script (a run bounded in frames or seconds, or writing a report or
            // screenshot) or CI, which would hang on it.
            const bool scripted = opt.frames || opt.seconds || opt.screenshot || opt.report ||
                                  std::getenv("CI") || std::getenv("SKYRAIN_NO_DIALOGS");
            if (!scripted) sr::SdlPlatform::showErrorBox("skyrain", text);
            return 1;
        }
        window = sdl.get();
        platform = std::move(sdl);
#else
        std::fprintf(stderr, "skyrain: built without a window; run with --headless\n");
        return 1;
#endif
    }

    sr::App::startupMark("platform open");
    if (!sceneBuilt) buildScene();

    // A replay watched in the window: from the command line at once, or when the game asks
    // (the end panels' WATCH REPLAY); its frames stand in for the game's until it is left.
    std::unique_ptr<sr::replay::Viewer> viewer;
    auto openViewer = [&](std::shared_ptr<const sr::replay::Replay> r, std::uint32_t startFrame) {
        sr::replay::Viewer::Setup s;
        s.replay = std::move(r);
        s.startFrame = startFrame;
        s.registerScenes = registerGameScenes;
        s.attachPhysics = [](sr::World& w) {
            auto physics = std::make_shared<sr::BulletPhysics>();
            physics->attach(w);
            return std::static_pointer_cast<void>(physics);
        };
        s.buildControls = [](sr::World& w, sr::replay::Viewer& v) { sr::scenes::buildReplayControls(w, v); };
        viewer = std::make_unique<sr::replay::Viewer>(std::move(s));
    };
    if (replay && !opt.headless) openViewer(replay, 0);

    long long frames = 0;
    // Headless frames are 1/60 s of game time each, so there seconds count frames and a run
    // is repeatable; in a window --seconds is the wall clock.
    const bool countSeconds = opt.seconds && !opt.headless;
    const long long frameLimit = opt.frames ? *opt.frames
                                 : opt.seconds && !countSeconds ? std::llround(*opt.seconds * 60.0)
                                                                : -1;
    const auto started = std::chrono::steady_clock::now();
    // --battles: the run ends with the frame in which that many battles have an outcome.
    auto battlesOver = [&] {
        if (!opt.battles) return false;
        int ended = 0;
        for (const BattleStats::Battle& b : BattleStats::battles) ended += b.outcome == "victory" || b.outcome == "defeat";
        return ended >= *opt.battles;
    };
    auto timeUp = [&] {
        if (battlesOver()) return true;
        if (frameLimit >= 0) return frames >= frameLimit;
        return countSeconds &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= *opt.seconds;
    };
    double nextStats = 0.0;
    auto step = [&]() -> bool {
        if (viewer) {
            if (timeUp()) return false;
            const auto outcome = viewer->frame(*platform);
            ++frames;
            if (outcome == sr::replay::Viewer::Outcome::Watching) return true;
            viewer.reset();
            // What was held when the replay began was let go while it played.
            world.input().releaseAll();
            // Left from the command line, the replay was all there was to do.
            return outcome != sr::replay::Viewer::Outcome::Quit && !replay;
        }
        if (replay && opt.headless) {
            // The recorded frames stand in for the platform's: input, frame time, commands.
            if (timeUp() || sr::App::quitRequested() || sr::StopSignals::received() || !player.step(world)) return false;
            ++frames;
            return true;
        }
        if (timeUp() || sr::StopSignals::received() || !platform->beginFrame(world)) return false;
        if (opt.statsEvery && world.clock().time >= nextStats) {
            std::fprintf(sr::Log::console(), "skyrain stats: time %.0f level %d objects %zu heap %zu\n",
                         world.clock().time, sr::Prefs::getInt("Level", 0), world.objectCount(), liveHeapBytes());
            nextStats += *opt.statsEvery;
        }
        if (opt.autopilot) sr::scenes::Autopilot::drive(world);
        [[maybe_unused]] const int sceneBefore = world.activeScene();
        // A hit-stop slows what a window's frames stand for; headless frames stay fixed.
        const float wall = platform->frameSeconds();
        world.frame(opt.headless ? wall : sr::HitStop::stretch(wall));
#if defined(__GLIBC__)
        // What the content workers freed stays in their own heap arena, where the first
        // frame's allocations (shader compiles, uploads) cannot reuse it: handed back first,
        // it does not add to the start-up's peak (some 10 MB). Likewise what the scene just
        // unloaded (the start menu's, before the battle's first frame).
        if (frames == 0 || world.activeScene() != sceneBefore) malloc_trim(0);
#endif
        platform->endFrame(world);
        if (auto asked = sr::replay::Viewer::takeRequest(); asked && !opt.headless) openViewer(asked->replay, asked->startFrame);
        sr::Prefs::flush();
        if (frames == 0) {
            sr::App::startupMark("first frame");
#ifdef __EMSCRIPTEN__
            // The page times its start-up to here (bench/web-load.js).
            if (!opt.headless) EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
#endif
        }
        ++frames;
#if defined(__GLIBC__)
        // The start-up's scratch memory (generation buffers, the first uploads) is free by
        // now; hand it back, since the window platform keeps freed memory in the heap.
        if (frames == 2) malloc_trim(0);
#endif
        return true;
    };
#ifdef __EMSCRIPTEN__
    if (!opt.headless) {
        gPageWorld = &world;
        gPageViewer = &viewer;
        browserLoop(step);
    }
#endif
    while (step()) {
    }
    sr::StopSignals::loopEnded();
    recorder.finish();
    sr::StatsBook::save();
    sr::Prefs::flush(/*force=*/true);
    sr::App::startupMark("loop done");

    int status = 0;
    if (replay) {
        if (const auto& d = player.divergence()) {
            std::fprintf(stderr, "skyrain: %s\n", sr::replay::divergenceText(*replay, *d).c_str());
            status = 1;
        } else if (opt.headless && player.played() < player.frames() && !opt.frames && !opt.seconds) {
            std::fprintf(stderr, "skyrain: the replay stopped after %u of its %u frames\n", player.played(), player.frames());
            status = 1;
        }
    }
    if (opt.screenshot && !platform->screenshot(*opt.screenshot)) {
        std::fprintf(stderr, "skyrain: could not write the screenshot %s%s\n", opt.screenshot->c_str(),
                     opt.headless ? " (headless runs draw nothing)" : (": " + sr::Files::lastError()).c_str());
        status = 1;
    }
    if (opt.report && !writeReport(*opt.report, sr::scenes::battleReport(world, seed) + "\n")) {
        std::fprintf(stderr, "skyrain: could not write the report %s: %s\n", opt.report->c_str(),
                     *opt.report == "-" ? std::strerror(errno) : sr::Files::lastError().c_str());
        status = 1;
    }
    if (unsavedStatus() != 0) status = 1;
    // For scripts and bug reports, not for the player's terminal: only headless runs say it.
    const auto& clock = world.clock();
    if (opt.headless)
        std::fprintf(sr::Log::console(), "skyrain headless: %lld frames, %.2f s game time, %zu objects, seed %d\n", frames,
                     clock.time, world.objectCount(), seed);
#if SKYRAIN_WITH_WINDOW && !defined(__EMSCRIPTEN__) && !defined(__SANITIZE_ADDRESS__)
    // (A sanitizer build takes everything down as before: its leak check runs at the exit.)
    if (window) {
        // Everything the run keeps is written by now. Taking the rest down piece by piece (the
        // sound thread's last period, every object, the driver's libraries) took some 50 ms
        // for nothing anyone keeps: the window and the driver close properly (the driver's
        // shader cache is written then) and the process ends. A content worker still storing
        // its cache entry is let finish.
        window->closeWindow();
        for (const auto& w : contentWork) w.wait();
        sr::Log::stop();
        std::fflush(nullptr);
        sr::StopSignals::dieIfReceived();
        std::_Exit(status);
    }
#elif SKYRAIN_WITH_WINDOW
    (void)window;
#endif
    return status;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// Called by the page (web/pre.js) when it is hidden or left: a phone may end a page in the
// background without another frame, so what must not be lost is written now; the page then
// stores the data folder in the browser.
extern "C" EMSCRIPTEN_KEEPALIVE void skyrain_page_hidden() {
    sr::App::suspend();
    sr::Prefs::flush(/*force=*/true);
}

// Frames the game has run so far (bench/web-page.js counts them over a few seconds).
extern "C" EMSCRIPTEN_KEEPALIVE int skyrain_frames() { return gPageFrames; }

// What the screen shows, as sr::UISystem::describe gives it: for the browser check, which
// looks at the controls' places and sizes the way a player's finger meets them.
extern "C" EMSCRIPTEN_KEEPALIVE const char* skyrain_ui_json() {
    static std::string text;
    sr::World* shown = gPageViewer && *gPageViewer ? &(*gPageViewer)->controlsWorld() : gPageWorld;
    text = shown ? sr::UISystem::describe(*shown) : "[]";
    return text.c_str();
}
#endif

int main(int argc, char** argv) {
    sr::App::startupMark("main");
#if defined(__GLIBC__)
    // Start-up runs on several threads (content workers, the GL driver's own), and each would
    // get a heap arena of its own that keeps what it freed: two arenas hold some 10 MB less
    // at the peak, and start-up is no slower. Set before any thread starts.
    mallopt(M_ARENA_MAX, 2);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto opt = sr::parseOptions(args, error);
    if (!opt) {
        std::fprintf(stderr, "skyrain: %s\n\n%s", error.c_str(), sr::usage().c_str());
        return 2;
    }
    if (opt->help) return printOrFail(sr::usage());
    if (opt->version) return printOrFail("skyrain " + sr::App::version() + "\n");
    // Before any thread starts or the window opens, so that every thread leaves both signals
    // to the handler and SDL installs none of its own.
    sr::StopSignals::install();
    std::string header = "skyrain " + sr::App::version() + ", pid " + std::to_string(::getpid()) + ":";
    for (const auto& a : args) header += " " + a;
    sr::Log::start(header);
    const int status = run(*opt);
    sr::Log::stop();
    sr::StopSignals::dieIfReceived();
    return status;
}
