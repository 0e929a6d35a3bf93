#pragma once
// Position, rotation and scale of a scene object, relative to its parent. World values are
// derived through the parent chain on each read, so they are always current.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/Math.h"

namespace sr {

class GameObject;

enum class Space { World, Self };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }

    /// World-space position.
    Vec3 position() const;
    void setPosition(const Vec3& p);
    /// World-space rotation.
    Quat rotation() const;
    void setRotation(const Quat& q);
    /// World-space Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const { return sr::eulerAngles(rotation()); }
    void setEulerAngles(const Vec3& deg) { setRotation(euler(deg)); }

    /// Position relative to the parent (the world when there is none).
    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        changed();
    }
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        changed();
    }
    Vec3 localEulerAngles() const { return sr::eulerAngles(localRotation_); }
    void setLocalEulerAngles(const Vec3& deg) {
        localRotation_ = euler(deg);
        changed();
    }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        changed();
    }
    /// Product of the scales up the parent chain (exact for unrotated parents).
    Vec3 lossyScale() const;

    /// World-space unit vectors of the local axes.
    Vec3 forward() const { return rotation() * vec3::forward; }
    Vec3 up() const { return rotation() * vec3::up; }
    Vec3 right() const { return rotation() * vec3::right; }

    /// Turns so that forward points at `target` (world space), using `worldUp` as the up hint.
    void lookAt(const Vec3& target, const Vec3& worldUp = vec3::up);
    /// Moves by `delta`, measured in world axes or in this object's own axes.
    void translate(const Vec3& delta, Space space = Space::Self);
    /// Rotates by Euler angles (degrees) about world axes or about this object's own axes.
    void rotate(const Vec3& eulerDeg, Space space = Space::Self);
    /// Rotates by `deg` degrees about a world-space axis through the object's position.
    void rotateAround(const Vec3& point, const Vec3& axis, float deg);

    /// World matrix: translation · rotation · scale, through the parent chain.
    Mat4 localToWorld() const;
    /// The matrix relative to the parent alone; localToWorld() is the parent's times this.
    Mat4 localMatrix() const;
    /// Converts a point from local to world space and back.
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }

    /// Parent transform, or nullptr at the root.
    Transform* parent() const { return parent_; }
    /// Re-parents; with `worldPositionStays` the world pose is kept, else the local values.
    /// Passing nullptr moves the object to the root. Refuses cycles.
    void setParent(Transform* newParent, bool worldPositionStays = true);
    std::size_t childCount() const { return children_.size(); }
    Transform* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<Transform*>& children() const { return children_; }
    /// First direct child with this name, or nullptr.
    Transform* find(std::string_view name) const;
    /// Moves every child to the root, keeping its world pose.
    void detachChildren();
    /// The top of the parent chain (this object when it has no parent).
    Transform& root();
    bool isChildOf(const Transform& other) const;

    /// For the physics backend, which must learn of every transform that moves a static
    /// collider without reading them all each step: once watched, the first change of this
    /// transform's local values or parent in each round is reported to its world's physics
    /// (PhysicsBackend::transformChanged). Watching resets the report for this round.
    void watchChanges() {
        watched_ = true;
        noted_ = 0;
    }
    bool changesWatched() const { return watched_; }
    /// Starts a new round: every watched transform reports its next change again.
    static void beginChangeRound() {
        if (++changeRound_ == 0) changeRound_ = 1;
    }

private:
    void changed() {
        if (watched_ && noted_ != changeRound_) reportChange();
    }
    void reportChange();
    static inline std::uint32_t changeRound_ = 1;
    bool watched_ = false;
    std::uint32_t noted_ = 0;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_ = identityQuat();
    Vec3 localScale_{1.0f};
};

}  // namespace sr
