#include "aircraft/PlaneController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "battle/BattleState.h"
#include "combat/Bomb.h"
#include "combat/TargetPosition.h"
#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/Input.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/Render.h"
#include "core/Saturating.h"
#include "core/Time.h"
#include "core/UI.h"
#include "core/World.h"
#include "progress/BattleLevel.h"
#include "progress/ProgressStore.h"

namespace {

void shakeCamera(float trauma) {
    if (sr::GameObject* cam = sr::World::current().find("Main Camera"))
        if (auto* shake = cam->getComponent<sr::CameraShake>()) shake->addTrauma(trauma);
}

}  // namespace

void PlaneController::onEnable() {
    if (startedUp_) return;
    startedUp_ = true;

    planeRB = gameObject().getComponent<sr::RigidBody>();
    EngineSound = gameObject().getComponent<sr::SoundEmitter>();
    if (planeRB) planeRB->setUseGravity(false);

    // The manager's rule, so the stats always belong to the model that was copied.
    const ProgressData record = ProgressStore::read();
    const BattleState* gm = BattleState::current.get();
    const std::size_t index = BattleState::planeIndex(record, gm ? &gm->Planes : nullptr);
    if (index < record.aircraft.size()) aircraftData = record.aircraft[index];

    StartPlane();

    // The rig finds and follows the aircraft itself.
    cameraRig = world().find("cameraHolder");
    yAxis = sr::Prefs::getInt("yAxisInverted", -1);
}

float PlaneController::upgradeStat(int k, float fallback) const {
    if (k < 0 || static_cast<std::size_t>(k) >= aircraftData.upgrades.size()) return fallback;
    return static_cast<float>(ProgressRecord::statValue(aircraftData.upgrades[static_cast<std::size_t>(k)]));
}

void PlaneController::StartPlane() {
    if (planeRB) planeRB->setUseGravity(false);

    speed = upgradeStat(0, speed);
    intensity = upgradeStat(1, intensity);
    maxHeight = upgradeStat(2, maxHeight);
    Health = upgradeStat(3, Health);
    fuel = upgradeStat(5, fuel);
    NoOfBomb0 = upgradeStat(6, NoOfBomb0);

    const int level = BattleLevel::fought();
    transform().setPosition(sr::Vec3(static_cast<float>((4 * level + 50) * 5), maxHeight, 20.0f));
    transform().setRotation(sr::euler(0.0f, 0.0f, 0.0f));

    if (auto* smoke = gameObject().getComponent<sr::ParticleEmitter>()) smoke->stop();

    panicking = false;
    HoldButton = false;

    // One drain per aircraft: a restart in place replaces the running one.
    if (drainFuelId_) stopSequence(drainFuelId_);
    drainFuelId_ = startSequence(drainFuel());

    if (auto gm = BattleState::current.get()) {
        if (gm->HealthIndicator) gm->HealthIndicator->setFraction(1.0f);
        // Full health shows no damage: a restart after a loss must not keep the last flash
        // (a hit of 100 or more leaves the screen red, as the flash never fades it).
        if (sr::GameObject* hud = gm->DamageHud.get())
            if (auto* image = hud->getComponent<sr::UIImage>()) image->color.w = 0.0f;
    }
}

void PlaneController::lateUpdate() {
    const float fixedStep = sr::Time::fixedDeltaTime();
    const sr::Input& input = world().input();

    // 1. Forward motion, replacing whatever the physics step left.
    if (Health > 0.0f && planeRB) {
        const float boost = BattleState::currentPowerUp == 3 ? 2000.0f : 600.0f;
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
    RayGoingDownObject = RayGoingDown ? &RayGoingDown.collider->gameObject() : nullptr;
    if (RayGoingDown && RayGoingDown.distance < 20.0f && !panicking &&
        !RayGoingDown.collider->gameObject().compareTag("Bomb")) {
        panicking = true;
        startSequence(SoundPanicAlert());
    }

    // 6. Bomb-impact predictor: where a bomb released now would land, from the fall time
    // sqrt(2d/g) over the height d the probe measured.
    if (auto gm = BattleState::current.get()) {
        if (sr::GameObject* marker = gm->TargetIndicator.get()) {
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
    if (p.y < -50.0f) DecrementHealth(500.0f, "floor");
}

// ---- health and loss ---------------------------------------------------------------------

void PlaneController::DecrementHealth(float Damage, std::string_view cause) {
    const float before = Health;
    if (BattleState::currentPowerUp != 2) Health -= Damage;
    BattleStats::healthLost += before - Health;
    // A hit is felt in the hands, a heavier one harder; the force field still gives a knock.
    if (Damage > 0.0f) world().input().rumble(std::clamp(0.35f + Damage / 40.0f, 0.35f, 1.0f), 0.25f);

    startSequence(showHud());

    const float maximum = maxHealth();
    auto* smoke = gameObject().getComponent<sr::ParticleEmitter>();
    if (smoke) smoke->rate = (maximum - Health) * 0.5f;

    BattleState* gm = BattleState::current.get();
    if (gm) {
        if (!gm->practice) gm->UpdateMoney(sr::saturatingAdd(0, -2LL * sr::saturatingInt(Damage)));
        if (gm->HealthIndicator) gm->HealthIndicator->setFraction(Health / maximum);
    }

    if (smoke) {
        // The threshold is absolute, whatever the aircraft's maximum.
        if (Health < 80.0f) {
            if (!smoke->isPlaying()) smoke->play();
        } else {
            smoke->stop();
        }
    }

    if (Health <= 0.0f && BattleState::CurrentPlayMode == 0) destroyAircraft(cause);
}

sr::Sequence PlaneController::showHud() {
    // Fades from opaque to the health lost, one hundredth every 0.05 s, and stays there.
    for (int i = 100; static_cast<float>(i) > maxHealth() - Health; --i) {
        BattleState* gm = BattleState::current.get();
        sr::GameObject* hud = gm ? gm->DamageHud.get() : nullptr;
        if (auto* image = hud ? hud->getComponent<sr::UIImage>() : nullptr)
            image->color.w = static_cast<float>(i) / 100.0f;
        co_await sr::WaitForSeconds{0.05f};
    }
}

void PlaneController::destroyAircraft(std::string_view cause) {
    // Two contacts of one physics step, or a hit in the frame of a crash, must not lose the
    // aircraft twice (two explosions, two record writes).
    if (gameObject().destroyPending()) return;
    world().input().rumble(1.0f, 0.8f);
    BattleState* gm = BattleState::current.get();
    if (gm && gm->practice) return startOver(*gm, cause);
    if (BattleStats::causeOfLoss.empty()) BattleStats::causeOfLoss = std::string(cause);
    BattleState::showLost(gameObject(), BattleStats::causeOfLoss, planeRB ? planeRB->velocity() : sr::vec3::zero);

    if (gm && gm->tempBuildingExplode)
        world().instantiate(*gm->tempBuildingExplode, transform().position(), sr::identityQuat());
    if (gm) gm->playSlot(3);

    transform().setPosition(transform().position() + sr::Time::fixedDeltaTime() *
                                                         (transform().forward() - transform().up()) * (speed / 20.0f));
    if (gm) {
        gm->ChangePlayMode(2);
        ProgressStore::write(gm->progress);
    }
    if (planeRB) planeRB->setUseGravity(true);
    shakeCamera(0.3f);
    world().destroy(&gameObject());
}

void PlaneController::startOver(BattleState& gm, std::string_view cause) {
    // The crash shows where it happened; then the flight goes on from the start point as a
    // restart would begin it, with no defeat, no record written and nothing paid.
    if (gm.tempBuildingExplode)
        world().instantiate(*gm.tempBuildingExplode, transform().position(), sr::identityQuat());
    gm.playSlot(3);
    shakeCamera(0.3f);
    if (planeRB) planeRB->setVelocity(sr::vec3::zero);
    StartPlane();
    if (gm.onPracticeCrash) gm.onPracticeCrash(cause);
}

void PlaneController::onTriggerEnter(sr::Collider& other) {
    const sr::GameObject& o = other.gameObject();
    if (o.compareTag("terrain")) destroyAircraft("terrain");
    else if (o.compareTag("Water")) destroyAircraft("water");
}

// ---- fuel ------------------------------------------------------------------------------------

sr::Sequence PlaneController::drainFuel() {
    auto showFuel = [this] {
        if (BattleState* gm = BattleState::current.get(); gm && gm->FuelIndicator)
            gm->FuelIndicator->setFraction(fuel / maxFuel());
    };
    // Normal burn: faster the more damaged the aircraft is.
    while (fuel >= 5.0f) {
        fuel -= (1.0f - Health / maxHealth()) / 30.0f + 0.012f;
        showFuel();
        co_await sr::WaitForSeconds{0.1f};
        if (BattleState::CurrentPlayMode != 0) co_await sr::NextFrame{};
    }
    // Reserve: a beep and a little damage every second.
    while (fuel >= 0.0f && fuel < 5.0f) {
        fuel -= 0.03f;
        showFuel();
        if (BattleState* gm = BattleState::current.get()) gm->playSlot(5);
        co_await sr::WaitForSeconds{1.0f};
        DecrementHealth(2.0f, "fuel");
        if (BattleState::CurrentPlayMode != 0) co_await sr::NextFrame{};
    }
    // Only a tank run dry: a practice flight's crash in the reserve refills it on the way.
    if (fuel < 0.0f && BattleState::CurrentPlayMode == 0) DecrementHealth(100.0f, "fuel");
}

// ---- bomb bay ------------------------------------------------------------------------------

sr::GameObject* PlaneController::releaseBomb(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= bombs.size() || !bombs[static_cast<std::size_t>(index)])
        return nullptr;
    sr::GameObject* from = instantiatePos.get();
    const sr::Vec3 at = from ? from->transform().position() : transform().position();
    sr::GameObject* b = world().instantiate(*bombs[static_cast<std::size_t>(index)], at, std::nullopt);
    if (auto* rb = b->getComponent<sr::RigidBody>())
        rb->setVelocity((planeRB ? planeRB->velocity() : sr::vec3::zero) / 1.2f);
    BattleStats::bombDropped();
    return b;
}

sr::Sequence PlaneController::BombDropper(int b_index) {
    while (true) {
        if (!HoldButton) {
            if (sr::Prefs::getInt("LDC", 0) == 1)
                if (sr::GameObject* rig = cameraRig.get())
                    rig->transform().setEulerAngles(sr::Vec3(10.0f, rig->transform().eulerAngles().y, 0.0f));
            HoldButton = false;
            startSequence(BombRefill());
            co_return;
        }
        if (NoOfBomb0 > 0.0f) {
            // Paused with the button held: one more bomb after a frame, then the interval
            // below waits for play to resume.
            if (BattleState::CurrentPlayMode != 0) co_await sr::NextFrame{};
            if (sr::GameObject* b = releaseBomb(b_index)) {
                if (BattleState::currentPowerUp == 1) electrify(*b);
            }
            NoOfBomb0 -= 1.0f;
            BattleState* gm = BattleState::current.get();
            // Divided by 20, not by the capacity: a large bay shows above full after a drop.
            if (gm && gm->bomb0Indicator) gm->bomb0Indicator->setFraction(NoOfBomb0 / 20.0f);
            if (sr::GameObject* predictor = gm ? gm->TargetIndicator.get() : nullptr)
                if (auto* marker = predictor->getComponentInChildren<TargetPosition>()) marker->SpawnMe();
        }
        co_await sr::WaitForSeconds{bomb0DropDelay};
    }
}

void PlaneController::electrify(sr::GameObject& b) {
    if (auto* trail = b.getComponentInChildren<sr::Trail>(true))
        trail->gradient = {sr::Vec4(0.0f, 0.0f, 1.0f, 1.0f), sr::Vec4(1.0f, 0.0f, 0.0f, 0.6f)};
    if (auto* bm = b.getComponent<Bomb>(); bm && bm->bombType == 0) bm->m_blastRadius = 40;
}

sr::Sequence PlaneController::BombRefill() {
    while (!HoldButton) {
        const float capacity = bayCapacity();
        if (NoOfBomb0 >= capacity) co_return;
        NoOfBomb0 += 1.0f;
        if (BattleState* gm = BattleState::current.get(); gm && gm->bomb0Indicator)
            gm->bomb0Indicator->setFraction(NoOfBomb0 / capacity);
        co_await sr::WaitForSeconds{bomb0DropDelay};
    }
}

void PlaneController::DropABomb(int index) { releaseBomb(index); }

// ---- flares and the ground-proximity alert ------------------------------------------------------

sr::Sequence PlaneController::DeployFlares() {
    // Runs on the manager: `this` is touched only while the handle says the aircraft lives.
    const sr::Ref<PlaneController> self(this);
    BattleStats::flareSalvo();
    for (int i = 0; i < kFlaresPerSalvo; ++i) {
        PlaneController* plane = self.get();
        if (!plane || plane->gameObject().destroyPending()) co_return;
        BattleState* gm = BattleState::current.get();
        if (gm && gm->flares) {
            const sr::Transform& t = plane->transform();
            sr::GameObject* flare = sr::World::current().instantiate(*gm->flares, t.position(), sr::identityQuat());
            const float side = sr::Random::range(-10, 10) > 0 ? 1.0f : -1.0f;
            const auto n = static_cast<float>(sr::Random::range(10000, 15000));
            if (auto* rb = flare->getComponent<sr::RigidBody>())
                rb->addForce((t.up() - t.forward() + side * t.right()) * n * sr::Time::deltaTime(),
                             sr::ForceMode::Force);
        }
        co_await sr::WaitForSeconds{0.1f};
    }
}

sr::Sequence PlaneController::SoundPanicAlert() {
    while (true) {
        // The probe is refreshed in every late step, but the object it hit may have gone
        // since (a bomb, a pooled building): read it only through the handle.
        const sr::GameObject* ground = RayGoingDownObject.get();
        if (!RayGoingDown || !ground || RayGoingDown.distance >= 20.0f || ground->compareTag("Bomb")) {
            panicking = false;
            co_return;
        }
        if (BattleState* gm = BattleState::current.get()) gm->playSlot(5);
        co_await sr::WaitForSeconds{RayGoingDown.distance / 40.0f};
    }
}
