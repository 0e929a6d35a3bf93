#pragma once
// The chase camera rig ("cameraHolder"). Rides on the player's aircraft and turns after its
// heading while the camera child `ca` sits behind and above it; swipes on the free part of
// the screen (or mouse drags in the middle half) look around; while the bomb button is held
// the rig swings to a bomb-aiming view; outside play the camera pulls far out and circles.
#include "core/Behaviour.h"
#include "core/Handle.h"

class ChaseCamera final : public sr::Behaviour {
public:
    // The rig follows the aircraft after the aircraft's own control step in the same late
    // phase, whatever order the two were created in.
    ChaseCamera() { executionOrder = 100; }

    /// Swipe gain.
    float speed = 500.0f;
    /// The followed aircraft: the object tagged "Player", looked for again whenever absent.
    sr::ObjectRef pl;
    /// The camera object under the rig: its local position is the offset, its local Euler
    /// angles the tilt.
    sr::ObjectRef ca;

    void onEnable() override;
    void lateUpdate() override;

    /// One 5 % turn toward a level view along the aircraft's heading, for a restart in place.
    void ResetonLoad();

    bool swiping() const { return isSwipingCamera; }

private:
    /// Turns the rig by the latest swipe sample.
    void turnBySwipe();

    bool isSwipingCamera = false;
    float xAng = 0.0f;
    float yAng = 0.0f;
    bool startedUp_ = false;
};
