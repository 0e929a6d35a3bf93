// Replays: what recording costs a headless frame (against the same battle unrecorded), how
// large a minute of play is in the file (an autopilot battle, and a window's worst: the mouse
// looking round, the stick moving, uneven frame times), and how long a seek to any point of
// a ten-minute replay takes (played through unseen from the start).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <map>
#include <memory>

#include "battle/BattleStats.h"
#include "bench/BenchSupport.h"
#include "progress/ProgressStore.h"
#include "replay/Recorder.h"
#include "replay/Viewer.h"
#include "scenes/BattleReplay.h"

namespace {

struct Battle {
    int level;
    int kind;
};

void prepare(const Battle& b) {
    ProgressStore::write(ProgressStore::defaultRecord());
    sr::Prefs::setInt("Level", b.level);
    sr::Prefs::setInt("Playmode", b.kind);
    BattleStats::battles.clear();
    sr::scenes::connectReplays();
}

sr::replay::Recorder::Config recording(sr::replay::Replay* kept) {
    sr::replay::Recorder::Config c;
    c.seed = 5;
    c.battleCount = sr::scenes::battlesSoFar;
    c.battle = sr::scenes::describeBattle;
    if (kept) c.keep = [kept](const sr::replay::Replay& r, bool) { *kept = r; };
    c.keepEvery = 0.0;  // the file writes of a real run come every half minute, not per frame
    return c;
}

// The battle scene on the null platform, built with or without the recorder as its tap.
struct Flight {
    sr::BulletPhysics physics;  // before the world: it is taken down while this exists
    sr::World world;
    sr::HeadlessPlatform platform;
    Flight(int seed, sr::FrameTap* tap) {
        physics.attach(world);
        world.setTap(tap);
        sr::Random::initState(seed);
        bench::loadBattle(world);
    }
    void frame() { bench::autopilotFrame(world, platform); }
};

// A minute of a battle flown frame by frame, recorded or not; the frames are the same either way.
void headlessFrames(benchmark::State& state, bool recorded) {
    bench::TempDataDir dir;
    if (!dir.ok()) return state.SkipWithError("no temporary directory");
    const Battle b{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    for (auto _ : state) {
        state.PauseTiming();
        prepare(b);
        sr::replay::Recorder recorder(recording(nullptr));
        auto flight = std::make_unique<Flight>(5, recorded ? &recorder : nullptr);
        state.ResumeTiming();
        for (int i = 0; i < 3600; ++i) flight->frame();
        state.PauseTiming();
        flight.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 3600);
}

void BM_HeadlessFrame(benchmark::State& state) { headlessFrames(state, false); }
void BM_HeadlessFrameRecorded(benchmark::State& state) { headlessFrames(state, true); }
BENCHMARK(BM_HeadlessFrame)->Args({5, 1})->Args({12, 0})->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(3);
BENCHMARK(BM_HeadlessFrameRecorded)->Args({5, 1})->Args({12, 0})->Unit(benchmark::kMillisecond)->Iterations(4)->Repetitions(3);

// Ten minutes of an autopilot battle, recorded once per battle kind and level, shared.
const sr::replay::Replay& tenMinutes(const Battle& b) {
    static std::map<std::pair<int, int>, sr::replay::Replay> made;
    auto& r = made[{b.level, b.kind}];
    if (r.frameCount == 0) {
        prepare(b);
        sr::replay::Recorder recorder(recording(&r));
        Flight flight(5, &recorder);
        for (int i = 0; i < 36000; ++i) flight.frame();
        recorder.finish();
    }
    return r;
}

void BM_ReplayBytesPerMinute(benchmark::State& state) {
    bench::TempDataDir dir;
    if (!dir.ok()) return state.SkipWithError("no temporary directory");
    const Battle b{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    std::size_t bytes = 0;
    double minutes = 1.0;
    for (auto _ : state) {
        const sr::replay::Replay& r = tenMinutes(b);
        bytes = sr::replay::encodeReplay(r).size();
        minutes = r.seconds / 60.0;
    }
    state.counters["KB_per_minute"] = static_cast<double>(bytes) / 1024.0 / minutes;
}
BENCHMARK(BM_ReplayBytesPerMinute)->Args({1, 1})->Args({12, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

// A window's worst minute: every frame a different frame time, the mouse looking round with
// the button held, the pad's stick moving, a key now and then.
void BM_ReplayBytesPerMinuteWindowWorst(benchmark::State& state) {
    std::size_t bytes = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        sr::replay::FrameEncoder enc;
        sr::replay::FrameInput f;
        seconds = 0.0;
        for (int i = 0; i < 3600 * 10; ++i) {
            f.seconds = 1.0f / 60.0f + 0.002f * std::sin(static_cast<float>(i) * 1.7f);
            f.raw.pressed.clear();
            f.raw.released.clear();
            if (i % 90 == 0) f.raw.pressed = {"g"};
            if (i % 90 == 5) f.raw.released = {"g"};
            f.raw.mouseHeld = 1;
            f.raw.mouse = sr::Vec2(640.0f + 300.0f * std::sin(static_cast<float>(i) * 0.01f), 360.0f + static_cast<float>(i % 7));
            f.raw.mouseDelta = sr::Vec2(3.0f * std::cos(static_cast<float>(i) * 0.01f), static_cast<float>(i % 3) - 1.0f);
            f.raw.controllerStick = sr::Vec2(std::sin(static_cast<float>(i) * 0.05f), std::cos(static_cast<float>(i) * 0.03f));
            enc.add(f);
            seconds += f.seconds;
        }
        bytes = enc.bytes() + 36000 / 60 * 10;  // and a state hash each second
    }
    state.counters["KB_per_minute"] = static_cast<double>(bytes) / 1024.0 / (seconds / 60.0);
}
BENCHMARK(BM_ReplayBytesPerMinuteWindowWorst)->Iterations(1)->Unit(benchmark::kMillisecond);

std::unique_ptr<sr::replay::Viewer> openViewer(const sr::replay::Replay& r) {
    sr::replay::Viewer::Setup s;
    s.replay = std::make_shared<const sr::replay::Replay>(r);
    s.registerScenes = [](sr::World& w) { w.registerScene(1, [](sr::World& b) { sr::scenes::buildBattleScene(b); }); };
    s.attachPhysics = [](sr::World& w) {
        auto physics = std::make_shared<sr::BulletPhysics>();
        physics->attach(w);
        return std::static_pointer_cast<void>(physics);
    };
    return std::make_unique<sr::replay::Viewer>(std::move(s));
}

// The longest seeks of a ten-minute replay. Cold (nothing but the start to play from): the
// far end from the start, and the middle from the end. With its keyframes in place (every two
// minutes, played into place while the replay was watched): a point just short of a keyframe,
// the farthest any seek has to play. The peak memory shows what the keyframes hold.
void BM_SeekTenMinuteReplay(benchmark::State& state) {
    bench::TempDataDir dir;
    if (!dir.ok()) return state.SkipWithError("no temporary directory");
    const Battle b{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
    const int how = static_cast<int>(state.range(2));  // 0 cold to the end, 1 cold back to the middle, 2 with keyframes
    const sr::replay::Replay& r = tenMinutes(b);
    for (auto _ : state) {
        state.PauseTiming();
        auto v = openViewer(r);
        if (how == 1) v->seekNow(r.seconds);
        if (how == 2) {
            v->prepareSeeks(1e9);
            v->seekNow(r.seconds);
        }
        state.ResumeTiming();
        v->seekNow(how == 0 ? r.seconds : how == 1 ? r.seconds * 0.5 : 2.0 * 120.0 - 0.1);
        benchmark::DoNotOptimize(v->position());
        state.PauseTiming();
        state.counters["keyframes"] = static_cast<double>(v->keyframes().size());
        v.reset();
        state.ResumeTiming();
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_SeekTenMinuteReplay)
    ->Args({1, 1, 0})
    ->Args({1, 1, 1})
    ->Args({12, 0, 0})
    ->Args({12, 1, 0})
    ->Args({12, 1, 1})
    ->Args({12, 1, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
