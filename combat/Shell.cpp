#include "combat/Shell.h"

#include "battle/BattleState.h"
#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "combat/PlayerAircraft.h"
#include "combat/Projectile.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Render.h"
#include "core/Time.h"
#include "core/World.h"
#include "progress/BattleLevel.h"

using projectile::ownerOf;
using projectile::shakeCamera;

float Shell::muzzleSpeed(int level, float fixedStep) {
    return static_cast<float>(600 * level + 5000) * fixedStep;
}

void Shell::start() {
    transform().setParent(nullptr, true);
    // One step of the acceleration (600 × level + 5000) along the nose. Applied as the
    // acceleration itself, so the body gains (600 × level + 5000) × step: 112 units per
    // second at level 1, enough to carry it across the launcher's range of 105 in its
    // second of life. (Scaling it by the step once more would leave it crawling at two
    // units a second, short of anything it is fired at.)
    if (auto* rb = gameObject().getComponent<sr::RigidBody>()) {
        const int level = BattleLevel::fought();
        rb->addForce(transform().forward() * static_cast<float>(600 * level + 5000), sr::ForceMode::Acceleration);
    }
    invoke([this] { DestroyShell(); }, kLifetime);
}

void Shell::onTriggerEnter(sr::Collider& other) {
    if (gone_) return;  // already spent in an earlier contact of this step
    const float damage = Damage + 3.0f * static_cast<float>(BattleLevel::fought());
    if (PlayerAircraft* plane = ownerOf<PlayerAircraft>(other)) {
        shakeCamera(0.1f);
        plane->DecrementHealth(damage, "bullet");
        DestroyShell();
    }
    // Each test that matches applies (an object is at most one of these in practice).
    if (GroundVehicle* vehicle = ownerOf<GroundVehicle>(other)) {
        shakeCamera(0.1f);
        vehicle->decrementHealth(damage);
        DestroyShell();
    }
    GroundTarget* target = ownerOf<GroundTarget>(other);
    if (target && target->gameObject().compareTag("Friendly")) {
        shakeCamera(0.1f);
        target->DoDamage(damage);
        DestroyShell();
    }
}

void Shell::DestroyShell() {
    if (gone_) return;
    gone_ = true;
    projectile::burst(gameObject(), &BattleState::tempBulletExplodeParticle, 2);
    world().destroy(&gameObject());
}
