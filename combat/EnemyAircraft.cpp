#include "combat/EnemyAircraft.h"

#include <algorithm>

#include "battle/BattleState.h"
#include "combat/HealthBar.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/Render.h"
#include "core/Saturating.h"
#include "core/World.h"
#include "progress/BattleLevel.h"
#include "terrain/TerrainChunk.h"

void EnemyAircraft::takeStartingHealth() {
    if (healthTaken_) return;
    healthTaken_ = true;
    maxH = Health;
}

void EnemyAircraft::start() {
    sr::World& w = world();
    m_rb = gameObject().getComponent<sr::RigidBody>();
    pl = w.findWithTag("Player");
    if (auto* smoke = gameObject().getComponent<sr::ParticleEmitter>()) smoke->stop();
    takeStartingHealth();

    // Enemy aircraft are not pooled, and neither is their bar.
    if (sr::GameObject* bar = healthbar::attach(gameObject(), false)) myHp = bar;
    ca = w.findWithTag("MainCamera");
    healthbar::tint(myHp.get(), sr::Vec4(1.0f));

    transform().setRotation(sr::euler(0.0f, 0.0f, 0.0f));
}

void EnemyAircraft::update() {
    if (!alive && !crashed_ && restingOn_.id()) {
        // The building or vehicle under the wreck was destroyed (or went back to its pool):
        // nothing holds it up any more, and it falls on to whatever is below.
        const sr::GameObject* support = restingOn_.get();
        if (!support || support->destroyPending() || !support->activeInHierarchy()) {
            restingOn_ = sr::ObjectRef();
            if (sr::RigidBody* rb = m_rb.get()) {
                rb->setKinematic(false);
                rb->setUseGravity(true);
            }
        }
    }
    const sr::GameObject* target = pl.get();
    if (target && target->destroyPending()) target = nullptr;  // lost this frame: gone
    const sr::Vec3 here = transform().position();

    if (!engaged) {
        if (target && glm::length(target->transform().position() - here) < kWakeDistance) engaged = true;
        return;
    }
    if (!target || !alive) return;

    sr::RigidBody* rb = m_rb.get();
    const sr::Vec3 there = target->transform().position();
    const float d = glm::length(there - here);
    if (d > kHoverDistance) {
        const int level = BattleLevel::fought();
        const float v = speed + static_cast<float>(level / 3);
        if (rb) {
            rb->setVelocity(transform().forward() * v);
            const sr::Quat look = sr::lookRotation(there - here, sr::vec3::up);
            rb->moveRotation(sr::rotateTowards(transform().rotation(), look, turnSpeed));
        }
    } else {
        if (rb) rb->setVelocity(sr::vec3::zero);
        transform().lookAt(there, sr::vec3::up);
    }
}

void EnemyAircraft::lateUpdate() {
    // Only the picture reads the bar's turn: a world nobody draws does not even look it up.
    if (world().drawn) healthbar::faceCamera(myHp.get(), ca.get());
}

void EnemyAircraft::TakeDamage(float damage) {
    takeStartingHealth();
    Health -= damage;
    const float f = Health / maxH;
    healthbar::setFill(myHp.get(), f);
    if (Health <= 0.0f) {
        if (sr::RigidBody* rb = m_rb.get()) rb->setUseGravity(true);
        alive = false;
    } else if (Health < 40.0f) {
        if (auto* smoke = gameObject().getComponent<sr::ParticleEmitter>()) smoke->play();
    }
}

void EnemyAircraft::onTriggerEnter(sr::Collider& other) {
    // One crash per wreck: a wreck touching two chunks in one step must not pay twice.
    if (alive || crashed_) return;
    if (!other.gameObject().compareTag("terrain")) {
        // Its collider is a trigger, so it would sink through what it falls on: a wreck that
        // comes down on a building or in the water stays lying there, unexploded and unpaid,
        // for as long as what it lies on stands.
        if (!other.isTrigger())
            if (sr::RigidBody* rb = m_rb.get()) {
                rb->setUseGravity(false);
                rb->setVelocity(sr::vec3::zero);
                rb->setKinematic(true);
                restingOn_ = &other.gameObject();
            }
        return;
    }
    crashed_ = true;

    sr::World& w = world();
    const sr::Vec3 here = transform().position();
    BattleState* gm = BattleState::current.get();
    if (gm && gm->tempVehicleExplode) w.instantiate(*gm->tempVehicleExplode, here, sr::identityQuat());
    // The crater goes into the chunk the wreck touched. (Looking the chunk up by name would
    // find the first chunk of the grid, and dig the pit far from the wreck.)
    TerrainChunk* mesh = other.gameObject().getComponent<TerrainChunk>();
    if (!mesh)
        if (sr::GameObject* chunk = w.find("ProceduralMesh")) mesh = chunk->getComponent<TerrainChunk>();
    if (mesh && mesh->CreateCrater(here, kCraterRadius)) ++BattleStats::cratersDug;
    if (sr::GameObject* camera = w.find("Main Camera"))
        if (auto* shake = camera->getComponent<sr::CameraShake>()) shake->addTrauma(0.2f);
    if (gm) {
        gm->playSlot(3);
        gm->UpdateMoney(kReward);
    }
    BattleStats::targetDestroyed(sr::PlayerStats::Event::AircraftDestroyed, kReward);
    if (gm && gm->pickups.size() > 5) {
        const int last = static_cast<int>(std::min<std::size_t>(gm->pickups.size(), 8));
        if (sr::TemplateRef pickup = gm->pickups[static_cast<std::size_t>(sr::Random::range(5, last))])
            w.instantiate(*pickup, here, sr::identityQuat());
    }
    BattleState::showDestroyed(BattleState::Spectacle::Kind::AircraftDowned, gameObject(), kReward);
    w.destroy(&gameObject());
}
