#pragma once
// Where the tutorial's next ring goes. A new player must be able to fly through every ring
// at the aircraft's own pace: each one is set ahead of the aircraft, within a comfortable
// turn, at a height the aircraft can climb or dive to on the way at half stick, with the
// ground well below its rim and below the straight way there, under the ceiling and inside
// the play area. The draws come from the global generator, so a seed gives the same course.
#include <functional>

#include "core/Math.h"

struct RingCourse {
    /// How the aircraft flies when the ring is placed.
    struct Flight {
        sr::Vec3 position{0.0f};
        float yawDeg = 0.0f;     ///< heading, degrees (0 = +z, 90 = +x)
        float speed = 13.0f;     ///< units per second
        float pitchDeg = 10.0f;  ///< nose up or down at full stick
        float ceiling = 200.0f;  ///< highest the aircraft flies
    };
    /// Height of the highest solid surface at (x, z) (terrain, water, a tree), or a large
    /// negative number where there is none.
    using Ground = std::function<float(float x, float z)>;

    /// Radius of the ring model, and the clearance kept under its rim and under the way there.
    static constexpr float kRingRadius = 12.0f;
    static constexpr float kClearance = 14.0f;
    /// Rings stay this far inside the square the aircraft is turned back at (880).
    static constexpr float kPlayArea = 760.0f;
    /// Distances ahead: the first ring (given time for the first two instructions), the rest.
    static constexpr float kFirstMin = 150.0f, kFirstMax = 185.0f;
    static constexpr float kNextMin = 100.0f, kNextMax = 150.0f;
    /// Bearing off the nose: the first ring almost straight ahead, the rest to either side.
    static constexpr float kFirstBearing = 12.0f;
    static constexpr float kNextBearingMin = 10.0f, kNextBearingMax = 45.0f;
    /// Share of the full-stick height change over the distance that a ring may ask for.
    static constexpr float kHeightShare = 0.45f;

    /// The unit direction of a heading (degrees, 0 = +z, 90 = +x) on the ground.
    static sr::Vec3 heading(float yawDeg);
    /// The centre of the ring after `taken` rings (0 for the first).
    static sr::Vec3 next(const Flight& flight, const Ground& ground, int taken);
    /// Height the aircraft can gain or lose over `distance` flown at full stick.
    static float reach(const Flight& flight, float distance);
    /// Lowest centre for a ring at (x, z): the highest ground under its rim plus the radius
    /// and the clearance.
    static float lowest(const Ground& ground, float x, float z);
    /// True when the straight way from `from` to `to` keeps the clearance over the ground.
    static bool clearWay(const Ground& ground, const sr::Vec3& from, const sr::Vec3& to);
};
