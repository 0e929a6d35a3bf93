#include "combat/TargetPosition.h"

#include "core/GameObject.h"
#include "core/World.h"

void TargetPosition::update() {
    const sr::Transform* parent = transform().parent();
    const sr::Vec3 from = parent ? parent->position() : transform().position();
    hot = sr::RaycastHit{};
    const bool hit = sr::Physics::raycast(from, sr::vec3::down, hot);
    if (hit && (hot.collider->gameObject().compareTag("terrain") || hot.collider->gameObject().compareTag("Water"))) {
        lastGround_ = hot.point + sr::Vec3(0.0f, 5.0f, 0.0f);
        hasGround_ = true;
    }
    // Over a building, a tree or anything else the marker keeps its last ground position in
    // the world, even though its parent moved on.
    if (hasGround_) transform().setPosition(lastGround_);
}

void TargetPosition::SpawnMe() {
    if (tg) world().instantiate(*tg, transform().position(), sr::identityQuat());
}
