#include "tutorial/Ring.h"

#include "battle/BattleState.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Saturating.h"
#include "core/World.h"
#include "tutorial/TutorialManager.h"

void Ring::update() {
    transform().rotate(sr::Vec3(0.0f, 40.0f * world().clock().deltaTime, 0.0f), sr::Space::Self);
}

void Ring::onTriggerEnter(sr::Collider& other) {
    // One ring pays once, even when two colliders of the aircraft enter in one step.
    if (taken_ || !other.gameObject().compareTag("Player")) return;
    sr::GameObject* managerObject = world().find("tutManager");
    auto* manager = managerObject ? managerObject->getComponent<TutorialManager>() : nullptr;
    if (!manager) return;
    taken_ = true;
    manager->SpawnLoops(1);
    BattleState::Money = sr::saturatingAdd(BattleState::Money, 5);
    if (particlesForLater) world().instantiate(*particlesForLater, transform().position(), sr::identityQuat());
    world().destroy(&gameObject());
}
