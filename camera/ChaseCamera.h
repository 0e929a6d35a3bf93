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

    /// Keeps the aircraft in sight for the look only: the line from the aircraft out to the
    /// camera is cast, and where ground, water, a tree or anything solid stands on it the
    /// camera is drawn short of it (Camera::viewOffset on `ca`'s camera), never nearer than
    /// `closestPull` to the aircraft; once the line is clear again it glides back out. The
    /// rig and `ca` keep the places the rules above give them. Runs at the end of every late
    /// step of a world that is drawn (World::presented); a view that places `ca` itself (a
    /// replay's, a crash camera) can call it after.
    void keepAircraftInView();
    /// World units: the nearest the drawn camera comes to the aircraft, and how far short of
    /// what it would meet it stops.
    float closestPull = 6.0f;
    float pullMargin = 2.5f;
    /// Per second of real time: how quickly a pulled-in camera goes back out.
    float pullReturnRate = 2.5f;

private:
    /// Turns the rig by the latest swipe sample.
    void turnBySwipe();

    bool isSwipingCamera = false;
    float xAng = 0.0f;
    float yAng = 0.0f;
    bool startedUp_ = false;
    float pullShort_ = 0.0f;  // how far short of the camera the drawn one stands
};
