#pragma once
// Shows the aircraft's speed around the chase camera, for the look only: the field of view
// widens as the aircraft goes faster (the speed power-up, a faster aircraft) and a little
// in a dive, and streaks of air rush past the lens (WindStreaks on the same object), denser
// the faster it flies. Sits on the camera object; reads the aircraft's velocity, writes only
// Camera::fieldOfViewOffset and the streaks. Outside play both fade away.
#include "core/Behaviour.h"
#include "core/Handle.h"

class SpeedCues : public sr::Behaviour {
public:
    // After the chase rig, which has just placed the camera.
    SpeedCues() { executionOrder = 110; }

    /// Degrees the view widens at `fastSpeed` and above, over its width at `cruiseSpeed`.
    float widenAtFast = 10.0f;
    /// Degrees more in a steep dive.
    float widenInDive = 3.0f;
    /// Units per second: the ordinary aircraft's speed, and a fast one (the speed power-up).
    float cruiseSpeed = 12.0f;
    float fastSpeed = 42.0f;
    /// Streak opacity at cruise speed (full at fastSpeed).
    float streaksAtCruise = 0.7f;

    /// The widening wanted at `speed` (units per second) and a fall of `sink` units per
    /// second, in degrees.
    float widening(float speed, float sink) const;

    void lateUpdate() override;

private:
    sr::ObjectRef plane_;
};
