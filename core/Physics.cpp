/*
 * Forwards component changes and scene queries to the world's PhysicsBackend and simulates nothing
 * itself. Activation registers a component with the world and then adds it to the backend;
 * deactivation undoes both in reverse order. Setters store the value first and notify the backend
 * only while the component is active. Forces and target poses just wait in the RigidBody until
 * they are collected.
 */
#include "core/Physics.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/World.h"

namespace sr {

namespace {

// The result can be null, so callers test it before use.
PhysicsBackend* backendOf(const Component& c) { return c.gameObject().world().physics(); }

}  // namespace

// ---- RigidBody ---------------------------------------------------------------------------

void RigidBody::setMass(float m) {
    // A zero or negative mass would turn every force into an infinity; keep a tiny positive one.
    mass_ = std::isfinite(m) ? std::max(m, 1e-7f) : 1.0f;
    // By now NaN or infinity has become 1 and a mass of -5 has become 1e-7.
    if (isActiveAndEnabled())
        if (auto* p = backendOf(*this)) p->updateBody(*this);
}

void RigidBody::setUseGravity(bool on) {
    if (useGravity_ == on) return;
    useGravity_ = on;
    if (isActiveAndEnabled())
        if (auto* p = backendOf(*this)) p->updateBody(*this);
}

void RigidBody::setKinematic(bool on) {
    if (kinematic_ == on) return;
    kinematic_ = on;
    if (isActiveAndEnabled())
        if (auto* p = backendOf(*this)) p->updateBody(*this);
}

void RigidBody::addForce(const Vec3& f, ForceMode mode) {
    // Each mode keeps its own sum because mass and step length enter each differently. Repeated
    // calls add up: two Force calls of (0, 5, 0) leave (0, 10, 0) queued.
    switch (mode) {
        case ForceMode::Force: queuedForce += f; break;
        case ForceMode::Acceleration: queuedAcceleration += f; break;
        case ForceMode::Impulse: queuedImpulse += f; break;
        case ForceMode::VelocityChange: queuedVelocityChange += f; break;
    }
}

// Hands out a target once, then clears the flag. When nothing is pending p stays untouched; of
// several movePosition() calls before the take, the last wins.
bool RigidBody::takePendingPosition(Vec3& p) {
    if (!hasPendingPosition_) return false;
    p = pendingPosition_;
    hasPendingPosition_ = false;
    return true;
}

bool RigidBody::takePendingRotation(Quat& q) {
    if (!hasPendingRotation_) return false;
    q = pendingRotation_;
    hasPendingRotation_ = false;
    return true;
}

void RigidBody::onActivated() {
    world().registerLive(this);
    if (auto* p = backendOf(*this)) p->addBody(*this);
}

void RigidBody::onDeactivated() {
    if (auto* p = backendOf(*this)) p->removeBody(*this);
    world().unregisterLive(this);
    // Forces queued for a body that left the world must not fire when it comes back.
    queuedForce = queuedAcceleration = queuedImpulse = queuedVelocityChange = Vec3(0.0f);
    // Pending targets are dropped as well, but velocity_ and angularVelocity_ keep their values.
    hasPendingPosition_ = hasPendingRotation_ = false;
}

// ---- Collider ----------------------------------------------------------------------------

void Collider::setTrigger(bool on) {
    // An unchanged flag costs the backend no update; setCenter() has no such test and reports each
    // call.
    if (trigger_ == on) return;
    trigger_ = on;
    changed();
}

void Collider::setCenter(const Vec3& c) {
    center_ = c;
    changed();
}

void Collider::changed() {
    // Shape setters in the derived colliders end here too. While inactive, the new values simply
    // stay in the component.
    if (isActiveAndEnabled())
        if (auto* p = backendOf(*this)) p->updateCollider(*this);
}

// Searches afresh on each call, starting with the collider's own object. If that object's body is
// disabled and its parent has an active one, the parent's body is returned.
RigidBody* Collider::attachedRigidBody() const {
    // The nearest body that takes part in the world; a switched-off body does not carry
    // colliders, so they fall through to the next one up or become static.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (const auto& comp : t->gameObject().components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::onActivated() {
    world().registerLive(this);
    if (auto* p = backendOf(*this)) p->addCollider(*this);
}

void Collider::onDeactivated() {
    if (auto* p = backendOf(*this)) p->removeCollider(*this);
    world().unregisterLive(this);
}

// ---- queries -----------------------------------------------------------------------------

bool Physics::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance) {
    // Cleared before the early returns, so a hit reused from an earlier query cannot keep its old
    // collider.
    hit = RaycastHit{};
    if (!World::hasCurrent()) return false;
    PhysicsBackend* p = World::current().physics();
    if (!p) return false;
    return p->raycast(origin, direction, maxDistance, hit);
}

std::vector<Collider*> Physics::overlapSphere(const Vec3& center, float radius) {
    std::vector<Collider*> out;
    if (!World::hasCurrent()) return out;
    // No current world, no backend and no overlap all give the caller an empty list.
    if (PhysicsBackend* p = World::current().physics()) p->overlapSphere(center, radius, out);
    return out;
}

}  // namespace sr
