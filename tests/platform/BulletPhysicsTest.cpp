#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/World.h"
#include "support/PhysicsWorld.h"

using namespace sr;

namespace {

/// Records trigger entries of its object and can act on them.
struct TriggerLog : Behaviour {
    std::vector<std::string> others;
    std::function<void(Collider&)> onEnter;
    void onTriggerEnter(Collider& other) override {
        others.push_back(other.gameObject().name());
        if (onEnter) onEnter(other);
    }
};

class BulletPhysicsTest : public ::testing::Test {
protected:
    test::PhysicsWorld pw;
    World& w = pw.world;

    /// Runs exactly one physics step of 0.02 s.
    void oneStep() { w.frame(w.clock().fixedDeltaTime); }

    GameObject* staticShape(ColliderShape shape, const Vec3& pos, bool trigger, const char* name = "Static") {
        GameObject* go = w.create(name);
        go->transform().setPosition(pos);
        Collider* c = nullptr;
        switch (shape) {
            case ColliderShape::Box: c = go->addComponent<BoxCollider>(); break;
            case ColliderShape::Sphere: c = go->addComponent<SphereCollider>(); break;
            case ColliderShape::Capsule: c = go->addComponent<CapsuleCollider>(); break;
            case ColliderShape::Mesh: {
                auto* mc = go->addComponent<MeshCollider>();
                mc->setMesh(test::PhysicsWorld::gridMesh(4, 2.0f));
                c = mc;
                break;
            }
        }
        c->setTrigger(trigger);
        return go;
    }
};

// ---- trigger entries ---------------------------------------------------------------------

TEST_F(BulletPhysicsTest, FallingTriggerSphereMeetsStaticMeshExactlyOnce) {
    MeshCollider* ground = pw.staticMesh(test::PhysicsWorld::gridMesh(12, 30.0f), vec3::zero);
    auto* groundLog = ground->gameObject().addComponent<TriggerLog>();
    RigidBody* ball = pw.triggerBall({3.0f, 10.0f, 7.0f}, 0.5f);
    auto* ballLog = ball->gameObject().addComponent<TriggerLog>();
    float heightAtEntry = 1e9f;
    ballLog->onEnter = [&](Collider&) { heightAtEntry = ball->transform().position().y; };

    pw.seconds(4.0);  // falls through the ground (a trigger) and far below it

    EXPECT_EQ(ballLog->others, std::vector<std::string>{"ProceduralMesh"});
    EXPECT_EQ(groundLog->others, std::vector<std::string>{"Ball"});
    // Reported in the step the sphere first reached the surface, not a step later.
    const float stepTravel = 15.0f * 0.02f;  // speed after ~1.4 s of fall, times the step
    EXPECT_LE(heightAtEntry, 0.5f);
    EXPECT_GT(heightAtEntry, 0.5f - 2.0f * stepTravel);
    EXPECT_LT(ball->transform().position().y, -50.0f);
}

struct PairCase {
    const char* name;
    bool aBody, aKinematic, aTrigger;
    bool bBody, bTrigger;
    bool colliderBeforeBody;  // a's collider becomes live before its body
    int expected;
};

class TriggerRuleTest : public BulletPhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TriggerRuleTest, EntryNeedsATriggerAndABody) {
    const PairCase& pc = GetParam();
    auto makeSide = [&](const char* name, const Vec3& pos, bool body, bool kinematic, bool trigger, bool colliderFirst) {
        GameObject* go = w.create(name);
        go->transform().setPosition(pos);
        auto addBody = [&] {
            auto* rb = go->addComponent<RigidBody>();
            rb->setUseGravity(false);
            rb->setKinematic(kinematic);
        };
        if (body && !colliderFirst) addBody();
        auto* sc = go->addComponent<SphereCollider>();
        sc->setTrigger(trigger);
        if (body && colliderFirst) addBody();
        return go->addComponent<TriggerLog>();
    };
    TriggerLog* a = makeSide("A", {0, 0, 0}, pc.aBody, pc.aKinematic, pc.aTrigger, pc.colliderBeforeBody);
    TriggerLog* b = makeSide("B", {0.6f, 0, 0}, pc.bBody, false, pc.bTrigger, false);
    pw.frames(10);
    EXPECT_EQ(static_cast<int>(a->others.size()), pc.expected);
    EXPECT_EQ(static_cast<int>(b->others.size()), pc.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerRuleTest,
    ::testing::Values(PairCase{"StaticTriggerStaticSolid", false, false, true, false, false, false, 0},
                      PairCase{"StaticTriggerStaticTrigger", false, false, true, false, true, false, 0},
                      PairCase{"BodySolidStaticSolid", true, false, false, false, false, false, 0},
                      PairCase{"BodyTriggerStaticSolid", true, false, true, false, false, false, 1},
                      PairCase{"BodySolidStaticTrigger", true, false, false, false, true, false, 1},
                      PairCase{"BodyTriggerBodyTrigger", true, false, true, true, true, false, 1},
                      PairCase{"KinematicTriggerStaticTrigger", true, true, true, false, true, false, 1},
                      PairCase{"ColliderLiveBeforeItsBody", true, false, true, false, false, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletPhysicsTest, EntryAgainOnlyAfterSeparation) {
    GameObject* zone = staticShape(ColliderShape::Box, {0, 0, 0}, true, "Zone");
    zone->getComponent<BoxCollider>()->setSize({4, 4, 4});
    RigidBody* ball = pw.triggerBall({-10, 0, 0}, 0.5f, false);
    auto* log = ball->gameObject().addComponent<TriggerLog>();

    ball->setVelocity({10, 0, 0});  // through the zone and out: 0.5 s inside it
    pw.seconds(2.0);
    EXPECT_EQ(log->others.size(), 1u);
    ball->setVelocity(vec3::zero);
    ball->transform().setPosition({0.5f, 0, 0});  // teleported back in, and resting there
    pw.frames(20);
    EXPECT_EQ(log->others.size(), 2u);
    ball->transform().setPosition({0.9f, 0.5f, 0});  // moved, but never left
    pw.frames(5);
    EXPECT_EQ(log->others.size(), 2u);
    ball->transform().setPosition({10, 0, 0});
    pw.frames(5);
    ball->transform().setPosition({0, 0, 0});
    pw.frames(5);
    EXPECT_EQ(log->others.size(), 3u);
}

TEST_F(BulletPhysicsTest, EntriesMatchABruteForceReference) {
    // Trigger balls wander (and now and then jump) among static spheres; every entry the
    // backend reports must be an overlap that began in that step, and none may be missed.
    std::mt19937 rng(7);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    struct Ball {
        RigidBody* rb;
        float r;
    };
    std::vector<Ball> balls;
    std::vector<std::pair<GameObject*, float>> rocks;
    std::vector<TriggerLog*> logs;
    // Created in turns, so that rocks and balls come in both orders in the broadphase's pairs.
    for (int i = 0; i < 30; ++i) {
        GameObject* go = w.create("Rock" + std::to_string(i));
        go->transform().setPosition({uni(-10, 10), uni(-10, 10), uni(-10, 10)});
        const float rockRadius = uni(1.0f, 2.0f);
        go->addComponent<SphereCollider>()->setRadius(rockRadius);
        logs.push_back(go->addComponent<TriggerLog>());
        rocks.push_back({go, rockRadius});

        const float r = uni(0.5f, 1.0f);
        RigidBody* rb = pw.triggerBall({uni(-10, 10), uni(-10, 10), uni(-10, 10)}, r, false);
        rb->gameObject().setName("Ball" + std::to_string(i));
        balls.push_back({rb, r});
    }
    std::vector<std::vector<int>> expected(rocks.size(), std::vector<int>(balls.size(), 0));
    std::vector<std::vector<bool>> inside(rocks.size(), std::vector<bool>(balls.size(), false));
    for (int step = 0; step < 300; ++step) {
        for (auto& b : balls) {
            if (uni(0, 1) < 0.02f) b.rb->transform().setPosition({uni(-10, 10), uni(-10, 10), uni(-10, 10)});
            Vec3 v = b.rb->velocity() + Vec3(uni(-4, 4), uni(-4, 4), uni(-4, 4));
            if (glm::length(v) > 20.0f) v *= 20.0f / glm::length(v);  // under one radius per step
            if (glm::length(b.rb->transform().position()) > 14.0f) v = -b.rb->transform().position();
            b.rb->setVelocity(v);
        }
        oneStep();
        for (std::size_t i = 0; i < rocks.size(); ++i)
            for (std::size_t j = 0; j < balls.size(); ++j) {
                const float d = glm::length(rocks[i].first->transform().position() - balls[j].rb->transform().position());
                const bool now = d < rocks[i].second + balls[j].r;
                if (now && !inside[i][j]) ++expected[i][j];
                inside[i][j] = now;
            }
    }
    int total = 0;
    for (std::size_t i = 0; i < rocks.size(); ++i)
        for (std::size_t j = 0; j < balls.size(); ++j) {
            const auto& seen = logs[i]->others;
            const int got = static_cast<int>(std::count(seen.begin(), seen.end(), "Ball" + std::to_string(j)));
            EXPECT_EQ(got, expected[i][j]) << "rock " << i << " ball " << j;
            total += got;
        }
    EXPECT_GT(total, 100);  // the walk really makes many entries
}

TEST_F(BulletPhysicsTest, DestroyedOrDeactivatedObjectsLeaveAtOnce) {
    // Two zones overlap the landing spot: the ball explodes on the first and is gone.
    for (const char* name : {"ZoneA", "ZoneB"}) {
        GameObject* z = staticShape(ColliderShape::Box, {0, 0, 0}, true, name);
        z->getComponent<BoxCollider>()->setSize({6, 1, 6});
    }
    RigidBody* ball = pw.triggerBall({0, 3, 0}, 0.5f);
    auto* log = ball->gameObject().addComponent<TriggerLog>();
    int entries = 0;  // the log dies with the ball, so count outside it
    log->onEnter = [&](Collider&) {
        ++entries;
        w.destroy(&ball->gameObject());
    };
    pw.seconds(1.5);
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(pw.physics.stats().bodies, 0u);

    // A switched-off object is out of ray casts at once, and back when switched on.
    GameObject* wall = staticShape(ColliderShape::Box, {0, 10, 20}, false, "Wall");
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 0}, vec3::forward, hit));
    EXPECT_EQ(&hit.collider->gameObject(), wall);
    wall->setActive(false);
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, vec3::forward, hit));
    wall->setActive(true);
    EXPECT_TRUE(Physics::raycast({0, 10, 0}, vec3::forward, hit));
    w.destroy(wall);
    pw.frames(1);
    EXPECT_FALSE(Physics::raycast({0, 10, 0}, vec3::forward, hit));
}

// ---- queries -----------------------------------------------------------------------------

TEST_F(BulletPhysicsTest, RayCastFollowsACrater) {
    MeshPtr mesh = test::PhysicsWorld::gridMesh(12, 30.0f);
    MeshCollider* ground = pw.staticMesh(mesh, {100, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({100, 50, 0}, {0, -2, 0}, hit));  // direction need not be unit
    EXPECT_EQ(hit.collider, ground);
    EXPECT_NEAR(hit.distance, 50.0f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);

    // Sink every vertex within 40 units of the centre by 40 − d: a pit deeper than the
    // mesh's original bounds.
    for (auto& v : mesh->vertices) {
        const float d = glm::length(v);
        if (d < 40.0f) v.y -= 40.0f - d;
    }
    ground->setMesh(mesh);
    ASSERT_TRUE(Physics::raycast({100, 50, 0}, vec3::down, hit));
    EXPECT_NEAR(hit.point.y, -40.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 90.0f, 1e-3f);
    EXPECT_GT(hit.normal.y, 0.5f);
    // The pit wall faces the ray origin and tilts toward the pit's centre.
    ASSERT_TRUE(Physics::raycast({115, 50, 0}, vec3::down, hit));
    EXPECT_LT(hit.point.y, -5.0f);
    EXPECT_LT(hit.normal.x, 0.0f);
    EXPECT_GT(hit.normal.y, 0.0f);
    // A limited ray stops short of the bottom; one from below hits the underside.
    EXPECT_FALSE(Physics::raycast({100, 50, 0}, vec3::down, hit, 80.0f));
    ASSERT_TRUE(Physics::raycast({100, -100, 0}, vec3::up, hit));
    EXPECT_NEAR(hit.point.y, -40.0f, 1e-3f);
    EXPECT_LT(hit.normal.y, -0.5f);

    // Repeated blasts deepen the same pit far below anything the shape was built for.
    mesh->vertices[mesh->vertices.size() / 2].y -= 300.0f;
    ground->meshChanged();
    ASSERT_TRUE(Physics::raycast({100, 50, 0}, vec3::down, hit));
    EXPECT_NEAR(hit.point.y, -340.0f, 1e-2f);

    // A new mesh with other triangles (another level of detail) replaces the shape.
    ground->setMesh(test::PhysicsWorld::gridMesh(6, 60.0f));
    ASSERT_TRUE(Physics::raycast({100, 50, 0}, vec3::down, hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
    EXPECT_EQ(hit.collider, ground);
}

// The ray casts take their candidates from cells over the ground and from a grid of each
// mesh's leaves; what they find must be what the walk of the whole trees finds, to the bit,
// ties between equally near shapes included (the game's reports depend on it).
TEST_F(BulletPhysicsTest, RayCastsByCellsMatchTheTreeWalkExactly) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Bumpy chunks side by side, as the terrain lays them out (one turned), and a crater.
    std::vector<MeshCollider*> chunks;
    for (int cz = -1; cz <= 1; ++cz)
        for (int cx = -1; cx <= 1; ++cx) {
            MeshPtr m = test::PhysicsWorld::gridMesh(12, 27.6f);
            for (auto& v : m->vertices) v.y = 20.0f * std::sin(0.05f * (v.x + 331.2f * cx)) * std::cos(0.04f * v.z);
            m->recalculateBounds();
            chunks.push_back(pw.staticMesh(m, {331.2f * cx, 0.0f, 331.2f * cz}));
        }
    chunks[4]->transform().setRotation(euler(0.0f, 90.0f, 0.0f));
    // Scenery: trunks with crowns (a trigger above a solid), a solid and a trigger box of one
    // size at one place (a tie), spheres and capsules, one object far beyond the cells and a
    // box wider than the wide-box limit.
    for (int i = 0; i < 150; ++i) {
        const Vec3 at{unit(rng) * 900.0f - 450.0f, unit(rng) * 30.0f - 10.0f, unit(rng) * 900.0f - 450.0f};
        const ColliderShape shape = i % 3 == 0 ? ColliderShape::Box : i % 3 == 1 ? ColliderShape::Sphere : ColliderShape::Capsule;
        staticShape(shape, at, i % 2 == 0)->transform().setLocalScale(Vec3(1.0f + 4.0f * unit(rng)));
        if (i % 10 == 0) staticShape(ColliderShape::Box, at, i % 20 == 0);
    }
    staticShape(ColliderShape::Sphere, {5000.0f, 0.0f, -4000.0f}, false, "Far");
    staticShape(ColliderShape::Box, {0.0f, -60.0f, 0.0f}, true, "Sea")->transform().setLocalScale({3000.0f, 1.0f, 3000.0f});
    std::vector<RigidBody*> balls;
    for (int i = 0; i < 20; ++i)
        balls.push_back(pw.triggerBall({unit(rng) * 600.0f - 300.0f, 60.0f + unit(rng) * 40.0f, unit(rng) * 600.0f - 300.0f},
                                       1.0f + unit(rng)));

    auto compare = [&](const char* when) {
        int hits = 0;
        for (int i = 0; i < 4000; ++i) {
            Vec3 from{unit(rng) * 1000.0f - 500.0f, unit(rng) * 140.0f - 40.0f, unit(rng) * 1000.0f - 500.0f};
            Vec3 dir;
            switch (i % 4) {
                case 0: dir = vec3::down; break;
                case 1: dir = vec3::up; break;
                case 2: dir = glm::normalize(Vec3(unit(rng) - 0.5f, -4.0f, unit(rng) - 0.5f)); break;
                default: dir = Vec3(unit(rng) - 0.5f, unit(rng) - 0.5f, unit(rng) - 0.5f); break;
            }
            if (i % 97 == 0) from = {5000.0f, 50.0f, -4000.0f};
            const float range = i % 5 == 0 ? 20.0f + 200.0f * unit(rng) : -1.0f;
            RaycastHit byCells, byWalk;
            pw.physics.setRaycastByWalk(false);
            const bool a = Physics::raycast(from, dir, byCells, range);
            pw.physics.setRaycastByWalk(true);
            const bool b = Physics::raycast(from, dir, byWalk, range);
            ASSERT_EQ(a, b) << when << " ray " << i;
            if (!a) continue;
            ++hits;
            ASSERT_EQ(byCells.collider, byWalk.collider) << when << " ray " << i;
            ASSERT_EQ(std::memcmp(&byCells.point, &byWalk.point, sizeof(Vec3)), 0) << when << " ray " << i;
            ASSERT_EQ(std::memcmp(&byCells.normal, &byWalk.normal, sizeof(Vec3)), 0) << when << " ray " << i;
            ASSERT_EQ(std::memcmp(&byCells.distance, &byWalk.distance, sizeof(float)), 0) << when << " ray " << i;
        }
        pw.physics.setRaycastByWalk(false);
        EXPECT_GT(hits, 1000) << when;
    };
    compare("at rest");
    // Falling bodies keep the trees changing; a crater refits a chunk.
    pw.frames(30);
    MeshPtr pit = chunks[0]->mesh();
    for (auto& v : pit->vertices)
        if (glm::length(Vec2(v.x, v.z)) < 60.0f) v.y -= 25.0f;
    chunks[0]->meshChanged();
    compare("after a crater and falling bodies");
}

TEST_F(BulletPhysicsTest, RayCastsHitTriggersButNotTheShapeTheyStartIn) {
    GameObject* box = staticShape(ColliderShape::Box, {0, 0, 10}, true, "TriggerBox");
    GameObject* self = staticShape(ColliderShape::Sphere, {0, 0, 0}, false, "Self");
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, vec3::forward, hit));
    EXPECT_EQ(&hit.collider->gameObject(), box);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5f);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, vec3::back, hit));
    EXPECT_TRUE(Physics::raycast({0, 0, -5}, vec3::forward, hit));
    EXPECT_EQ(&hit.collider->gameObject(), self);
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, vec3::zero, hit));
    EXPECT_FALSE(Physics::raycast({NAN, 0, 0}, vec3::forward, hit));
}

struct OverlapCase {
    const char* name;
    ColliderShape shape;
    Vec3 scale;
    Vec3 direction;  // from the shape's centre, unit length
    float surface;   // distance of the shape's surface along `direction`
};

class OverlapSphereTest : public BulletPhysicsTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlapSphereTest, JustInsideAndJustOutside) {
    const OverlapCase& oc = GetParam();
    const Vec3 centre{5, 2, -3};
    GameObject* go = staticShape(oc.shape, centre, false, "Target");
    go->transform().setLocalScale(oc.scale);
    go->transform().setRotation(euler(0, 45, 0));
    if (auto* cap = go->getComponent<CapsuleCollider>()) {
        cap->setRadius(0.5f);
        cap->setHeight(3.0f);
    }
    pw.frames(2);  // the scale change reaches the shape at the next step
    const float r = 0.75f;
    const Vec3 dir = euler(0, 45, 0) * oc.direction;
    for (float eps : {-0.01f, 0.01f}) {
        const auto found = Physics::overlapSphere(centre + dir * (oc.surface + r + eps), r);
        EXPECT_EQ(found.size(), eps < 0 ? 1u : 0u) << "offset " << eps;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, OverlapSphereTest,
    ::testing::Values(OverlapCase{"BoxFace", ColliderShape::Box, {1, 1, 1}, {1, 0, 0}, 0.5f},
                      OverlapCase{"ScaledBoxFace", ColliderShape::Box, {2, 4, 6}, {0, 0, 1}, 3.0f},
                      OverlapCase{"BoxCorner", ColliderShape::Box, {1, 1, 1}, glm::normalize(Vec3(1, 1, 1)),
                                  std::sqrt(3.0f) * 0.5f},
                      OverlapCase{"Sphere", ColliderShape::Sphere, {1, 1, 1}, glm::normalize(Vec3(1, 2, 3)), 0.5f},
                      OverlapCase{"ScaledSphere", ColliderShape::Sphere, {1, 3, 1}, {1, 0, 0}, 1.5f},
                      OverlapCase{"CapsuleSide", ColliderShape::Capsule, {1, 1, 1}, {1, 0, 0}, 0.5f},
                      OverlapCase{"CapsuleCap", ColliderShape::Capsule, {1, 1, 1}, {0, 1, 0}, 1.5f},
                      OverlapCase{"MeshTop", ColliderShape::Mesh, {1, 1, 1}, {0, 1, 0}, 0.0f},
                      OverlapCase{"MeshUnderside", ColliderShape::Mesh, {1, 1, 1}, {0, -1, 0}, 0.0f},
                      OverlapCase{"MeshEdge", ColliderShape::Mesh, {1, 1, 1}, {1, 0, 0}, 4.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletPhysicsTest, OverlapSphereListsEachColliderOnce) {
    GameObject* go = staticShape(ColliderShape::Mesh, {0, 0, 0}, false, "Chunk");
    go->addComponent<BoxCollider>()->setCenter({0, 1, 0});
    staticShape(ColliderShape::Sphere, {50, 0, 0}, true, "Far");
    const auto found = Physics::overlapSphere({0, 0.5f, 0}, 40.0f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0], found[1]);
    for (Collider* c : found) EXPECT_EQ(&c->gameObject(), go);
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 0}, -1.0f).empty());
}

// ---- bodies ------------------------------------------------------------------------------

struct ForceCase {
    const char* name;
    ForceMode mode;
    float expectedVx;  // after one 0.02 s step, mass 2, F = (10, 0, 0), starting at rest
};

class ForceModeTest : public BulletPhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, OneStepOfEachMode) {
    GameObject* go = w.create("Body");
    auto* rb = go->addComponent<RigidBody>();
    rb->setMass(2.0f);
    rb->addForce({10, 0, 0}, GetParam().mode);
    oneStep();
    const float vx = GetParam().expectedVx;
    EXPECT_NEAR(rb->velocity().x, vx, 1e-5f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-5f);  // gravity is on
    // Semi-implicit Euler: the new velocity moves the body over the step.
    EXPECT_NEAR(go->transform().position().x, vx * 0.02f, 1e-6f);
    EXPECT_NEAR(go->transform().position().y, -9.81f * 0.02f * 0.02f, 1e-6f);
    oneStep();  // the queued force was used up
    EXPECT_NEAR(rb->velocity().x, vx, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 10.0f / 2.0f * 0.02f},
                                           ForceCase{"Acceleration", ForceMode::Acceleration, 10.0f * 0.02f},
                                           ForceCase{"Impulse", ForceMode::Impulse, 10.0f / 2.0f},
                                           ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BulletPhysicsTest, MoveRotationAndMovePositionTakeEffectInTheStep) {
    GameObject* go = w.create("Missile");
    auto* rb = go->addComponent<RigidBody>();
    rb->setUseGravity(false);
    rb->setVelocity({0, 0, 5});
    const Quat target = euler(0, 30, 0);
    rb->moveRotation(target);
    EXPECT_LT(std::abs(glm::dot(go->transform().rotation(), target)), 0.9999f);  // not before the step
    oneStep();
    EXPECT_GT(std::abs(glm::dot(go->transform().rotation(), target)), 0.99999f);
    EXPECT_NEAR(go->transform().position().z, 0.1f, 1e-5f);
    oneStep();  // used once: the rotation stays
    EXPECT_GT(std::abs(glm::dot(go->transform().rotation(), target)), 0.99999f);

    // A kinematic body moved through a thin trigger mesh in one step still enters it.
    MeshCollider* ground = pw.staticMesh(test::PhysicsWorld::gridMesh(4, 30.0f), {0, -50, 0});
    auto* groundLog = ground->gameObject().addComponent<TriggerLog>();
    ground->setTrigger(true);
    GameObject* k = w.create("Lift");
    k->transform().setPosition({1, -45, 1});
    auto* krb = k->addComponent<RigidBody>();
    krb->setKinematic(true);
    k->addComponent<SphereCollider>();
    pw.frames(3);
    krb->movePosition({1, -55, 1});
    oneStep();
    EXPECT_NEAR(k->transform().position().y, -55.0f, 1e-5f);
    EXPECT_EQ(groundLog->others, std::vector<std::string>{"Lift"});
}

TEST_F(BulletPhysicsTest, GameCodeMovesAreHonoured) {
    // A body teleported by its transform continues from there with its velocity.
    RigidBody* ball = pw.triggerBall({0, 0, 0}, 0.5f, false);
    ball->setVelocity({1, 0, 0});
    oneStep();
    ball->transform().setPosition({100, 0, 0});
    oneStep();
    EXPECT_NEAR(ball->transform().position().x, 100.02f, 1e-4f);
    // A non-finite teleport is refused: the body stays where it was.
    ball->transform().setPosition({NAN, 0, 0});
    oneStep();
    EXPECT_NEAR(ball->transform().position().x, 100.04f, 1e-4f);

    // A static collider moved by game code (a vehicle driving) is found where it went, also
    // when it is a child whose parent moved.
    GameObject* parent = w.create("Vehicle");
    GameObject* part = w.createChild(*parent, "Hull");
    part->transform().setLocalPosition({0, 0, 2});
    part->addComponent<BoxCollider>();
    pw.frames(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 10, 2}, vec3::down, hit));
    parent->transform().setPosition({40, 0, 0});
    oneStep();
    EXPECT_FALSE(Physics::raycast({0, 10, 2}, vec3::down, hit));
    ASSERT_TRUE(Physics::raycast({40, 10, 2}, vec3::down, hit));
    EXPECT_EQ(&hit.collider->gameObject(), part);
}

// Static colliders are only looked at when their transform or one above it reports a change:
// every way of moving one must still reach the backend.
TEST_F(BulletPhysicsTest, StaticCollidersFollowEveryWayOfMoving) {
    struct Case {
        const char* name;
        std::function<GameObject*(World&)> build;  // returns the object to move
        std::function<void(World&, GameObject*)> move;  // puts the box at x = 40
    };
    static Template pooledBox = [] {
        Template t;
        t.name = "PooledBox";
        t.build = [](GameObject& go) { go.addComponent<BoxCollider>(); };
        return t;
    }();
    const Case cases[] = {
        {"grandparent moves",
         [](World& wd) {
             GameObject* top = wd.create("Top");
             GameObject* mid = wd.createChild(*top, "Mid");
             wd.createChild(*mid, "Box")->addComponent<BoxCollider>();
             return top;
         },
         [](World&, GameObject* top) { top->transform().setPosition({40, 0, 0}); }},
        {"re-parented under an object that then moves",
         [](World& wd) {
             GameObject* box = wd.create("Box");
             box->addComponent<BoxCollider>();
             return box;
         },
         [](World& wd, GameObject* box) {
             GameObject* carrier = wd.create("Carrier");
             box->transform().setParent(&carrier->transform(), false);
             carrier->transform().setLocalPosition({40, 0, 0});
         }},
        {"turned about a point",
         [](World& wd) {
             GameObject* box = wd.create("Box");
             box->addComponent<BoxCollider>();
             return box;
         },
         [](World&, GameObject* box) { box->transform().rotateAround({20, 0, 0}, vec3::up, 180.0f); }},
        {"a pooled copy placed again and moved in the same frame",
         [](World& wd) { return wd.spawn(pooledBox, {0, 0, 0}, identityQuat()); },
         [](World& wd, GameObject* box) {
             wd.despawn(box);
             wd.frame(0.0f);  // back in the pool at the end of a frame without a step
             GameObject* again = wd.spawn(pooledBox, {0, 0, 0}, identityQuat());
             again->transform().setPosition({40, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::PhysicsWorld local;
        World& lw = local.world;
        GameObject* handle = c.build(lw);
        local.frames(2);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast({0, 50, 0}, vec3::down, hit));
        c.move(lw, handle);
        local.frames(2);
        EXPECT_FALSE(Physics::raycast({0, 50, 0}, vec3::down, hit));
        EXPECT_TRUE(Physics::raycast({40, 50, 0}, vec3::down, hit));
        // And a box grown by its scale is found at its new size.
        if (GameObject* box = hit.collider ? &hit.collider->gameObject() : nullptr) {
            box->transform().setLocalScale(Vec3(20.0f));
            local.frames(2);
            EXPECT_TRUE(Physics::raycast({46, 50, 0}, vec3::down, hit));
        }
    }
}

TEST_F(BulletPhysicsTest, SolidBodyRestsOnStaticGround) {
    pw.staticMesh(test::PhysicsWorld::gridMesh(4, 30.0f), vec3::zero);
    GameObject* crate = w.create("Crate");
    crate->transform().setPosition({2, 5, 3});
    auto* rb = crate->addComponent<RigidBody>();
    crate->addComponent<BoxCollider>();
    pw.seconds(3.0);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.06f);
    EXPECT_NEAR(rb->velocity().y, 0.0f, 0.05f);
    EXPECT_NEAR(crate->transform().position().x, 2.0f, 0.01f);
}

// ---- fast bodies -------------------------------------------------------------------------

struct TunnelCase {
    float speed;     // units per second
    float angleDeg;  // below the horizontal
    float radius;
};

class TunnelTest : public BulletPhysicsTest, public ::testing::WithParamInterface<TunnelCase> {};

TEST_P(TunnelTest, FastTriggerNeverPassesThroughThinTerrain) {
    const TunnelCase& tc = GetParam();
    // A chunk-like mesh: 12 × 12 cells of 30 units, gently tilted so that the surface is not
    // aligned with anything.
    MeshPtr mesh = test::PhysicsWorld::gridMesh(12, 30.0f);
    for (auto& v : mesh->vertices) v.y = 0.03f * v.x + 2.0f * std::sin(v.z * 0.1f);
    MeshCollider* ground = pw.staticMesh(mesh, vec3::zero);
    auto* groundLog = ground->gameObject().addComponent<TriggerLog>();

    const float a = tc.angleDeg * kDeg2Rad;
    const Vec3 velocity = Vec3(std::cos(a) * 0.6f, -std::sin(a), std::cos(a) * 0.8f) * tc.speed;
    // Starting heights spread over one step's drop give every phase of the step relative
    // to the surface, including those where a purely discrete test would skip over it.
    const int kPhases = 12;
    const float drop = tc.speed * std::sin(a) * 0.02f;
    int entries = 0;
    for (int k = 0; k < kPhases; ++k) {
        RigidBody* bomb = pw.triggerBall({-40.0f, 20.0f + drop * k / kPhases, -30.0f}, tc.radius, false);
        bomb->setVelocity(velocity);
        groundLog->others.clear();
        const float seconds = 60.0f / (tc.speed * std::sin(a));
        pw.seconds(seconds);
        ASSERT_LT(bomb->transform().position().y, -10.0f);
        entries += groundLog->others.size() == 1 ? 1 : 0;
        w.destroy(&bomb->gameObject());
        pw.frames(1);
    }
    EXPECT_EQ(entries, kPhases);
}

INSTANTIATE_TEST_SUITE_P(Speeds, TunnelTest,
                         ::testing::Values(TunnelCase{60, 90, 0.5f}, TunnelCase{60, 45, 0.5f},
                                           TunnelCase{60, 15, 0.5f}, TunnelCase{30, 30, 0.5f},
                                           TunnelCase{120, 80, 0.5f}, TunnelCase{60, 60, 1.0f},
                                           TunnelCase{200, 70, 0.25f}),
                         [](const auto& info) {
                             const TunnelCase& c = info.param;
                             return "Speed" + std::to_string(static_cast<int>(c.speed)) + "Angle" +
                                    std::to_string(static_cast<int>(c.angleDeg)) + "Radius" +
                                    std::to_string(static_cast<int>(c.radius * 100));
                         });

}  // namespace
