#pragma once
// Watching a replay in a window. The replay's battle runs in a world of its own beside the
// one it was started from, which waits untouched, on a Stage that keeps the player's files
// and settings out of its reach; a second small world carries the controls, drawn over it.
// The viewer plays at 0.25× to 8×, pauses, seeks anywhere (forward by playing on unseen,
// back by playing again from the start unseen), and looks through the battle's own camera or
// a free one: orbiting the aircraft, following it, or following its newest bomb.
//
// The game asks for a replay with request(); the app opens a viewer on it after the frame
// and runs the viewer's frames in place of the game's until it is done.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Platform.h"
#include "core/World.h"
#include "replay/Player.h"
#include "replay/Replay.h"

namespace sr::replay {

class Viewer {
public:
    enum class View { Battle, Orbit, Follow, Bombs };
    static constexpr std::array<float, 6> kSpeeds{0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};

    struct Setup {
        std::shared_ptr<const Replay> replay;
        /// Where watching begins (the start of the battle just played, say); the frames
        /// before it are played unseen.
        std::uint32_t startFrame = 0;
        /// Registers the scenes a replay may build into its world.
        std::function<void(World&)> registerScenes;
        /// Gives the replay's world its physics; what it returns keeps the physics alive
        /// (it goes after the world).
        std::function<std::shared_ptr<void>(World&)> attachPhysics;
        /// Builds the controls into the controls' world, wired to this viewer.
        std::function<void(World&, class Viewer&)> buildControls;
        /// Keeps the player's own data-directory files away from the replay; off only in
        /// checks that run without any.
        bool stage = true;
    };

    /// How a frame of the viewer went.
    enum class Outcome { Watching, Done, Quit };

    explicit Viewer(Setup setup);
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    /// One window frame: the controls take the platform's input and run, the replay moves on
    /// by the real time times the speed, and it is drawn with the controls over it.
    Outcome frame(Platform& platform);
    /// Moves the replay on by `realSeconds` at the current speed, without drawing (the part
    /// of frame() after the controls; for checks and benchmarks).
    void advance(float realSeconds);

    // ---- what the controls do ---------------------------------------------------------
    void togglePause() { paused_ = !paused_; }
    bool paused() const { return paused_; }
    void faster();
    void slower();
    float speed() const { return kSpeeds[speedIndex_]; }
    /// Seeks to `seconds` of real time from the start (clamped to the replay): at once when
    /// the pointer is up, else once it is let go (a drag along the timeline ends in one seek).
    void seek(double seconds);
    void seekBy(double seconds) { seek(position() + seconds); }
    /// Goes to `seconds` now, however far back.
    void seekNow(double seconds);
    double position() const;
    double length() const { return setup_.replay->seconds; }
    bool atEnd() const;
    void nextView();
    View view() const { return view_; }
    static const char* viewName(View v);
    /// Turns the orbiting camera (degrees across and up) and moves it in or out (factor).
    void orbit(Vec2 degrees);
    void zoom(float factor);
    void exit() { done_ = true; }
    bool done() const { return done_; }
    /// What the viewer has to say: the replay went its own way, it was saved...
    const std::string& message() const { return message_; }
    void say(std::string text) { message_ = std::move(text); }
    /// Saves the replay under the player's name (see ReplayStore::save); says how it went.
    bool save(const std::string& name);
    /// A name to offer for saving: the battle's level, kind and date.
    std::string suggestedName() const;
    /// Where each battle of the replay begins, in seconds from the start.
    const std::vector<double>& chapterStarts() const { return chapterStarts_; }
    const Replay& replay() const { return *setup_.replay; }
    World& replayWorld() { return *world_; }
    World& controlsWorld() { return *controls_; }
    const Player& player() const { return *player_; }

    // ---- the game's request -------------------------------------------------------------
    struct Request {
        std::shared_ptr<const Replay> replay;
        std::uint32_t startFrame = 0;
    };
    static void request(Request r);
    static std::optional<Request> takeRequest();

private:
    void build();
    void playUnseen(std::uint32_t untilFrame, double untilSeconds);
    void stepOnce();
    void present(float realSeconds);

    Setup setup_;
    std::vector<double> chapterStarts_;
    // Declared in the order they must go: the worlds first, their physics next, the stage
    // (which puts the player's state back) last.
    std::unique_ptr<Stage> stage_;
    std::shared_ptr<void> physics_;
    std::unique_ptr<Player> player_;
    std::unique_ptr<World> world_;
    std::unique_ptr<World> controls_;

    bool paused_ = false;
    std::size_t speedIndex_ = 2;
    double budget_ = 0.0;
    std::optional<double> pendingSeek_;
    bool done_ = false;
    std::string message_;
    bool toldDivergence_ = false;
    float gameVolume_ = 1.0f;

    View view_ = View::Battle;
    float orbitYaw_ = 30.0f, orbitPitch_ = 25.0f, orbitDistance_ = 90.0f;
    bool orbitTouched_ = false;
    Vec3 eye_{0.0f}, look_{0.0f};
    bool eyeSet_ = false;
    Vec3 lastPlane_{0.0f, 100.0f, 0.0f};
    Vec3 lastBlast_{0.0f};
    float bombGone_ = 10.0f;
};

}  // namespace sr::replay
