#pragma once
// Plays a replay into a world: puts back what its battle started from, builds the battle
// scene, then feeds the world the recorded frames one by one, the autopilot's commands
// included, comparing the state hash at every recorded second. A replay whose state drifts
// from the recording (a different build, say) is reported at the frame it was first seen.
//
// A Stage, alive around the playing, keeps the replay from touching anything of the player:
// the files of the data directory are in-memory copies, the settings in memory and the
// engine state they drive, the random generator and the registered game state are set aside
// and put back when it ends.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Input.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/World.h"
#include "replay/FrameInput.h"
#include "replay/GameState.h"
#include "replay/Replay.h"

namespace sr::replay {

class Stage {
public:
    explicit Stage(const StartState& start);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

private:
    Prefs::Saved prefs_;
    Random::State random_;
    SavedParts parts_;
    std::function<void()> held_;
    Input::KeyBindings keys_;
    Input::PadBindings pad_;
    float uiScale_;
    bool shake_, rumble_;
};

class Player final : public FrameTap {
public:
    /// How a command the autopilot gave reaches the game (set once by the game's scenes).
    using CommandSink = std::function<void(World&, const std::string&)>;
    static void setCommandSink(CommandSink sink);

    explicit Player(std::shared_ptr<const Replay> replay);
    ~Player() override;

    /// Puts the start state in place and builds the replay's scene into `world` (whose
    /// scenes are registered), making this player its tap. Call inside a Stage.
    void begin(World& world);
    /// Plays the next frame; false when none is left.
    bool step(World& world);
    /// Frames played so far, and in all.
    std::uint32_t played() const { return played_; }
    std::uint32_t frames() const { return replay_->frameCount; }
    /// Real seconds of the frames played so far.
    double seconds() const { return seconds_; }
    /// Real seconds the next frame stands for; nothing when every frame is played.
    std::optional<float> nextSeconds() const { return hasNext_ ? std::optional<float>(next_.seconds) : std::nullopt; }
    const Replay& replay() const { return *replay_; }

    struct Divergence {
        std::uint32_t frame = 0;
        double seconds = 0.0;
    };
    /// The first recorded second at which the state no longer matched, if any.
    const std::optional<Divergence>& divergence() const { return divergence_; }
    /// Parts of the game state the replay lacked (recorded by a build that kept others).
    const std::vector<std::string>& missingParts() const { return missing_; }

    void rawInput(World&) override {}
    float frameStarting(World& world, float realSeconds) override;
    void sceneBuilding(World&, int) override {}

private:
    std::shared_ptr<const Replay> replay_;
    std::unique_ptr<FrameDecoder> decoder_;
    FrameInput frame_;
    // One frame read ahead, so that a viewer knows how long the next one is.
    FrameInput next_;
    bool hasNext_ = false;
    std::size_t nextCheck_ = 0;
    std::uint32_t played_ = 0;
    double seconds_ = 0.0;
    std::optional<Divergence> divergence_;
    std::vector<std::string> missing_;
    bool inStep_ = false;
};

/// The message for a replay that diverged, naming both builds.
std::string divergenceText(const Replay& replay, const Player::Divergence& d);

/// The name of this build, as replays record it.
std::string buildName();

}  // namespace sr::replay
