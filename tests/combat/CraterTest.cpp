#include <gtest/gtest.h>

#include <string>

#include "battle/BattleStats.h"
#include "combat/Blast.h"
#include "combat/EnemyAircraft.h"
#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Render.h"
#include "core/World.h"
#include "support/PhysicsWorld.h"
#include "terrain/ChunkGrid.h"
#include "terrain/SimplexField.h"
#include "terrain/TerrainChunk.h"
#include "terrain/Tree.h"

using namespace sr;

namespace {

class BlastTest : public ::testing::Test {
protected:
    void SetUp() override { BattleStats::resetScene(); }

    // A small target: one tiny sphere, so the query finds it exactly when its centre is in.
    template <class T>
    T* target(const Vec3& at, const char* tag) {
        GameObject* go = pw.world.create(std::string("target ") + tag);
        go->setTag(tag);
        go->transform().setPosition(at);
        go->addComponent<SphereCollider>()->setRadius(0.01f);
        return go->addComponent<T>();
    }

    // A chunk as the chunk template builds one, flat at height 0 unless told otherwise.
    TerrainChunk* chunk(const Vec3& at, float density = 29.9f, bool hills = false) {
        GameObject* go = pw.world.create("ProceduralMesh");
        go->setTag("terrain");
        go->setActive(false);
        go->transform().setPosition(at);
        go->addComponent<MeshRenderer>();
        auto* c = go->addComponent<TerrainChunk>();
        c->density = density;
        if (hills) {
            c->scale1 = 90.0f;
            c->minimumTerrainHeight = -20.0f;
            c->maximumTerrainHeight = 65.0f;
        }
        c->treesNum = 0;
        go->addComponent<MeshCollider>();
        go->setActive(true);
        return c;
    }

    test::PhysicsWorld pw;
};

TEST_F(BlastTest, DamageRulesByDistanceKindAndTag) {
    // r = 15.9: the query reaches 25.44 and deals 47.7 − 0.5 d.
    const Vec3 blast(100.0f, 50.0f, 100.0f);
    struct Case { const char* what; Vec3 offset; float expectedLoss; };
    GroundTarget* centre = target<GroundTarget>(blast, "Enemy");
    GroundTarget* near = target<GroundTarget>(blast + Vec3(0.002f, 0.0f, 0.0f), "Enemy");
    GroundTarget* inside = target<GroundTarget>(blast + Vec3(0.0f, 25.3f, 0.0f), "Enemy");
    GroundTarget* outside = target<GroundTarget>(blast + Vec3(0.0f, 0.0f, -25.6f), "Enemy");
    GroundTarget* friendly = target<GroundTarget>(blast + Vec3(5.0f, 0.0f, 0.0f), "Friendly");
    GroundVehicle* friendlyVehicle = target<GroundVehicle>(blast + Vec3(-5.0f, 0.0f, 0.0f), "Friendly");
    EnemyAircraft* anyTagAircraft = target<EnemyAircraft>(blast + Vec3(0.0f, 10.0f, 0.0f), "Untagged");
    pw.frames(1);  // starts: starting health taken
    Blast::makeCrater(blast, 15.9f);

    EXPECT_FLOAT_EQ(centre->Health, 100.0f) << "the exact centre is passed over";
    EXPECT_NEAR(100.0f - near->Health, 47.7f - 0.001f, 1e-3f);
    EXPECT_NEAR(100.0f - inside->Health, 47.7f - 0.5f * 25.3f, 1e-3f);
    EXPECT_FLOAT_EQ(outside->Health, 100.0f);
    EXPECT_FLOAT_EQ(friendly->Health, 100.0f);
    EXPECT_FLOAT_EQ(friendlyVehicle->MyHealth, 100.0f);
    EXPECT_NEAR(anyTagAircraft->maxH - anyTagAircraft->Health, 47.7f - 5.0f, 1e-3f);
}

TEST_F(BlastTest, EnemyVehicleTenUnitsFromARadiusTwentyBlastTakes55) {
    GroundVehicle* vehicle = target<GroundVehicle>(Vec3(10.0f, 0.0f, 0.0f), "Enemy");
    vehicle->MyHealth = 200.0f;
    pw.frames(1);
    Blast::makeCrater(Vec3(0.0f), 20.0f);
    EXPECT_FLOAT_EQ(vehicle->MyHealth, 145.0f);
}

TEST_F(BlastTest, TreeInTheBlastLeavesOneEffectAndReturnsToThePool) {
    Template effect;
    effect.name = "fall";
    Template tree;
    tree.name = "tree";
    tree.tag = "tree";
    tree.build = [&](GameObject& go) {
        go.addComponent<SphereCollider>()->setTrigger(true);
        go.addComponent<Tree>()->MyParticle = &effect;
    };
    const Vec3 at(3.0f, 1.0f, 0.0f);
    pw.world.spawn(tree, at, identityQuat());
    Blast::makeCrater(Vec3(0.0f), 15.0f);
    pw.frames(1);
    EXPECT_TRUE(pw.world.findAllWithTag("tree").empty());
    EXPECT_EQ(pw.world.pooledCount(tree), 1u);
    GameObject* left = pw.world.find("fall(Clone)");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->transform().position(), at);
    int effects = 0;
    pw.world.forEachObject([&](GameObject& go) { effects += go.name() == "fall(Clone)"; });
    EXPECT_EQ(effects, 1);
}

TEST_F(BlastTest, CraterRadiusIsTruncatedAndTwoBlastsDeepenAVertexByThirty) {
    TerrainChunk* c = chunk(Vec3(0.0f), 10.0f);
    // Vertex (x 7, z 6) stands at local (10, 0, 0); vertex (x 8, z 6) at (20, 0, 0).
    const std::size_t onTarget = 6 * 13 + 7, nextOver = 6 * 13 + 8;
    const Vec3 blast(10.0f, 0.0f, 0.0f);
    Blast::makeCrater(blast, 15.9f);  // a crater of 15, not 15.9
    EXPECT_FLOAT_EQ(c->meshData.vertices[onTarget].y, -15.0f);
    EXPECT_FLOAT_EQ(c->meshData.vertices[nextOver].y, -5.0f);
    EXPECT_FLOAT_EQ(c->meshData.vertices[6 * 13 + 9].y, 0.0f) << "20 away: outside the crater of 15";

    // A blast at the old ground level digs no deeper: the vertex is 15 below it now.
    Blast::makeCrater(blast, 15.0f);
    EXPECT_FLOAT_EQ(c->meshData.vertices[onTarget].y, -15.0f);

    // Two radius-15 blasts, each at the ground level of the vertex: 15 + 15, no floor.
    c->CreateShape();
    Blast::makeCrater(blast, 15.0f);
    Blast::makeCrater(blast + Vec3(0.0f, -15.0f, 0.0f), 15.0f);
    EXPECT_FLOAT_EQ(c->meshData.vertices[onTarget].y, -30.0f);
    // Render and collision meshes carry the pit.
    EXPECT_EQ(c->mesh_gl->vertices, c->meshData.vertices);
    EXPECT_EQ(c->meshCollider->mesh(), c->mesh_gl);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(Vec3(10.0f, 50.0f, 0.0f), vec3::down, hit));
    EXPECT_NEAR(hit.point.y, -30.0f, 1e-3f);
    EXPECT_GE(BattleStats::cratersDug, 3);
}

TEST_F(BlastTest, PitContinuesAcrossAChunkBorderWithEqualHeightsOnTheSharedEdge) {
    SimplexField::seed(77);
    ChunkGrid::frequency = 0.005f;
    const Vec3 west = ChunkGrid::cellPosition(0, 0), east = ChunkGrid::cellPosition(1, 0);
    TerrainChunk* a = chunk(west, 29.9f, true);
    TerrainChunk* b = chunk(east, 29.9f, true);
    // On the border, right on one of its vertices (row 6, column 12 of the western chunk).
    const Vec3 onEdge = west + a->meshData.vertices[6 * 13 + 12];
    const float before = onEdge.y;
    Blast::makeCrater(onEdge, 40.0f);
    for (int r = 0; r <= 12; ++r)
        EXPECT_NEAR(a->meshData.vertices[r * 13 + 12].y, b->meshData.vertices[r * 13].y, 1e-3f) << "row " << r;
    EXPECT_FLOAT_EQ(a->meshData.vertices[6 * 13 + 12].y, before - 40.0f);

    // Both chunks sink inside their own area too, not only on the shared edge (flat ground,
    // so the neighbours of the edge vertex lie 29.9 from the blast).
    TerrainChunk* c = chunk(ChunkGrid::cellPosition(0, 2));
    TerrainChunk* d = chunk(ChunkGrid::cellPosition(1, 2));
    Blast::makeCrater(c->transform().position() + c->meshData.vertices[6 * 13 + 12], 40.0f);
    int sunkWest = 0, sunkEast = 0;
    for (std::size_t i = 0; i < c->meshData.vertices.size(); ++i) {
        sunkWest += c->meshData.vertices[i].y < 0.0f && i % 13 != 12;
        sunkEast += d->meshData.vertices[i].y < 0.0f && i % 13 != 0;
    }
    EXPECT_GT(sunkWest, 0);
    EXPECT_GT(sunkEast, 0);
}

}  // namespace
