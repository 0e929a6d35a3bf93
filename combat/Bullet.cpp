#include "combat/Bullet.h"

#include "aircraft/PlaneController.h"
#include "battle/GameManager_S.h"
#include "combat/Enemy_b.h"
#include "combat/m_nav.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Prefs.h"
#include "core/Render.h"
#include "core/Time.h"
#include "core/World.h"

namespace {

void shake(float trauma) {
    if (sr::GameObject* cam = sr::World::current().find("Main Camera"))
        if (auto* s = cam->getComponent<sr::CameraShake>()) s->addTrauma(trauma);
}

template <class T>
T* ownerOf(sr::Collider& c) {
    if (T* t = c.gameObject().getComponent<T>()) return t;
    if (sr::RigidBody* rb = c.attachedRigidBody()) return rb->gameObject().getComponent<T>();
    return nullptr;
}

}  // namespace

float Bullet::muzzleSpeed(int level, float fixedStep) {
    return static_cast<float>(600 * level + 5000) * fixedStep;
}

void Bullet::start() {
    transform().setParent(nullptr, true);
    // One step of the acceleration (600 × level + 5000) along the nose. Applied as the
    // acceleration itself, so the body gains (600 × level + 5000) × step: 112 units per
    // second at level 1, enough to carry it across the launcher's range of 105 in its
    // second of life. (Scaling it by the step once more would leave it crawling at two
    // units a second, short of anything it is fired at.)
    if (auto* rb = gameObject().getComponent<sr::RigidBody>()) {
        const int level = sr::Prefs::getInt("Level", 0);
        rb->addForce(transform().forward() * static_cast<float>(600 * level + 5000), sr::ForceMode::Acceleration);
    }
    invoke([this] { DestroyBullet(); }, kLifetime);
}

void Bullet::onTriggerEnter(sr::Collider& other) {
    if (gone_) return;  // already spent in an earlier contact of this step
    const float damage = Damage + 3.0f * static_cast<float>(sr::Prefs::getInt("Level", 0));
    if (PlaneController* plane = ownerOf<PlaneController>(other)) {
        shake(0.1f);
        plane->DecrementHealth(damage, "bullet");
        DestroyBullet();
    }
    // Each test that matches applies (an object is at most one of these in practice).
    if (m_nav* vehicle = ownerOf<m_nav>(other)) {
        shake(0.1f);
        vehicle->decrementHealth(damage);
        DestroyBullet();
    }
    Enemy_b* target = ownerOf<Enemy_b>(other);
    if (target && target->gameObject().compareTag("Friendly")) {
        shake(0.1f);
        target->DoDamage(damage);
        DestroyBullet();
    }
}

void Bullet::DestroyBullet() {
    if (gone_) return;
    gone_ = true;
    sr::World& w = world();
    transform().detachChildren();
    GameManager_S* gm = GameManager_S::thisgam.get();
    if (gm) gm->playSlot(2);
    if (gm && gm->tempBulletExplodeParticle)
        w.instantiate(*gm->tempBulletExplodeParticle, transform().position(), sr::identityQuat());
    w.destroy(&gameObject());
}
