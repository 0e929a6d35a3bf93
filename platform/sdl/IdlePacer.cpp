#include "platform/sdl/IdlePacer.h"

#include <algorithm>
#include <cmath>

#include "core/Render.h"
#include "core/World.h"

namespace sr {

ViewPose ViewPose::of(World& world, int width, int height) {
    ViewPose v;
    v.width = width;
    v.height = height;
    if (Camera* cam = Camera::mainOf(world)) {
        cam->drawnPose(v.position, v.rotation);
        v.fieldOfView = cam->drawnFieldOfView(height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f);
        v.farClip = cam->farClip;
    }
    // A replay's free camera, as the renderer takes it.
    if (const World::Presentation& show = world.presentation; show.viewOverride) {
        v.position = show.viewPosition;
        v.rotation = show.viewRotation;
        v.fieldOfView = show.viewFieldOfView;
    }
    return v;
}

bool ViewPose::sameAs(const ViewPose& o) const {
    // A hundredth of a unit, and a hundredth of a degree: well under a pixel at any distance
    // the chase camera keeps (its glide out ends in steps smaller than these).
    constexpr float kMove = 0.01f;
    // Two unit quaternions a small angle a apart differ by about a / 2 (either sign of
    // one of them stands for the same turn): 1.5e-4 is some 0.017 degrees.
    constexpr float kTurn = 1.5e-4f;
    const Vec4 qa(rotation.x, rotation.y, rotation.z, rotation.w), qb(o.rotation.x, o.rotation.y, o.rotation.z, o.rotation.w);
    const float turn = std::min(glm::length(qa - qb), glm::length(qa + qb));
    return width == o.width && height == o.height && glm::length(position - o.position) < kMove && turn < kTurn &&
           std::abs(fieldOfView - o.fieldOfView) < 0.01f && std::abs(farClip - o.farClip) < 0.5f;
}

bool IdlePacer::draw(const Frame& f) {
    const bool moving = havePrevious_ && (!f.view.sameAs(previous_) || f.hud != previousHud_);
    previous_ = f.view;
    previousHud_ = f.hud;
    havePrevious_ = true;
    pending_ = pending_ || f.exposed;
    bool draw = true;
    if (f.idle && drawnOnce_) {
        const double since = f.now - lastDraw_;
        if (since >= kRedrawSeconds) draw = true;
        // (A quarter of a 60 Hz frame's slack: two frames of the cap may come out a little
        // short of a thirtieth of a second.)
        else if (since + 0.004 < kIdleFrameSeconds) draw = false;
        // In the background a gliding camera is not worth following; focused, it is drawn
        // until it settles.
        else draw = pending_ || f.hud != drawnHud_ || (!f.away && !f.view.sameAs(drawn_));
    }
    // Settled: nothing moves, or nobody is looking.
    quiet_ = f.idle && (f.away || !moving);
    if (draw) {
        drawnOnce_ = true;
        lastDraw_ = f.now;
        drawn_ = f.view;
        drawnHud_ = f.hud;
        pending_ = false;
    }
    return draw;
}

double IdlePacer::waitSeconds(double now) const {
    if (!quiet_) return 0.0;
    const double due = lastDraw_ + (pending_ ? kIdleFrameSeconds : kRedrawSeconds);
    return std::max(0.0, due - now);
}

}  // namespace sr
