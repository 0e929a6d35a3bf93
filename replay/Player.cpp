/*
 * Runs a recorded battle in a world and puts the player's own state back afterwards. Stage copies
 * process-wide state when constructed and restores it when destroyed. Between the two,
 * Player::begin() sets the recorded start and builds the scene, and each step() sends one decoded
 * frame through world.frame(). During that call frameStarting() hands over the autopilot's part
 * and compares the state hash at checkpoints.
 */
#include "replay/Player.h"

#include "core/App.h"
#include "core/Files.h"
#include "core/HitStop.h"
#include "core/Render.h"
#include "core/Settings.h"
#include "core/UI.h"
#include "replay/StateHash.h"

namespace sr::replay {

namespace {

Player::CommandSink& sink() {
    static Player::CommandSink s;
    return s;
}

}  // namespace

std::string buildName() {
#ifdef __EMSCRIPTEN__
    const char* where = "wasm";
#else
    const char* where = "native";
#endif
    return "skyrain " + App::version() + " (" + where + ")";
}

// ---- stage -------------------------------------------------------------------------------

Stage::Stage(const StartState& start)
    : prefs_(Prefs::save()),
      random_(Random::state()),
      parts_(GameState::saveAll()),
      held_(GameState::holdAll()),
      keys_(Input::keyBindings()),
      pad_(Input::padBindings()),
      uiScale_(UIRect::userScale()),
      shake_(CameraShake::enabled),
      rumble_(Input::rumbleEnabled) {
    // The initializers have already copied the player's state. The sandbox opens before the
    // reload, so that the reload works against the replay's files.
    Files::openSandbox(start.files);
    Prefs::reload();
}

Stage::~Stage() {
    // A hit-stop the replay's battle asked for is not the game's to sit through.
    HitStop::clear();
    // The sandbox closes first, so the restored preferences meet the real files again. The held
    // values go back after loadAll(), so they overwrite anything the loads did to them.
    Files::closeSandbox();
    Prefs::restore(prefs_);
    Random::setState(random_);
    GameState::loadAll(parts_);
    if (held_) held_();
    Input::keyBindings() = keys_;
    Input::padBindings() = pad_;
    UIRect::setUserScale(uiScale_);
    CameraShake::enabled = shake_;
    Input::rumbleEnabled = rumble_;
}

// ---- player ------------------------------------------------------------------------------

void Player::setCommandSink(CommandSink s) { sink() = std::move(s); }

Player::Player(std::shared_ptr<const Replay> replay) : replay_(std::move(replay)) {}

Player::~Player() = default;

void Player::begin(World& world) {
    const StartState& s = replay_->start;
    World::CurrentWorld current(world);
    Settings::load(world);
    // Set after Settings::load(), so that the recorded level replaces whatever that load chose.
    world.qualityLevel = s.qualityLevel;
    world.presented = s.presented;
    Random::setState(s.random);
    missing_ = GameState::loadAll(s.parts);
    Clock& c = world.clock();
    c.time = s.time;
    c.realtime = s.realtime;
    c.frameCount = s.frameCount;
    c.deltaTime = s.deltaTime;
    c.unscaledDeltaTime = s.unscaledDeltaTime;
    c.timeScale = s.timeScale;
    c.fixedDeltaTime = s.fixedDeltaTime;
    c.maximumDeltaTime = s.maximumDeltaTime;
    // The decoder only views the frame bytes; the shared replay_ keeps them alive.
    decoder_ = std::make_unique<FrameDecoder>(replay_->frames, replay_->frameCount);
    hasNext_ = decoder_->next(next_);
    nextCheck_ = 0;
    played_ = 0;
    seconds_ = 0.0;
    divergence_.reset();
    world.setTap(this);
    // Comes last, because building the scene may already use the random state, clock and parts set
    // above.
    world.loadSceneNow(s.scene);
}

bool Player::step(World& world) {
    if (!decoder_ || !hasNext_) return false;
    frame_ = std::move(next_);
    // This is false at the end and at damage alike; in both cases the frame just taken is still
    // played and the next step() returns false.
    hasNext_ = decoder_->next(next_);
    World::CurrentWorld current(world);
    world.input().setRaw(frame_.raw);
    world.processInput();
    inStep_ = true;
    world.frame(frame_.seconds);
    inStep_ = false;
    ++played_;
    seconds_ += frame_.seconds > 0.0f ? frame_.seconds : 0.0f;
    return true;
}

float Player::frameStarting(World& world, float realSeconds) {
    // A frame run outside step() keeps its own duration and gets no recorded input.
    if (!inStep_) return realSeconds;
    // In the recorded run the autopilot gave its commands before the frame, and the hash was
    // taken after them: the same order here.
    Input& in = world.input();
    in.autopilotActive = frame_.autopilot;
    in.autopilotStick = frame_.autopilotStick;
    in.autopilotB0 = frame_.autopilotB0;
    if (sink())
        for (const std::string& word : frame_.commands) sink()(world, word);
    const auto& checks = replay_->checkpoints;
    while (nextCheck_ < checks.size() && checks[nextCheck_].frame < played_) ++nextCheck_;
    // played_ counts finished frames, so here it is the zero-based number of the frame about to
    // run: the third frame sees 2. After the first mismatch no more hashes are taken, so
    // divergence_ keeps the earliest one.
    if (nextCheck_ < checks.size() && checks[nextCheck_].frame == played_) {
        if (!divergence_ && stateHash(world) != checks[nextCheck_].hash) divergence_ = Divergence{played_, seconds_};
        ++nextCheck_;
    }
    return frame_.seconds;
}

std::string divergenceText(const Replay& replay, const Player::Divergence& d) {
    std::string text = "the replay went its own way at " + clockText(d.seconds) + " (frame " + std::to_string(d.frame) +
                       "): from there on it no longer shows the battle as it was played";
    const std::string here = buildName();
    if (replay.build != here) text += " (it was recorded by " + replay.build + "; this is " + here + ")";
    return text;
}

}  // namespace sr::replay
