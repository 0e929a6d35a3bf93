#include "scenes/CrashCamera.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleState.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/World.h"

namespace sr::scenes {

Vec3 CrashCamera::shotPosition(const Vec3& point, float yawDeg, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float yaw = (yawDeg + 55.0f * t) * kDeg2Rad;
    const float distance = 26.0f + 20.0f * t, height = 9.0f + 9.0f * t;
    // Behind the wreck: the heading's back, then a slow turn to the side.
    return point + Vec3(-std::sin(yaw) * distance, height, -std::cos(yaw) * distance);
}

void CrashCamera::begin(const Vec3& point, const Vec3& velocity) {
    if (running_) return;
    running_ = true;
    heldPanel_ = false;
    startedAt_ = world().clock().realtime;
    point_ = point;
    const Vec2 flat(velocity.x, velocity.z);
    yaw_ = glm::length(flat) > 0.5f ? std::atan2(flat.x, flat.y) / kDeg2Rad : 0.0f;
    if (GameObject* cam = world().find("Main Camera")) savedTilt_ = cam->transform().localRotation();
}

void CrashCamera::finish() {
    running_ = false;
    if (GameObject* cam = world().find("Main Camera")) cam->transform().setLocalRotation(savedTilt_);
    // Only the panel this shot held back, and only while the battle still stands lost.
    if (heldPanel_ && BattleState::CurrentPlayMode == 2)
        if (GameObject* panel = defeatPanel.get()) panel->setActive(true);
    heldPanel_ = false;
}

void CrashCamera::lateUpdate() {
    if (!running_) return;
    // A restart or the next level came first: the new battle needs its camera back.
    if (BattleState::CurrentPlayMode != 2) {
        heldPanel_ = false;
        finish();
        return;
    }
    if (GameObject* panel = defeatPanel.get(); panel && panel->activeSelf()) {
        panel->setActive(false);
        heldPanel_ = true;
    }
    const float t = static_cast<float>((world().clock().realtime - startedAt_) / kSeconds);
    if (t >= 1.0f) {
        finish();
        return;
    }
    GameObject* cam = world().find("Main Camera");
    if (!cam) return;
    Vec3 at = shotPosition(point_, yaw_, t);
    // Never under the ground: hills stand around most crash sites.
    RaycastHit hit;
    if (Physics::raycast(at + Vec3(0.0f, 200.0f, 0.0f), Vec3(0.0f, -1.0f, 0.0f), hit, 400.0f) && hit.point.y > at.y - 4.0f)
        at.y = hit.point.y + 4.0f;
    cam->transform().setPosition(at);
    cam->transform().setRotation(lookRotation(point_ + Vec3(0.0f, 2.0f, 0.0f) - at, vec3::up));
}

}  // namespace sr::scenes
