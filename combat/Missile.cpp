/*
 * Homes a missile in on the player and ends it exactly once. start() detaches it, schedules the
 * fuel timeout and sets its speed; fixedUpdate() then moves and turns it each physics step.
 * Contacts, the timeout and a nonzero play mode all lead to boom(), where gone_ turns later calls
 * into no-ops.
 */
#include "combat/Missile.h"

#include "battle/BattleState.h"
#include "combat/Blast.h"
#include "combat/GroundTarget.h"
#include "combat/PlayerAircraft.h"
#include "combat/Projectile.h"
#include "core/GameObject.h"
#include "core/Render.h"
#include "core/Time.h"
#include "core/World.h"
#include "progress/BattleLevel.h"
#include "progress/ProgressStore.h"

using projectile::ownerOf;
using projectile::shakeCamera;

float Missile::speedFromRecord(const ProgressData& record) {
    if (record.aircraft.empty() || record.aircraft[0].upgrades.empty()) return 1300.0f;
    return static_cast<float>(ProgressRecord::statValue(record.aircraft[0].upgrades[0]) + 1300);
}

void Missile::onEnable() { world().registerLive(this); }
void Missile::onDisable() { world().unregisterLive(this); }

const std::vector<Missile*>& Missile::inFlight(sr::World& world) { return world.registry<Missile>(); }

void Missile::start() {
    m_rb = gameObject().getComponent<sr::RigidBody>();
    transform().setParent(nullptr, true);
    invoke([this] { FuelOver(); }, timeOfFlight);
    // Always the first aircraft's speed upgrade, whichever aircraft is flown.
    speed = speedFromRecord(ProgressStore::read());
}

// The cached object is looked up again once it is lost, being destroyed, retagged or inactive.
// With no player the result is null and the next call searches again.
sr::GameObject* Missile::player() {
    sr::GameObject* p = player_.get();
    if (!p || p->destroyPending() || !p->compareTag("Player") || !p->activeInHierarchy()) {
        p = world().findWithTag("Player");
        player_ = p;
    }
    return p;
}

void Missile::fixedUpdate() {
    if (gone_) return;
    sr::RigidBody* rb = m_rb.get();
    const float h = sr::Time::fixedDeltaTime();
    const float level = static_cast<float>(BattleLevel::fought());
    // With speed 1300, level 1 and a step of 0.02 s this is (1300 + 1) × 0.02, about 26 units per
    // second. It uses the nose before this step's turn, so a turn shows in the velocity one step
    // later.
    if (rb) rb->setVelocity(transform().forward() * (speed + level) * h);

    const sr::GameObject* target = player();
    const sr::Quat aim = target ? sr::lookRotation(target->transform().position() - transform().position(), sr::vec3::up)
                                : sr::identityQuat();

    if (BattleState::CurrentPlayMode != 0) {
        boom();
        return;
    }
    const sr::Quat turned = sr::rotateTowards(transform().rotation(), aim, turnSpeed);
    if (rb) rb->moveRotation(turned);
    else transform().setRotation(turned);
}

void Missile::onTriggerEnter(sr::Collider& other) {
    if (gone_) return;
    const int level = BattleLevel::fought();
    // With the default Damage of 20, a level 5 battle gives 20 + 3 × 5 = 35.
    const float damage = Damage + 3.0f * static_cast<float>(level);
    if (PlayerAircraft* plane = ownerOf<PlayerAircraft>(other)) {
        shakeCamera(0.3f);
        // Must be set before boom(), which counts a missile without it as dodged, even one that
        // struck a friendly target.
        hitPlayer_ = true;
        plane->DecrementHealth(damage, "missile");
        boom();
        return;
    }
    GroundTarget* target = ownerOf<GroundTarget>(other);
    if (target && target->gameObject().compareTag("Friendly")) {
        shakeCamera(0.1f);
        target->DoDamage(damage);
        boom();
        return;
    }
    const sr::GameObject& o = other.gameObject();
    if (o.compareTag("terrain") || o.compareTag("Flares")) boom();
}

void Missile::boom() {
    // Two contacts in one step (a flare and the terrain), or the fuel running out in the
    // step of a hit, must not blow it up twice.
    if (gone_) return;
    gone_ = true;
    if (!hitPlayer_) BattleStats::missileDodged();

    projectile::burst(gameObject(), &BattleState::tempMissileBlast, 1);
    Blast::makeCrater(transform().position(), kBlastRadius);
    world().destroy(&gameObject());
}

void Missile::FuelOver() { boom(); }
