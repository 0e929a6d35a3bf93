#pragma once
// Decides, frame by frame, whether a window whose picture hardly changes draws at all. Paused
// (game time frozen) or in the background, a battle shows the same overview frame after
// frame, and a software rasteriser spent two cores redrawing it: more than playing. Then a
// picture is drawn only when something in it changed (the HUD, the window's contents, on a
// focused window also the camera still gliding out), at most kIdleFrameSeconds apart, and
// otherwise again every kRedrawSeconds; once the picture has settled the loop sleeps until
// an event or the next picture is due. Free of SDL and GL, so that its rules can be tested
// on their own.
#include <cstdint>

#include "core/Math.h"

namespace sr {

class World;

/// What a picture is drawn from: enough to tell whether the view moved.
struct ViewPose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 0.0f;
    float farClip = 0.0f;
    int width = 0, height = 0;  ///< pixels drawn

    /// The world's view as the renderer draws it (the main camera tagged "MainCamera", else
    /// the first live one, or a replay's free camera; a default pose without any).
    static ViewPose of(World& world, int width, int height);
    /// Closer than a fraction of a pixel's movement on screen.
    bool sameAs(const ViewPose& other) const;
};

class IdlePacer {
public:
    /// The most pictures an idle window draws a second, for events and a gliding camera.
    static constexpr double kIdleFrameSeconds = 1.0 / 30.0;
    /// A still idle picture is drawn again this often, for what changes without the camera
    /// moving (the HUD's real-time countdowns, the water and cloud drift).
    static constexpr double kRedrawSeconds = 0.5;

    struct Frame {
        double now = 0.0;     ///< seconds, any steady clock
        bool idle = false;    ///< game time frozen, or the window in the background
        bool away = false;    ///< the window in the background (a gliding camera is not waited for)
        bool exposed = false; ///< the window lost its contents (uncovered, resized)
        std::uint64_t hud = 0;  ///< fingerprint of the HUD's picture
        ViewPose view;
    };

    /// Whether this frame is drawn; remembers what was drawn.
    bool draw(const Frame& f);
    /// How long the next frame may wait for an event before it starts: 0 unless the
    /// window is idle and its picture settled.
    double waitSeconds(double now) const;

private:
    bool drawnOnce_ = false;
    bool pending_ = false;  // contents lost and not yet drawn again
    bool quiet_ = false;
    double lastDraw_ = 0.0;
    ViewPose drawn_, previous_;
    std::uint64_t drawnHud_ = 0, previousHud_ = 0;
    bool havePrevious_ = false;
};

}  // namespace sr
