#pragma once
// What bullets and missiles share: finding who a contact belongs to, shaking the camera on a
// hit, and the burst that ends them.
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Template.h"

class BattleState;

namespace projectile {

/// The behaviour of type T on the object that owns the collider: on the collider's own
/// object, or on the body it moves with.
template <class T>
T* ownerOf(sr::Collider& c) {
    if (T* t = c.gameObject().getComponent<T>()) return t;
    if (sr::RigidBody* rb = c.attachedRigidBody()) return rb->gameObject().getComponent<T>();
    return nullptr;
}

/// Adds `trauma` to the shake of the current world's "Main Camera", if it has one.
void shakeCamera(float trauma);

/// Lets go of the projectile's children (its trail stays to fade), plays the manager's sound
/// `slot` and copies the manager's `effect` where the projectile is. The caller removes it.
void burst(sr::GameObject& self, sr::TemplateRef BattleState::*effect, int slot);

}  // namespace projectile
