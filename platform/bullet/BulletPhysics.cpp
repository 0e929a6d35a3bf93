#include "platform/bullet/BulletPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "core/GameObject.h"
#include "core/World.h"
#include "platform/bullet/BoxCells.h"
#include "platform/bullet/BulletConvert.h"
#include "platform/bullet/BulletMeshShape.h"
#include "platform/bullet/BulletShapeQueries.h"

namespace sr {

namespace {

// Every collider has one proxy object in the broadphase. The groups are chosen so that the
// masks only let through pairs that can begin a trigger entry (a trigger on one side, a body on
// at least one side); the pair cache then holds exactly the candidates, and static trees never
// pair with each other. Bodies with solid colliders additionally get one Bullet rigid body
// (kDynamics) that collides with solid static geometry and other such bodies.
enum Group : int {
    kStaticSolid = 1,
    kStaticTrigger = 2,
    kBodyTrigger = 4,
    kBodySolid = 8,
    kDynamics = 16,
};
constexpr int kColliderGroups = kStaticSolid | kStaticTrigger | kBodyTrigger | kBodySolid;

int maskOf(int group) {
    switch (group) {
        case kStaticSolid: return kBodyTrigger | kDynamics;
        case kStaticTrigger: return kBodyTrigger | kBodySolid;
        case kBodyTrigger: return kStaticSolid | kStaticTrigger | kBodyTrigger | kBodySolid;
        case kBodySolid: return kStaticTrigger | kBodyTrigger;
        default: return kStaticSolid | kDynamics;
    }
}

// Per-pair trigger state, kept in the pair itself so that it disappears with the pair: when
// the bounds part or a collider leaves, the next meeting is a new entry.
constexpr int kPairSeen = 1;
constexpr int kPairTouching = 2;

// Broadphase bounds are a little larger than the shape, as Bullet's own are, so that
// contact points just outside the shape are still looked at.
constexpr btScalar kAabbSlack = 0.02f;

float positive(float x) {
    if (!(x > 1e-4f)) return 1e-4f;  // also catches NaN
    return std::min(x, 1e6f);
}

btTransform makeTransform(const Vec3& p, const Quat& r, const btVector3& offset) {
    const btQuaternion q = toBt(r);
    return btTransform(q, toBt(p) + quatRotate(q, offset));
}

// World pose and scale of an object, computed the same way every time so that comparing it
// with the previous value tells exactly whether game code moved the object.
void objectPose(const Transform& t, Vec3& p, Quat& r, Vec3& s) {
    if (const Transform* parent = t.parent()) {
        const Mat4 m = parent->localToWorld();
        p = Vec3(m * Vec4(t.localPosition(), 1.0f));
        r = parent->rotation() * t.localRotation();
        s = parent->lossyScale() * t.localScale();
    } else {
        p = t.localPosition();
        r = t.localRotation();
        s = t.localScale();
    }
}

bool finiteMatrix(const Mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    // Bullet's own step only resolves contacts of simulated bodies; trigger pairs are tested
    // after the bodies have moved (see detectTriggers), so that entries match the new poses.
    if (((pair.m_pProxy0->m_collisionFilterGroup | pair.m_pProxy1->m_collisionFilterGroup) & kDynamics) == 0) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

struct AnyConvexHit : btCollisionWorld::ConvexResultCallback {
    bool hit = false;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        hit = true;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

}  // namespace

struct BodyData;
struct ColliderData;

// The nearest collider along a ray: each broadphase leaf handed to process() is tested in
// turn, and a hit counts only when it is nearer than the best so far.
struct NearestRayHit : btBroadphaseRayCallback {
    btVector3 o, d, normal{0, 1, 0};
    btScalar best = 0;
    ColliderData* found = nullptr;
    bool process(const btBroadphaseProxy* proxy) override;
};


struct ColliderData {
    Collider* collider = nullptr;
    Transform* transform = nullptr;
    BodyData* body = nullptr;
    std::unique_ptr<btCollisionShape> primitive;
    std::unique_ptr<BulletMeshShape> mesh;
    const Mesh* meshSource = nullptr;
    std::unique_ptr<btCollisionObject> object;  // null while the collider has no shape
    btVector3 offset{0, 0, 0};                  // centre × scale, in the object's axes
    Vec3 scale{1.0f};                            // scale the shape was built for
    Vec3 localScale{1.0f};                       // the object's own scale then
    btScalar thickness = 0;                      // smallest half size; 0 = never swept
    bool convex = false;
    int group = 0;
    std::size_t index = 0;  // position in the static list
    Vec3 lastPos{0.0f};     // static colliders: object pose last applied
    Quat lastRot = identityQuat();
    btTransform prev = btTransform::getIdentity();  // pose at the start of this step
    bool moved = false;      // pose changed in this step
    bool sweep = false;      // moved far enough for a swept test
    bool sweptAabb = false;  // broadphase bounds cover the whole step
    bool changed = false;    // shape, size or flags changed since the last step
    bool listed = false;     // in Impl::dirty
    bool sticky = false;     // in Impl::sticky
    BoxCells::Id cells = BoxCells::kNone;  // where the ray casts' cell lists hold its box
    std::uint64_t walkOrder = 0;           // its leaf's place in the tree walk's order...
    std::uint64_t walkOrderEpoch = 0;      // ...while Impl::treeEpoch is this

    btCollisionShape* shape() const {
        return mesh ? static_cast<btCollisionShape*>(mesh->shape()) : primitive.get();
    }
};

struct BodyData {
    RigidBody* rb = nullptr;
    Transform* transform = nullptr;
    std::vector<ColliderData*> colliders;
    Vec3 pos{0.0f};
    Quat rot = identityQuat();
    Vec3 writtenPos{0.0f};  // the transform's pose as read back after the last write
    Quat writtenRot = identityQuat();
    Vec3 velocity{0.0f};
    Vec3 angular{0.0f};
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> dynamics;  // only for bodies with solid colliders
    std::size_t index = 0;
    bool teleported = false;
    bool moveRotation = false;
    Quat targetRotation = identityQuat();
    bool dying = false;
};

namespace {
// Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, about 4 MB
// written at start-up; a battle keeps far fewer pairs touching. Past a pool's end Bullet
// allocates from the heap, so a crowded moment still works.
btDefaultCollisionConstructionInfo collisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}
}  // namespace

struct BulletPhysics::Impl {
    btDefaultCollisionConfiguration config{collisionPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    /// What the per-step check of a static collider compares: its object's own local values
    /// and parent, in one cache line per collider.
    struct StaticEntry {
        const Transform* transform;
        ColliderData* data;
        const Transform* parent;
        Vec3 localPos;
        Quat localRot;
        Vec3 localScale;
    };
    /// A parent of static colliders: its world values, rechecked once per step.
    struct ParentWatch {
        Mat4 m{1.0f};
        Quat r = identityQuat();
        Vec3 s{1.0f};
        long long step = -1;
        bool moved = true;
    };

    World* attached = nullptr;
    std::vector<StaticEntry> statics;
    // Static colliders by the transform they sit on, the objects whose watched transforms
    // changed since the last step (filled by transformChanged), and the statics whose
    // values never compare equal (not finite), which are looked at every step.
    std::unordered_map<const Transform*, std::vector<ColliderData*>> staticsAt;
    std::vector<ObjectId> changedObjects, changedNow;
    std::vector<std::size_t> affected;
    std::vector<ColliderData*> sticky;
    std::unordered_map<const Transform*, ParentWatch> parents;
    long long stepCount = 0;
    std::vector<BodyData*> bodies;
    std::vector<ColliderData*> dirty;
    std::vector<const btDbvtNode*> rayStack;  // the ray cast's walk, kept for its capacity
    BoxCells cells;                           // every collider's box, for the ray casts
    std::vector<void*> rayGathered;
    struct RayCandidate {
        ColliderData* data;
        const btDbvtProxy* proxy;
        std::uint64_t order;  // set, then the path from its root: the walk's order
    };
    // Counts the changes that may reshape the broadphase trees (every call that reaches them
    // bumps it), so that a leaf's place in the walk's order, read between two changes, is
    // read once for all the rays cast in between.
    std::uint64_t treeEpoch = 1;
    std::vector<RayCandidate> rayCandidates;
    std::size_t colliderCount = 0;
    std::size_t simulated = 0;
    btManifoldArray manifolds;

    Impl() {
        dispatcher.setNearCallback(&nearCallback);
        world.setGravity(btVector3(0, 0, 0));  // gravity is applied with the other forces
        world.setForceUpdateAllAabbs(false);     // proxies are kept up to date by hand
        broadphase.m_deferedcollide = true;
        // Lets boxes of simulated bodies (see rebuildDynamics) clip against triangles for a full
        // contact patch; shapes without face data are unaffected.
        world.getDispatchInfo().m_enableSatConvex = true;
    }

    ~Impl() {
        for (StaticEntry& e : statics) destroyData(e.data);
        for (BodyData* b : bodies) {
            for (ColliderData* d : b->colliders) destroyData(d);
            if (b->dynamics) world.removeRigidBody(b->dynamics.get());
            delete b;
        }
    }

    void destroyData(ColliderData* d) {
        if (d->object && d->object->getBroadphaseHandle()) world.removeCollisionObject(d->object.get());
        delete d;
    }

    // ---- membership ------------------------------------------------------------------------

    static BodyData* bodyOf(const Collider& c) {
        RigidBody* rb = c.attachedRigidBody();
        return rb ? static_cast<BodyData*>(rb->backendData) : nullptr;
    }

    void listDirty(ColliderData& d) {
        if (d.listed) return;
        d.listed = true;
        dirty.push_back(&d);
    }
    void markChanged(ColliderData& d) {
        d.changed = true;
        listDirty(d);
    }

    void attachToList(ColliderData& d) {
        if (d.body) {
            d.body->colliders.push_back(&d);
        } else {
            d.index = statics.size();
            const Transform& t = *d.transform;
            statics.push_back({&t, &d, t.parent(), t.localPosition(), t.localRotation(), t.localScale()});
            staticsAt[&t].push_back(&d);
            // It moves when it or any object above it changes.
            for (Transform* a = d.transform; a; a = a->parent()) a->watchChanges();
        }
    }
    void detachFromList(ColliderData& d) {
        if (d.body) {
            auto& v = d.body->colliders;
            v.erase(std::remove(v.begin(), v.end(), &d), v.end());
        } else {
            statics[d.index] = statics.back();
            statics[d.index].data->index = d.index;
            statics.pop_back();
            if (auto it = staticsAt.find(d.transform); it != staticsAt.end()) {
                auto& v = it->second;
                v.erase(std::remove(v.begin(), v.end(), &d), v.end());
                if (v.empty()) staticsAt.erase(it);
            }
            if (d.sticky) {
                sticky.erase(std::remove(sticky.begin(), sticky.end(), &d), sticky.end());
                d.sticky = false;
            }
        }
    }

    // ---- shapes and proxies ----------------------------------------------------------------

    /// Reads the scale the collider's shape is to be built for, and for static colliders the
    /// object pose the per-step check compares against.
    void readScale(ColliderData& d) {
        if (d.body) {
            d.scale = d.transform->lossyScale();
        } else {
            objectPose(*d.transform, d.lastPos, d.lastRot, d.scale);
        }
        d.localScale = d.transform->localScale();
    }

    void buildShape(ColliderData& d) {
        Collider& c = *d.collider;
        const Vec3 s = glm::abs(d.scale);
        d.primitive.reset();
        d.mesh.reset();
        d.meshSource = nullptr;
        d.convex = true;
        switch (c.shape()) {
            case ColliderShape::Box: {
                const Vec3 size = glm::abs(static_cast<BoxCollider&>(c).size()) * s * 0.5f;
                const btVector3 h(positive(size.x), positive(size.y), positive(size.z));
                d.primitive = std::make_unique<btBoxShape>(h);
                d.thickness = std::min({h.x(), h.y(), h.z()});
                break;
            }
            case ColliderShape::Sphere: {
                const float r = positive(static_cast<SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z}));
                d.primitive = std::make_unique<btSphereShape>(r);
                d.thickness = r;
                break;
            }
            case ColliderShape::Capsule: {
                auto& cap = static_cast<CapsuleCollider&>(c);
                const int axis = std::clamp(cap.direction(), 0, 2);
                const float along = s[axis];
                const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
                const float r = positive(cap.radius() * across);
                const float cylinder = std::max(0.0f, cap.height() * along - 2.0f * r);
                if (!(cylinder > 1e-5f)) {
                    d.primitive = std::make_unique<btSphereShape>(r);
                } else if (axis == 0) {
                    d.primitive = std::make_unique<btCapsuleShapeX>(r, std::min(cylinder, 1e6f));
                } else if (axis == 1) {
                    d.primitive = std::make_unique<btCapsuleShape>(r, std::min(cylinder, 1e6f));
                } else {
                    d.primitive = std::make_unique<btCapsuleShapeZ>(r, std::min(cylinder, 1e6f));
                }
                d.thickness = r;
                break;
            }
            case ColliderShape::Mesh: {
                d.convex = false;
                d.thickness = 0;
                const MeshPtr& m = static_cast<MeshCollider&>(c).mesh();
                if (m) {
                    d.mesh = std::make_unique<BulletMeshShape>();
                    if (d.mesh->build(*m, d.scale))
                        d.meshSource = m.get();
                    else
                        d.mesh.reset();
                }
                break;
            }
        }
        const Vec3 offset = c.center() * d.scale;
        d.offset = isFinite(offset) ? toBt(offset) : btVector3(0, 0, 0);
    }

    btTransform currentPose(const ColliderData& d) const {
        Vec3 p;
        Quat r;
        if (!d.body) {
            p = d.lastPos;
            r = d.lastRot;
        } else if (d.transform == d.body->transform) {
            p = d.body->pos;
            r = d.body->rot;
        } else {
            p = d.transform->position();
            r = d.transform->rotation();
        }
        if (!isFinite(p) || !isFinite(r)) return btTransform::getIdentity();
        return makeTransform(p, r, d.offset);
    }

    int groupOf(const ColliderData& d) const {
        const bool trigger = d.collider->isTrigger();
        if (d.body) return trigger ? kBodyTrigger : kBodySolid;
        return trigger ? kStaticTrigger : kStaticSolid;
    }

    void updateAabb(ColliderData& d) {
        btVector3 lo, hi;
        d.shape()->getAabb(d.object->getWorldTransform(), lo, hi);
        if (d.sweep) {
            btVector3 plo, phi;
            d.shape()->getAabb(d.prev, plo, phi);
            lo.setMin(plo);
            hi.setMax(phi);
        }
        const btVector3 slack(kAabbSlack, kAabbSlack, kAabbSlack);
        lo -= slack;
        hi += slack;
        ++treeEpoch;
        broadphase.setAabb(d.object->getBroadphaseHandle(), lo, hi, &dispatcher);
        d.sweptAabb = d.sweep;
        if (d.cells == BoxCells::kNone)
            d.cells = cells.add(&d, lo.x(), lo.z(), hi.x(), hi.z());
        else
            cells.move(d.cells, lo.x(), lo.z(), hi.x(), hi.z());
    }

    /// Puts the collider's proxy into the broadphase at its current pose (no-op without shape).
    void insert(ColliderData& d) {
        btCollisionShape* shape = d.shape();
        if (!shape) return;
        if (!d.object) d.object = std::make_unique<btCollisionObject>();
        btCollisionObject& obj = *d.object;
        obj.setCollisionShape(shape);
        obj.setUserPointer(&d);
        d.group = groupOf(d);
        int flags = d.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        // Body proxies only detect; the body's Bullet rigid body does the pushing.
        if (d.body || d.collider->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        obj.setCollisionFlags(flags);
        obj.setWorldTransform(currentPose(d));
        d.prev = obj.getWorldTransform();
        d.sweep = d.sweptAabb = false;
        ++treeEpoch;
        world.addCollisionObject(&obj, d.group, maskOf(d.group));
        // Sleeping proxies are skipped by Bullet's per-step bounds update; ours are set by hand.
        obj.forceActivationState(ISLAND_SLEEPING);
        updateAabb(d);
        ++colliderCount;
    }

    void extract(ColliderData& d) {
        ++treeEpoch;
        if (d.cells != BoxCells::kNone) {
            cells.remove(d.cells);
            d.cells = BoxCells::kNone;
        }
        if (d.object && d.object->getBroadphaseHandle()) {
            world.removeCollisionObject(d.object.get());
            --colliderCount;
        }
    }

    bool inCompound(const ColliderData& d, const BodyData& b) const {
        return d.object && !d.collider->isTrigger() && (d.convex || b.rb->isKinematic());
    }

    /// Creates, replaces or drops the Bullet rigid body that lets a body's solid colliders
    /// collide physically. Called whenever its solid colliders or its mass settings change.
    void rebuildDynamics(BodyData& b) {
        ++treeEpoch;
        if (b.dynamics) {
            world.removeRigidBody(b.dynamics.get());
            b.dynamics.reset();
            b.compound.reset();
            --simulated;
        }
        if (b.dying) return;
        std::vector<ColliderData*> solids;
        for (ColliderData* d : b.colliders)
            if (inCompound(*d, b)) solids.push_back(d);
        if (solids.empty()) return;

        const btTransform bodyPose(toBt(b.rot), toBt(b.pos));
        const btTransform inv = bodyPose.inverse();
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(solids.size()));
        btScalar thickness = BT_LARGE_FLOAT;
        for (ColliderData* d : solids) {
            // With its faces known, a box gets a full contact patch at the first touch instead
            // of one point per step, and lands flat instead of tumbling.
            if (auto* box = dynamic_cast<btPolyhedralConvexShape*>(d->shape()); box && !box->getConvexPolyhedron())
                box->initializePolyhedralFeatures();
            b.compound->addChildShape(inv * d->object->getWorldTransform(), d->shape());
            if (d->convex) thickness = std::min(thickness, d->thickness);
        }
        RigidBody& rb = *b.rb;
        const btScalar mass = rb.isKinematic() ? 0 : rb.mass();
        btVector3 inertia(0, 0, 0);
        if (mass > 0) b.compound->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia);
        info.m_startWorldTransform = bodyPose;
        info.m_friction = 0.5f;
        info.m_restitution = 0.0f;
        b.dynamics = std::make_unique<btRigidBody>(info);
        btRigidBody& body = *b.dynamics;
        if (rb.isKinematic()) body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setActivationState(DISABLE_DEACTIVATION);
        body.setLinearVelocity(toBt(b.velocity));
        body.setAngularVelocity(toBt(b.angular));
        if (thickness < BT_LARGE_FLOAT) {
            // Continuous collision keeps fast solid bodies from tunnelling through terrain.
            body.setCcdMotionThreshold(thickness);
            body.setCcdSweptSphereRadius(thickness * 0.5f);
        }
        world.addRigidBody(&body, kDynamics, maskOf(kDynamics));
        ++simulated;
    }

    /// Builds the collider's shape anew (size, scale, centre or mesh changed) and swaps it into
    /// its proxy. Pair states survive unless the broadphase group changes.
    void reshape(ColliderData& d) {
        Collider& c = *d.collider;
        if (c.shape() == ColliderShape::Mesh && d.mesh && d.object) {
            const MeshPtr& m = static_cast<MeshCollider&>(c).mesh();
            if (m && m.get() == d.meshSource && groupOf(d) == d.group && d.mesh->sameTopology(*m)) {
                // A crater: same triangles, moved vertices. Refit in place; cached contact
                // points on the old surface are dropped so that overlaps are measured afresh.
                const Vec3 offset = c.center() * d.scale;
                const btVector3 newOffset = isFinite(offset) ? toBt(offset) : btVector3(0, 0, 0);
                const bool moved = d.mesh->refit(*m, d.scale);
                if (moved || !(newOffset == d.offset)) {
                    d.offset = newOffset;
                    d.object->setWorldTransform(currentPose(d));
                    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(d.object->getBroadphaseHandle(),
                                                                              &dispatcher);
                    updateAabb(d);
                    markChanged(d);
                }
                return;
            }
        }
        // Keep the old shapes alive until no compound or proxy refers to them.
        std::unique_ptr<btCollisionShape> oldPrimitive = std::move(d.primitive);
        std::unique_ptr<BulletMeshShape> oldMesh = std::move(d.mesh);
        const int oldGroup = d.object && d.object->getBroadphaseHandle() ? d.group : 0;
        buildShape(d);
        btCollisionShape* shape = d.shape();
        if (oldGroup && shape && groupOf(d) == oldGroup) {
            d.object->setCollisionShape(shape);
            d.object->setWorldTransform(currentPose(d));
            d.prev = d.object->getWorldTransform();
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(d.object->getBroadphaseHandle(), &dispatcher);
            updateAabb(d);
        } else {
            extract(d);
            insert(d);
        }
        if (d.body) rebuildDynamics(*d.body);
        markChanged(d);
    }

    /// Moves a live collider to another body (or to the static set when `body` is null).
    void rehome(ColliderData& d, BodyData* body) {
        if (d.body == body) return;
        BodyData* old = d.body;
        extract(d);
        detachFromList(d);
        d.body = body;
        const Vec3 oldScale = d.scale;
        readScale(d);
        attachToList(d);
        std::unique_ptr<btCollisionShape> oldPrimitive;
        std::unique_ptr<BulletMeshShape> oldMesh;
        if (d.scale != oldScale) {
            oldPrimitive = std::move(d.primitive);
            oldMesh = std::move(d.mesh);
            buildShape(d);
        }
        insert(d);
        if (old) rebuildDynamics(*old);
        if (body) rebuildDynamics(*body);
        markChanged(d);
    }

    // ---- the step ----------------------------------------------------------------------------

    void prepareBodies(float dt) {
        for (BodyData* b : bodies) {
            RigidBody& rb = *b->rb;
            const Vec3 p = b->transform->position();
            const Quat q = b->transform->rotation();
            b->teleported = false;
            if (p != b->writtenPos || q != b->writtenRot) {
                // Game code moved the body since the last step: start from there.
                if (isFinite(p) && isFinite(q)) {
                    b->pos = p;
                    b->rot = q;
                }
                b->teleported = true;
            }
            Vec3 target;
            bool movePos = rb.takePendingPosition(target);
            movePos = movePos && isFinite(target);
            Quat targetRot;
            bool moveRot = rb.takePendingRotation(targetRot);
            moveRot = moveRot && isFinite(targetRot) && glm::dot(targetRot, targetRot) > 1e-12f;
            b->moveRotation = moveRot;
            if (moveRot) b->targetRotation = glm::normalize(targetRot);

            Vec3 v = rb.velocity();
            Vec3 w = rb.angularVelocity();
            if (!isFinite(v)) v = Vec3(0.0f);
            if (!isFinite(w)) w = Vec3(0.0f);
            const bool kinematic = rb.isKinematic();
            if (!kinematic) {
                const float invMass = 1.0f / rb.mass();
                const Vec3 dv = rb.queuedForce * (invMass * dt) + rb.queuedAcceleration * dt +
                                rb.queuedImpulse * invMass + rb.queuedVelocityChange;
                if (isFinite(dv)) v += dv;
                if (rb.useGravity()) v.y -= Physics::kGravity * dt;
                if (rb.drag > 0.0f) v *= 1.0f / (1.0f + rb.drag * dt);
                if (rb.angularDrag > 0.0f) w *= 1.0f / (1.0f + rb.angularDrag * dt);
                if (rb.freezeRotation) w = Vec3(0.0f);
                if (movePos) {
                    b->pos = target;
                    b->teleported = true;
                }
            }
            rb.queuedForce = rb.queuedAcceleration = rb.queuedImpulse = rb.queuedVelocityChange = Vec3(0.0f);
            b->velocity = v;
            b->angular = w;

            if (b->dynamics) {
                btRigidBody& body = *b->dynamics;
                if (b->teleported) {
                    const btTransform start(toBt(b->rot), toBt(b->pos));
                    body.setWorldTransform(start);
                    body.setInterpolationWorldTransform(start);
                }
                if (kinematic) {
                    // Bullet derives a kinematic body's velocity from its interpolation pose
                    // to the pose it is given before the step.
                    const Vec3 endPos = movePos ? target : b->pos;
                    const Quat endRot = moveRot ? b->targetRotation : b->rot;
                    body.setWorldTransform(btTransform(toBt(endRot), toBt(endPos)));
                } else {
                    body.setLinearVelocity(toBt(v));
                    body.setAngularVelocity(toBt(w));
                    body.setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
                }
                continue;
            }
            if (kinematic) {
                if (movePos) b->pos = target;
                if (moveRot) b->rot = b->targetRotation;
                continue;
            }
            b->pos += v * dt;
            const float speed = glm::length(w);
            if (speed > 1e-9f) b->rot = glm::normalize(glm::angleAxis(speed * dt, w / speed) * b->rot);
            if (moveRot) b->rot = b->targetRotation;
        }
    }

    void readBackDynamics() {
        for (BodyData* b : bodies) {
            if (!b->dynamics) continue;
            btRigidBody& body = *b->dynamics;
            const btTransform& t = body.getWorldTransform();
            b->pos = toSr(t.getOrigin());
            b->rot = glm::normalize(toSr(t.getRotation()));
            if (!b->rb->isKinematic()) {
                b->velocity = toSr(body.getLinearVelocity());
                b->angular = toSr(body.getAngularVelocity());
                if (b->moveRotation) {
                    b->rot = b->targetRotation;
                    const btTransform turned(toBt(b->rot), t.getOrigin());
                    body.setWorldTransform(turned);
                    body.setInterpolationWorldTransform(turned);
                }
            }
        }
    }

    void syncBodyCollider(ColliderData& d, const BodyData& b) {
        if (d.transform->localScale() != d.localScale) reshapeForScale(d);
        if (!d.object || !d.object->getBroadphaseHandle()) return;
        const btTransform pose = d.transform == b.transform
                                     ? makeTransform(b.pos, b.rot, d.offset)
                                     : makeTransform(d.transform->position(), d.transform->rotation(), d.offset);
        const btTransform current = d.object->getWorldTransform();
        d.prev = b.teleported ? pose : current;
        d.moved = !(pose == current);
        d.sweep = false;
        if (d.moved) {
            if (d.thickness > 0 && !b.teleported)
                d.sweep = (pose.getOrigin() - d.prev.getOrigin()).length2() > d.thickness * d.thickness;
            d.object->setWorldTransform(pose);
            updateAabb(d);
        } else if (d.sweptAabb) {
            updateAabb(d);
        }
    }

    void reshapeForScale(ColliderData& d) {
        readScale(d);
        reshape(d);
    }

    void writeBack() {
        for (BodyData* b : bodies) {
            Transform& t = *b->transform;
            // A teleport is always written back, so that a rejected (non-finite) one is undone.
            if (b->teleported || b->pos != b->writtenPos || b->rot != b->writtenRot) {
                t.setPosition(b->pos);
                t.setRotation(b->rot);
                b->writtenPos = t.position();
                b->writtenRot = t.rotation();
            }
            if (!b->rb->isKinematic()) {
                b->rb->setVelocity(b->velocity);
                b->rb->setAngularVelocity(b->angular);
            }
            for (std::size_t i = 0; i < b->colliders.size(); ++i) syncBodyCollider(*b->colliders[i], *b);
        }
    }

    ParentWatch& watch(const Transform* parent) {
        ParentWatch& w = parents[parent];
        if (w.step != stepCount) {
            const Mat4 m = parent->localToWorld();
            const Quat r = parent->rotation();
            const Vec3 s = parent->lossyScale();
            w.moved = w.step < 0 || m != w.m || r != w.r || s != w.s;
            w.m = m;
            w.r = r;
            w.s = s;
            w.step = stepCount;
        }
        return w;
    }

    /// Finds static colliders that game code moved (vehicles driving, pickups spinning,
    /// objects re-placed, a parent carrying its children). The transforms of static colliders
    /// and of everything above them are watched and report their first change in each step,
    /// so only the colliders on or below a changed transform are looked at, in the order of
    /// the static list (the order the full walk took, so the broadphase sees the same updates
    /// in the same order). Without an attached world nothing can report: every collider is
    /// looked at.
    void checkStatics() {
        if (parents.size() > 4 * statics.size() + 64) parents.clear();  // forget parents long gone
        if (!attached) {
            checkAllStatics();
            return;
        }
        changedNow.clear();
        changedNow.swap(changedObjects);
        Transform::beginChangeRound();
        affected.clear();
        for (ObjectId id : changedNow)
            if (GameObject* go = attached->get(id)) collectStatics(go->transform());
        for (const ColliderData* d : sticky) affected.push_back(d->index);
        if (affected.empty()) return;
        std::sort(affected.begin(), affected.end());
        affected.erase(std::unique(affected.begin(), affected.end()), affected.end());
        for (std::size_t i : affected) {
            StaticEntry& e = statics[i];
            const Transform* parent = e.transform->parent();
            const ParentWatch* pw = parent ? &watch(parent) : nullptr;
            checkEntry(e, parent, pw);
            // Values that are not finite never compare equal: the full walk looked at such a
            // collider every step, and so does this.
            ColliderData& d = *e.data;
            const bool nan = !isFinite(e.localPos) || !isFinite(e.localRot) || !isFinite(e.localScale) ||
                             (pw && (!finiteMatrix(pw->m) || !isFinite(pw->r) || !isFinite(pw->s)));
            if (nan && !d.sticky) {
                d.sticky = true;
                sticky.push_back(&d);
            } else if (!nan && d.sticky) {
                d.sticky = false;
                sticky.erase(std::remove(sticky.begin(), sticky.end(), &d), sticky.end());
            }
        }
    }

    /// The static colliders on `t` and below it, wherever a watched transform leads.
    void collectStatics(const Transform& t) {
        if (auto it = staticsAt.find(&t); it != staticsAt.end())
            for (const ColliderData* d : it->second) affected.push_back(d->index);
        for (const Transform* c : t.children())
            if (c->changesWatched()) collectStatics(*c);
    }

    /// The full walk: only the object's own local values are read per collider; a parent's
    /// world pose is computed once per step and run of siblings.
    static constexpr std::size_t kPrefetchAhead = 16;
    void checkAllStatics() {
        const Transform* runParent = nullptr;
        ParentWatch* pw = nullptr;
        const std::size_t n = statics.size();
        for (std::size_t i = 0; i < n; ++i) {
            // The transforms are scattered over the heap: ask for both lines of the fields
            // read below well ahead, so that the walk runs at the speed of the list.
            if (i + kPrefetchAhead < n) {
                const char* ahead = reinterpret_cast<const char*>(statics[i + kPrefetchAhead].transform);
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + sizeof(Transform) - 1);
            }
            StaticEntry& e = statics[i];
            const Transform& t = *e.transform;
            const Transform* parent = t.parent();
            bool parentMoved = false;
            if (parent) {
                if (parent != runParent) {
                    runParent = parent;
                    pw = &watch(parent);
                }
                parentMoved = pw->moved;
            }
            if (!parentMoved && parent == e.parent && t.localPosition() == e.localPos &&
                t.localRotation() == e.localRot && t.localScale() == e.localScale)
                continue;
            checkEntry(e, parent, pw);
        }
    }

    /// Takes in the current values of a static collider's object and moves or reshapes the
    /// collider when its pose or scale changed.
    void checkEntry(StaticEntry& e, const Transform* parent, const ParentWatch* pw) {
        const Transform& t = *e.transform;
        e.parent = parent;
        e.localPos = t.localPosition();
        e.localRot = t.localRotation();
        e.localScale = t.localScale();
        // Same arithmetic as objectPose(), so an unmoved object compares equal.
        Vec3 p, s;
        Quat r;
        if (!parent) {
            p = e.localPos;
            r = e.localRot;
            s = e.localScale;
        } else {
            p = Vec3(pw->m * Vec4(e.localPos, 1.0f));
            r = pw->r * e.localRot;
            s = pw->s * e.localScale;
        }
        ColliderData& d = *e.data;
        if (p == d.lastPos && r == d.lastRot && s == d.scale) return;
        d.lastPos = p;
        d.lastRot = r;
        if (s != d.scale) {
            d.scale = s;
            d.localScale = e.localScale;
            reshape(d);
            return;
        }
        if (!d.object || !isFinite(p) || !isFinite(r)) return;
        d.object->setWorldTransform(makeTransform(p, r, d.offset));
        updateAabb(d);
        d.moved = true;
        listDirty(d);
    }

    bool narrowOverlap(btBroadphasePair& pair, const btCollisionObject& o0, const btCollisionObject& o1) {
        btCollisionObjectWrapper w0(nullptr, o0.getCollisionShape(), &o0, o0.getWorldTransform(), -1, -1);
        btCollisionObjectWrapper w1(nullptr, o1.getCollisionShape(), &o1, o1.getWorldTransform(), -1, -1);
        if (!pair.m_algorithm)
            pair.m_algorithm = dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!pair.m_algorithm) return false;
        btManifoldResult result(&w0, &w1);
        pair.m_algorithm->processCollision(&w0, &w1, world.getDispatchInfo(), &result);
        manifolds.resizeNoInitialize(0);
        pair.m_algorithm->getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); ++m) {
            const btPersistentManifold& pm = *manifolds[m];
            for (int j = 0; j < pm.getNumContacts(); ++j)
                if (pm.getContactPoint(j).getDistance() < 0) return true;
        }
        return false;
    }

    static btScalar travel2(const ColliderData& d) {
        return d.sweep ? (d.object->getWorldTransform().getOrigin() - d.prev.getOrigin()).length2() : btScalar(-1);
    }

    /// Whether a collider that moved far in this step touched the other one on its way.
    bool sweptContact(ColliderData& a, ColliderData& b) {
        ColliderData* m = &a;
        ColliderData* o = &b;
        if (travel2(b) > travel2(a)) std::swap(m, o);
        if (!m->sweep || !m->convex) {
            std::swap(m, o);
            if (!m->sweep || !m->convex) return false;
        }
        const btTransform& end = m->object->getWorldTransform();
        btTransform from = m->prev;
        // Both moving: sweep the mover relative to the other, expressed at the other's end pose.
        if (o->moved && o->body) from = o->object->getWorldTransform() * (o->prev.inverse() * from);
        const btCollisionShape* shape = m->shape();
        const bool sphere = shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
        if (sphere || !o->convex) {
            bool handled = false;
            const btScalar r = sphere ? static_cast<const btSphereShape*>(shape)->getRadius() : m->thickness;
            const bool hit = shapequery::sweptSphere(*o->object, from.getOrigin(), end.getOrigin(), r, handled);
            if (handled) return hit;
        }
        AnyConvexHit cb;
        btCollisionWorld::objectQuerySingle(static_cast<const btConvexShape*>(shape), from, end, o->object.get(),
                                            o->shape(), o->object->getWorldTransform(), cb, 0);
        return cb.hit;
    }

    void detectTriggers(std::vector<TriggerContact>& began) {
        broadphase.calculateOverlappingPairs(&dispatcher);
        btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            btBroadphasePair& pair = pairs[i];
            if ((pair.m_pProxy0->m_collisionFilterGroup | pair.m_pProxy1->m_collisionFilterGroup) & kDynamics) continue;
            const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
            const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
            auto* a = static_cast<ColliderData*>(o0->getUserPointer());
            auto* b = static_cast<ColliderData*>(o1->getUserPointer());
            if (a->body && a->body == b->body) continue;  // parts of one body never meet
            const int state = pair.m_internalTmpValue;
            if ((state & kPairSeen) && !(a->moved || b->moved || a->changed || b->changed)) continue;
            bool touching = narrowOverlap(pair, *o0, *o1);
            if (!touching && (a->sweep || b->sweep)) touching = sweptContact(*a, *b);
            pair.m_internalTmpValue = kPairSeen | (touching ? kPairTouching : 0);
            if (touching && !(state & kPairTouching) && !a->collider->gameObject().destroyPending() &&
                !b->collider->gameObject().destroyPending())
                began.push_back({a->collider, b->collider});
        }
    }

    void rayByWalk(NearestRayHit& cb, btScalar range);
    bool rayByCells(NearestRayHit& cb, btScalar range);

    void step(float dt, std::vector<TriggerContact>& began) {
        if (!(dt > 0.0f)) return;
        ++treeEpoch;
        ++stepCount;
        prepareBodies(dt);
        if (simulated > 0) {
            world.stepSimulation(dt, 0, dt);
            readBackDynamics();
        }
        writeBack();
        checkStatics();
        detectTriggers(began);
        for (ColliderData* d : dirty) {
            d->moved = d->changed = false;
            d->listed = false;
        }
        dirty.clear();
    }
};

// ---- BulletPhysics -------------------------------------------------------------------------

BulletPhysics::BulletPhysics() : impl_(std::make_unique<Impl>()) {}

BulletPhysics::~BulletPhysics() {
    // Colliders still registered mean their world is still alive: leave it consistent.
    bool any = impl_->colliderCount > 0 || !impl_->statics.empty() || !impl_->bodies.empty();
    if (any) {
        for (Impl::StaticEntry& e : impl_->statics) e.data->collider->backendData = nullptr;
        for (BodyData* b : impl_->bodies) {
            for (ColliderData* d : b->colliders) d->collider->backendData = nullptr;
            b->rb->backendData = nullptr;
        }
        if (impl_->attached && impl_->attached->physics() == this) impl_->attached->setPhysics(nullptr);
    }
}

void BulletPhysics::attach(World& world) {
    if (impl_->attached && impl_->attached != &world) detach();
    impl_->attached = &world;
    world.setPhysics(this);
    for (RigidBody* rb : std::vector<RigidBody*>(world.registry<RigidBody>())) addBody(*rb);
    for (Collider* c : std::vector<Collider*>(world.registry<Collider>())) addCollider(*c);
}

void BulletPhysics::detach() {
    World* w = impl_->attached;
    if (!w) return;
    for (Collider* c : std::vector<Collider*>(w->registry<Collider>())) removeCollider(*c);
    for (RigidBody* rb : std::vector<RigidBody*>(w->registry<RigidBody>())) removeBody(*rb);
    if (w->physics() == this) w->setPhysics(nullptr);
    impl_->attached = nullptr;
}

void BulletPhysics::addCollider(Collider& c) {
    if (c.backendData) return;
    Impl& im = *impl_;
    auto* d = new ColliderData;
    c.backendData = d;
    d->collider = &c;
    d->transform = &c.transform();
    d->body = Impl::bodyOf(c);
    im.readScale(*d);
    im.buildShape(*d);
    im.attachToList(*d);
    im.insert(*d);
    if (d->body && im.inCompound(*d, *d->body)) im.rebuildDynamics(*d->body);
    im.markChanged(*d);
}

void BulletPhysics::removeCollider(Collider& c) {
    auto* d = static_cast<ColliderData*>(c.backendData);
    if (!d) return;
    Impl& im = *impl_;
    im.extract(*d);
    im.detachFromList(*d);
    if (d->body && d->body->dynamics) im.rebuildDynamics(*d->body);  // before the shape goes
    if (d->listed) im.dirty.erase(std::remove(im.dirty.begin(), im.dirty.end(), d), im.dirty.end());
    delete d;
    c.backendData = nullptr;
}

void BulletPhysics::updateCollider(Collider& c) {
    auto* d = static_cast<ColliderData*>(c.backendData);
    if (!d) {
        addCollider(c);
        return;
    }
    Impl& im = *impl_;
    if (BodyData* body = Impl::bodyOf(c); body != d->body) im.rehome(*d, body);
    im.reshape(*d);
}

void BulletPhysics::addBody(RigidBody& rb) {
    if (rb.backendData) return;
    Impl& im = *impl_;
    auto* b = new BodyData;
    rb.backendData = b;
    b->rb = &rb;
    b->transform = &rb.transform();
    const Vec3 p = b->transform->position();
    const Quat q = b->transform->rotation();
    if (isFinite(p) && isFinite(q)) {
        b->pos = p;
        b->rot = q;
    }
    b->writtenPos = p;
    b->writtenRot = q;
    b->velocity = rb.velocity();
    b->angular = rb.angularVelocity();
    b->index = im.bodies.size();
    im.bodies.push_back(b);
    // Colliders that became live before the body (component order) join it now.
    for (Collider* c : rb.gameObject().getComponentsInChildren<Collider>(true))
        if (auto* d = static_cast<ColliderData*>(c->backendData); d && d->body != b && Impl::bodyOf(*c) == b)
            im.rehome(*d, b);
}

void BulletPhysics::removeBody(RigidBody& rb) {
    auto* b = static_cast<BodyData*>(rb.backendData);
    if (!b) return;
    Impl& im = *impl_;
    rb.backendData = nullptr;
    b->dying = true;
    im.rebuildDynamics(*b);  // drops the Bullet body
    for (ColliderData* d : std::vector<ColliderData*>(b->colliders)) im.rehome(*d, Impl::bodyOf(*d->collider));
    BodyData* last = im.bodies.back();
    im.bodies[b->index] = last;
    last->index = b->index;
    im.bodies.pop_back();
    delete b;
}

void BulletPhysics::updateBody(RigidBody& rb) {
    auto* b = static_cast<BodyData*>(rb.backendData);
    if (!b) return;
    impl_->rebuildDynamics(*b);
}

void BulletPhysics::step(float dt, std::vector<TriggerContact>& began) { impl_->step(dt, began); }

void BulletPhysics::transformChanged(Transform& t) { impl_->changedObjects.push_back(t.gameObject().id()); }

bool NearestRayHit::process(const btBroadphaseProxy* proxy) {
    if (!(proxy->m_collisionFilterGroup & kColliderGroups)) return true;
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    btScalar t;
    btVector3 n;
    if (shapequery::ray(*obj, o, d, best, t, n)) {
        best = t;
        normal = n;
        found = static_cast<ColliderData*>(obj->getUserPointer());
    }
    return true;
}

// The broadphase walk as Bullet does it (moving set, then the static one; the same node
// order), except that the ray ends at the nearest hit so far instead of running its full
// length: a ray cast down onto the ground no longer visits every box below it. Any hit lies
// inside its proxy's box (kAabbSlack within its sides), so a box the ray only enters beyond
// the nearest hit cannot hold a nearer one, and the hit found is the same.
void BulletPhysics::Impl::rayByWalk(NearestRayHit& cb, btScalar range) {
    std::vector<const btDbvtNode*>& stack = rayStack;
    for (const btDbvt& set : broadphase.m_sets) {
        if (!set.m_root) continue;
        stack.clear();
        stack.push_back(set.m_root);
        btVector3 bounds[2];
        while (!stack.empty()) {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            bounds[0] = node->volume.Mins();
            bounds[1] = node->volume.Maxs();
            btScalar tmin = 1;
            if (!btRayAabb2(cb.o, cb.m_rayDirectionInverse, cb.m_signs, bounds, tmin, 0, std::min(range, cb.best + kAabbSlack)))
                continue;
            if (node->isinternal()) {
                stack.push_back(node->childs[0]);
                stack.push_back(node->childs[1]);
            } else {
                cb.process(static_cast<const btBroadphaseProxy*>(node->data));
            }
        }
    }
}

// The same leaves, handed over in the same order, as rayByWalk: its result depends on that
// order (the first of two equally near hits wins, and a mesh's hit is measured up to the best
// so far). The leaves come from the cells under the ray's path instead of from the top of the
// tree, then go in the walk's order (the set, then the path from its root, the second child
// first), and each is tested against the ray as the walk tests it when it gets there: the
// walk reaches a leaf exactly when the leaf passes (its ancestors' boxes hold its box, and
// the test only widens with the box and the range). A hit lies inside its proxy's box, and
// every proxy's box is filed under the cells it covers, so no leaf that could hit is missed.
// False when the path covers too many cells or a leaf lies too deep for its order to fit a
// key; nothing has been found then, and the walk answers instead.
bool BulletPhysics::Impl::rayByCells(NearestRayHit& cb, btScalar range) {
    // The part of the ray inside the roots' boxes, which hold every leaf (a unit wider).
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    bool any = false;
    for (const btDbvt& set : broadphase.m_sets) {
        if (!set.m_root) continue;
        lo.setMin(set.m_root->volume.Mins());
        hi.setMax(set.m_root->volume.Maxs());
        any = true;
    }
    if (!any) return true;
    lo -= btVector3(1, 1, 1);
    hi += btVector3(1, 1, 1);
    btScalar t0 = 0, t1 = range;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(cb.d[i]) < btScalar(1e-12)) {
            if (cb.o[i] < lo[i] || cb.o[i] > hi[i]) return true;
            continue;
        }
        btScalar a = (lo[i] - cb.o[i]) / cb.d[i], b = (hi[i] - cb.o[i]) / cb.d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    if (!std::isfinite(t0) || !std::isfinite(t1)) return false;
    if (t0 > t1) return true;
    const btVector3 a = cb.o + cb.d * t0, b = cb.o + cb.d * t1;
    constexpr int kMaxRows = 16;
    GroundCells::Span spans[kMaxRows];
    int rows = 0;
    if (cells.grid().spans(a.x(), a.z(), b.x(), b.z(), 1.0f, spans, kMaxRows, 48, rows) < 0) return false;

    // Only boxes that reach into the ray's extent over the ground (a unit wider, as the cells
    // are) can hold a hit.
    rayGathered.clear();
    cells.gather(spans, rows, std::min(a.x(), b.x()) - 1.0f, std::min(a.z(), b.z()) - 1.0f,
                 std::max(a.x(), b.x()) + 1.0f, std::max(a.z(), b.z()) + 1.0f, rayGathered);
    rayCandidates.clear();
    btVector3 bounds[2];
    for (void* item : rayGathered) {
        const auto* proxy = static_cast<const btDbvtProxy*>(static_cast<ColliderData*>(item)->object->getBroadphaseHandle());
        const btDbvtNode* leaf = proxy->leaf;
        bounds[0] = leaf->volume.Mins();
        bounds[1] = leaf->volume.Maxs();
        btScalar tmin = 1;
        // The walk's range only shrinks: a leaf the ray misses over the whole range never passes.
        if (!btRayAabb2(cb.o, cb.m_rayDirectionInverse, cb.m_signs, bounds, tmin, 0, range)) continue;
        rayCandidates.push_back({static_cast<ColliderData*>(item), proxy, 0});
    }
    // A primitive's hit distance does not depend on the range it is tested within, so one that
    // misses over the whole range (the prober's own collider, which the ray starts inside)
    // misses whenever it comes; a mesh is measured up to the best so far and always stays.
    auto misses = [&](const RayCandidate& c) {
        const auto* obj = static_cast<const btCollisionObject*>(c.proxy->m_clientObject);
        if (obj->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) return false;
        btScalar t;
        btVector3 n;
        return !shapequery::ray(*obj, cb.o, cb.d, range, t, n);
    };
    rayCandidates.erase(std::remove_if(rayCandidates.begin(), rayCandidates.end(), misses), rayCandidates.end());
    if (rayCandidates.size() > 1) {
        constexpr std::uint64_t kTooDeep = ~std::uint64_t(0);  // no key of a leaf 62 levels deep or less
        for (RayCandidate& c : rayCandidates) {
            ColliderData& d = *c.data;
            if (d.walkOrderEpoch != treeEpoch) {
                // Bit 63 is the set; below it the path from the root, one bit a level, 0 for
                // the second child (which the walk takes first).
                std::uint64_t path = 0;
                int depth = 0;
                const btDbvtNode* node = c.proxy->leaf;
                for (; node->parent && depth <= 62; node = node->parent) {
                    ++depth;
                    path = (path >> 1) | (node->parent->childs[0] == node ? std::uint64_t(1) << 62 : 0);
                }
                const std::uint64_t set = node == broadphase.m_sets[0].m_root ? 0 : 1;
                d.walkOrder = node->parent ? kTooDeep : (set << 63) | path;
                d.walkOrderEpoch = treeEpoch;
            }
            if (d.walkOrder == kTooDeep) return false;
            c.order = d.walkOrder;
        }
        std::sort(rayCandidates.begin(), rayCandidates.end(),
                  [](const RayCandidate& x, const RayCandidate& y) { return x.order < y.order; });
    }
    for (const RayCandidate& c : rayCandidates) {
        bounds[0] = c.proxy->leaf->volume.Mins();
        bounds[1] = c.proxy->leaf->volume.Maxs();
        btScalar tmin = 1;
        if (btRayAabb2(cb.o, cb.m_rayDirectionInverse, cb.m_signs, bounds, tmin, 0, std::min(range, cb.best + kAabbSlack)))
            cb.process(c.proxy);
    }
    return true;
}

bool BulletPhysics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit) {
    hit = RaycastHit{};
    if (!isFinite(origin) || !isFinite(direction)) return false;
    const float len = glm::length(direction);
    if (!(len > 1e-12f)) return false;
    float range = kUnlimitedRay;
    if (maxDistance >= 0.0f && maxDistance < kUnlimitedRay) range = maxDistance;
    if (!(range > 0.0f)) return false;

    NearestRayHit cb;
    cb.o = toBt(origin);
    cb.d = toBt(direction / len);
    cb.best = range;
    for (int i = 0; i < 3; ++i) {
        cb.m_rayDirectionInverse[i] = cb.d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / cb.d[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0 ? 1u : 0u;
    }
    cb.m_lambda_max = range;
    if (walkOnly_ || !impl_->rayByCells(cb, range)) impl_->rayByWalk(cb, range);
    if (!cb.found) return false;
    hit.point = toSr(cb.o + cb.d * cb.best);
    hit.normal = safeNormalize(toSr(cb.normal));
    hit.distance = cb.best;
    hit.collider = cb.found->collider;
    return true;
}

void BulletPhysics::overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out) {
    if (!isFinite(center) || !(radius >= 0.0f) || !std::isfinite(radius)) return;
    struct Callback : btBroadphaseAabbCallback {
        btVector3 c;
        btScalar r;
        std::vector<Collider*>* out;
        bool process(const btBroadphaseProxy* proxy) override {
            if (!(proxy->m_collisionFilterGroup & kColliderGroups)) return true;
            const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (shapequery::overlapsSphere(*obj, c, r))
                out->push_back(static_cast<ColliderData*>(obj->getUserPointer())->collider);
            return true;
        }
    } cb;
    cb.c = toBt(center);
    cb.r = radius;
    cb.out = &out;
    const btVector3 ext(radius, radius, radius);
    impl_->broadphase.aabbTest(cb.c - ext, cb.c + ext, cb);
}

BulletPhysics::Stats BulletPhysics::stats() const {
    Stats s;
    s.colliders = impl_->colliderCount;
    s.staticColliders = impl_->statics.size();
    s.bodies = impl_->bodies.size();
    s.simulatedBodies = impl_->simulated;
    s.pairs = static_cast<std::size_t>(impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
    return s;
}

}  // namespace sr
