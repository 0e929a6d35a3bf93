#pragma once
// The crash shot: when the aircraft is lost, the camera circles the wreck's explosion for a
// moment before the defeat panel comes up, so a crash reads as a crash and not as a cut to
// MISSION FAILED. The panel waits hidden meanwhile (its keys with it) and shows when the
// shot ends; a battle that moves on first (a restart) ends the shot at once. It moves only
// the camera and holds back only the panel's drawing: what the battle does is unchanged.
// Built for a window only (World::presented).
#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Math.h"

namespace sr::scenes {

class CrashCamera final : public Behaviour {
public:
    /// After the chase camera, whose pose it overrides during the shot.
    CrashCamera() { executionOrder = 200; }

    static constexpr float kSeconds = 1.6f;  ///< real seconds of the shot

    /// The defeat panel it holds back.
    ObjectRef defeatPanel;

    /// Starts the shot around `point`, looking the way the aircraft flew.
    void begin(const Vec3& point, const Vec3& velocity);
    bool running() const { return running_; }
    /// Where the camera stands `t` (0..1) into a shot around `point`: behind the wreck along
    /// the heading `yawDeg`, circling and pulling back as the shot goes on.
    static Vec3 shotPosition(const Vec3& point, float yawDeg, float t);

    void lateUpdate() override;

private:
    void finish();
    bool running_ = false;
    bool heldPanel_ = false;
    double startedAt_ = 0.0;
    Vec3 point_{0.0f};
    float yaw_ = 0.0f;
    Quat savedTilt_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace sr::scenes
