#include "core/HitStop.h"

#include <algorithm>

namespace sr {

namespace {

float remaining = 0.0f;
float pace = 1.0f;

}  // namespace

void HitStop::request(float seconds, float speed) {
    if (!(seconds > 0.0f)) return;
    speed = std::clamp(speed, 0.0f, 1.0f);
    pace = remaining > 0.0f ? std::min(pace, speed) : speed;
    remaining = std::max(remaining, seconds);
}

float HitStop::stretch(float wallSeconds) {
    if (remaining <= 0.0f || !(wallSeconds > 0.0f)) return wallSeconds;
    // A frame longer than what is left of the stop runs its rest at the normal pace.
    const float stopped = std::min(wallSeconds, remaining);
    remaining -= stopped;
    if (remaining <= 0.0f) {
        remaining = 0.0f;
        const float p = pace;
        pace = 1.0f;
        return stopped * p + (wallSeconds - stopped);
    }
    return stopped * pace + (wallSeconds - stopped);
}

bool HitStop::active() { return remaining > 0.0f; }

void HitStop::clear() {
    remaining = 0.0f;
    pace = 1.0f;
}

}  // namespace sr
