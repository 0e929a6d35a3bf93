#include "camera/ChaseCamera.h"

#include <cmath>

#include "aircraft/PlaneController.h"
#include "battle/BattleState.h"
#include "core/GameObject.h"
#include "core/Input.h"
#include "core/Math.h"
#include "core/Physics.h"
#include "core/Prefs.h"
#include "core/Render.h"
#include "core/Time.h"
#include "core/World.h"

namespace {

const sr::Vec3 kPlayOffset{0.0f, 15.0f, -50.0f};
const sr::Vec3 kOutOfPlayOffset{0.0f, 300.0f, -600.0f};
constexpr float kDeg2RadLiteral = 0.017453292f;

float sensitivity() { return sr::Prefs::getFloat("Senstivity", 1.0f); }

}  // namespace

void ChaseCamera::onEnable() {
    if (startedUp_) return;
    startedUp_ = true;
    pl = world().findWithTag("Player");
    if (sr::Camera* cam = sr::Camera::main()) cam->farClip = sr::Prefs::getFloat("RenderDistance", 650.0f);
}

void ChaseCamera::turnBySwipe() {
    const sr::Vec3 e = transform().eulerAngles();
    // The pitch is deliberately unclamped; the roll always goes back to 0.
    transform().setEulerAngles(sr::Vec3(e.x - yAng, e.y + xAng, 0.0f));
}

void ChaseCamera::lateUpdate() {
    const sr::Input& input = world().input();
    // The swipe gain uses the physics step although it runs once per frame.
    const float fixedStep = sr::Time::fixedDeltaTime();

    // Step 1: looking around.
    if (input.touchCount() > 0) {
        for (const sr::Touch& touch : input.touches()) {
            if (touch.beganOverUI) continue;
            sr::Vec2 move = touch.scaledDelta(input.screenDpi());
            // Touch pixels count y downwards; the look rule wants the screen's y up, as the
            // mouse axis gives it, so that dragging up looks up either way.
            move.y = -move.y;
            xAng = move.x * speed * sensitivity() * fixedStep;
            yAng = move.y * speed * sensitivity() * fixedStep;
            isSwipingCamera = true;
            turnBySwipe();
        }
    } else {
        const int W = input.screenWidth();
        const int H = input.screenHeight();
        const int quarter = W / 4;
        const float px = input.mousePosition().x;
        if (input.getMouseButton(0) && px > static_cast<float>(quarter) && px < static_cast<float>(W - quarter) &&
            input.getAxis("Horizontal") == 0.0f) {
            xAng = input.getAxis("Mouse X") * speed * sensitivity() * static_cast<float>(W) * kDeg2RadLiteral * fixedStep;
            yAng = input.getAxis("Mouse Y") * speed * sensitivity() * static_cast<float>(H) * kDeg2RadLiteral * fixedStep;
            isSwipingCamera = true;
            turnBySwipe();
        } else {
            isSwipingCamera = false;
        }
    }

    // Step 2: play state.
    sr::GameObject* cam = ca.get();
    if (BattleState::CurrentPlayMode != 0) {
        // Yaw is applied last, so turning about the world's up axis only grows the yaw.
        transform().rotate(sr::Vec3(0.0f, 40.0f * sr::Time::deltaTime(), 0.0f), sr::Space::World);
        if (cam) cam->transform().setLocalPosition(sr::slerp(cam->transform().localPosition(), kOutOfPlayOffset, 0.05f));
    } else if (cam) {
        cam->transform().setLocalPosition(sr::slerp(cam->transform().localPosition(), kPlayOffset, 0.05f));
    }

    // A new aircraft (a restart after a loss, or one placed after the rig started) is
    // picked up here, before the rig first follows it.
    if (!pl) pl = world().findWithTag("Player");
    sr::GameObject* plane = pl.get();
    if (!plane) {
        keepAircraftInView();
        return;
    }

    // Step 3: follow the aircraft's heading.
    if (BattleState::CurrentPlayMode == 0) {
        const PlaneController* pc = plane->getComponent<PlaneController>();
        const bool hold = pc && pc->HoldButton;
        sr::Camera* view = sr::Camera::main();
        const float yaw = plane->transform().eulerAngles().y;
        if (!isSwipingCamera && !hold) {
            // The quaternion's x and z read as degrees keep the target within about a
            // degree of level: the rig never takes up the aircraft's pitch or bank.
            const sr::Quat q = plane->transform().rotation();
            transform().setRotation(sr::slerp(transform().rotation(), sr::euler(q.x, yaw, q.z), 0.05f));
            if (cam)
                cam->transform().setLocalEulerAngles(
                    sr::slerp(cam->transform().localEulerAngles(), sr::Vec3(18.0f, 0.0f, 0.0f), 0.05f));
            if (view) view->fieldOfView = sr::smoothStep(view->fieldOfView, 40.0f, 0.1f);
        } else if (hold && pc->bomb0ThrowMultiplier < 4.0f) {
            const float rx = transform().rotation().x;
            transform().setRotation(sr::slerp(transform().rotation(), sr::euler(rx + 40.0f, yaw - 50.0f, 0.0f), 0.05f));
            if (cam)
                cam->transform().setLocalEulerAngles(
                    sr::slerp(cam->transform().localEulerAngles(), sr::Vec3(30.0f, 0.0f, 0.0f), 0.05f));
            if (view) view->fieldOfView = sr::smoothStep(view->fieldOfView, 60.0f, 0.1f);
        }
    }

    // Step 4: follow the aircraft's position.
    if (BattleState::CurrentPlayMode == 0)
        transform().setPosition(plane->transform().position());
    else
        transform().setPosition(sr::slerp(transform().position(), plane->transform().position(), 0.01f));

    keepAircraftInView();
}

namespace {

// What hides the aircraft: the ground, the water, trees (triggers around their crowns) and
// anything solid that is not the aircraft itself; pickups, bombs, missiles and flares are
// small triggers that pass.
bool hidesAircraft(const sr::Collider& c, const sr::GameObject& plane) {
    const sr::GameObject& go = c.gameObject();
    if (go.compareTag("terrain") || go.compareTag("Water") || go.compareTag("tree")) return true;
    if (c.isTrigger()) return false;
    for (const sr::Transform* t = &go.transform(); t; t = t->parent())
        if (&t->gameObject() == &plane) return false;
    return true;
}

}  // namespace

void ChaseCamera::keepAircraftInView() {
    // Nothing to keep in sight where nothing is drawn.
    if (!world().presented) return;
    sr::GameObject* cam = ca.get();
    sr::Camera* view = cam ? cam->getComponent<sr::Camera>() : nullptr;
    if (!view) return;
    sr::GameObject* plane = pl.get();
    const sr::Vec3 eye = cam->transform().position();
    const sr::Vec3 pivot = plane ? plane->transform().position() : eye;
    const sr::Vec3 out = eye - pivot;
    const float full = glm::length(out);
    if (!plane || full < 1e-3f) {
        // Nothing to keep in sight: the drawn camera goes back to where the camera is.
        view->viewOffset = sr::vec3::zero;
        pullShort_ = 0.0f;
        return;
    }
    const sr::Vec3 dir = out / full;
    // Cast from the aircraft outwards (a ray starting inside a shape does not see it), past
    // whatever does not hide it.
    float clear = full;
    float travelled = 0.0f;
    for (int i = 0; i < 4; ++i) {
        sr::RaycastHit hit;
        const float left = full + pullMargin - travelled;
        if (left <= 0.0f || !sr::Physics::raycast(pivot + dir * travelled, dir, hit, left)) break;
        const float at = travelled + hit.distance;
        if (hidesAircraft(*hit.collider, *plane)) {
            clear = at - pullMargin;
            break;
        }
        travelled = at + 0.05f;
    }
    // How far short of the camera the drawn one stays: taken in at once (a frame inside a
    // hill is a frame of nothing to see), given back gently. Kept as a shortfall, so that
    // the camera's own glide in and out of the overview goes on unhindered.
    const float nearest = std::min(closestPull, full);
    const float need = full - std::clamp(clear, nearest, full);
    if (need >= pullShort_)
        pullShort_ = need;
    else
        pullShort_ = need + (pullShort_ - need) * std::exp(-pullReturnRate * sr::Time::unscaledDeltaTime());
    pullShort_ = std::min(pullShort_, full - nearest);
    if (pullShort_ < 0.005f) pullShort_ = 0.0f;
    view->viewOffset = -dir * pullShort_;
}

void ChaseCamera::ResetonLoad() {
    xAng = 0.0f;
    yAng = 0.0f;
    if (sr::GameObject* plane = pl.get()) {
        const float yaw = plane->transform().eulerAngles().y;
        transform().setRotation(sr::slerp(transform().rotation(), sr::euler(5.0f, yaw, 0.0f), 0.05f));
    }
}
