// Physics backend on a battle-sized world: 49 terrain chunks of 13 × 13 vertices, 4,000 trees
// (capsules, children of their chunks), 100 buildings and vehicles (boxes; the vehicles drive),
// and 200 trigger bodies in flight (bombs falling, missiles cruising).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/World.h"
#include "platform/bullet/BulletPhysics.h"

namespace {

using namespace sr;

constexpr int kGrid = 3;               // chunks from -3 to 3 on both axes
constexpr float kChunkStep = 358.8f;   // between chunk centres
constexpr float kSpacing = 29.9f;      // between vertices: 12 × 29.9 = 358.8
constexpr int kTrees = 4000;
constexpr int kBuildings = 70;
constexpr int kVehicles = 30;
constexpr int kBombs = 120;
constexpr int kMissiles = 80;

float groundHeight(float x, float z) { return 6.0f * std::sin(x * 0.011f) * std::cos(z * 0.007f) + 2.0f * std::sin(z * 0.03f); }

struct Flyer {
    RigidBody* body;
    bool bomb;
};

struct BattleWorld {
    BulletPhysics physics;
    World world;
    std::mt19937 rng{12345};
    std::vector<GameObject*> chunks;
    std::vector<MeshPtr> meshes;
    std::vector<GameObject*> vehicles;
    std::vector<Flyer> flyers;
    std::vector<TriggerContact> began;
    long long entries = 0;
    long long steps = 0;

    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

    BattleWorld() {
        physics.attach(world);
        GameObject* terrain = world.create("TerrainSystem");
        for (int a = -kGrid; a <= kGrid; ++a)
            for (int i = -kGrid; i <= kGrid; ++i) {
                const Vec3 centre{a * kChunkStep, 0.0f, i * kChunkStep};
                auto mesh = std::make_shared<Mesh>();
                for (int z = 0; z <= 12; ++z)
                    for (int x = 0; x <= 12; ++x) {
                        const float lx = (x - 6) * kSpacing, lz = (6 - z) * kSpacing;
                        mesh->vertices.push_back({lx, groundHeight(centre.x + lx, centre.z + lz), lz});
                    }
                for (std::uint32_t z = 0; z < 12; ++z)
                    for (std::uint32_t x = 0; x < 12; ++x) {
                        const std::uint32_t v = z * 13 + x;
                        mesh->triangles.insert(mesh->triangles.end(), {v, v + 1, v + 13, v + 1, v + 14, v + 13});
                    }
                GameObject* chunk = world.createChild(*terrain, "ProceduralMesh");
                chunk->setTag("terrain");
                chunk->transform().setPosition(centre);
                chunk->addComponent<MeshCollider>()->setMesh(mesh);
                chunks.push_back(chunk);
                meshes.push_back(mesh);
            }
        // Trees stand on grid points and hang under their chunk, as the population places them.
        for (int t = 0; t < kTrees; ++t) {
            const std::size_t c = static_cast<std::size_t>(t) * chunks.size() / kTrees;
            const Vec3& v = meshes[c]->vertices[std::uniform_int_distribution<std::size_t>(0, 167)(rng)];
            GameObject* tree = world.create("Tree");
            tree->setTag("tree");
            tree->transform().setPosition(chunks[c]->transform().position() + v + Vec3(uniform(-8, 8), 4, uniform(-8, 8)));
            auto* cap = tree->addComponent<CapsuleCollider>();
            cap->setRadius(1.0f);
            cap->setHeight(8.0f);
            tree->transform().setParent(&chunks[c]->transform());
        }
        for (int b = 0; b < kBuildings + kVehicles; ++b) {
            const float x = uniform(-900, 900), z = uniform(-900, 900);
            GameObject* go = world.create(b < kBuildings ? "Building" : "Vehicle");
            go->setTag("Enemy");
            go->transform().setPosition({x, groundHeight(x, z) + 3.0f, z});
            go->transform().setRotation(euler(0, uniform(0, 360), 0));
            go->addComponent<BoxCollider>()->setSize(b < kBuildings ? Vec3(12, 6, 12) : Vec3(3, 2, 5));
            if (b >= kBuildings) vehicles.push_back(go);
        }
        for (int f = 0; f < kBombs + kMissiles; ++f) {
            const bool bomb = f < kBombs;
            GameObject* go = world.create(bomb ? "Bomb" : "Missile");
            go->setTag(bomb ? "Bomb" : "Missile");
            auto* rb = go->addComponent<RigidBody>();
            rb->setUseGravity(bomb);
            auto* sc = go->addComponent<SphereCollider>();
            sc->setRadius(bomb ? 0.5f : 1.0f);
            sc->setTrigger(true);
            flyers.push_back({rb, bomb});
            launch(flyers.back(), uniform(0.0f, 1.0f));
        }
        for (int i = 0; i < 50; ++i) step();  // settle the pair cache
    }

    /// Puts a flyer back into the air; `phase` spreads the first wave over its fall.
    void launch(Flyer& f, float phase) {
        const float x = uniform(-700, 700), z = uniform(-700, 700);
        if (f.bomb) {
            f.body->transform().setPosition({x, 10.0f + 100.0f * phase, z});
            f.body->setVelocity({uniform(-13, 13), -uniform(0, 45), uniform(-13, 13)});
        } else {
            const float heading = uniform(0, 6.2831853f);
            f.body->transform().setPosition({x, uniform(5, 80), z});
            f.body->setVelocity({30.0f * std::cos(heading), uniform(-3, 1), 30.0f * std::sin(heading)});
        }
    }

    void step() {
        // Game side of a step: vehicles drive, spent flyers are replaced.
        for (std::size_t i = 0; i < vehicles.size(); ++i) {
            Transform& t = vehicles[i]->transform();
            const Vec3 p = t.position() + t.forward() * 0.1f;
            t.setPosition({p.x, groundHeight(p.x, p.z) + 1.0f, p.z});
        }
        for (Flyer& f : flyers) {
            const Vec3 p = f.body->transform().position();
            if (p.y < -20.0f || std::abs(p.x) > 900.0f || std::abs(p.z) > 900.0f) launch(f, 1.0f);
        }
        began.clear();
        physics.step(0.02f, began);
        entries += static_cast<long long>(began.size());
        ++steps;
    }
};

BattleWorld& battle() {
    static BattleWorld* w = new BattleWorld();  // built once; kept for the whole run
    return *w;
}

void BM_PhysicsStep(benchmark::State& state) {
    BattleWorld& b = battle();
    const long long entries0 = b.entries, steps0 = b.steps;
    for (auto _ : state) b.step();
    const auto s = b.physics.stats();
    state.counters["colliders"] = static_cast<double>(s.colliders);
    state.counters["pairs"] = static_cast<double>(s.pairs);
    state.counters["entries/step"] =
        static_cast<double>(b.entries - entries0) / static_cast<double>(std::max(1LL, b.steps - steps0));
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_PhysicsRaycastDown(benchmark::State& state) {
    // The ground probes of the aircraft, vehicles and target marker.
    BattleWorld& b = battle();
    std::vector<Vec3> origins;
    for (int i = 0; i < 1024; ++i) origins.push_back({b.uniform(-900, 900), b.uniform(20, 150), b.uniform(-900, 900)});
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        hits += b.physics.raycast(origins[i++ & 1023], vec3::down, -1.0f, hit) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit%"] = 100.0 * static_cast<double>(hits) / static_cast<double>(std::max<std::size_t>(1, i));
}
BENCHMARK(BM_PhysicsRaycastDown);

void BM_PhysicsRaycastSight(benchmark::State& state) {
    // Launchers' line of sight: from the ground toward a point in the sky, unlimited length.
    BattleWorld& b = battle();
    std::vector<std::pair<Vec3, Vec3>> rays;
    for (int i = 0; i < 1024; ++i) {
        const float x = b.uniform(-800, 800), z = b.uniform(-800, 800);
        const Vec3 from{x, groundHeight(x, z) + 4.0f, z};
        const Vec3 to{x + b.uniform(-150, 150), b.uniform(30, 150), z + b.uniform(-150, 150)};
        rays.push_back({from, to - from});
    }
    std::size_t i = 0;
    for (auto _ : state) {
        RaycastHit hit;
        const auto& r = rays[i++ & 1023];
        benchmark::DoNotOptimize(b.physics.raycast(r.first, r.second, -1.0f, hit));
    }
}
BENCHMARK(BM_PhysicsRaycastSight);

void BM_PhysicsOverlapSphere40(benchmark::State& state) {
    // A blast of radius 25 queries 1.6 × 25 = 40 around a point on the ground.
    BattleWorld& b = battle();
    std::vector<Vec3> centres;
    for (int i = 0; i < 1024; ++i) {
        const float x = b.uniform(-900, 900), z = b.uniform(-900, 900);
        centres.push_back({x, groundHeight(x, z) + 1.0f, z});
    }
    std::vector<Collider*> out;
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        out.clear();
        b.physics.overlapSphere(centres[i++ & 1023], 40.0f, out);
        found += out.size();
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(std::max<std::size_t>(1, i));
}
BENCHMARK(BM_PhysicsOverlapSphere40);

void BM_PhysicsCraterRefit(benchmark::State& state) {
    // One crater's collider update on a chunk (169 vertices): every iteration hands the
    // collider the other of two real surfaces, the untouched ground and the same ground with
    // a crater dug into it (a blast of radius 25 reaches 40), so each refit has vertices that truly moved (a
    // refit that finds nothing moved returns early and would measure nothing). The counter
    // says how many vertices differ between the two; copying them in is part of the figure.
    BattleWorld& b = battle();
    const std::size_t c = 24;
    Mesh& mesh = *b.meshes[c];
    auto* collider = b.chunks[c]->getComponent<MeshCollider>();
    const Vec3 chunkPos = b.chunks[c]->transform().position();
    const std::vector<Vec3> flat = mesh.vertices;
    std::vector<Vec3> dug = flat;
    const float bx = chunkPos.x + 40.0f, bz = chunkPos.z - 25.0f;
    int moved = 0;
    for (auto& v : dug) {
        const float d = glm::length(Vec2(v.x + chunkPos.x - bx, v.z + chunkPos.z - bz));
        if (d < 40.0f) {
            v.y -= 0.25f * (40.0f - d);
            ++moved;
        }
    }
    if (moved == 0) {
        state.SkipWithError("the crater moves no vertex");
        return;
    }
    bool crater = false;
    for (auto _ : state) {
        crater = !crater;
        mesh.vertices = crater ? dug : flat;
        collider->meshChanged();
    }
    mesh.vertices = flat;
    collider->meshChanged();
    state.counters["moved_vertices"] = moved;
}
BENCHMARK(BM_PhysicsCraterRefit);

}  // namespace
