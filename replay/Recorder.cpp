#include "replay/Recorder.h"

#include <algorithm>
#include <ctime>

#include "core/Files.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "replay/GameState.h"
#include "replay/StateHash.h"

namespace sr::replay {

namespace {

// What a recording may take of the file before it stops growing: the rest is for the
// start state, the hashes and the list of battles.
constexpr std::size_t kFrameBudget = kMaxFileBytes - (4u << 20);

}  // namespace

Recorder::Recorder(Config config) : config_(std::move(config)) {}

Recorder::~Recorder() = default;

Recorder* Recorder::of(World& world) { return dynamic_cast<Recorder*>(world.tap()); }

void Recorder::sceneBuilding(World& world, int index) {
    if (recording_) finish();
    if (std::find(config_.scenes.begin(), config_.scenes.end(), index) != config_.scenes.end()) start(world, index);
}

void Recorder::start(World& world, int scene) {
    StartState s;
    s.seed = config_.seed;
    s.random = Random::state();
    const Clock& c = world.clock();
    s.time = c.time;
    s.realtime = c.realtime;
    s.frameCount = c.frameCount;
    s.deltaTime = c.deltaTime;
    s.unscaledDeltaTime = c.unscaledDeltaTime;
    s.timeScale = c.timeScale;
    s.fixedDeltaTime = c.fixedDeltaTime;
    s.maximumDeltaTime = c.maximumDeltaTime;
    s.qualityLevel = world.qualityLevel;
    s.presented = world.presented;
    s.scene = scene;
    for (const std::string& name : startFileNames()) {
        if (name == "prefs.json") continue;
        if (auto bytes = Files::readText(Files::dataPath(name), 2u << 20)) s.files[name] = std::move(*bytes);
    }
    // The settings as the game holds them, which may be newer than their file.
    s.files["prefs.json"] = Prefs::serialized();
    s.parts = GameState::saveAll();

    start_ = std::move(s);
    frames_ = FrameEncoder{};
    haveRaw_ = false;
    commands_.clear();
    checkpoints_.clear();
    chapters_.clear();
    firstBattle_ = config_.battleCount ? config_.battleCount() : 0;
    battlesSeen_ = firstBattle_;
    seconds_ = 0.0;
    nextCheck_ = 0.0;
    cutShort_ = false;
    recordedAt_ = static_cast<std::int64_t>(std::time(nullptr));
    lastKeep_ = std::chrono::steady_clock::now();
    recording_ = true;
}

void Recorder::rawInput(World& world) {
    if (!recording_) return;
    raw_ = world.input().raw();
    haveRaw_ = true;
}

void Recorder::noteCommand(std::string_view word) {
    if (recording_ && plausibleName(word) && commands_.size() < FrameLimits::kCommands) commands_.emplace_back(word);
}

float Recorder::frameStarting(World& world, float realSeconds) {
    if (!recording_ || cutShort_) {
        commands_.clear();
        return realSeconds;
    }
    const std::uint32_t index = frames_.count();
    if (index >= kMaxFrames || frames_.bytes() > kFrameBudget) {
        // Bounded: the battle goes on unrecorded from here, and the replay says it stops short.
        cutShort_ = true;
        commands_.clear();
        return realSeconds;
    }
    if (seconds_ >= nextCheck_) {
        checkpoints_.push_back({index, stateHash(world)});
        nextCheck_ += 1.0;
    }
    if (config_.battleCount) {
        const int count = config_.battleCount();
        for (; battlesSeen_ < count; ++battlesSeen_) {
            Chapter c = config_.battle ? config_.battle(battlesSeen_) : Chapter{};
            c.frame = index;
            chapters_.push_back(std::move(c));
        }
    }
    FrameInput f;
    f.raw = haveRaw_ ? std::move(raw_) : world.input().raw();
    haveRaw_ = false;
    f.seconds = realSeconds;
    const Input& in = world.input();
    f.autopilot = in.autopilotActive;
    f.autopilotStick = in.autopilotStick;
    f.autopilotB0 = in.autopilotB0;
    f.commands = std::move(commands_);
    commands_.clear();
    frames_.add(f);
    // Real time as World::frame counts it: negative and NaN frames stand for nothing.
    seconds_ += realSeconds > 0.0f ? realSeconds : 0.0f;

    // The clock is read every 32nd frame only: in the browser build a clock read is a trip out
    // to JavaScript and back, and a keep half a second late is as good.
    if (config_.keep && config_.keepEvery > 0.0 && index % 32 == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (std::chrono::duration<double>(now - lastKeep_).count() >= config_.keepEvery) {
            lastKeep_ = now;
            keep(false);
        }
    }
    return realSeconds;
}

Replay Recorder::snapshot() const {
    Replay r;
    r.build = config_.build;
    r.recordedAt = recordedAt_;
    r.cutShort = cutShort_;
    r.start = start_;
    r.frameCount = frames_.count();
    r.frames = frames_.stream();
    r.seconds = seconds_;
    r.checkpoints = checkpoints_;
    r.chapters = chapters_;
    // Outcomes change as battles end: read them now.
    if (config_.battle)
        for (std::size_t i = 0; i < r.chapters.size(); ++i) {
            const Chapter now = config_.battle(firstBattle_ + static_cast<int>(i));
            r.chapters[i].level = now.level;
            r.chapters[i].kind = now.kind;
            r.chapters[i].outcome = now.outcome;
        }
    return r;
}

void Recorder::keep(bool done) {
    if (config_.keep) config_.keep(snapshot(), done);
}

void Recorder::finish() {
    if (!recording_) return;
    keep(true);
    recording_ = false;
    frames_ = FrameEncoder{};
    checkpoints_.clear();
    chapters_.clear();
}

}  // namespace sr::replay
