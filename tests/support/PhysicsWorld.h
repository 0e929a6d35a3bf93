#pragma once
// A world with the Bullet backend attached, stepped in whole frames of 1/60 s as the headless
// platform does. Helpers build the usual test objects: static meshes, falling triggers.
#include <memory>
#include <vector>

#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/World.h"
#include "platform/bullet/BulletPhysics.h"

namespace sr::test {

struct PhysicsWorld {
    BulletPhysics physics;  // declared first: the world is taken down while it still exists
    World world;
    float frameSeconds = 1.0f / 60.0f;

    PhysicsWorld() { physics.attach(world); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(frameSeconds);
    }
    void seconds(double s) { frames(static_cast<int>(s / frameSeconds + 0.5)); }

    /// Flat grid of (cells + 1)² vertices, `spacing` apart, centred on the origin at height 0;
    /// triangles wound so that their normals face +y.
    static MeshPtr gridMesh(int cells, float spacing) {
        auto m = std::make_shared<Mesh>();
        const float half = cells * spacing * 0.5f;
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x) m->vertices.push_back({x * spacing - half, 0.0f, z * spacing - half});
        const auto idx = [cells](int x, int z) { return static_cast<std::uint32_t>(z * (cells + 1) + x); };
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x) {
                m->triangles.insert(m->triangles.end(), {idx(x, z), idx(x, z + 1), idx(x + 1, z)});
                m->triangles.insert(m->triangles.end(), {idx(x + 1, z), idx(x, z + 1), idx(x + 1, z + 1)});
            }
        m->recalculateBounds();
        return m;
    }

    /// Static object with a mesh collider (a terrain chunk).
    MeshCollider* staticMesh(const MeshPtr& mesh, const Vec3& position, const char* tag = "terrain") {
        GameObject* go = world.create("ProceduralMesh");
        go->setTag(tag);
        go->transform().setPosition(position);
        auto* mc = go->addComponent<MeshCollider>();
        mc->setMesh(mesh);
        return mc;
    }

    /// Body with a trigger sphere, gravity as asked (a bomb).
    RigidBody* triggerBall(const Vec3& position, float radius, bool gravity = true, const char* tag = "Bomb") {
        GameObject* go = world.create("Ball");
        go->setTag(tag);
        go->transform().setPosition(position);
        auto* rb = go->addComponent<RigidBody>();
        rb->setUseGravity(gravity);
        auto* sc = go->addComponent<SphereCollider>();
        sc->setRadius(radius);
        sc->setTrigger(true);
        return rb;
    }
};

}  // namespace sr::test
