#pragma once
// Watching a replay in a window. The replay's battle runs in a world of its own beside the
// one it was started from, which waits untouched, on a Stage that keeps the player's files
// and settings out of its reach; a second small world carries the controls, drawn over it.
// The viewer plays at 0.25× to 8×, pauses, seeks anywhere, and looks through the battle's
// own camera or a free one: orbiting the aircraft, following it, or following its newest bomb.
//
// A seek plays the battle on unseen from the nearest point it can start from: the replay's
// start, the battle on show, or one of a few more battles of the same replay kept waiting
// at points along it (keyframes). The viewer leaves a battle it seeks away from waiting where
// it was, and plays new keyframes into place in the time a frame leaves spare, so that no
// point of the replay lies far from one. Each battle keeps the program-wide state it runs on
// (the game's class-level state, its copy of the files and settings, the random generator)
// while another one runs.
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
        /// Real seconds of the replay between keyframes.
        double keyframeSpacing = 120.0;
    };
    /// Keyframes kept at most (each is a whole battle in memory).
    static constexpr std::size_t kMostKeyframes = 4;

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
    /// Plays keyframes into place for up to `seconds` of wall time (frame() gives it what a
    /// frame leaves spare); true once every stretch of the replay has one.
    bool prepareSeeks(double seconds);
    /// The points keyframes wait at now, in real seconds of the replay.
    std::vector<double> keyframes() const;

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
    World& replayWorld();
    World& controlsWorld() { return *controls_; }
    const Player& player() const;

    // ---- the game's request -------------------------------------------------------------
    struct Request {
        std::shared_ptr<const Replay> replay;
        std::uint32_t startFrame = 0;
    };
    static void request(Request r);
    static std::optional<Request> takeRequest();

private:
    struct Session;
    std::unique_ptr<Session> newSession();
    void makeLive(Session& s);
    void drop(std::unique_ptr<Session> s);
    void park(std::unique_ptr<Session> s);
    void playUnseen(Session& s, std::uint32_t untilFrame, double untilSeconds);
    void stepOnce(Session& s);
    void present(float realSeconds);

    Setup setup_;
    std::vector<double> chapterStarts_;
    // Declared in the order they must go: the battles first, the stage (which puts the
    // player's state back) last.
    std::unique_ptr<Stage> stage_;
    std::unique_ptr<Session> shown_;
    std::vector<std::unique_ptr<Session>> parked_;
    std::unique_ptr<Session> builder_;  // a keyframe on its way into place
    double builderTarget_ = 0.0;
    Session* live_ = nullptr;  // whose program-wide state is in place now
    std::unique_ptr<World> controls_;

    bool paused_ = false;
    std::size_t speedIndex_ = 2;
    double budget_ = 0.0;
    std::optional<double> pendingSeek_;
    bool done_ = false;
    std::string message_;
    bool toldDivergence_ = false;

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
