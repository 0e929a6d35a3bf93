/*
 * Checks the terrain from one chunk's mesh up to the 7 by 7 grid of the battle scene and the rays
 * that hit it. The chunk tests build single chunks by hand under a fixed noise seed and frequency;
 * the grid tests seed Random and let the scene's own builder draw the rest. Noise seed and
 * frequency are static and shared by the chunks of a process, so a test sets them, or seeds
 * Random, before it builds anything. Heights then go from the noise field into a chunk's meshData,
 * and UpdateMesh carries them on to the drawn mesh and the collider. The later tests edit, rebuild
 * or move the player and compare the outcome with values saved beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Random.h"
#include "core/Render.h"
#include "core/World.h"
#include "scenes/TerrainContent.h"
#include "support/PhysicsWorld.h"
#include "support/TestWorld.h"
#include "terrain/ChunkGrid.h"
#include "terrain/SimplexField.h"
#include "terrain/TerrainChunk.h"

using namespace sr;

namespace {

// A chunk standing alone, as the chunk template builds one; `setup` fills the fields before
// the first enable builds it.
template <class Setup>
TerrainChunk* makeChunk(World& world, const Vec3& position, Setup setup) {
    // The world owns the object; the returned pointer is good only while the world keeps the
    // chunk.
    GameObject* go = world.create("ProceduralMesh");
    // Switched off before any component is added, so that the enable which builds the mesh comes
    // after setup() has run. Left active, the chunk could build itself from default fields.
    go->setActive(false);
    go->transform().setPosition(position);
    // This material belongs to the one chunk; a test that wants chunks to share a material has to
    // replace it afterwards.
    go->addComponent<MeshRenderer>()->sharedMaterial = std::make_shared<Material>();
    go->addComponent<MeshCollider>();
    auto* chunk = go->addComponent<TerrainChunk>();
    setup(*chunk);
    go->setActive(true);
    return chunk;
}

// A density of 29.9 is the distance between vertices: 12 steps make 358.8, the spacing of the
// grid, so chunks built with these values meet edge to edge.
void hilly(TerrainChunk& c) {
    c.density = 29.9f;
    c.scale1 = 110.0f;
    c.minimumTerrainHeight = -20.0f;
    c.maximumTerrainHeight = 75.0f;
}

// An independent statement of the expected height, taken from world coordinates alone. At world
// (0, 0) with density 29.9 and frequency 0.017, both noise coordinates are 179.4 * 0.017, about
// 3.05. The noise is scaled first and clamped second, so the limits are in world units.
float noiseHeight(const TerrainChunk& c, float worldX, float worldZ) {
    // The terrain as one field over the world: mirrored in z, shifted by half a chunk.
    const float f = ChunkGrid::frequency;
    const float n = static_cast<float>(SimplexField::NoiseCombinedOctaves((worldX + 6.0f * c.density) * f,
                                                                          (6.0f * c.density - worldZ) * f));
    return std::clamp(n * c.scale1, c.minimumTerrainHeight, c.maximumTerrainHeight);
}

class ChunkTest : public ::testing::Test {
protected:
    // No ChunkGrid starts up in these tests, so nothing else would set the two statics, and values
    // from an earlier test would carry over.
    void SetUp() override {
        SimplexField::seed(4242);
        ChunkGrid::frequency = 0.017f;
    }
    test::TestWorld tw;
};

TEST_F(ChunkTest, FullDetailGridHasTheDocumentedTrianglesUvsAndUpload) {
    TerrainChunk* c = makeChunk(tw.world, Vec3(358.8f, 0.0f, -717.6f), hilly);
    const MeshData& d = c->meshData;
    // 13 by 13 vertices, and 12 * 12 squares of two triangles each.
    ASSERT_EQ(d.vertices.size(), 169u);
    ASSERT_EQ(d.triangles.size(), 288u * 3);
    EXPECT_EQ(d.triangleIndex, 288 * 3);
    // Vertices are numbered row by row, 13 to a row, so vertex v has v + 1 beside it and v + 13 in
    // the next row. The first square has corners 0, 1, 13 and 14; the last starts at 11 * 13 + 11
    // = 154 and ends at 168.
    auto tri = [&](int t) { return std::vector<int>(d.triangles.begin() + 3 * t, d.triangles.begin() + 3 * t + 3); };
    EXPECT_EQ(tri(0), (std::vector<int>{0, 14, 13}));
    EXPECT_EQ(tri(1), (std::vector<int>{14, 0, 1}));
    EXPECT_EQ(tri(286), (std::vector<int>{154, 168, 167}));
    EXPECT_EQ(tri(287), (std::vector<int>{168, 154, 155}));
    EXPECT_EQ(d.uvs[0], Vec2(0.0f, 0.0f));
    // The texture coordinates divide by the 13 vertices of a side, not by its 12 steps, so the
    // last one stops short of 1.
    EXPECT_EQ(d.uvs[168], Vec2(12.0f / 13.0f, 12.0f / 13.0f));
    EXPECT_EQ(d.vertices[0].x, -6.0f * 29.9f);
    // Rows run from +z to -z while columns run from -x to +x; the triangle winding depends on this
    // direction.
    EXPECT_EQ(d.vertices[0].z, 6.0f * 29.9f);
    EXPECT_EQ(d.vertices[168].x, 6.0f * 29.9f);
    EXPECT_EQ(d.vertices[168].z, -6.0f * 29.9f);

    bool anyHill = false;
    for (std::size_t t = 0; t < d.triangles.size(); t += 3) {
        const Vec3 a = d.vertices[d.triangles[t]], b = d.vertices[d.triangles[t + 1]], cc = d.vertices[d.triangles[t + 2]];
        // The cross product follows the winding order, so a positive y means that the triangle's
        // front faces the sky.
        ASSERT_GT(glm::cross(b - a, cc - a).y, 0.0f) << "triangle " << t / 3 << " faces down";
    }
    for (const Vec3& v : d.vertices) {
        anyHill = anyHill || v.y > 1.0f;
        ASSERT_GE(v.y, -20.0f);
        ASSERT_LE(v.y, 75.0f);
    }
    // Guards the range checks above, which perfectly flat ground would pass too.
    EXPECT_TRUE(anyHill);

    // The render mesh is the uploaded copy, and the collision mesh is the same mesh.
    const Mesh& m = *c->mesh_gl;
    EXPECT_EQ(m.vertices, d.vertices);
    EXPECT_EQ(m.uvs, d.uvs);
    EXPECT_EQ(m.triangles, std::vector<std::uint32_t>(d.triangles.begin(), d.triangles.end()));
    EXPECT_EQ(m.normals.size(), 169u);
    // Half the width is 6 * 29.9 = 179.4, so this fails if the bounds are not worked out after the
    // vertices are uploaded.
    EXPECT_GT(m.bounds.extents.x, 179.0f);
    EXPECT_EQ(c->gameObject().getComponent<MeshRenderer>()->mesh, c->mesh_gl);
    ASSERT_TRUE(c->meshCollider);
    EXPECT_EQ(c->meshCollider->mesh(), c->mesh_gl);
}

TEST_F(ChunkTest, LevelOfDetailSetsTheVertexStep) {
    // With step s a side has 12 / s + 1 vertices and the chunk 2 * (12 / s)² triangles: step 3
    // gives 5 and 32. The expected counts show 5 built as step 4, 13 as step 12, and values below
    // 1 as step 1.
    struct Case { int lod; std::size_t side; std::size_t triangles; };
    // 4 and 12 divide 12 as well; 5 and 13 do not and are built at the next step that does.
    const Case cases[] = {{0, 13, 288}, {1, 13, 288}, {2, 7, 72}, {3, 5, 32}, {4, 4, 18},
                          {6, 3, 8},    {12, 2, 2},   {5, 4, 18}, {13, 2, 2}, {-3, 13, 288}};
    for (const Case& k : cases) {
        TerrainChunk* c = makeChunk(tw.world, Vec3(0.0f), [&](TerrainChunk& p) { hilly(p); p.levelOfDetail = k.lod; });
        const MeshData& d = c->meshData;
        SCOPED_TRACE(k.lod);
        ASSERT_EQ(d.vertices.size(), k.side * k.side);
        ASSERT_EQ(d.triangles.size(), 3 * k.triangles);
        EXPECT_EQ(c->mesh_gl->triangleCount(), k.triangles);
        // An index computed with the full-detail row length of 13 would point past the smaller
        // vertex list of a coarse chunk.
        for (int i : d.triangles) ASSERT_LT(static_cast<std::size_t>(i), d.vertices.size());
        // Coarse chunks still reach the far edge, so neighbours meet whatever their detail.
        EXPECT_EQ(d.vertices.back().x, 6.0f * 29.9f);
        EXPECT_EQ(d.vertices.back().z, -6.0f * 29.9f);
        EXPECT_EQ(d.uvs.back(), Vec2(12.0f / 13.0f, 12.0f / 13.0f));
    }
}

TEST_F(ChunkTest, ChunkAtOriginWithUnitDensityStartsAtHeightZero) {
    // Vertex 0 lies at (-6, 6), where the half-chunk shift makes both noise coordinates 0. The
    // noise is 0 there, so the height is 0 in spite of the large scale.
    TerrainChunk* c = makeChunk(tw.world, Vec3(0.0f), [](TerrainChunk& p) {
        p.scale1 = 100.0f;
        p.minimumTerrainHeight = -50.0f;
        p.maximumTerrainHeight = 50.0f;
    });
    EXPECT_EQ(c->meshData.vertices[0], Vec3(-6.0f, 0.0f, 6.0f));
}

TEST_F(ChunkTest, DefaultsGiveFlatGroundAtZero) {
    // Placed away from the origin so that the flatness comes from the default fields and not from
    // sampling the noise at its zero point.
    TerrainChunk* c = makeChunk(tw.world, Vec3(500.0f, 0.0f, 300.0f), [](TerrainChunk&) {});
    for (const Vec3& v : c->meshData.vertices) ASSERT_EQ(v.y, 0.0f);
}

TEST_F(ChunkTest, HeightsFollowTheWorldFieldAndNeighboursShareEdges) {
    const Vec3 p(ChunkGrid::cellPosition(-1, 2));
    TerrainChunk* c = makeChunk(tw.world, p, hilly);
    TerrainChunk* east = makeChunk(tw.world, p + Vec3(358.8f, 0.0f, 0.0f), hilly);
    TerrainChunk* north = makeChunk(tw.world, p + Vec3(0.0f, 0.0f, 358.8f), hilly);
    const auto& v = c->meshData.vertices;
    // A stride of 17 is one row and four columns, so the ten samples fall in different rows and
    // columns and a swapped or mirrored axis would show.
    for (int k = 0; k < 169; k += 17)
        EXPECT_NEAR(v[k].y, noiseHeight(*c, p.x + v[k].x, p.z + v[k].z), 1e-3f) << "vertex " << k;
    for (int r = 0; r <= 12; ++r) {
        // Column 12 of this chunk is column 0 of the one to the east; row 0 (the +z edge) of
        // this chunk is row 12 of the one to the north.
        EXPECT_NEAR(v[r * 13 + 12].y, east->meshData.vertices[r * 13].y, 1e-3f) << "row " << r;
        EXPECT_NEAR(v[r].y, north->meshData.vertices[12 * 13 + r].y, 1e-3f) << "column " << r;
    }
}

TEST_F(ChunkTest, TextureIndicesGoOnTheSharedMaterial) {
    // The textures are alike in name and size; the comparisons below tell them apart by pointer.
    std::vector<TexturePtr> lists[4];
    for (int k = 0; k < 4; ++k)
        for (int n = 0; n < 3; ++n) lists[k].push_back(std::make_shared<Texture>("t", 1, 1));
    auto shared = std::make_shared<Material>();
    TerrainChunk* a = makeChunk(tw.world, Vec3(0.0f), [&](TerrainChunk& p) {
        p.presets = TerrainTextures{lists[0], lists[1], lists[2], lists[3]};
        p.textureIndex = {2, 0, 1, 2};
    });
    TerrainChunk* b = makeChunk(tw.world, Vec3(0.0f), [&](TerrainChunk& p) { p.presets = a->presets; });
    // Both chunks must hold the same material before applyTextures runs, because the second half
    // checks what b leaves of a's work.
    a->gameObject().getComponent<MeshRenderer>()->sharedMaterial = shared;
    b->gameObject().getComponent<MeshRenderer>()->sharedMaterial = shared;
    a->applyTextures();
    const auto& slots = Material::terrainSlots();
    EXPECT_EQ(shared->texture("Texture2D_590B3693"), lists[0][2]);
    EXPECT_EQ(shared->texture("Texture2D_DC9C8D63"), lists[1][0]);
    EXPECT_EQ(shared->texture("Texture2D_F339D360"), lists[2][1]);
    EXPECT_EQ(shared->texture("Texture2D_34A98D6B"), lists[3][2]);
    // An index outside its list leaves that slot alone instead of reading past the list.
    b->textureIndex = {1, 1, 7, -1};
    // The lists have three entries, so 7 and -1 are out of range: slots 2 and 3 must still show
    // what a put there, while slots 0 and 1 change to entry 1.
    b->applyTextures();
    EXPECT_EQ(shared->texture(slots[0]), lists[0][1]);
    EXPECT_EQ(shared->texture(slots[1]), lists[1][1]);
    EXPECT_EQ(shared->texture(slots[2]), lists[2][1]);
    EXPECT_EQ(shared->texture(slots[3]), lists[3][2]);
}

// ---- the grid, as the battle scene builds it ---------------------------------------------

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the build, which draws the frequency, the noise seed and the textures
        // from this generator.
        Random::initState(91);
        system = scenes::buildTerrainSystem(tw.world);
        grid = system->getComponent<ChunkGrid>();
    }
    TerrainChunk* chunk(std::size_t n) const { return grid->alt.at(n)->getComponent<TerrainChunk>(); }
    std::vector<float> heights() const {
        std::vector<float> out;
        for (std::size_t n = 0; n < grid->alt.size(); ++n)
            for (const Vec3& v : chunk(n)->meshData.vertices) out.push_back(v.y);
        return out;
    }
    // Declared before the two pointers, which refer to objects that this world owns.
    test::TestWorld tw;
    GameObject* system = nullptr;
    ChunkGrid* grid = nullptr;
};

TEST_F(GridTest, LaysOutFortyNineChunksUnderTheTerrainSystem) {
    ASSERT_EQ(system, tw.world.find("TerrainSystem"));
    ASSERT_EQ(grid->alt.size(), 49u);
    struct Entry { std::size_t n; Vec3 at; };
    for (const Entry& e : {Entry{0, {-1076.4f, 0.0f, -1076.4f}}, Entry{1, {-1076.4f, 0.0f, -717.6f}},
                           Entry{24, {0.0f, 0.0f, 0.0f}}, Entry{48, {1076.4f, 0.0f, 1076.4f}}}) {
        const Vec3 p = grid->alt[e.n]->transform().position();
        EXPECT_NEAR(p.x, e.at.x, 1e-3f) << e.n;
        EXPECT_NEAR(p.y, e.at.y, 1e-3f) << e.n;
        EXPECT_NEAR(p.z, e.at.z, 1e-3f) << e.n;
    }
    for (std::size_t n = 0; n < 49; ++n) {
        GameObject* go = grid->alt[n].get();
        // The inverse of n = 7 * (a + 3) + (i + 3), with z running fastest: n = 1 gives a = -3 and
        // i = -2, that is x = -1076.4 and z = -717.6.
        const int a = static_cast<int>(n) / 7 - 3, i = static_cast<int>(n) % 7 - 3;
        EXPECT_EQ(go->transform().position(), ChunkGrid::cellPosition(a, i));
        EXPECT_EQ(go->transform().parent(), &system->transform());
        EXPECT_EQ(go->name(), "ProceduralMesh");
        EXPECT_EQ(go->tag(), "terrain");
        EXPECT_EQ(chunk(n)->meshData.vertices.size(), 169u);
    }
    EXPECT_NEAR(ChunkGrid::kChunkSpacing, 358.8f, 1e-4f);
    EXPECT_NE(tw.world.find("ProceduralMesh"), nullptr);
    EXPECT_EQ(tw.world.findAllWithTag("terrain").size(), 49u);

    GameObject* water = tw.world.findWithTag("Water");
    ASSERT_NE(water, nullptr);
    auto* box = water->getComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isTrigger());
    // The top face of the water box, centre plus half its height, has to lie at height 0.
    EXPECT_FLOAT_EQ(box->center().y + 0.5f * box->size().y, 0.0f);
    // The outermost chunk centres are 3 * 358.8 = 1076.4 out and a chunk reaches 179.4 further, so
    // 1255.8 is the edge of the terrain that the water must cover.
    EXPECT_GE(0.5f * box->size().x, 1255.8f);
    EXPECT_GE(0.5f * box->size().z, 1255.8f);
}

TEST_F(GridTest, StartUpDrawsFrequencySeedAndTemplateTextures) {
    auto* grid = tw.world.find("TerrainSystem")->getComponent<ChunkGrid>();
    EXPECT_GE(ChunkGrid::frequency, grid->frequencyMin);
    EXPECT_LE(ChunkGrid::frequency, grid->frequencyMax);
    EXPECT_GE(SimplexField::seed(), 0);
    EXPECT_LE(SimplexField::seed(), 999999);
    const ChunkTemplateValues* values = TerrainChunk::findTemplateValues(&scenes::terrainChunkTemplate());
    ASSERT_NE(values, nullptr);
    for (int k = 0; k < 4; ++k) {
        const int idx = values->textureIndex[static_cast<std::size_t>(k)];
        ASSERT_GE(idx, 0);
        ASSERT_LT(idx, static_cast<int>(values->presets.list(k).size()));
    }
    // One draw made on the template serves the whole grid; chunks drawing for themselves would
    // differ here.
    for (std::size_t n = 0; n < 49; ++n) ASSERT_EQ(chunk(n)->textureIndex, values->textureIndex);
}

TEST_F(GridTest, SameGeneratorStateGivesTheSameTerrain) {
    // Copied before the second build overwrites the statics; read later, they would be compared
    // with themselves.
    const int seed = SimplexField::seed();
    const float frequency = ChunkGrid::frequency;
    const std::vector<float> first = heights();
    // Neighbouring chunks of the real grid meet along both axes.
    for (int r = 0; r <= 12; ++r) {
        // Adding 7 to a chunk's number moves one cell along +x, adding 1 moves one along +z, so 31
        // and 25 are the neighbours of 24.
        EXPECT_NEAR(chunk(24)->meshData.vertices[r * 13 + 12].y, chunk(31)->meshData.vertices[r * 13].y, 1e-3f);
        EXPECT_NEAR(chunk(24)->meshData.vertices[r].y, chunk(25)->meshData.vertices[12 * 13 + r].y, 1e-3f);
    }

    test::TestWorld other;
    Random::initState(91);
    GameObject* again = scenes::buildTerrainSystem(other.world);
    EXPECT_EQ(SimplexField::seed(), seed);
    EXPECT_EQ(ChunkGrid::frequency, frequency);
    std::vector<float> second;
    for (const auto& ref : again->getComponent<ChunkGrid>()->alt)
        for (const Vec3& v : ref->getComponent<TerrainChunk>()->meshData.vertices) second.push_back(v.y);
    // Exact equality is meant: the same seed and frequency go through the same arithmetic.
    EXPECT_EQ(first, second);
}

TEST_F(GridTest, RebuildRestoresTheSurfaceAndShowsTheNewTextures) {
    const std::vector<float> before = heights();
    // Dig into every chunk, then rebuild at the same frequency: the seed has not changed.
    for (std::size_t n = 0; n < 49; ++n) {
        // Changes the height data only; the drawn mesh and the collider follow with UpdateMesh.
        for (Vec3& v : chunk(n)->meshData.vertices) v.y -= 15.0f;
        chunk(n)->UpdateMesh();
    }
    // The rebuild draws a frequency again; with both limits equal, the draw can only return the
    // present one.
    grid->frequencyMin = grid->frequencyMax = ChunkGrid::frequency;
    Material& shared = *chunk(0)->gameObject().getComponent<MeshRenderer>()->sharedMaterial;
    // Emptied so that the texture check at the end passes only if the rebuild itself fills the
    // slots.
    for (const auto& slot : Material::terrainSlots()) shared.setTexture(slot, nullptr);

    grid->reBuildTerrain();
    EXPECT_EQ(heights(), before);
    EXPECT_EQ(chunk(7)->mesh_gl->vertices, chunk(7)->meshData.vertices);
    const auto& idx = chunk(0)->textureIndex;
    for (std::size_t n = 0; n < 49; ++n) {
        ASSERT_EQ(chunk(n)->textureIndex, idx);
        ASSERT_EQ(chunk(n)->gameObject().getComponent<MeshRenderer>()->sharedMaterial.get(), &shared);
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(shared.texture(Material::terrainSlots()[static_cast<std::size_t>(k)]),
                  chunk(0)->presets.list(k)[static_cast<std::size_t>(idx[static_cast<std::size_t>(k)])]);
    tw.frames(3);  // the tree sequences the rebuild started run out on the grid
}

TEST(TerrainPhysics, GroundAndWaterStopRaysWhereTheyAreDrawn) {
    test::PhysicsWorld pw;
    Random::initState(5);
    auto* grid = scenes::buildTerrainSystem(pw.world)->getComponent<ChunkGrid>();
    // Chunk 30 is cell (1, -1), centred on (358.8, 0, -358.8), so mixing up local and world
    // coordinates would show.
    TerrainChunk* c = grid->alt[30]->getComponent<TerrainChunk>();
    const Vec3 origin = c->transform().position();
    // Takes a point local to the chunk and uses its x and z; the ray starts at height 500, well
    // above the terrain, and the nearest surface below is returned.
    auto groundAt = [&](const Vec3& local) {
        RaycastHit hit;
        const bool found = Physics::raycast(origin + Vec3(local.x, 500.0f, local.z), vec3::down, hit);
        EXPECT_TRUE(found);
        return hit;
    };
    // An inner vertex above the water and one below it.
    int dry = -1, wet = -1;
    for (int k = 14; k < 155; ++k) {
        // Skips columns 0 and 12, as the loop limits skip rows 0 and 12, because a ray on an edge
        // could hit the neighbouring chunk instead.
        if (k % 13 == 0 || k % 13 == 12) continue;
        const float y = c->meshData.vertices[static_cast<std::size_t>(k)].y;
        if (dry < 0 && y > 5.0f) dry = k;
        if (wet < 0 && y < -5.0f) wet = k;
    }
    ASSERT_GE(dry, 0);
    ASSERT_GE(wet, 0);
    // A copy, not a reference: the digging below changes the vertex, and the old height is still
    // needed for comparison.
    const Vec3 v = c->meshData.vertices[static_cast<std::size_t>(dry)];
    RaycastHit hit = groundAt(v);
    EXPECT_NEAR(hit.point.y, v.y, 1e-2f);
    EXPECT_EQ(hit.collider->gameObject().tag(), "terrain");
    hit = groundAt(c->meshData.vertices[static_cast<std::size_t>(wet)]);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-2f);
    EXPECT_EQ(hit.collider->gameObject().tag(), "Water");

    // The collision mesh follows an edit of the heights and the rebuild that undoes it.
    c->meshData.vertices[static_cast<std::size_t>(dry)].y -= 30.0f;
    c->UpdateMesh();
    // Not 30 lower, since the water may stop the ray first. A vertex at 6 is dug down to -24 and
    // the ray ends at 0, which is still more than 5 below the old height.
    EXPECT_LT(groundAt(v).point.y, v.y - 5.0f);
    grid->frequencyMin = grid->frequencyMax = ChunkGrid::frequency;
    grid->reBuildTerrain();
    EXPECT_NEAR(groundAt(v).point.y, v.y, 1e-2f);
}

TEST(TerrainDetail, DistanceThresholds) {
    struct Case { float d; int lod; };
    // The values sit on and just beside the limits: 1000 and 3000 themselves still belong to the
    // finer level.
    for (const Case& c : {Case{0.0f, 2}, Case{999.9f, 2}, Case{1000.0f, 2}, Case{1000.1f, 3}, Case{2999.9f, 3},
                          Case{3000.0f, 3}, Case{3000.5f, 6}, Case{1e6f, 6}})
        EXPECT_EQ(ChunkGrid::levelOfDetailAt(c.d), c.lod) << c.d;
}

TEST_F(GridTest, UpdateTheTerrainsRebuildsByDistanceFromThePlayer) {
    ChunkGrid::frequency = 0.02f;
    grid->UpdateTheTerrains();  // no aircraft yet: nothing changes
    EXPECT_EQ(chunk(24)->meshData.vertices.size(), 169u);

    GameObject* player = tw.world.create("Plane");
    player->setTag("Player");
    player->transform().setPosition(Vec3(3000.0f, 0.0f, 0.0f));
    ASSERT_EQ(grid->referencePosition(), Vec3(3000.0f, 0.0f, 0.0f));
    grid->UpdateTheTerrains();
    EXPECT_EQ(chunk(24)->levelOfDetail, 3);  // exactly 3000 away
    EXPECT_EQ(chunk(24)->meshData.vertices.size(), 25u);
    // Chunk 3 is 4076.4 from the player, beyond the 3000 limit. After the move to x = 1000 it is
    // 2076.4 away and gets level 3.
    EXPECT_EQ(chunk(3)->levelOfDetail, 6);   // (-1076.4, 0, 0)
    EXPECT_EQ(chunk(3)->meshData.vertices.size(), 9u);

    player->transform().setPosition(Vec3(1000.0f, 0.0f, 0.0f));
    grid->UpdateTheTerrains();
    EXPECT_EQ(chunk(24)->levelOfDetail, 2);  // exactly 1000 away
    EXPECT_EQ(chunk(24)->meshData.vertices.size(), 49u);
    EXPECT_EQ(chunk(3)->levelOfDetail, 3);
    // Heights at shared grid points do not depend on the detail.
    EXPECT_NEAR(chunk(24)->meshData.vertices[0].y, chunk(17)->meshData.vertices[4].y, 1e-3f);
}

TEST(TerrainDetail, ReferenceIsTheFocusBeforeThePlayerTag) {
    test::TestWorld tw;
    GameObject* tagged = tw.world.create("Tagged");
    tagged->setTag("Player");
    tagged->transform().setPosition(Vec3(5.0f, 0.0f, 0.0f));
    GameObject* plane = tw.world.create("Plane");
    plane->transform().setPosition(Vec3(0.0f, 100.0f, 0.0f));
    // The grid's own start-up is not needed here: it stays switched off.
    GameObject* terrain = tw.world.create("TerrainSystem");
    terrain->setActive(false);
    auto* grid = terrain->addComponent<ChunkGrid>();

    EXPECT_EQ(grid->referencePosition(), Vec3(5.0f, 0.0f, 0.0f));  // no focus yet
    grid->focus = plane;
    EXPECT_EQ(grid->referencePosition(), Vec3(0.0f, 100.0f, 0.0f));
    // The focus still refers to the destroyed plane here, and with the tagged object gone as well
    // there must be no position at all, not a stale one.
    tw.world.destroyImmediate(plane);
    tw.world.destroyImmediate(tagged);
    EXPECT_EQ(grid->referencePosition(), std::nullopt);
}

}  // namespace
