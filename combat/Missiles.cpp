/*
 * Each physics step sets the velocity along the nose and then turns the nose towards the player,
 * so a new heading steers the next step's velocity. Contacts, the fuel timer and a change of play
 * mode all end in boom, which acts once and marks the missile as gone. From then on the step and
 * contact handlers return at once. Enabling and disabling keep the world's list of live missiles
 * current.
 */
#include "combat/Missiles.h"

#include "aircraft/PlaneController.h"
#include "battle/BattleStats.h"
#include "battle/GameManager_S.h"
#include "combat/Enemy_b.h"
#include "combat/Projectile.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Render.h"
#include "core/Time.h"
#include "core/World.h"
#include "menu/StartMenuWorkshop.h"
#include "terrain/InfiniteTerrainChunkey.h"

using projectile::ownerOf;
using projectile::shakeCamera;

// An empty record counts as an upgrade of 0, giving 1300; a stat value of 200 gives 1500.
float Missiles::speedFromRecord(const toSave& record) {
    if (record.AllUpgrades.empty() || record.AllUpgrades[0].Saddas.empty()) return 1300.0f;
    return static_cast<float>(ProgressRecord::statValue(record.AllUpgrades[0].Saddas[0]) + 1300);
}

void Missiles::onEnable() { world().registerLive(this); }
void Missiles::onDisable() { world().unregisterLive(this); }

const std::vector<Missiles*>& Missiles::inFlight(sr::World& world) { return world.registry<Missiles>(); }

void Missiles::start() {
    m_rb = gameObject().getComponent<sr::RigidBody>();
    // Leaves the launcher but keeps the world pose, so the launcher's later movement no longer
    // carries the missile along.
    transform().setParent(nullptr, true);
    invoke([this] { FuelOver(); }, TimeOfFLight);
    // Always the first aircraft's speed upgrade, whichever aircraft is flown.
    speed = speedFromRecord(StartMenuWorkshop::ReadFromJSON());
}

// Reuses the cached object until it is gone, awaiting removal, retagged or inactive, then searches
// by tag. The result may be null, so callers must check it.
sr::GameObject* Missiles::player() {
    sr::GameObject* p = player_.get();
    if (!p || p->destroyPending() || !p->compareTag("Player") || !p->activeInHierarchy()) {
        p = world().findWithTag("Player");
        player_ = p;
    }
    return p;
}

void Missiles::fixedUpdate() {
    if (gone_) return;
    sr::RigidBody* rb = m_rb.get();
    const float h = sr::Time::fixedDeltaTime();
    const float level = static_cast<float>(sr::Prefs::getInt("Level", 0));
    // With speed 1300, level 10 and a step of 0.02 s, this is 1310 × 0.02 = 26.2 units per second.
    if (rb) rb->setVelocity(transform().forward() * (speed + level) * h);

    const sr::GameObject* target = player();
    const sr::Quat aim = target ? sr::lookRotation(target->transform().position() - transform().position(), sr::vec3::up)
                                : sr::identityQuat();

    if (GameManager_S::CurrentPlayMode != 0) {
        boom();
        return;
    }
    const sr::Quat turned = sr::rotateTowards(transform().rotation(), aim, turnSpeed);
    if (rb) rb->moveRotation(turned);
    else transform().setRotation(turned);
}

void Missiles::onTriggerEnter(sr::Collider& other) {
    if (gone_) return;
    const int level = sr::Prefs::getInt("Level", 0);
    const float damage = Damage + 3.0f * static_cast<float>(level);
    if (PlaneController* plane = ownerOf<PlaneController>(other)) {
        shakeCamera(0.3f);
        // Must be set before boom, which counts a missile without this flag as dodged.
        hitPlayer_ = true;
        plane->DecrementHealth(damage, "missile");
        boom();
        return;
    }
    Enemy_b* target = ownerOf<Enemy_b>(other);
    if (target && target->gameObject().compareTag("Friendly")) {
        shakeCamera(0.1f);
        target->DoDamage(damage);
        boom();
        return;
    }
    // Other contacts, including targets not tagged "Friendly", are ignored and the missile flies
    // on.
    const sr::GameObject& o = other.gameObject();
    if (o.compareTag("terrain") || o.compareTag("Flares")) boom();
}

void Missiles::boom() {
    // Two contacts in one step (a flare and the terrain), or the fuel running out in the
    // step of a hit, must not blow it up twice.
    if (gone_) return;
    gone_ = true;
    if (!hitPlayer_) ++BattleStats::missilesDodged;

    projectile::burst(gameObject(), &GameManager_S::tempMissileBlast, 1);
    InfiniteTerrainChunkey::makeCrater(transform().position(), kBlastRadius);
    world().destroy(&gameObject());
}

void Missiles::FuelOver() { boom(); }
