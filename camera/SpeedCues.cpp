#include "camera/SpeedCues.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleState.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Render.h"
#include "core/Time.h"
#include "core/World.h"

namespace {

// Per second of real time: the view settles within a second, and goes on settling while
// the game is paused (the pulled-out view gets its own width back).
constexpr float kFollowRate = 3.0f;

}  // namespace

float SpeedCues::widening(float speed, float sink) const {
    const float fast = std::clamp((speed - cruiseSpeed) / std::max(fastSpeed - cruiseSpeed, 1e-3f), 0.0f, 1.0f);
    // A full dive at cruise sinks about a sixth of the speed.
    const float dive = std::clamp(sink / std::max(speed * 0.17f, 1e-3f), 0.0f, 1.0f);
    return widenAtFast * fast + widenInDive * dive;
}

void SpeedCues::lateUpdate() {
    sr::Camera* cam = gameObject().getComponent<sr::Camera>();
    auto* streaks = gameObject().getComponent<sr::WindStreaks>();
    if (!plane_) plane_ = world().findWithTag("Player");
    sr::Vec3 velocity{0.0f};
    if (sr::GameObject* p = plane_.get())
        if (const auto* rb = p->getComponent<sr::RigidBody>()) velocity = rb->velocity();
    const bool playing = BattleState::CurrentPlayMode == 0 && plane_;
    const float speed = glm::length(velocity);
    const float follow = 1.0f - std::exp(-kFollowRate * sr::Time::unscaledDeltaTime());
    if (cam) {
        const float want = playing ? widening(speed, -velocity.y) : 0.0f;
        cam->fieldOfViewOffset += (want - cam->fieldOfViewOffset) * follow;
        if (std::abs(want - cam->fieldOfViewOffset) < 0.005f) cam->fieldOfViewOffset = want;
    }
    if (streaks) {
        const float fast = std::clamp((speed - cruiseSpeed) / std::max(fastSpeed - cruiseSpeed, 1e-3f), 0.0f, 1.0f);
        const float want = playing && speed > 1.0f ? streaksAtCruise + (1.0f - streaksAtCruise) * fast : 0.0f;
        streaks->strength += (want - streaks->strength) * follow;
        if (streaks->strength < 0.01f && want == 0.0f) streaks->strength = 0.0f;
        if (playing) streaks->wind = -velocity;
    }
}
