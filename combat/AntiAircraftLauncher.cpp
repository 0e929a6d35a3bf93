#include "combat/AntiAircraftLauncher.h"

#include "battle/BattleState.h"
#include "combat/Missile.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/World.h"
#include "progress/BattleLevel.h"

// Listed while switched on, so that whoever asks after the launchers (the autopilot, every
// frame) need not walk the whole scene for them.
void AntiAircraftLauncher::onEnable() { world().registerLive(this); }
void AntiAircraftLauncher::onDisable() { world().unregisterLive(this); }

const std::vector<AntiAircraftLauncher*>& AntiAircraftLauncher::active(sr::World& world) {
    return world.registry<AntiAircraftLauncher>();
}

void AntiAircraftLauncher::start() {
    sr::World& w = world();
    pl = w.findWithTag(sr::Prefs::getInt("Playmode", 0) != 0 ? "Player" : "Friendly");
    if (Betrayal) pl = w.findWithTag("Enemy");
    startSequence(launchWithDelay());
    minDistance = rangeForLevel(BattleLevel::fought(1));
}

void AntiAircraftLauncher::update() {
    const sr::GameObject* target = pl.get();
    if (target && !target->destroyPending()) transform().lookAt(target->transform().position(), sr::vec3::up);
}

bool AntiAircraftLauncher::inSight() {
    const sr::GameObject* target = pl.get();
    if (!target) return false;
    // The stock is the launcher's own magazine: once it is empty the launcher falls silent,
    // unless it is an infinite one.
    if (!isInfinite && maxMissile <= 0) return false;
    if (!sr::Physics::raycast(transform().position(), transform().forward(), hit)) return false;
    // Any object with the target's tag counts, not only the target itself.
    return hit.distance < minDistance && hit.collider->gameObject().tag() == target->tag();
}

void AntiAircraftLauncher::launch() {
    if (maxMissile > 0 && !isInfinite) --maxMissile;
    if (!missile) return;
    sr::GameObject* copy = world().instantiate(*missile, transform().position(), transform().rotation());
    if (copy->getComponent<Missile>()) ++BattleStats::missilesLaunched;
}

sr::Sequence AntiAircraftLauncher::launchWithDelay() {
    co_await sr::WaitForSeconds{static_cast<float>(sr::Random::range(1, 4))};
    if (Betrayal) pl = world().findWithTag("Enemy");
    while (true) {
        // A target that is gone (destroyed, or back in the pool) ends the launcher for good.
        const sr::GameObject* target = pl.get();
        if (!target || target->destroyPending()) co_return;
        if (inSight()) launch();
        co_await sr::WaitForSeconds{sr::Random::range(delay, delay + 6.0f)};
    }
}
