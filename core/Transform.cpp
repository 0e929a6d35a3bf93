/*
 * Builds world poses from each transform's local position, rotation and scale by walking up the
 * parents; no world value is kept here, so the cost of a read grows with the depth. The world
 * setters go the other way: they convert into the parent's space, write the local value and call
 * changed(). setParent() keeps the parent pointer and the parent's child list in step.
 */
#include "core/Transform.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/World.h"

namespace sr {

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->transformPoint(localPosition_);
}

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    changed();
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    // Each ancestor multiplies on the left, so the nearest parent applies first and the root last.
    for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
    return q;
}

void Transform::setRotation(const Quat& q) {
    // Normalizing stops rounding errors from building up over repeated turns.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    changed();
}

// Multiplies axis by axis and leaves out the rotations between levels, so under a turned, unevenly
// scaled parent it is only an approximation.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s *= t->localScale_;
    return s;
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->transformPoint(p) : p;
}

// Undoes transformPoint() in reverse: the ancestors from the root down, then position, rotation
// and scale. With no rotation, position 10 and scale 2, world 14 gives (14 - 10) / 2 = 2.
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    const Vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
    const Vec3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
    const Vec3 s = localScale_;
    // An axis scaled to 0 has no inverse; it gives 0 instead of a division by zero.
    return {s.x != 0 ? unrotated.x / s.x : 0.0f, s.y != 0 ? unrotated.y / s.y : 0.0f,
            s.z != 0 ? unrotated.z / s.z : 0.0f};
}

Mat4 Transform::localMatrix() const {
    // Translation, rotation and scale written straight into one matrix: the numbers of
    // multiplying the three out, for a fraction of the work (the renderer asks for thousands
    // of these a frame).
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    return {Vec4(r[0] * localScale_.x, 0.0f), Vec4(r[1] * localScale_.y, 0.0f), Vec4(r[2] * localScale_.z, 0.0f),
            Vec4(localPosition_, 1.0f)};
}

Mat4 Transform::localToWorld() const {
    const Mat4 m = localMatrix();
    return parent_ ? parent_->localToWorld() * m : m;
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 dir = target - position();
    // A target closer than a millionth of a unit gives no usable direction, so the rotation stays
    // as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    setRotation(lookRotation(dir, worldUp));
}

void Transform::translate(const Vec3& delta, Space space) {
    // In Self space the delta is turned but not scaled, so its length is in world units.
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& eulerDeg, Space space) {
    const Quat r = euler(eulerDeg);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the other branch multiplies
        // on the left, for the world's axes.
        localRotation_ = glm::normalize(localRotation_ * r);
        changed();
    } else
        setRotation(r * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float deg) {
    const Quat r = angleAxis(deg, axis);
    setPosition(point + r * (position() - point));
    setRotation(r * rotation());
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (const Transform* t = newParent; t; t = t->parent_)
        if (t == this) return;  // would make a cycle
    // The world pose must be read before parent_ changes, since these getters go through the
    // current parent.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        // Divides out the new parent's scale: world 3 under a parent of 2 becomes local 1.5. Where
        // the parent's axis is 0, the world scale is taken as it is.
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.0f);
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    changed();
    owner_->world().activeChanged(*owner_);
}

// Looks at direct children only and returns the first match in list order, or null.
Transform* Transform::find(std::string_view name) const {
    for (auto* c : children_)
        if (c->gameObject().name() == name) return c;
    return nullptr;
}

void Transform::detachChildren() {
    while (!children_.empty()) children_.back()->setParent(nullptr, true);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::reportChange() {
    noted_ = changeRound_;
    if (PhysicsBackend* p = owner_->world().physics()) p->transformChanged(*this);
}

// The walk starts at this transform, so a transform counts as a child of itself.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

}  // namespace sr
