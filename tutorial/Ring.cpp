/*
 * Spins rings and pays the player for touching one. Enabled rings sit in a per-world registry that
 * nearest() scans; a paying contact sets taken_, which hides the ring from that scan and blocks
 * further payment.
 */
#include "tutorial/Ring.h"

#include "battle/BattleState.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Saturating.h"
#include "core/World.h"
#include "tutorial/TutorialManager.h"

void Ring::onEnable() { world().registerLive(this); }
void Ring::onDisable() { world().unregisterLive(this); }

const std::vector<Ring*>& Ring::live(sr::World& world) { return world.registry<Ring>(); }

sr::GameObject* Ring::nearest(sr::World& world, const sr::Vec3& from) {
    sr::GameObject* best = nullptr;
    float bestDistance = 0.0f;
    for (Ring* r : live(world)) {
        sr::GameObject& go = r->gameObject();
        if (r->taken() || go.destroyPending()) continue;
        const float d = glm::length(go.transform().position() - from);
        // The null test admits the first candidate at any distance; on a tie the earlier ring
        // stays. With no eligible ring the result is null.
        if (!best || d < bestDistance) {
            best = &go;
            bestDistance = d;
        }
    }
    return best;
}

void Ring::update() {
    // Scaling by frame time keeps the spin rate steady: a 0.02 s frame turns 0.8 of the 40 per
    // second.
    transform().rotate(sr::Vec3(0.0f, 40.0f * world().clock().deltaTime, 0.0f), sr::Space::Self);
}

void Ring::onTriggerEnter(sr::Collider& other) {
    // One ring pays once, even when two colliders of the aircraft enter in one step.
    if (taken_ || !other.gameObject().compareTag("Player")) return;
    sr::GameObject* managerObject = world().find("tutManager");
    auto* manager = managerObject ? managerObject->getComponent<TutorialManager>() : nullptr;
    if (!manager) return;
    // Set only once the manager is found, so a contact without one leaves the ring collectable.
    taken_ = true;
    manager->SpawnLoops(1);
    BattleState::Money = sr::saturatingAdd(BattleState::Money, 5);
    if (particlesForLater) world().instantiate(*particlesForLater, transform().position(), sr::identityQuat());
    world().destroy(&gameObject());
}
