/*
 * Builds a small chunk grid with bare templates and checks what MissionPopulation places on it:
 * how many objects, of which kinds, at what spots, and how a building site reshapes the ground.
 * The templates live in one process-wide instance, and each test's SetUp puts the chunk values and
 * the random seed back first. A test then adjusts those values if it needs to, builds the grid,
 * sets "Playmode" or "Level" where they matter, and calls a spawn method directly. Results are
 * read back from the world by tag, component or clone name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/Render.h"
#include "core/World.h"
#include "mission/MissionPopulation.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"
#include "terrain/ChunkGrid.h"
#include "terrain/TerrainChunk.h"
#include "terrain/Tree.h"

using namespace sr;

namespace {

Template tagged(const std::string& name, const std::string& tag, std::function<void(GameObject&)> build) {
    Template t;
    t.name = name;
    t.tag = tag;
    t.build = std::move(build);
    return t;
}

// Small stand-ins for the content's templates: what the population places, by name.
struct PopulationTemplates {
    // The population keeps pointers to these elements, so both vectors must stay unchanged once
    // the constructor has filled them.
    std::vector<Template> buildings, vehicles;
    Template friendly, tree, chunk;

    PopulationTemplates() {
        for (int i = 0; i < 2; ++i)
            buildings.push_back(tagged("B" + std::to_string(i), "Enemy", [](GameObject& go) { go.addComponent<GroundTarget>(); }));
        for (int i = 0; i < 3; ++i)
            vehicles.push_back(tagged("V" + std::to_string(i), "Enemy", [](GameObject& go) { go.addComponent<GroundVehicle>(); }));
        friendly = tagged("F", "Friendly", [](GameObject& go) { go.addComponent<GroundTarget>(); });
        tree = tagged("T", "tree", [](GameObject& go) { go.addComponent<Tree>(); });
        // The values are looked up when a chunk is built, not when the template is made, so a test
        // can still change them up to the moment it creates the grid. The lambda captures this, so
        // the object must never be copied or moved.
        chunk = tagged("ProceduralMesh", "terrain", [this](GameObject& go) {
            go.addComponent<MeshRenderer>();
            go.addComponent<TerrainChunk>()->takeTemplateValues(TerrainChunk::templateValues(&chunk));
        });
    }
};

// One instance for the whole run keeps every template at a fixed address, which the population
// lists, the chunk values and the pool count all refer to.
PopulationTemplates& templates() {
    static PopulationTemplates t;
    return t;
}

class PopulationTest : public test::TempDataDirTest {
protected:
    void SetUp() override {
        MissionPopulation::waterLevelHeight = 0.0f;
        // The same seed before each test makes its random draws repeat, so the statistical checks
        // below do not depend on which tests ran earlier.
        Random::initState(99);
        PopulationTemplates& t = templates();
        ChunkTemplateValues& v = TerrainChunk::templateValues(&t.chunk);
        // These values belong to the shared template and outlive a test. Without the reset, the
        // flat ground of the pad test or the twelve trees of the tree test would carry over into
        // the next one.
        v = ChunkTemplateValues{};
        v.density = 29.9f;
        v.scale1 = 90.0f;
        v.minimumTerrainHeight = -20.0f;
        v.maximumTerrainHeight = 65.0f;
        v.treesNum = 0;
        v.trees = {&t.tree};
    }

    // The population's lists: both buildings, the first two vehicles, the friendly.
    static void fill(MissionPopulation& p, GameObject* shown) {
        PopulationTemplates& t = templates();
        for (auto& b : t.buildings) p.buildings.push_back(&b);
        // V2 is left out on purpose: the vehicle test checks that a draw past the end of this list
        // never brings it in.
        p.vehicles = {&t.vehicles[0], &t.vehicles[1]};
        p.friendlies = {&t.friendly};
        p.defendOnly = {shown};
    }

    // Wires the grid and the population while their object is off, so both find their fields set
    // when it is switched on. The chunks are ready on return, and no building or vehicle stands
    // until a spawn method is called. Template values must be final before this call.
    ChunkGrid* makeGrid() {
        stuff = tw.world.create("stuff");
        GameObject* go = tw.world.create("TerrainSystem");
        go->setActive(false);
        auto* grid = go->addComponent<ChunkGrid>();
        grid->terrainChunk = &templates().chunk;
        grid->frequencyMin = 0.004f;
        grid->frequencyMax = 0.007f;
        population = go->addComponent<MissionPopulation>();
        fill(*population, stuff);
        go->setActive(true);
        return grid;
    }

    // Live objects by template name, split into buildings (GroundTarget) and vehicles (GroundVehicle).
    std::map<std::string, int> countByName() {
        std::map<std::string, int> n;
        tw.world.forEachObject([&](GameObject& go) {
            // An object marked for destruction can still be in the world until a frame has run, so
            // it is not counted.
            if (!go.destroyPending() && (go.getComponent<GroundTarget>() || go.getComponent<GroundVehicle>())) ++n[go.name()];
        });
        return n;
    }
    // Adds up the counts of names starting with one letter: 'B' for the buildings, 'V' for the
    // vehicles.
    static int sum(const std::map<std::string, int>& m, char prefix) {
        int s = 0;
        for (const auto& [name, k] : m)
            if (name[0] == prefix) s += k;
        return s;
    }

    test::TestWorld tw;
    // Both are null until makeGrid() runs; the objects belong to the world in tw.
    GameObject* stuff = nullptr;
    MissionPopulation* population = nullptr;
};

TEST_F(PopulationTest, MissionPopulationByLevelAndBattleKind) {
    // In playmodes 1 and 2 the buildings are a square, as many batches as buildings per batch
    // (level 12: 7 × 7 = 49), and the vehicles are 5 + 2 × level (level 12: 29). Playmode 0 has no
    // buildings, ten vehicles at either level, and one friendly.
    struct Case { int playmode; int level; int buildings; int maxVehicles; int friendlies; bool stuffShown; };
    // From the saturation level (60: 35 batches of 35 buildings, 125 vehicles) the mission
    // stays as it is there, however high the level climbs.
    const Case cases[] = {
        {1, 0, 0, 5, 0, false},         {1, 4, 4, 13, 0, false},         {2, 12, 49, 29, 0, false},
        {0, 7, 0, 10, 1, true},         {1, 59, 1156, 123, 0, false},    {1, 60, 1225, 125, 0, false},
        {1, 1000, 1225, 125, 0, false}, {1, 100000, 1225, 125, 0, false}, {0, 100000, 0, 10, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("playmode " + std::to_string(c.playmode) + " level " + std::to_string(c.level));
        // Each case gets its own world, so the counts of one mission do not add to the next.
        World world;
        GameObject* shown = world.create("stuff");
        GameObject* go = world.create("TerrainSystem");
        go->setActive(false);
        auto* grid = go->addComponent<ChunkGrid>();
        grid->terrainChunk = &templates().chunk;
        auto* mission = go->addComponent<MissionPopulation>();
        fill(*mission, shown);
        go->setActive(true);
        Prefs::setInt("Playmode", c.playmode);
        Prefs::setInt("Level", c.level);
        mission->spawnMission();

        int buildings = 0, vehicles = 0, friendlies = 0;
        world.forEachObject([&](GameObject& o) {
            if (o.getComponent<GroundVehicle>()) ++vehicles;
            // Friendlies and buildings both carry a GroundTarget, so only the tag tells them
            // apart.
            if (o.getComponent<GroundTarget>()) (o.compareTag("Friendly") ? friendlies : buildings)++;
            if (o.compareTag("Friendly")) {
                EXPECT_EQ(o.transform().position(), Vec3(0.0f, 20.0f, 0.0f));
            }
        });
        EXPECT_EQ(buildings, c.buildings);
        EXPECT_LE(vehicles, c.maxVehicles);
        // The ground never sinks to −25 here, so no site is skipped.
        EXPECT_EQ(vehicles, c.maxVehicles);
        EXPECT_EQ(friendlies, c.friendlies);
        EXPECT_EQ(shown->activeSelf(), c.stuffShown);
    }
}

TEST_F(PopulationTest, EachBatchStartsAtTheFirstBuildingAndRepeatsTheLast) {
    ChunkGrid* grid = makeGrid();
    Prefs::setInt("Playmode", 1);
    Prefs::setInt("Level", 4);  // x = 1.35: two batches of two
    population->spawnMission();
    auto n = countByName();
    EXPECT_EQ(n["B0(Clone)"], 2);
    EXPECT_EQ(n["B1(Clone)"], 2);

    // A batch longer than the list: entry 0, then the last entry for the rest.
    TerrainChunk* chunk = grid->alt[24]->getComponent<TerrainChunk>();
    // A fractional size rounds up: 3.2 gives four buildings, one B0 and three B1. Added to the two
    // of each already standing, that makes 3 and 5.
    population->spawnBuildings(*chunk, 3.2f);
    n = countByName();
    EXPECT_EQ(n["B0(Clone)"], 3);
    EXPECT_EQ(n["B1(Clone)"], 5);
}

TEST_F(PopulationTest, VehiclesOpenOneEntryPerLevelCappedAtTheLast) {
    ChunkGrid* grid = makeGrid();
    TerrainChunk* chunk = grid->alt[24]->getComponent<TerrainChunk>();
    Prefs::setInt("Level", 0);
    population->spawnVehicles(*chunk, 30);
    auto n = countByName();
    EXPECT_EQ(n["V0(Clone)"], sum(n, 'V'));
    // Level 2 draws 0 … 2 from a list of two: the third draw lands on the last entry.
    Prefs::setInt("Level", 2);
    population->spawnVehicles(*chunk, 60);
    n = countByName();
    // With even draws two of the three values end on V1, about 40 of the 60 vehicles, so 25 leaves
    // a wide margin.
    EXPECT_GT(n["V1(Clone)"], 25);
    EXPECT_EQ(n.count("V2(Clone)"), 0u);
    // This covers the vehicles of both calls. No frame has run since they were placed, so they
    // still stand where they were put.
    for (GameObject* v : tw.world.findAllWithTag("Enemy")) {
        // 15 above a vertex of the chunk.
        const Vec3 p = v->transform().position() - Vec3(0.0f, 15.0f, 0.0f) - chunk->transform().position();
        EXPECT_TRUE(std::any_of(chunk->meshData.vertices.begin(), chunk->meshData.vertices.end(),
                                [&](const Vec3& q) { return glm::distance(p, q) < 1e-3f; }));
    }
}

TEST_F(PopulationTest, RandomLocationsAreVerticesButNeverTheLast) {
    ChunkGrid* grid = makeGrid();
    TerrainChunk* chunk = grid->alt[10]->getComponent<TerrainChunk>();
    const auto& v = chunk->meshData.vertices;
    std::vector<int> seen(v.size(), 0);
    for (int k = 0; k < 3000; ++k) {
        // The location comes back in world space while the vertices are local to the chunk, hence
        // the subtraction.
        const Vec3 local = chunk->GetRandomLocation() - chunk->transform().position();
        const auto it = std::find_if(v.begin(), v.end(), [&](const Vec3& q) { return glm::distance(local, q) < 1e-3f; });
        ASSERT_NE(it, v.end());
        ++seen[static_cast<std::size_t>(it - v.begin())];
    }
    // The draw leaves out its upper end: index 0 turns up, the last index does not.
    EXPECT_EQ(seen.back(), 0);
    EXPECT_GT(seen.front(), 0);
}

TEST_F(PopulationTest, PadIsFlattenedToTheRaisedSiteAndTheBuildingStandsThreeAbove) {
    // Flat ground at −0.5, just under the water level 0: the site rises by 2.
    ChunkTemplateValues& values = TerrainChunk::templateValues(&templates().chunk);
    // Equal limits make the ground flat whatever the noise gives. They must be set before
    // makeGrid(), because chunks take their values when built.
    values.minimumTerrainHeight = values.maximumTerrainHeight = -0.5f;
    ChunkGrid* grid = makeGrid();
    TerrainChunk* chunk = grid->alt[40]->getComponent<TerrainChunk>();
    population->spawnBuildings(*chunk, 1.0f);
    const std::vector<GameObject*> placed = tw.world.findAllWithTag("Enemy");
    ASSERT_EQ(placed.size(), 1u);
    const Vec3 at = placed[0]->transform().position();
    // Ground −0.5, raised by 2 to a pad at 1.5, plus 3 for the building: 4.5.
    EXPECT_FLOAT_EQ(at.y, 4.5f);
    EXPECT_NEAR(angle(placed[0]->transform().rotation(), euler(-90.0f, 0.0f, 0.0f)), 0.0f, 1e-3f);
    const Vec3 origin = chunk->transform().position();
    int raised = 0;
    for (const Vec3& v : chunk->meshData.vertices) {
        // Horizontal distance from the building, in world space; vertices closer than 20 belong to
        // the pad and all others must keep their height.
        const float d = std::hypot(v.x + origin.x - at.x, v.z + origin.z - at.z);
        EXPECT_FLOAT_EQ(v.y, d < 20.0f ? 1.5f : -0.5f) << "at " << d;
        raised += d < 20.0f;
    }
    // Without a vertex inside the radius the loop would pass without having tested a pad.
    EXPECT_GE(raised, 1);
    // The pad reached the render mesh too.
    EXPECT_EQ(chunk->mesh_gl->vertices, chunk->meshData.vertices);
}

// Level 12 places batches of seven buildings. On an outer chunk only a sliver of the ground
// lies within the bombs' reach (the aircraft turns back 880 out; the outer chunks span 897 to
// 1255): the buildings come in over the band inside the reach, each on a site of its own,
// never inside another's pad, and not lined up on the edge.
TEST_F(PopulationTest, BuildingsOnEveryOuterChunkAndCornerStandApartWithinReach) {
    ChunkGrid* grid = makeGrid();
    const int side = 2 * grid->l + 1;
    struct Case {
        const char* name;
        std::vector<int> chunks;
    };
    std::vector<int> corners, edges;
    for (int a = 0; a < side; ++a)
        for (int i = 0; i < side; ++i) {
            const bool outerA = a == 0 || a == side - 1, outerI = i == 0 || i == side - 1;
            // Chunks are numbered row by row, a * side + i. A corner is outer in both directions;
            // edges takes the outer chunks that are not corners.
            if (outerA && outerI) corners.push_back(a * side + i);
            else if (outerA || outerI) edges.push_back(a * side + i);
        }
    const Case cases[] = {{"each corner alone", corners}, {"every outer chunk together", edges}};
    for (const Case& c : cases)
        for (std::size_t round = 0; round < (c.chunks.size() == 4 ? 4u : 1u); ++round) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(round));
            for (GameObject* b : tw.world.findAllWithTag("Enemy")) tw.world.destroy(b);
            // The frame completes the removal, so the buildings of the last round are gone before
            // new ones are placed and counted.
            tw.frames(1);
            const std::vector<int> chunks = c.chunks.size() == 4 ? std::vector<int>{c.chunks[round]} : c.chunks;
            for (int k : chunks)
                population->spawnBuildings(*grid->alt[static_cast<std::size_t>(k)]->getComponent<TerrainChunk>(), 7.0f);
            const std::vector<GameObject*> placed = tw.world.findAllWithTag("Enemy");
            ASSERT_EQ(placed.size(), 7u * chunks.size());
            int onTheEdge = 0;
            for (std::size_t i = 0; i < placed.size(); ++i) {
                const Vec3 at = placed[i]->transform().position();
                EXPECT_LE(std::abs(at.x), 900.0f);
                EXPECT_LE(std::abs(at.z), 900.0f);
                onTheEdge += std::max(std::abs(at.x), std::abs(at.z)) > 870.0f;
                for (std::size_t j = 0; j < i; ++j) {
                    const Vec3 other = placed[j]->transform().position();
                    // Two pads of radius 20 stay apart from 40 on. The pairs include buildings on
                    // different chunks.
                    EXPECT_GE(std::hypot(at.x - other.x, at.z - other.z), 40.0f) << "two pads overlap";
                }
            }
            // At most a quarter may stand beyond 870: one of the seven on a corner.
            EXPECT_LE(onTheEdge * 4, static_cast<int>(placed.size())) << "lined up on the edge of the reach";
        }
}

TEST_F(PopulationTest, ReplacementStopsWhileMoreThanFiveEnemiesStand) {
    makeGrid();
    // These carry only the tag, so they count as standing enemies but never show up in
    // countByName().
    for (int i = 0; i < 6; ++i) tw.world.create("enemy")->setTag("Enemy");
    for (int k = 0; k < 20; ++k) population->spawnReplacement();
    EXPECT_TRUE(countByName().empty());

    // With fewer the steps place vehicles or buildings until the count passes five.
    for (GameObject* e : tw.world.findAllWithTag("Enemy")) tw.world.destroyImmediate(e);
    for (int k = 0; k < 40; ++k) population->spawnReplacement();
    const int placed = sum(countByName(), 'V') + sum(countByName(), 'B');
    EXPECT_GT(placed, 5);
    // A step places something only while five or fewer stand, and may add two at once, so the
    // total ends at seven or less.
    EXPECT_LE(placed, 5 + 2);
}

TEST_F(PopulationTest, TreesGrowOnTheirChunkAndFallBackIntoThePool) {
    TerrainChunk::templateValues(&templates().chunk).treesNum = 12;
    ChunkGrid* grid = makeGrid();
    TerrainChunk* chunk = grid->alt[3]->getComponent<TerrainChunk>();
    std::size_t mine = 0;
    for (Transform* c : chunk->transform().children()) mine += c->gameObject().compareTag("tree");
    EXPECT_EQ(mine, 12u);
    // The grid has 7 × 7 = 49 chunks, each with twelve trees of its own.
    EXPECT_EQ(tw.world.findAllWithTag("tree").size(), 49u * 12u);

    GameObject* tree = &chunk->transform().child(0)->gameObject();
    tree->getComponent<Tree>()->DestroyDecoration();
    tw.frames(1);
    // The tree is looked for in the pool only after a frame has run. The pool is counted per
    // template, and only this one tree was felled.
    EXPECT_EQ(tw.world.pooledCount(templates().tree), 1u);
}

}  // namespace
