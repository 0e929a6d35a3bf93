#include "aircraft/PlaneController.h"

#include <cmath>

#include "battle/GameManager_S.h"
#include "camera/m_cameraController.h"
#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/Input.h"
#include "core/Prefs.h"
#include "core/Render.h"
#include "core/Time.h"
#include "core/UI.h"
#include "core/World.h"
#include "menu/StartMenuWorkshop.h"

void PlaneController::onEnable() {
    if (startedUp_) return;
    startedUp_ = true;

    planeRB = gameObject().getComponent<sr::RigidBody>();
    EngineSound = gameObject().getComponent<sr::SoundEmitter>();
    if (planeRB) planeRB->setUseGravity(false);

    // Same rule as the manager's choice of template: an entry the record lacks means the
    // first aircraft.
    const toSave record = StartMenuWorkshop::ReadFromJSON();
    const int selected = record.SelectedPlane;
    if (selected >= 0 && static_cast<std::size_t>(selected) < record.AllUpgrades.size())
        myDetails = record.AllUpgrades[static_cast<std::size_t>(selected)];
    else if (!record.AllUpgrades.empty())
        myDetails = record.AllUpgrades[0];

    StartPlane();

    if (sr::GameObject* holder = world().find("cameraHolder")) {
        cc = holder->getComponent<m_cameraController>();
        if (cc) cc->pl = &gameObject();
    }
    yAxis = sr::Prefs::getInt("yAxisInverted", -1);
}

float PlaneController::stat(int k, float fallback) const {
    if (k < 0 || static_cast<std::size_t>(k) >= myDetails.Saddas.size()) return fallback;
    return static_cast<float>(ProgressRecord::statValue(myDetails.Saddas[static_cast<std::size_t>(k)]));
}

void PlaneController::StartPlane() {
    if (planeRB) planeRB->setUseGravity(false);

    speed = stat(0, speed);
    intensity = stat(1, intensity);
    maxHeight = stat(2, maxHeight);
    Health = stat(3, Health);
    fuel = stat(5, fuel);
    NoOfBomb0 = stat(6, NoOfBomb0);

    const int level = sr::Prefs::getInt("Level", 0);
    transform().setPosition(sr::Vec3(static_cast<float>((4 * level + 50) * 5), maxHeight, 20.0f));
    transform().setRotation(sr::euler(0.0f, 0.0f, 0.0f));

    if (auto* smoke = gameObject().getComponent<sr::ParticleEmitter>()) smoke->stop();

    panikingAlready = false;
    HoldButton = false;

    // One drain per aircraft: a restart in place replaces the running one.
    if (drainFuelId_) stopSequence(drainFuelId_);
    drainFuelId_ = startSequence(drainFuel());

    if (auto gm = GameManager_S::thisgam.get(); gm && gm->HealthIndicator) gm->HealthIndicator->setFraction(1.0f);
}

void PlaneController::lateUpdate() {
    const float fixedStep = sr::Time::fixedDeltaTime();
    const sr::Input& input = world().input();

    // 1. Forward motion, replacing whatever the physics step left.
    if (Health > 0.0f && planeRB) {
        const float boost = GameManager_S::currentPowerUp == 3 ? 2000.0f : 600.0f;
        planeRB->setVelocity(transform().forward() * (speed + boost) * fixedStep);
    }

    // 2. Steering: the stick sets pitch and bank outright; only a stick outside the dead zone
    // turns the heading, by a fixed amount per frame.
    const float V = input.getAxis("Vertical");
    const float H = input.getAxis("Horizontal");
    float y = transform().eulerAngles().y;
    if (std::abs(V) > 0.2f || std::abs(H) > 0.2f) y += H * intensity * 0.05f;
    transform().setEulerAngles(sr::Vec3(V * static_cast<float>(yAxis) * intensity, y, -H * intensity));

    // 3. Engine note.
    if (EngineSound) EngineSound->pitch = 1.0f - 0.5f * std::abs(H + V);

    // 4. Bomb button: the first frame it is down starts one bombing run.
    const bool pressed = input.getKey("f") || input.getButton("B0");
    if (pressed && !HoldButton) {
        HoldButton = true;
        startSequence(BombDropper(0));
    } else if (!pressed) {
        HoldButton = false;
    }

    // 5. Ground-proximity probe.
    sr::Physics::raycast(transform().localPosition(), sr::vec3::down, RayGoingDown, -1.0f);
    if (!RayGoingDown) RayGoingDown = sr::RaycastHit{};
    if (RayGoingDown && RayGoingDown.distance < 20.0f && !panikingAlready &&
        !RayGoingDown.collider->gameObject().compareTag("Bomb")) {
        panikingAlready = true;
        startSequence(SoundPanicAlert());
    }

    // 6. Bomb-impact predictor: where a bomb released now would land, from the fall time
    // sqrt(2d/g) over the height d the probe measured.
    if (auto gm = GameManager_S::thisgam.get()) {
        if (sr::GameObject* marker = gm->TargerIndicator.get()) {
            const sr::Vec3 v = planeRB ? planeRB->velocity() : sr::vec3::zero;
            const float d = RayGoingDown.distance;
            marker->transform().setPosition(transform().position() + transform().forward() +
                                            v * fixedStep * std::sqrt(0.204f * d) * 38.0f);
        }
    }

    // 7.
    CheckIfInside();
}

void PlaneController::CheckIfInside() {
    const sr::Vec3 p = transform().position();
    if (p.x < -880.0f || p.z < -880.0f || p.x > 880.0f || p.z > 880.0f)
        transform().lookAt(sr::Vec3(0.0f, 50.0f, 0.0f), transform().up());
    if (p.y > 2.0f * maxHeight) transform().setPosition(sr::Vec3(p.x, 2.0f * maxHeight, p.z));
    if (p.y < -50.0f) DecrementHealth(500.0f);
}

void PlaneController::DecrementHealth(float Damage) {
    // Minimal for now: only the health drops. The force-field exemption, the damage flash,
    // smoke, the money charge, the health bar and the loss of the aircraft are still to come
    // with the damage work.
    Health -= Damage;
}

sr::Sequence PlaneController::drainFuel() {
    // Stub: the fuel burn, reserve beeps and starvation damage land with the consumables
    // work. It idles so that "one drain per aircraft" already holds.
    while (true) co_await sr::WaitForSeconds{0.1f};
}

sr::Sequence PlaneController::BombDropper(int /*b_index*/) {
    // Stub: dropping bombs from the bay while the button is held, and the refill after it,
    // land with the consumables work.
    co_return;
}

sr::Sequence PlaneController::SoundPanicAlert() {
    // Stub: the ground-proximity beeps land with the consumables work; until then the alert
    // ends at once and may be raised again by the next probe.
    panikingAlready = false;
    co_return;
}
