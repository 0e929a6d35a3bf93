#pragma once
// The physics backend on Bullet 3: rigid bodies, solid and trigger colliders, trigger entries,
// ray casts and sphere overlaps for one World. Bullet stays behind this header, so tests and
// the app can construct the backend without seeing Bullet's include paths.
//
//   sr::BulletPhysics physics;   // declare before the World so that it outlives it
//   sr::World world;
//   physics.attach(world);       // same as world.setPhysics(&physics), plus adoption of
//                                // colliders and bodies that are already live
#include <cstddef>
#include <memory>
#include <vector>

#include "core/Physics.h"

namespace sr {

class World;

class BulletPhysics final : public PhysicsBackend {
public:
    BulletPhysics();
    /// Leaves a still-living attached world without physics; destroy the World first where possible.
    ~BulletPhysics() override;
    BulletPhysics(const BulletPhysics&) = delete;
    BulletPhysics& operator=(const BulletPhysics&) = delete;

    /// Becomes `world`'s physics and takes in the colliders and bodies already live in it.
    void attach(World& world);
    /// Lets every collider and body of the attached world go and leaves it without physics.
    void detach();

    void addCollider(Collider& c) override;
    void removeCollider(Collider& c) override;
    void updateCollider(Collider& c) override;
    void addBody(RigidBody& b) override;
    void removeBody(RigidBody& b) override;
    void updateBody(RigidBody& b) override;
    void step(float dt, std::vector<TriggerContact>& began) override;
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit) override;
    void overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out) override;
    void transformChanged(Transform& t) override;

    /// Longest ray cast when no maximum is given, in world units.
    static constexpr float kUnlimitedRay = 100000.0f;

    /// What the backend holds, for tests and benchmarks.
    struct Stats {
        std::size_t colliders = 0;        ///< live colliders with a shape
        std::size_t staticColliders = 0;  ///< of which belong to no body
        std::size_t bodies = 0;           ///< live rigid bodies
        std::size_t simulatedBodies = 0;  ///< bodies with solid colliders, solved by Bullet's dynamics
        std::size_t pairs = 0;            ///< broadphase pairs
    };
    Stats stats() const;

    /// Ray casts walk the broadphase tree from the top, as they did before the cell lists
    /// (tests hold the two ways to the same answers).
    void setRaycastByWalk(bool on) { walkOnly_ = on; }

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    bool walkOnly_ = false;
};

}  // namespace sr
