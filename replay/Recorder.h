#pragma once
// Records every battle the world plays: installed as the world's frame tap, it takes the
// start state as the battle scene is about to be built, then each frame's raw input, frame
// time and the autopilot's part, and a state hash each second of real time. A recording
// ends when the scene is left or the run ends, and is handed on (to the replay store);
// one in progress is handed on now and then as well, so a crash loses little of it.
// Recording changes nothing the game sees.
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/World.h"
#include "replay/FrameInput.h"
#include "replay/Replay.h"

namespace sr::replay {

class Recorder final : public FrameTap {
public:
    struct Config {
        /// The scenes whose battles are recorded (the battle, the tutorial's flight).
        std::vector<int> scenes{1};
        int seed = 0;
        std::string build;
        /// Battles opened so far in the run, and one of them described (level, kind and
        /// outcome; the frame is filled in here). Both may be empty: no chapters then.
        std::function<int()> battleCount;
        std::function<Chapter(int index)> battle;
        /// Gets the recording when it ends, and now and then while it goes on (`done` false).
        std::function<void(const Replay&, bool done)> keep;
        /// Wall-clock seconds between the keeps of a recording in progress.
        double keepEvery = 30.0;
    };
    explicit Recorder(Config config);
    ~Recorder() override;

    void rawInput(World& world) override;
    float frameStarting(World& world, float realSeconds) override;
    void sceneBuilding(World& world, int index) override;

    /// A command given to the game outside the input this frame (the autopilot's), kept in
    /// order for the frame about to run.
    void noteCommand(std::string_view word);
    /// The recorder of `world`, when its tap is one.
    static Recorder* of(World& world);

    bool recording() const { return recording_; }
    /// The recording so far, as a replay of every frame run until now.
    Replay snapshot() const;
    /// Ends the recording in progress and hands it on.
    void finish();

private:
    void start(World& world, int scene);
    void keep(bool done);

    Config config_;
    bool recording_ = false;
    StartState start_;
    FrameEncoder frames_;
    Input::Raw raw_;
    bool haveRaw_ = false;
    std::vector<std::string> commands_;
    std::vector<Checkpoint> checkpoints_;
    std::vector<Chapter> chapters_;
    int firstBattle_ = 0;
    int battlesSeen_ = 0;
    double seconds_ = 0.0;
    double nextCheck_ = 0.0;
    bool cutShort_ = false;
    std::int64_t recordedAt_ = 0;
    std::chrono::steady_clock::time_point lastKeep_;
};

}  // namespace sr::replay
