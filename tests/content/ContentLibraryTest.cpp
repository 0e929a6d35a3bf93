/*
 * Checks the generated content: meshes, textures, sound clips and music. Most tests measure the
 * data itself, such as enclosed volume, the step across a tile's seam or a clip's peak, instead of
 * comparing it with stored results. Each library fixture builds one instance on first use and
 * shares it between its tests; a second instance, made anew, on demand or through the cache, must
 * equal it. The cache tests point ContentCache at a temporary directory, run through the same list
 * of cache states and disable it before they delete the directory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>
#include <tuple>

#include "content/ContentCache.h"

#include "content/MeshBuilder.h"
#include "content/ModelLibrary.h"
#include "content/MusicGenerator.h"
#include "content/SoundLibrary.h"
#include "content/TextureLibrary.h"

namespace sr::content {
namespace {

// Signed volume of a closed mesh: positive only when its faces point outwards.
float signedVolume(const Mesh& m) {
    // Summed in double, because the terms of faces on opposite sides largely cancel and float
    // would lose digits.
    double v = 0.0;
    // The bound stops before an incomplete last triangle, and an empty mesh gives 0.
    for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        const Vec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], c = m.vertices[m.triangles[t + 2]];
        // Each triangle spans a tetrahedron with the origin, of signed volume a · (b × c) / 6.
        // Faces turned away from the origin add and faces turned towards it subtract, so the sum
        // is right wherever a closed mesh lies; a mesh wound inside out gives the same size with a
        // minus sign.
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

// ---- MeshBuilder ------------------------------------------------------------------

struct SolidCase {
    const char* name;
    std::function<void(MeshBuilder&)> build;
    float volume;
    float tolerance;  // fraction
};

TEST(MeshBuilderTest, SolidsAreClosedOutwardAndOfTheRightVolume) {
    const float pi = 3.14159265f;
    // Volumes follow from the plain formulas: the cone has pi * 1 * 3 / 3 = pi, the ring pi * (4 -
    // 1) * 1 = 3 pi, the wedge half of 2 * 2 * 2 and the tapered box, nearly a pyramid, 2 * 2 * 3
    // / 3 = 4. Round shapes get a wider tolerance because their flat facets cut inside the true
    // curve: a 64-sided circle loses about 0.16 % of its area.
    const SolidCase cases[] = {
        {"box", [](MeshBuilder& b) { b.box({1, 2, 3}, {1, 2, 3}); }, 6.0f, 1e-4f},
        {"mirrored box",
         [](MeshBuilder& b) {
             // Mirroring reverses the winding of a triangle, so the builder has to turn it back;
             // otherwise this box would measure -8. The transform holds while `s` lives, which is
             // why the scope must be kept in a variable.
             auto s = b.scope(MeshBuilder::mirrorX());
             b.box({1, 0, 0}, {2, 2, 2});
         },
         8.0f, 1e-4f},
        {"rotated, scaled box",
         [](MeshBuilder& b) {
             // The rotation leaves the volume alone and the scale doubles x, so the unit cube ends
             // up with 2.
             auto s = b.scope(MeshBuilder::at({3, 0, 0}, {30, 40, 50}, {2, 1, 1}));
             b.box({}, {1, 1, 1});
         },
         2.0f, 1e-3f},
        {"cylinder along z",
         [](MeshBuilder& b) {
             auto s = b.scope(MeshBuilder::yToZ());
             b.cylinder({}, 1.0f, 2.0f, 64);
         },
         2.0f * pi, 0.01f},
        {"cone", [](MeshBuilder& b) { b.cone({0, 1, 0}, 1.0f, 3.0f, 64); }, pi, 0.01f},
        {"icosphere", [](MeshBuilder& b) { b.icosphere({}, 1.0f, 3); }, 4.0f / 3.0f * pi, 0.02f},
        {"torus", [](MeshBuilder& b) { b.torus({}, 3.0f, 0.5f, 64, 32); }, 2.0f * pi * pi * 3.0f * 0.25f, 0.02f},
        {"hollow ring lathe",
         [](MeshBuilder& b) { b.lathe({{1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 0}}, 128, 0.0f, {}, false); },
         3.0f * pi, 0.01f},
        {"wedge", [](MeshBuilder& b) { b.wedge({}, {2, 2, 2}); }, 4.0f, 1e-4f},
        {"tapered box", [](MeshBuilder& b) { b.taperedBox({}, {2, 2}, {0.0001f, 0.0001f}, 3.0f); }, 4.0f, 1e-3f},
        {"concave extrusion (L)",
         [](MeshBuilder& b) { b.extrude({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 1.0f); }, 3.0f, 1e-4f},
        {"clockwise extrusion",
         [](MeshBuilder& b) { b.extrude({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 2.0f); }, 2.0f, 1e-4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshBuilder b;
        c.build(b);
        const auto mesh = b.build(c.name);
        // The tolerance is relative: the torus holds about 14.8, so 0.02 lets it miss by about
        // 0.3.
        EXPECT_NEAR(signedVolume(*mesh), c.volume, c.volume * c.tolerance);
    }
}

TEST(MeshBuilderTest, EachFaceHasItsOwnVerticesWithTheFaceNormalAndColour) {
    MeshBuilder b;
    // A colour applies to the parts added after it, so the order of these calls decides which part
    // is red and which blue.
    b.color(rgb(255, 0, 0));
    b.box({}, {1, 1, 1});
    b.color(rgb(0, 0, 255));
    b.cone({0, 1, 0}, 0.5f, 1.0f, 6);
    const auto mesh = b.build("parts");
    std::set<std::uint32_t> used;
    for (std::size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
        const auto i = mesh->triangles[t];
        // The normal is worked out from the winding, so a face wound the wrong way fails even when
        // its stored normals point outwards.
        const Vec3 n = glm::normalize(glm::cross(mesh->vertices[mesh->triangles[t + 1]] - mesh->vertices[i],
                                                 mesh->vertices[mesh->triangles[t + 2]] - mesh->vertices[i]));
        for (int k = 0; k < 3; ++k) EXPECT_GT(glm::dot(mesh->normals[mesh->triangles[t + k]], n), 0.999f);
        used.insert(mesh->triangles.begin() + static_cast<std::ptrdiff_t>(t),
                    mesh->triangles.begin() + static_cast<std::ptrdiff_t>(t) + 3);
    }
    // The box has 6 * 4 = 24 vertices, the cone's sides 6 * 3 = 18 and its base 6, which makes 48.
    // Fewer would mean that neighbouring faces share vertices, which could then carry only one
    // normal for both.
    EXPECT_EQ(mesh->vertices.size(), 6u * 4u + 6u * 3u + 6u);  // quads, cone sides, base cap
    // Parts keep the order they were added in: the box comes first and the cone last.
    EXPECT_EQ(mesh->colors.front(), rgb(255, 0, 0));
    EXPECT_EQ(mesh->colors.back(), rgb(0, 0, 255));
    EXPECT_EQ(b.vertexCount(), 0u) << "build() leaves the builder empty";
}

TEST(MeshBuilderTest, TriangulatesConcaveOutlinesWithoutOverlap) {
    // A star: every triangle must lie inside it, and together they cover its area exactly.
    std::vector<Vec2> star;
    // Ten corners, 36 degrees apart, alternate between radius 2 and 0.8, which makes the five
    // inner ones concave.
    for (int i = 0; i < 10; ++i) {
        const float a = 3.14159265f * static_cast<float>(i) / 5.0f;
        const float r = i % 2 == 0 ? 2.0f : 0.8f;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    const auto tris = triangulatePolygon(star);
    // A simple polygon with n corners splits into n - 2 triangles, here 8, with three indices
    // each.
    ASSERT_EQ(tris.size(), 3u * 8u);
    float area = 0.0f, expected = 0.0f;
    for (std::size_t t = 0; t < tris.size(); t += 3) {
        const Vec2 a = star[tris[t]], b = star[tris[t + 1]], c = star[tris[t + 2]];
        // Twice the signed area of the triangle. Since each one has to be positive, no triangle
        // can cancel another in the sum below.
        const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_GT(cross, 0.0f) << "counter-clockwise";
        area += 0.5f * cross;
    }
    for (std::size_t i = 0; i < star.size(); ++i) {
        const Vec2 p = star[i], q = star[(i + 1) % star.size()];
        // The shoelace formula gives the outline's area without any triangles; the modulo closes
        // the loop from the last corner to the first.
        expected += 0.5f * (p.x * q.y - q.x * p.y);
    }
    EXPECT_NEAR(area, expected, 1e-4f);
}

// ---- Models -------------------------------------------------------------------------

class ModelLibraryTest : public ::testing::Test {
protected:
    // Generated once, on the first call, and const, so the tests can share it in any order.
    static const ModelLibrary& lib() {
        static const ModelLibrary instance;
        return instance;
    }
};

TEST_F(ModelLibraryTest, EveryModelIsAWellFormedFlatShadedMesh) {
    ASSERT_GE(lib().names().size(), 35u);
    for (const auto& name : lib().names()) {
        SCOPED_TRACE(name);
        const auto& mesh = lib().mesh(name);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->name, name);
        ASSERT_FALSE(mesh->triangles.empty());
        ASSERT_EQ(mesh->triangles.size() % 3, 0u);
        // The per-vertex arrays must match in length before the loops below index them; an ASSERT
        // ends the whole test at the first model that breaks this.
        ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
        ASSERT_EQ(mesh->colors.size(), mesh->vertices.size());
        ASSERT_EQ(mesh->uvs.size(), mesh->vertices.size());
        // Checked ahead of the triangle loop, which would otherwise read past the end of the
        // vertices.
        for (const auto i : mesh->triangles) ASSERT_LT(i, mesh->vertices.size());
        for (std::size_t t = 0; t < mesh->triangles.size(); t += 3) {
            const Vec3 a = mesh->vertices[mesh->triangles[t]];
            const Vec3 c = glm::cross(mesh->vertices[mesh->triangles[t + 1]] - a, mesh->vertices[mesh->triangles[t + 2]] - a);
            // The length of the cross product is twice the triangle's area. It has to be tested
            // before the next line normalises the vector, since a zero length would divide by
            // zero.
            ASSERT_GT(glm::length(c), 1e-8f) << "degenerate triangle " << t / 3;
            ASSERT_GT(glm::dot(glm::normalize(c), mesh->normals[mesh->triangles[t]]), 0.99f) << "triangle " << t / 3;
        }
        for (const auto& col : mesh->colors) {
            ASSERT_TRUE(glm::all(glm::greaterThanEqual(col, Vec4(0.0f))) && glm::all(glm::lessThanEqual(col, Vec4(1.0f))));
        }
        const Vec3 e = mesh->bounds.extents;
        ASSERT_TRUE(std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z));
        // The comparisons add up as 0 or 1 each. Two of three are enough, so a flat quad passes
        // while a mesh shrunk to a line or a point does not.
        EXPECT_GE((e.x > 0.01f) + (e.y > 0.01f) + (e.z > 0.01f), 2);
    }
}

TEST_F(ModelLibraryTest, SolidModelsFaceOutwards) {
    // Open shapes (quads seen from one side) are exempt; everything else encloses volume.
    for (const auto& name : lib().names()) {
        if (name == "healthbar_quad" || name == "water_plane") continue;
        SCOPED_TRACE(name);
        EXPECT_GT(signedVolume(*lib().mesh(name)), 0.0f);
    }
}

TEST_F(ModelLibraryTest, ModelsHaveTheSizesThePlayDependsOn) {
    struct SizeCase {
        std::vector<std::string> names;
        int axis;  // 0 x, 2 z, -1 the larger of x and z
        float lo, hi;
    };
    const SizeCase cases[] = {
        {{"plane_light", "plane_twin", "plane_jet", "plane_heavy", "enemy_fighter", "enemy_jet"}, 2, 7.5f, 13.0f},
        {{"building_bunker", "building_factory", "building_radar", "building_hangar", "building_fueldepot",
          "building_command"},
         -1, 10.0f, 30.0f},
        {{"vehicle_jeep", "vehicle_truck", "vehicle_tank", "vehicle_aa"}, 2, 3.0f, 9.0f},
    };
    for (const auto& c : cases) {
        for (const auto& name : c.names) {
            SCOPED_TRACE(name);
            const auto& mesh = lib().mesh(name);
            ASSERT_TRUE(mesh);
            // Extents are half sizes, measured from the centre of the bounds.
            const Vec3 size = mesh->bounds.extents * 2.0f;
            // The axis -1 must be caught here, as it cannot index the vector. Buildings use it
            // because either side may be the longer one.
            const float s = c.axis < 0 ? std::max(size.x, size.z) : size[c.axis];
            EXPECT_GE(s, c.lo);
            EXPECT_LE(s, c.hi);
        }
    }
    // Vehicles ride one unit above the ground, so their wheels reach y = −1.
    for (const char* v : {"vehicle_jeep", "vehicle_truck", "vehicle_tank", "vehicle_aa"}) {
        // The driving test expects a vehicle's origin to ride at height 1, so a model reaching
        // only -0.8 would float and one reaching -1.2 would sink in.
        EXPECT_NEAR(lib().mesh(v)->bounds.min().y, -1.0f, 0.05f) << v;
    }
}

TEST_F(ModelLibraryTest, PickupKindsMapToModelsThatLookDifferent) {
    const char* kinds[] = {"Electric", "ForceField", "Speed", "NuclearBomb", "SplitBomb", "Flares", "Health"};
    std::vector<std::set<std::tuple<int, int, int>>> palettes;
    std::set<std::string_view> models;
    for (const char* kind : kinds) {
        const auto model = ModelLibrary::pickupModel(kind);
        ASSERT_TRUE(lib().mesh(model)) << kind;
        models.insert(model);
        std::set<std::tuple<int, int, int>> palette;
        for (const auto& c : lib().mesh(model)->colors) {
            // Colours are rounded to whole steps of 1/255, so 0.5 becomes 128. Tiny float
            // differences therefore cannot make two equal palettes count as different.
            palette.insert({static_cast<int>(c.x * 255.0f + 0.5f), static_cast<int>(c.y * 255.0f + 0.5f),
                            static_cast<int>(c.z * 255.0f + 0.5f)});
        }
        palettes.push_back(palette);
    }
    // The set drops repeats, so seven entries mean that no two kinds share a model name.
    EXPECT_EQ(models.size(), 7u);
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        // Starting at i + 1 compares each pair once, 21 pairs for seven kinds. Two models under
        // different names but with the same colours would fail here.
        for (std::size_t j = i + 1; j < palettes.size(); ++j) {
            EXPECT_NE(palettes[i], palettes[j]) << kinds[i] << " vs " << kinds[j];
        }
    }
    EXPECT_TRUE(ModelLibrary::pickupModel("speed").empty()) << "kinds are case-sensitive";
    EXPECT_TRUE(ModelLibrary::pickupModel("").empty());
}

TEST_F(ModelLibraryTest, PlayerAircraftAreDistinctAndHaveABombBay) {
    std::set<std::size_t> triangleCounts;
    for (const auto& name : ModelLibrary::playerAircraft()) {
        ASSERT_TRUE(lib().mesh(name)) << name;
        triangleCounts.insert(lib().mesh(name)->triangleCount());
        // The fallback of 99 turns a missing socket into a failure: its y would not be below 0.
        const Vec3 bay = lib().socket(name, "bombBay", Vec3(99.0f));
        EXPECT_LT(bay.y, 0.0f) << name << ": bombs leave from below";
        EXPECT_GT(lib().socket(name, "wingTipRight").x, 3.0f) << name;
    }
    EXPECT_GE(ModelLibrary::playerAircraft().size(), 4u);
    // The counts are kept in a set, so two aircraft with equally many triangles would make it
    // smaller than the list.
    EXPECT_EQ(triangleCounts.size(), ModelLibrary::playerAircraft().size());
}

TEST_F(ModelLibraryTest, UnknownNamesGiveEmptyResults) {
    EXPECT_FALSE(lib().mesh("no_such_model"));
    EXPECT_TRUE(lib().sockets("no_such_model").empty());
    // The model exists but the socket does not, so the caller's fallback has to come back
    // unchanged.
    EXPECT_EQ(lib().socket("plane_light", "no_such_socket", Vec3(7.0f)), Vec3(7.0f));
}

TEST_F(ModelLibraryTest, GenerationIsDeterministic) {
    const ModelLibrary again;
    // The names must agree first, because the loop looks up models of both libraries by the same
    // name. Vertices and colours are then compared exactly, with no tolerance.
    ASSERT_EQ(again.names(), lib().names());
    for (const auto& name : lib().names()) {
        EXPECT_EQ(again.mesh(name)->vertices, lib().mesh(name)->vertices) << name;
        EXPECT_EQ(again.mesh(name)->colors, lib().mesh(name)->colors) << name;
    }
}

// ---- Textures -------------------------------------------------------------------------

// The states a content cache entry can be in between a start and the first use of what it
// holds: each case runs `beforeStart`, makes a library that reads the cache, runs
// `beforeFirstUse` and then reads.
struct CacheState {
    const char* what;
    std::function<void()> beforeStart, beforeFirstUse;
};

std::vector<CacheState> cacheStates(const std::string& entry) {
    // Copies the path, since the returned functions run after the parameter is gone.
    auto remove = [entry] { std::filesystem::remove(entry); };
    // The order matters, as each case works on what the one before left behind. The first finds
    // the new directory empty and fills it for the second; the fourth and fifth need the entry
    // that the third and fourth passes wrote back.
    return {
        {"an empty cache", [] {}, [] {}},
        {"a cache filled by the first start", [] {}, [] {}},
        {"the entry deleted after the start", [] {}, remove},
        {"the entry deleted before the start", remove, [] {}},
        {"the entry's payload damaged", [entry] {
             // Opening for both reading and writing keeps the content. One byte, ten from the end,
             // is overwritten, so the file keeps its length and its size alone does not give the
             // damage away.
             std::fstream f(entry, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(-10, std::ios::end);
             f.put('y');
         }, [] {}},
    };
}

class TextureLibraryTest : public ::testing::Test {
protected:
    static const TextureLibrary& lib() {
        static const TextureLibrary instance;
        return instance;
    }
    static float luminance(const Texture& t, int x, int y) {
        // Pixels lie row by row with four bytes each. The cast comes before the multiplication, so
        // the offset is computed in std::size_t.
        const auto* p = &t.pixels[(static_cast<std::size_t>(y) * t.width + x) * 4];
        // The colour weights add up to 1 and alpha comes on top, so a seam that shows only in the
        // transparency counts as well. Opaque white gives 255 + 51 = 306.
        return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2] + 0.2f * p[3];
    }
    // Mean difference between columns x0 and x1 (or rows, when `rows`).
    static float lineDifference(const Texture& t, int a, int b, bool rows) {
        float sum = 0.0f;
        // A row has as many pixels as the image is wide, a column as many as it is high.
        const int n = rows ? t.width : t.height;
        for (int i = 0; i < n; ++i) {
            sum += rows ? std::fabs(luminance(t, i, a) - luminance(t, i, b)) : std::fabs(luminance(t, a, i) - luminance(t, b, i));
        }
        return sum / static_cast<float>(n);
    }
};

TEST_F(TextureLibraryTest, TerrainListsHoldTileableDetailedVariants) {
    std::vector<TexturePtr> tiles;
    for (int k = 0; k < TextureLibrary::kTerrainLists; ++k) {
        const auto& list = lib().terrainList(k);
        ASSERT_GE(list.size(), 2u) << "list " << k;
        tiles.insert(tiles.end(), list.begin(), list.end());
    }
    // Water is not in a terrain list but repeats too, so it goes through the same seam test.
    tiles.push_back(lib().texture("water"));
    for (const auto& t : tiles) {
        ASSERT_TRUE(t);
        SCOPED_TRACE(t->name);
        EXPECT_TRUE(t->width == 128 || t->width == 256);
        EXPECT_EQ(t->width, t->height);
        ASSERT_EQ(t->pixels.size(), static_cast<std::size_t>(t->width) * t->height * 4);
        EXPECT_TRUE(t->repeat);
        const int last = t->width - 1;
        for (bool rows : {false, true}) {
            // Across the wrap the edge pixels are neighbours and must differ no more than
            // neighbours inside the image do.
            float inner = 0.0f;
            // Samples neighbouring lines every 16 pixels, away from the edges. For a width of 128,
            // `last` is 127 and i runs from 8 to 104, seven samples; the divisor below gives (127
            // - 16) / 16 + 1 = 7 as well.
            for (int i = 8; i < last - 8; i += 16) inner += lineDifference(*t, i, i + 1, rows);
            inner /= static_cast<float>((last - 16) / 16 + 1);
            // The seam may differ by 1.6 times the usual step plus 0.5. With an inner step of 4
            // that allows 6.9; the fixed part keeps very smooth tiles from failing over rounding.
            EXPECT_LE(lineDifference(*t, last, 0, rows), inner * 1.6f + 0.5f) << (rows ? "rows" : "columns");
        }
        // Not a flat fill: luminance varies across the tile.
        double mean = 0.0, sq = 0.0;
        for (int y = 0; y < t->height; ++y) {
            for (int x = 0; x < t->width; ++x) {
                const double l = luminance(*t, x, y);
                mean += l;
                sq += l * l;
            }
        }
        const double n = static_cast<double>(t->width) * t->height;
        // Standard deviation as the root of the mean square minus the squared mean; a single flat
        // colour gives about 0.
        EXPECT_GT(std::sqrt(sq / n - (mean / n) * (mean / n)), 2.0);
    }
    // Indexes outside the lists give an empty list, so a caller can ask without checking first.
    EXPECT_TRUE(lib().terrainList(4).empty());
    EXPECT_TRUE(lib().terrainList(-1).empty());
}

// The textures are painted side by side: each must still come out the same and in its
// place in the table (the cached form relies on that order).
TEST_F(TextureLibraryTest, PaintingIsRepeatableAndInTableOrder) {
    const TextureLibrary again;
    ASSERT_EQ(again.names(), lib().names());
    for (const auto& name : lib().names()) {
        ASSERT_TRUE(again.texture(name));
        EXPECT_EQ(again.texture(name)->name, name);
        EXPECT_TRUE(again.texture(name)->pixels == lib().texture(name)->pixels) << name;
    }
    // Compares pointers, not pixels: a list must hold the very objects that a lookup by name
    // returns.
    for (int k = 0; k < TextureLibrary::kTerrainLists; ++k)
        for (const auto& t : again.terrainList(k)) EXPECT_EQ(t, again.texture(t->name)) << "list " << k;
}

// A library reading the content cache leaves every texture's pixels out of memory until they
// are read, and again after a drop(). Whatever the cache holds by then, they must be the
// pixels a library without a cache paints, and their size is known without reading them.
TEST_F(TextureLibraryTest, PixelsFromTheCacheAreThePixelsPainted) {
    std::string dir = "/tmp/skyrain-texture-cache-XXXXXX";
    // mkdtemp writes the final name over the X's in the string itself, so paths can only be built
    // from `dir` after this call.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    ContentCache::enable(dir);
    const std::string water = dir + "/texture-water.bin";
    for (const CacheState& c : cacheStates(water)) {
        SCOPED_TRACE(c.what);
        c.beforeStart();
        const TextureLibrary cached(TextureLibrary::Mode::Paint, true);
        c.beforeFirstUse();
        ASSERT_EQ(cached.names(), lib().names());
        for (const auto& name : lib().names()) {
            const Texture& t = *cached.texture(name);
            // Nothing may be read yet. The same check after size() proves that asking for the size
            // does not load the pixels either.
            EXPECT_FALSE(t.pixels.resident()) << name;
            EXPECT_EQ(t.pixels.size(), static_cast<std::size_t>(t.width) * t.height * 4) << name;
            EXPECT_FALSE(t.pixels.resident()) << name;
            EXPECT_TRUE(t.pixels == lib().texture(name)->pixels) << name;
            EXPECT_TRUE(t.pixels.resident()) << name;
            // Dropping and comparing again covers the second read, which has to work even in the
            // passes that deleted or damaged the entry.
            ASSERT_TRUE(cached.texture(name)->pixels.drop()) << name;
            EXPECT_TRUE(t.pixels == lib().texture(name)->pixels) << name << " read again";
        }
        // In the passes that removed the entry, this shows that it was written back, which the
        // next case counts on.
        EXPECT_TRUE(std::filesystem::exists(water));
    }
    // The cache setting outlives the test, so it is turned off before its directory disappears.
    ContentCache::disable();
    std::filesystem::remove_all(dir);
    // Without a cache to read them back from, pixels stay.
    EXPECT_FALSE(lib().texture("water")->pixels.drop());
    EXPECT_TRUE(lib().texture("water")->pixels.resident());
}

TEST_F(TextureLibraryTest, WaterIsSemiTransparentBlue) {
    const auto& w = *lib().texture("water");
    double r = 0, g = 0, b = 0, a = 0;
    for (std::size_t i = 0; i < w.pixels.size(); i += 4) {
        r += w.pixels[i];
        g += w.pixels[i + 1];
        b += w.pixels[i + 2];
        a += w.pixels[i + 3];
    }
    // The sums can be compared directly, since each channel has the same number of pixels. Alpha
    // is averaged because its limits are absolute: clearly visible, yet short of the opaque 255.
    EXPECT_GT(b, r);
    EXPECT_GT(b, g);
    const double meanAlpha = a / static_cast<double>(w.pixels.size() / 4);
    EXPECT_GT(meanAlpha, 100.0);
    EXPECT_LT(meanAlpha, 240.0);
}

TEST_F(TextureLibraryTest, SpritesFadeToTransparentEdges) {
    for (const char* name : {"particle_soft", "smoke_puff", "cloud"}) {
        SCOPED_TRACE(name);
        const auto& t = lib().texture(name);
        ASSERT_TRUE(t);
        EXPECT_FALSE(t->repeat);
        // Alpha is the fourth byte of a pixel, hence the + 3.
        auto alpha = [&](int x, int y) { return t->pixels[(static_cast<std::size_t>(y) * t->width + x) * 4 + 3]; };
        const int w = t->width, h = t->height;
        EXPECT_GT(alpha(w / 2, h / 2), 100);
        // One index walks all four borders at once, which takes a square image. Anything visible
        // there would show the sprite's straight outline on screen.
        for (int i = 0; i < w; ++i) {
            EXPECT_LT(alpha(i, 0), 8);
            EXPECT_LT(alpha(i, h - 1), 8);
            EXPECT_LT(alpha(0, i), 8);
            EXPECT_LT(alpha(w - 1, i), 8);
        }
    }
    EXPECT_FALSE(lib().texture("no_such_texture"));
}

// ---- Sounds ---------------------------------------------------------------------------

class SoundLibraryTest : public ::testing::Test {
protected:
    static const SoundLibrary& lib() {
        static const SoundLibrary instance;
        return instance;
    }
    static std::vector<float> floats(const AudioClip& clip) {
        // The comparisons work on plain 16-bit samples, here scaled so that full scale becomes 1.
        const std::vector<std::int16_t> plain = clip.plain();
        std::vector<float> out(plain.size());
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<float>(plain[i]) / AudioClip::kFullScale;
        return out;
    }
    // Average jump between neighbouring samples, the yardstick for a loop's seam. It needs at
    // least two samples, as it divides by the size less one.
    static float meanStep(const std::vector<float>& s) {
        double sum = 0.0;
        for (std::size_t i = 1; i < s.size(); ++i) sum += std::fabs(s[i] - s[i - 1]);
        return static_cast<float>(sum / static_cast<double>(s.size() - 1));
    }
};

TEST_F(SoundLibraryTest, ClipsHaveSaneLengthsAndLevels) {
    struct ClipCase {
        const char* name;
        float minSeconds, maxSeconds;
        bool loops;
    };
    const ClipCase cases[] = {
        {"explosion_bomb", 1.0f, 4.0f, false},    {"explosion_missile", 0.5f, 3.0f, false},
        {"explosion_building", 1.5f, 5.0f, false}, {"explosion_vehicle", 0.8f, 3.0f, false},
        {"bullet_impact", 0.05f, 0.6f, false},    {"warning_beep", 0.2f, 1.0f, false},
        {"victory", 1.0f, 5.0f, false},           {"defeat", 1.0f, 5.0f, false},
        {"button_click", 0.02f, 0.2f, false},     {"pickup", 0.2f, 1.5f, false},
        {"purchase", 0.2f, 1.5f, false},          {"engine_loop", 0.5f, 5.0f, true},
        {"engine_jet_loop", 0.5f, 5.0f, true},
        {"music", 60.0f, 180.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& clip = lib().clip(c.name);
        ASSERT_TRUE(clip);
        EXPECT_GE(clip->seconds(), c.minSeconds);
        EXPECT_LE(clip->seconds(), c.maxSeconds);
        const std::vector<float> s = floats(*clip);
        float peak = 0.0f;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        // Loud enough to be heard but below full scale, which would be 1.
        EXPECT_GT(peak, 0.6f);
        EXPECT_LE(peak, 0.85f);
        // A loop is judged by the jump over its seam, a single sound by silence at both ends,
        // since starting or stopping away from 0 is heard as a click. For a loop with a mean step
        // of 0.005 the seam may jump 6 * 0.005 = 0.03; the floor of 0.02 serves smoother ones.
        if (c.loops) {
            // Wrapping from the last sample to the first must be no bigger a step than the
            // clip takes elsewhere.
            EXPECT_LE(std::fabs(s.back() - s.front()), std::max(0.02f, 6.0f * meanStep(s)));
        } else {
            EXPECT_LT(std::fabs(s.front()), 0.01f);
            EXPECT_LT(std::fabs(s.back()), 0.01f);
        }
    }
}

TEST_F(SoundLibraryTest, EveryBattleSlotHasAClip) {
    std::set<std::string_view> distinct;
    for (int slot = 0; slot < SoundLibrary::kSlotCount; ++slot) {
        EXPECT_TRUE(lib().clip(SoundLibrary::slotClip(slot))) << "slot " << slot;
        distinct.insert(SoundLibrary::slotClip(slot));
    }
    // Equal sizes mean that no two slots play the same clip.
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(SoundLibrary::kSlotCount));
    // The indexes just outside the range on both sides give an empty name.
    EXPECT_TRUE(SoundLibrary::slotClip(-1).empty());
    EXPECT_TRUE(SoundLibrary::slotClip(SoundLibrary::kSlotCount).empty());
    EXPECT_FALSE(lib().clip("no_such_clip"));
}

// The clips are made side by side: each must still be the same clip under its own name.
TEST_F(SoundLibraryTest, SynthesisIsRepeatableAndInTableOrder) {
    const SoundLibrary again;
    ASSERT_EQ(again.names(), lib().names());
    for (const auto& name : lib().names()) {
        ASSERT_TRUE(again.clip(name));
        EXPECT_EQ(again.clip(name)->name, name);
        // Sample for sample, so even a last-bit difference between two runs fails.
        EXPECT_TRUE(again.clip(name)->plain() == lib().clip(name)->plain()) << name;
    }
}

// Made when asked for (a page's library), each clip is the one made at the start, and asked
// twice it is the same object.
TEST_F(SoundLibraryTest, ClipsMadeWhenAskedForAreTheClipsMadeAtTheStart) {
    const SoundLibrary lazy(SoundLibrary::Mode::OnDemand, false);
    ASSERT_EQ(lazy.names(), lib().names());
    for (const auto& name : lib().names()) {
        // The raw pointer is used after the call has returned, so this relies on the library
        // keeping the clip it made.
        const AudioClip* first = lazy.clip(name).get();
        ASSERT_TRUE(first) << name;
        EXPECT_EQ(lazy.clip(name).get(), first);
        EXPECT_TRUE(first->plain() == lib().clip(name)->plain()) << name;
    }
}

// A library reading the content cache keeps the music out of memory until it is asked for.
// Whatever the cache holds by then, every clip must be the one a library without a cache
// makes, and each clip one object however many threads ask at once.
TEST_F(SoundLibraryTest, ClipsFromTheCacheAreTheClipsMade) {
    std::string dir = "/tmp/skyrain-sound-cache-XXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    ContentCache::enable(dir);
    const std::string music = dir + "/music.bin";
    // An ASSERT inside a lambda leaves only the lambda, so after a failure the remaining cache
    // states are still tried.
    auto expectSameClips = [](const SoundLibrary& got) {
        ASSERT_EQ(got.names(), lib().names());
        for (const auto& name : lib().names()) {
            ASSERT_TRUE(got.clip(name)) << name;
            EXPECT_EQ(got.clip(name)->name, name);
            EXPECT_TRUE(got.clip(name)->plain() == lib().clip(name)->plain()) << name;
        }
    };
    for (const CacheState& c : cacheStates(music)) {
        SCOPED_TRACE(c.what);
        c.beforeStart();
        const SoundLibrary cached(SoundLibrary::Mode::Synthesise, true);
        c.beforeFirstUse();
        const AudioClip* seen[2] = {};
#ifdef __EMSCRIPTEN__
        // The browser build has no threads to spare: the two asks come one after the other.
        seen[0] = cached.clip("music").get();
        seen[1] = cached.clip("music").get();
#else
        // Both threads make the first request for the music, so they race to load or synthesise
        // it. Each writes its own element of `seen`, and the joins come before the reads, so the
        // test itself needs no lock.
        std::thread a([&] { seen[0] = cached.clip("music").get(); });
        std::thread b([&] { seen[1] = cached.clip("music").get(); });
        a.join();
        b.join();
#endif
        // Equal pointers mean one shared clip; if each thread had made its own, they would differ.
        EXPECT_EQ(seen[0], seen[1]);
        expectSameClips(cached);
        // Whatever was lost is in the cache again for the next start.
        EXPECT_TRUE(std::filesystem::exists(music));
    }
    ContentCache::disable();
    std::filesystem::remove_all(dir);
}

TEST(MusicGeneratorTest, SameSeedSameTuneOtherSeedOtherTune) {
    MusicGenerator::Settings s;
    s.bars = 8;
    const auto a = MusicGenerator(s).render();
    const auto b = MusicGenerator(s).render();
    // Only the seed changes after the first two renders, so a difference in the third can come
    // from nothing else.
    s.seed = 12345;
    const auto c = MusicGenerator(s).render();
    // Eight bars give 8 * 4 * 22050 = 705600 samples.
    EXPECT_EQ(a.size(), static_cast<std::size_t>(8 * 4 * 22050));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_DOUBLE_EQ(MusicGenerator().loopSeconds(), 64.0);
}

}  // namespace
}  // namespace sr::content
