/*
 * Both helpers skip whatever is absent, be it camera, shake component, manager or effect, so
 * callers need no checks.
 */
#include "combat/Projectile.h"

#include "battle/GameManager_S.h"
#include "core/Render.h"
#include "core/World.h"

namespace projectile {

void shakeCamera(float trauma) {
    if (sr::GameObject* cam = sr::World::current().find("Main Camera"))
        if (auto* s = cam->getComponent<sr::CameraShake>()) s->addTrauma(trauma);
}

void burst(sr::GameObject& self, sr::TemplateRef GameManager_S::*effect, int slot) {
    sr::Transform& t = self.transform();
    // Done before the manager check, so the children are released even when there is no manager.
    t.detachChildren();
    GameManager_S* gm = GameManager_S::thisgam.get();
    if (!gm) return;
    gm->playSlot(slot);
    if (sr::TemplateRef e = gm->*effect) self.world().instantiate(*e, t.position(), sr::identityQuat());
}

}  // namespace projectile
