/*
 * Shared helpers for projectiles, which do nothing for a camera, manager or effect that is absent.
 */
#include "combat/Projectile.h"

#include "battle/BattleState.h"
#include "core/Render.h"
#include "core/World.h"

namespace projectile {

void shakeCamera(float trauma) {
    if (sr::GameObject* cam = sr::World::current().find("Main Camera"))
        if (auto* s = cam->getComponent<sr::CameraShake>()) s->addTrauma(trauma);
}

void burst(sr::GameObject& self, sr::TemplateRef BattleState::*effect, int slot) {
    sr::Transform& t = self.transform();
    // Done before the manager check, so the children are released even without a manager and
    // outlive the caller's destroy.
    t.detachChildren();
    BattleState* gm = BattleState::current.get();
    if (!gm) return;
    gm->playSlot(slot);
    if (sr::TemplateRef e = gm->*effect) self.world().instantiate(*e, t.position(), sr::identityQuat());
}

}  // namespace projectile
