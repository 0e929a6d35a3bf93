#include "tutorial/RingCourse.h"

#include <algorithm>
#include <cmath>

#include "core/Random.h"

namespace {

// Draws in the order distance, bearing, side, height: one course per seed.
constexpr int kTries = 64;
// After this many tries the ring may lie anywhere round the aircraft: one flying straight
// out of the play area (or at a wall of hills) has nothing ahead that fits.
constexpr int kTriesAhead = 32;

}  // namespace

sr::Vec3 RingCourse::heading(float yawDeg) {
    const float y = yawDeg * sr::kDeg2Rad;
    return sr::Vec3(std::sin(y), 0.0f, std::cos(y));
}

float RingCourse::reach(const Flight& flight, float distance) {
    return distance * std::tan(std::clamp(flight.pitchDeg, 0.0f, 60.0f) * sr::kDeg2Rad);
}

float RingCourse::lowest(const Ground& ground, float x, float z) {
    float top = ground(x, z);
    const float rim = kRingRadius + 2.0f;
    for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * 45.0f * sr::kDeg2Rad;
        top = std::max(top, ground(x + rim * std::cos(a), z + rim * std::sin(a)));
    }
    return top + kRingRadius + kClearance;
}

bool RingCourse::clearWay(const Ground& ground, const sr::Vec3& from, const sr::Vec3& to) {
    // From a quarter of the way on (the aircraft needs a moment to change its height), every
    // few units: a hilltop between two samples must not slip through.
    constexpr float kStep = 6.0f;
    const float length = glm::length(sr::Vec2(to.x - from.x, to.z - from.z));
    const int samples = std::max(4, static_cast<int>(std::ceil(0.75f * length / kStep)));
    for (int k = 0; k <= samples; ++k) {
        const float t = 0.25f + 0.75f * static_cast<float>(k) / static_cast<float>(samples);
        const sr::Vec3 p = from + (to - from) * t;
        if (ground(p.x, p.z) + kClearance > p.y) return false;
    }
    return true;
}

sr::Vec3 RingCourse::next(const Flight& flight, const Ground& ground, int taken) {
    const bool first = taken <= 0;
    const sr::Vec3 p = flight.position;
    const float top = flight.ceiling - kRingRadius - 4.0f;
    sr::Vec3 best = p + heading(flight.yawDeg) * kNextMax;
    float bestMiss = 1e30f;
    for (int i = 0; i < kTries; ++i) {
        const float distance = first ? sr::Random::range(kFirstMin, kFirstMax) : sr::Random::range(kNextMin, kNextMax);
        float bearing = first ? sr::Random::range(-kFirstBearing, kFirstBearing)
                              : sr::Random::range(kNextBearingMin, kNextBearingMax);
        if (i >= kTriesAhead) bearing = sr::Random::range(kNextBearingMin, 180.0f);
        if (!first && sr::Random::value() < 0.5f) bearing = -bearing;
        const float share = sr::Random::range(-1.0f, 1.0f) * (first ? 0.3f : 1.0f);

        const sr::Vec3 flat = p + heading(flight.yawDeg + bearing) * distance;
        const float can = reach(flight, distance);
        const float low = lowest(ground, flat.x, flat.z);
        const float y = std::min(std::max(p.y + share * kHeightShare * can, low), top);
        const sr::Vec3 at(flat.x, y, flat.z);

        float miss = 0.0f;
        const float outside = std::max(std::abs(at.x), std::abs(at.z)) - kPlayArea;
        if (outside > 0.0f) miss += 100.0f + outside;
        if (y < low) miss += 10.0f * (low - y);
        // Reachable with some stick to spare: the whole turn-in is not spent climbing.
        miss += std::max(0.0f, std::abs(y - p.y) - 0.8f * can);
        if (!clearWay(ground, p, at)) miss += 50.0f;
        if (miss <= 0.0f) return at;
        if (miss < bestMiss) {
            bestMiss = miss;
            best = at;
        }
    }
    return best;
}
