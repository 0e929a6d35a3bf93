#include "combat/HealthBar.h"

#include <algorithm>

#include "battle/BattleState.h"
#include "core/GameObject.h"
#include "core/Render.h"
#include "core/World.h"

namespace healthbar {

namespace {

sr::GameObject* fill(sr::GameObject* bar) {
    if (!bar || bar->transform().childCount() == 0) return nullptr;
    return &bar->transform().child(0)->gameObject();
}

}  // namespace

sr::GameObject* attach(sr::GameObject& owner, bool pooled) {
    const BattleState* gm = BattleState::current.get();
    if (!gm || !gm->healthBar) return nullptr;
    sr::World& w = owner.world();
    const sr::Vec3 above = owner.transform().position() + sr::Vec3(0.0f, 10.0f, 0.0f);
    sr::GameObject* bar = pooled ? w.spawn(*gm->healthBar, above, sr::identityQuat())
                                 : w.instantiate(*gm->healthBar, above, sr::identityQuat());
    bar->transform().setParent(&owner.transform(), true);
    return bar;
}

void tint(sr::GameObject* bar, const sr::Vec4& colour) {
    if (sr::GameObject* f = fill(bar))
        if (auto* sprite = f->getComponent<sr::SpriteRenderer>()) sprite->color = colour;
}

void faceCamera(sr::GameObject* bar, const sr::GameObject* camera) {
    // Nothing but the picture reads a bar's turn and size: a world nobody draws (headless)
    // skips them.
    if (!bar || !camera || !bar->world().drawn) return;
    const sr::Vec3 eye = camera->transform().position();
    // Rolled with the camera, not with the world: seen from high above (the bombing view) a
    // bar off the middle of the view would otherwise stand at a slant.
    bar->transform().lookAt(eye, camera->transform().up());
    bar->transform().rotate(sr::Vec3(0.0f, 180.0f, 0.0f), sr::Space::Self);
    // Scaled against its owner's scale, so the bar's own size is what the distance asks for.
    const float distance = glm::distance(eye, bar->transform().position());
    const float grow = std::max(1.0f, distance / kFullSizeDistance);
    const sr::Transform* owner = bar->transform().parent();
    const sr::Vec3 ownerScale = owner ? glm::max(glm::abs(owner->lossyScale()), sr::Vec3(1e-4f)) : sr::Vec3(1.0f);
    bar->transform().setLocalScale(sr::Vec3(grow) / ownerScale);
}

void setFill(sr::GameObject* bar, float fraction) {
    if (sr::GameObject* f = fill(bar)) {
        // With 150 of 200 health left, 0.75 becomes both the x scale and the local x position.
        f->transform().setLocalScale(sr::Vec3(fraction, 0.8f, 1.0f));
        f->transform().setLocalPosition(sr::Vec3(fraction, 0.8f, 1.0f));
    }
}

}  // namespace healthbar
