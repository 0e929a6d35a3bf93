#pragma once
// Rigid bodies, colliders and queries as the game sees them. The components hold plain data;
// a PhysicsBackend (platform/bullet) simulates them. Without a backend nothing moves and
// queries find nothing, which keeps pure-logic tests simple.
//
// A collider belongs to the nearest RigidBody on its object or an ancestor; a collider with
// no body is static (moving its transform teleports it). Trigger entries are reported once
// when two colliders begin to overlap, at least one being a trigger and at least one object
// having a rigid body; again only after they have separated.
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Mesh.h"

namespace sr {

class RigidBody;
class Transform;
class Collider;
struct TriggerContact;

/// How addForce interprets its vector.
enum class ForceMode {
    Force,           ///< continuous force, N: velocity += F / mass × step
    Acceleration,    ///< continuous acceleration, m/s²: velocity += a × step (mass ignored)
    Impulse,         ///< instant impulse, N·s: velocity += J / mass
    VelocityChange,  ///< instant change, m/s: velocity += dv (mass ignored)
};

struct RaycastHit {
    Vec3 point{0.0f};   ///< world space
    Vec3 normal{0.0f};  ///< world space, unit length
    float distance = 0.0f;
    Collider* collider = nullptr;  ///< nullptr when nothing was hit
    explicit operator bool() const { return collider != nullptr; }
};

/// The simulation behind the components; implemented by the platform.
class PhysicsBackend {
public:
    virtual ~PhysicsBackend() = default;
    /// A collider became live / stopped being live / changed shape, size, trigger flag or mesh.
    virtual void addCollider(Collider& c) = 0;
    virtual void removeCollider(Collider& c) = 0;
    virtual void updateCollider(Collider& c) = 0;
    /// A rigid body became live / stopped being live / changed mass, gravity or kinematic flag.
    virtual void addBody(RigidBody& b) = 0;
    virtual void removeBody(RigidBody& b) = 0;
    virtual void updateBody(RigidBody& b) = 0;
    /// One fixed step of `dt` seconds: honours transforms set by game code, applies the
    /// bodies' velocities and queued forces, moves them, writes transforms and velocities
    /// back, and appends the trigger overlaps that began in this step.
    virtual void step(float dt, std::vector<TriggerContact>& began) = 0;
    /// Closest hit along the ray (direction need not be unit length) within maxDistance.
    virtual bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit) = 0;
    /// Every live collider whose shape overlaps the sphere, each once, appended to `out`.
    virtual void overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out) = 0;
    /// A transform the backend watches (Transform::watchChanges) changed for the first time
    /// in this round.
    virtual void transformChanged(Transform& /*t*/) {}
};

class RigidBody final : public Component {
public:
    /// Velocity in world space, units per second.
    Vec3 velocity() const { return velocity_; }
    /// Replaces the velocity.
    void setVelocity(const Vec3& v) { velocity_ = v; }
    Vec3 angularVelocity() const { return angularVelocity_; }  ///< radians per second, world axes
    void setAngularVelocity(const Vec3& w) { angularVelocity_ = w; }
    float mass() const { return mass_; }
    void setMass(float m);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    /// Kinematic bodies are moved only by game code (transform, movePosition), never by forces.
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool on);
    /// Linear damping per second (0 = none).
    float drag = 0.0f;
    float angularDrag = 0.05f;
    /// Keeps the body from rotating under collisions (game code may still rotate it).
    bool freezeRotation = false;
    /// Queues a force for the next physics step.
    void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
    /// Moves to `p` during the next step (for kinematic bodies; others teleport there).
    void movePosition(const Vec3& p) { pendingPosition_ = p; hasPendingPosition_ = true; }
    /// Turns to `q` during the next step.
    void moveRotation(const Quat& q) { pendingRotation_ = q; hasPendingRotation_ = true; }

    // ---- read and cleared by the backend ---------------------------------------------
    Vec3 queuedForce{0.0f};         ///< Force mode sum
    Vec3 queuedAcceleration{0.0f};  ///< Acceleration mode sum
    Vec3 queuedImpulse{0.0f};       ///< Impulse mode sum
    Vec3 queuedVelocityChange{0.0f};
    bool takePendingPosition(Vec3& p);
    bool takePendingRotation(Quat& q);
    void* backendData = nullptr;  ///< owned by the backend

protected:
    void onActivated() override;
    void onDeactivated() override;

private:
    friend class PhysicsBackend;
    Vec3 velocity_{0.0f};
    Vec3 angularVelocity_{0.0f};
    float mass_ = 1.0f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    Vec3 pendingPosition_{0.0f};
    Quat pendingRotation_ = identityQuat();
    bool hasPendingPosition_ = false;
    bool hasPendingRotation_ = false;
};

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
public:
    ColliderShape shape() const { return shape_; }
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool on);
    /// Centre of the shape in the object's local space.
    Vec3 center() const { return center_; }
    void setCenter(const Vec3& c);
    /// The rigid body this collider moves with (own object or nearest ancestor), or nullptr.
    RigidBody* attachedRigidBody() const;
    void* backendData = nullptr;  ///< owned by the backend

protected:
    explicit Collider(ColliderShape s) : shape_(s) {}
    void changed();
    void onActivated() override;
    void onDeactivated() override;

private:
    ColliderShape shape_;
    bool trigger_ = false;
    Vec3 center_{0.0f};
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    /// Full edge lengths in local units (scaled by the object's scale).
    Vec3 size() const { return size_; }
    void setSize(const Vec3& s) { size_ = s; changed(); }
private:
    Vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; changed(); }
private:
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; changed(); }
    /// Total height including both caps, along `direction`.
    float height() const { return height_; }
    void setHeight(float h) { height_ = h; changed(); }
    /// Axis of the capsule: 0 x, 1 y, 2 z.
    int direction() const { return direction_; }
    void setDirection(int axis) { direction_ = axis; changed(); }
private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

/// Collision shape from a triangle mesh (static geometry such as terrain chunks). Editing the
/// mesh's vertex positions and calling setMesh() again (or meshChanged()) refits the shape
/// without rebuilding the physics world.
class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(ColliderShape::Mesh) {}
    const MeshPtr& mesh() const { return mesh_; }
    void setMesh(MeshPtr m) { mesh_ = std::move(m); changed(); }
    void meshChanged() { changed(); }
private:
    MeshPtr mesh_;
};

/// Scene queries against the current world's physics.
struct Physics {
    /// Closest collider along the ray; `maxDistance` < 0 means unlimited.
    static bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = -1.0f);
    /// Every collider overlapping the sphere, each once.
    static std::vector<Collider*> overlapSphere(const Vec3& center, float radius);
    static constexpr float kGravity = 9.81f;
};

}  // namespace sr
