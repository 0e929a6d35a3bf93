#include "camera/ChaseCamera.h"

#include <cmath>

#include "aircraft/PlaneController.h"
#include "battle/BattleState.h"
#include "core/GameObject.h"
#include "core/Input.h"
#include "core/Math.h"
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
    if (!plane) return;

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
}

void ChaseCamera::ResetonLoad() {
    xAng = 0.0f;
    yAng = 0.0f;
    if (sr::GameObject* plane = pl.get()) {
        const float yaw = plane->transform().eulerAngles().y;
        transform().setRotation(sr::slerp(transform().rotation(), sr::euler(5.0f, yaw, 0.0f), 0.05f));
    }
}
