#include "combat/Projectile.h"

#include "battle/BattleManager.h"
#include "core/Render.h"
#include "core/World.h"

namespace projectile {

void shakeCamera(float trauma) {
    if (sr::GameObject* cam = sr::World::current().find("Main Camera"))
        if (auto* s = cam->getComponent<sr::CameraShake>()) s->addTrauma(trauma);
}

void burst(sr::GameObject& self, sr::TemplateRef BattleManager::*effect, int slot) {
    sr::Transform& t = self.transform();
    t.detachChildren();
    BattleManager* gm = BattleManager::instance.get();
    if (!gm) return;
    gm->playSlot(slot);
    if (sr::TemplateRef e = gm->*effect) self.world().instantiate(*e, t.position(), sr::identityQuat());
}

}  // namespace projectile
