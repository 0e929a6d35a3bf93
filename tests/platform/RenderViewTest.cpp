// The renderer's GL-free parts: the mirrored view (+X right, +Y up when looking along +Z),
// the on-screen winding it produces, frustum culling, the simplified copies of distant
// meshes and the window-size option.
#include <array>
#include <cmath>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "content/MeshBuilder.h"
#include "platform/gl/MeshLod.h"
#include "platform/gl/View.h"
#include "platform/sdl/SdlPlatform.h"

using namespace sr;

namespace {

// Normalised device coordinates of a world point, and whether it lies in front.
struct Projected {
    Vec3 ndc;
    bool inFront;
};

Projected project(const gl::ViewState& v, const Vec3& p) {
    const Vec4 clip = v.viewProj * Vec4(p, 1.0f);
    return {Vec3(clip) / clip.w, clip.w > 0.0f};
}

gl::ViewState viewFrom(const Vec3& pos, const Quat& rot) { return gl::makeView(pos, rot, 60.0f, 0.5f, 1000.0f, 16.0f / 9.0f); }

}  // namespace

TEST(RenderView, GameAxesLandOnScreenTheRightWayRound) {
    struct Case {
        const char* what;
        Quat rotation;
        Vec3 point;
        int sx, sy;  // expected sign of the screen position
    } cases[] = {
        {"right of the view along +Z", identityQuat(), {3, 0, 20}, +1, 0},
        {"left of the view along +Z", identityQuat(), {-3, 0, 20}, -1, 0},
        {"above the view along +Z", identityQuat(), {0, 3, 20}, 0, +1},
        {"turned right (yaw 90): +X ahead, -Z on the right", euler(0, 90, 0), {20, 0, -3}, +1, 0},
        {"pitched down 30: the ground ahead sits mid-screen", euler(30, 0, 0), {0, -10 * 0.57735f, 10}, 0, 0},
        {"rolled right wing up: a point to the right drops", euler(0, 0, 30), {5, 0, 20}, +1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Projected p = project(viewFrom(Vec3(0.0f), c.rotation), c.point);
        ASSERT_TRUE(p.inFront);
        EXPECT_LT(std::abs(p.ndc.z), 1.0f);
        if (c.sx != 0) {
            EXPECT_GT(p.ndc.x * static_cast<float>(c.sx), 0.05f);
        } else {
            EXPECT_NEAR(p.ndc.x, 0.0f, 1e-3f);
        }
        if (c.sy != 0) {
            EXPECT_GT(p.ndc.y * static_cast<float>(c.sy), 0.01f);
        } else {
            EXPECT_NEAR(p.ndc.y, 0.0f, 1e-3f);
        }
    }
    EXPECT_FALSE(project(viewFrom(Vec3(0.0f), identityQuat()), {0, 0, -20}).inFront);
}

TEST(RenderView, FrontFacesTurnClockwiseOnScreen) {
    // An upward-facing ground triangle in the game's winding (cross(b - a, c - a) is +Y), seen
    // from above and from a chase camera: the renderer culls with glFrontFace(GL_CW), so the
    // front must come out clockwise (negative signed area with y up).
    const Vec3 a(0, 0, 0), b(10, 0, -10), c(0, 0, -10);
    ASSERT_GT(glm::cross(b - a, c - a).y, 0.0f);
    const gl::ViewState views[] = {viewFrom({3, 50, -5}, euler(90, 0, 0)), viewFrom({3, 20, -60}, euler(15, 0, 0))};
    for (const auto& v : views) {
        const Vec3 pa = project(v, a).ndc, pb = project(v, b).ndc, pc = project(v, c).ndc;
        const float area = (pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y);
        EXPECT_LT(area, 0.0f);
    }
}

TEST(RenderView, FrustumKeepsWhatTheCameraCanSee) {
    const gl::ViewState v = viewFrom({0, 10, 0}, identityQuat());
    struct Case {
        const char* what;
        Vec3 center;
        float radius;
        bool visible;
    } cases[] = {
        {"straight ahead", {0, 10, 100}, 1, true},
        {"behind the camera", {0, 10, -100}, 1, false},
        {"beyond the far clip", {0, 10, 1100}, 50, false},
        {"straddling the far clip", {0, 10, 1020}, 50, true},
        {"far off to the side", {400, 10, 100}, 5, false},
        {"off to the side but reaching in", {400, 10, 100}, 400, true},
        {"below the view", {0, -300, 50}, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gl::sphereVisible(v.planes, c.center, c.radius), c.visible);
    }
}

class MeshLodTest : public ::testing::Test {
protected:
    // A lumpy, two-coloured ball: the shape of a distant tree.
    static MeshPtr ball() {
        content::MeshBuilder b;
        b.color(content::rgb(40, 140, 50));
        b.icosphere(Vec3(0, 5, 0), 4.0f, 2, 0.1f, 3);
        b.color(content::rgb(110, 70, 30));
        b.cylinder(Vec3(0, 0, 0), 0.6f, 2.0f, 8);
        return b.build("ball");
    }
};

TEST_F(MeshLodTest, CoarseCopiesKeepFacesPointingOutwards) {
    const MeshPtr m = ball();
    std::size_t previous = m->triangleCount();
    for (int cells : {12, 8, 5, 3}) {
        SCOPED_TRACE(cells);
        const MeshPtr lod = gl::clusterMesh(*m, cells);
        ASSERT_GT(lod->triangleCount(), 0u);
        EXPECT_LE(lod->triangleCount(), previous);
        previous = lod->triangleCount();
        ASSERT_EQ(lod->colors.size(), lod->vertices.size());
        ASSERT_EQ(lod->normals.size(), lod->vertices.size());
        for (std::size_t t = 0; t + 2 < lod->triangles.size(); t += 3) {
            const Vec3 p0 = lod->vertices[lod->triangles[t]], p1 = lod->vertices[lod->triangles[t + 1]],
                       p2 = lod->vertices[lod->triangles[t + 2]];
            // Models are lit per corner, from the normal each corner carries: the face's own.
            const Vec3 face = glm::normalize(glm::cross(p1 - p0, p2 - p0));
            for (std::size_t k = 0; k < 3; ++k) EXPECT_GT(glm::dot(lod->normals[lod->triangles[t + k]], face), 0.999f);
            const Vec3 centroid = (p0 + p1 + p2) / 3.0f;
            // Every face of the foliage still looks away from the ball's middle.
            if (centroid.y > 3.0f) {
                EXPECT_GT(glm::dot(glm::cross(p1 - p0, p2 - p0), centroid - Vec3(0, 5, 0)), 0.0f);
            }
        }
        for (const Vec4& c : lod->colors)
            EXPECT_TRUE(c == content::rgb(40, 140, 50) || c == content::rgb(110, 70, 30));
    }
    EXPECT_LT(previous, m->triangleCount() / 4);
    EXPECT_EQ(gl::clusterMesh(Mesh{}, 4)->triangleCount(), 0u);
}

TEST_F(MeshLodTest, CacheFollowsTheMeshAndLeavesSmallMeshesAlone) {
    gl::MeshLodCache cache;
    const MeshPtr m = ball();
    EXPECT_EQ(cache.get(m, 0), m);
    const MeshPtr coarse = cache.get(m, 3);
    ASSERT_NE(coarse, m);
    EXPECT_LT(coarse->triangleCount(), m->triangleCount());
    EXPECT_EQ(cache.get(m, 3), coarse);  // made once
    m->markChanged();
    EXPECT_NE(cache.get(m, 3), coarse);  // an edited mesh gets fresh copies

    content::MeshBuilder b;
    b.box(Vec3(0.0f), Vec3(1.0f));
    const MeshPtr box = b.build("box");
    EXPECT_EQ(cache.get(box, 4), box);
}

TEST_F(MeshLodTest, DetailFallsWithSizeOnScreen) {
    const MeshPtr m = ball();
    int previous = gl::MeshLodCache::kLevels;
    for (float px : {1.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f, 400.0f}) {
        const int level = gl::MeshLodCache::levelFor(*m, px, 2.5f);
        EXPECT_LE(level, previous);
        previous = level;
    }
    EXPECT_EQ(gl::MeshLodCache::levelFor(*m, 400.0f, 2.5f), 0);
    EXPECT_EQ(gl::MeshLodCache::levelFor(*m, 1.0f, 2.5f), gl::MeshLodCache::kLevels - 1);
    // A wing-like sheet of the same size keeps more detail than the ball.
    Mesh sheet;
    sheet.bounds.extents = Vec3(8.0f, 0.5f, 2.0f);
    EXPECT_LT(gl::MeshLodCache::levelFor(sheet, 12.0f, 2.5f), gl::MeshLodCache::levelFor(*m, 12.0f, 2.5f));
}

TEST(WindowOptions, ParsesWidthByHeight) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {
        {"1280x720", true, 1280, 720}, {"1600X900", true, 1600, 900}, {"640x480", true, 640, 480},
        {"1280", false, 0, 0},        {"1280x", false, 0, 0},        {"x720", false, 0, 0},
        {"1280x720x", false, 0, 0},   {"1280*720", false, 0, 0},     {"0x0", false, 0, 0},
        {"-1280x720", false, 0, 0},   {"99999x720", false, 0, 0},    {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int w = -1, h = -1;
        EXPECT_EQ(parseWindowSize(c.text, w, h), c.ok);
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        } else {
            EXPECT_EQ(w, -1);  // nothing written on failure
            EXPECT_EQ(h, -1);
        }
    }
}

TEST(RenderView, ConeBoxHoldsTheSunsPatchAndOnlyWhatIsOnScreen) {
    const gl::ViewState v = viewFrom(Vec3(0, 10, 0), Quat(1, 0, 0, 0));  // looking along +z
    const float reach = glm::radians(14.0f);
    Vec2 lo, hi;
    // Straight ahead: a box around the middle that holds every ray of the cone.
    ASSERT_TRUE(gl::coneScreenBox(v, vec3::forward, reach, lo, hi));
    EXPECT_NEAR(lo.x, -hi.x, 1e-3f);
    EXPECT_NEAR(lo.y, -hi.y, 1e-3f);
    EXPECT_LT(hi.x, 1.0f);
    for (float a = 0.0f; a < 6.28f; a += 0.3f) {
        const Vec3 ray = std::cos(reach) * vec3::forward + std::sin(reach) * (std::cos(a) * vec3::right + std::sin(a) * vec3::up);
        const Projected p = project(v, v.position + ray * 100.0f);
        ASSERT_TRUE(p.inFront);
        EXPECT_GE(p.ndc.x, lo.x);
        EXPECT_LE(p.ndc.x, hi.x);
        EXPECT_GE(p.ndc.y, lo.y);
        EXPECT_LE(p.ndc.y, hi.y);
    }
    // Off to the side beyond the view, and behind the camera: nothing to draw.
    EXPECT_FALSE(gl::coneScreenBox(v, vec3::right, reach, lo, hi));
    EXPECT_FALSE(gl::coneScreenBox(v, -vec3::forward, reach, lo, hi));
    // Half out at the top edge: clamped to the screen.
    ASSERT_TRUE(gl::coneScreenBox(v, safeNormalize(vec3::forward + vec3::up * 0.62f), reach, lo, hi));
    EXPECT_FLOAT_EQ(hi.y, 1.0f);
    EXPECT_LT(lo.y, 1.0f);
    // A wide cone reaching behind the eye covers the whole screen.
    ASSERT_TRUE(gl::coneScreenBox(v, vec3::up, glm::radians(100.0f), lo, hi));
    EXPECT_EQ(lo, Vec2(-1.0f));
    EXPECT_EQ(hi, Vec2(1.0f));
}

// A 7 x 7 grid of ground pieces 100 wide around the origin, the ground between y -20 and 60.
gl::GroundCover& groundGrid(gl::GroundCover& g, int leaveOut = -1) {
    for (int i = 0; i < 49; ++i) {
        if (i == leaveOut) continue;
        const float x = static_cast<float>(i % 7 - 3) * 100.0f, z = static_cast<float>(i / 7 - 3) * 100.0f;
        g.add(Vec3(x - 50.0f, -20.0f, z - 50.0f), Vec3(x + 50.0f, 60.0f, z + 50.0f));
    }
    g.finish();
    return g;
}

TEST(RenderView, GroundHidesOnlyRaysThatMustMeetIt) {
    struct Case {
        const char* what;
        Vec3 eye;
        float pitch;  // degrees down
        Vec2 ndc;
        float farClip;
        int leaveOut;
        bool hidden;
    } cases[] = {
        {"looking down at the ground", {0, 100, 0}, 45, {0, 0}, 1000, -1, true},
        {"the bottom of a level view", {0, 100, 0}, 0, {0, -0.9f}, 1000, -1, true},
        {"the horizon of a level view", {0, 100, 0}, 0, {0, 0}, 1000, -1, false},
        {"above the horizon", {0, 100, 0}, 0, {0.5f, 0.8f}, 1000, -1, false},
        {"a shallow ray leaves the ground's rectangle first", {0, 100, 0}, 10, {0, 0}, 1000, -1, false},
        {"the ground lies beyond the far clip", {0, 100, 0}, 45, {0, 0}, 100, -1, false},
        {"the eye is off the ground's edge", {0, 100, -400}, 45, {0, 0}, 1000, -1, false},
        {"the eye is under the ground's floor", {0, -30, 0}, 45, {0, 0}, 1000, -1, false},
        {"a piece is missing: nothing is known", {0, 100, 0}, 45, {0, 0}, 1000, 24, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const gl::ViewState v = gl::makeView(c.eye, euler(c.pitch, 0, 0), 60.0f, 0.5f, c.farClip, 16.0f / 9.0f);
        gl::GroundCover g;
        EXPECT_EQ(gl::groundHides(v, groundGrid(g, c.leaveOut), gl::rayThrough(v, c.ndc)), c.hidden);
    }
    // Built again every frame: a frame with a piece missing, then one without ground, then
    // the whole grid again.
    gl::GroundCover g;
    EXPECT_FALSE(groundGrid(g, 3).valid);
    g.finish();
    EXPECT_FALSE(g.valid);
    EXPECT_TRUE(groundGrid(g).valid);
    EXPECT_FLOAT_EQ(g.floor, -20.0f);
    EXPECT_EQ(g.lo, Vec2(-350.0f));
    EXPECT_EQ(g.hi, Vec2(350.0f));
}

TEST_F(MeshLodTest, FacetedCopyLightsEachFaceOnItsOwnAndKeepsTheSlope) {
    // A ridge: two faces sharing an edge, with smooth normals averaged over both, and a
    // triangle with an index past the end, which is dropped.
    Mesh m;
    m.vertices = {Vec3(0, 0, 0), Vec3(0, 0, 10), Vec3(5, 5, 0), Vec3(5, 5, 10), Vec3(10, 0, 0), Vec3(10, 0, 10)};
    m.uvs = {Vec2(0, 0), Vec2(0, 1), Vec2(0.5f, 0), Vec2(0.5f, 1), Vec2(1, 0), Vec2(1, 1)};
    m.triangles = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 0, 1, 9};
    m.recalculateNormals();
    // Whichever way the file winds a face, its normal follows the smooth normals (upwards).
    std::swap(m.triangles[6], m.triangles[7]);
    const MeshPtr f = gl::facetMesh(m);
    ASSERT_EQ(f->vertices.size(), 12u);
    ASSERT_EQ(f->triangles.size(), 12u);
    ASSERT_EQ(f->normals.size(), 12u);
    ASSERT_EQ(f->colors.size(), 12u);
    ASSERT_EQ(f->uvs.size(), 12u);
    const Vec3 leftFace = glm::normalize(Vec3(-1, 1, 0)), rightFace = glm::normalize(Vec3(1, 1, 0));
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const Vec3 expected = i < 6 ? leftFace : rightFace;
        EXPECT_NEAR(glm::distance(f->normals[i], expected), 0.0f, 1e-5f);
        EXPECT_EQ(f->triangles[i], i);
    }
    // The red channel carries the smooth normal's upward part: each ridge corner averages
    // three faces, two on one side (3 / sqrt 10), the feet lie on one slope (cos 45 degrees).
    for (std::size_t i = 0; i < 12; ++i) {
        const bool ridge = f->vertices[i].y > 4.0f;
        EXPECT_NEAR(f->colors[i].x, ridge ? 3.0f / std::sqrt(10.0f) : std::sqrt(0.5f), 1e-4f);
    }
    EXPECT_EQ(f->uvs[2], Vec2(0.5f, 0));
}

TEST_F(MeshLodTest, ViewOrdersListEveryTriangleOnceNearestFirstAlongEachDiagonal) {
    // A 6 x 6 height field of quads, and one triangle with an index past the end, dropped.
    Mesh m;
    const int n = 6;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) m.vertices.emplace_back(x * 10.0f, ((x * 7 + z * 3) % 5) * 2.0f, z * 10.0f);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const auto i = static_cast<std::uint32_t>(z * (n + 1) + x), row = static_cast<std::uint32_t>(n + 1);
            m.triangles.insert(m.triangles.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
    const std::size_t tris = m.triangles.size() / 3;
    m.triangles.insert(m.triangles.end(), {0, 1, 999});
    const MeshPtr o = gl::withViewOrders(m).mesh;
    ASSERT_EQ(o->triangles.size(), tris * 3 * gl::kViewOrders);
    auto key = [&](std::size_t t) {
        return std::array<std::uint32_t, 3>{o->triangles[t], o->triangles[t + 1], o->triangles[t + 2]};
    };
    std::set<std::array<std::uint32_t, 3>> original;
    for (std::size_t t = 0; t < tris * 3; t += 3)
        original.insert({m.triangles[t], m.triangles[t + 1], m.triangles[t + 2]});
    // Looking along each diagonal picks the order that starts at the near corner and whose
    // triangles' centres never come back towards the eye.
    const Vec3 looks[] = {Vec3(1, 0, 1), Vec3(1, 0, -1), Vec3(-1, 0, 1), Vec3(-1, 0, -1)};
    for (const Vec3& look : looks) {
        SCOPED_TRACE(testing::Message() << look.x << "," << look.z);
        const auto k = static_cast<std::size_t>(gl::viewOrderFor(look));
        std::set<std::array<std::uint32_t, 3>> seen;
        float previous = -1e9f;
        for (std::size_t t = k * tris * 3; t < (k + 1) * tris * 3; t += 3) {
            const Vec3 c = o->vertices[o->triangles[t]] + o->vertices[o->triangles[t + 1]] + o->vertices[o->triangles[t + 2]];
            const float along = c.x * look.x + c.z * look.z;
            EXPECT_GE(along, previous);
            previous = along;
            seen.insert(key(t));
        }
        EXPECT_EQ(seen, original);  // each triangle once, its winding kept
    }
    EXPECT_EQ(o->vertices, m.vertices);
}

namespace {

float heightOf(const Vec3& p) { return p.y; }

Vec3 faceOf(const Mesh& m, std::size_t t) {
    return glm::cross(m.vertices[m.triangles[t + 1]] - m.vertices[m.triangles[t]], m.vertices[m.triangles[t + 2]] - m.vertices[m.triangles[t]]);
}

}  // namespace

TEST_F(MeshLodTest, SlicesLieBetweenNeighbouringLevelsAndCoverTheirTriangleExactly) {
    // Cuts at heights 0 and 4 (and levels that are not finite, which do nothing).
    const float levels[] = {4.0f, std::numeric_limits<float>::infinity(), 0.0f, std::nanf("")};
    struct Case {
        const char* what;
        std::array<Vec3, 3> corners;
        std::size_t pieces;
    } cases[] = {
        {"across both levels", {Vec3(0, -6, 0), Vec3(0, 10, 10), Vec3(10, 2, 0)}, 5},
        {"across one level", {Vec3(0, 1, 0), Vec3(0, 7, 10), Vec3(10, 2, 0)}, 3},
        {"a corner on a level", {Vec3(0, 0, 0), Vec3(0, 3, 10), Vec3(10, -3, 0)}, 2},
        {"two corners on a level", {Vec3(0, 4, 0), Vec3(0, 4, 10), Vec3(10, 8, 0)}, 1},
        {"between the levels", {Vec3(0, 1, 0), Vec3(0, 3, 10), Vec3(10, 2, 0)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m;
        for (const Vec3& v : c.corners) {
            m.vertices.push_back(v);
            m.normals.push_back(vec3::up);
            m.uvs.emplace_back(v.x * 0.1f, v.z * 0.1f);
            m.colors.emplace_back(v.y * 0.01f, 0.0f, 0.0f, 1.0f);
        }
        m.triangles = {0, 1, 2};
        const MeshPtr s = gl::sliceMesh(m, Vec4(0, 1, 0, 0), levels);
        ASSERT_EQ(s->triangles.size(), c.pieces * 3);
        const Vec3 face = faceOf(m, 0);
        float area = 0.0f;
        for (std::size_t t = 0; t < s->triangles.size(); t += 3) {
            const Vec3 f = faceOf(*s, t);
            EXPECT_GT(glm::dot(f, face), 0.0f) << "piece " << t / 3 << " turned over or empty";
            area += glm::length(f);
            float lo = 1e9f, hi = -1e9f;
            for (std::size_t k = 0; k < 3; ++k) {
                lo = std::min(lo, heightOf(s->vertices[s->triangles[t + k]]));
                hi = std::max(hi, heightOf(s->vertices[s->triangles[t + k]]));
            }
            const bool inSlab = hi <= 0.0f + 1e-4f || (lo >= -1e-4f && hi <= 4.0f + 1e-4f) || lo >= 4.0f - 1e-4f;
            EXPECT_TRUE(inSlab) << "piece " << t / 3 << " spans " << lo << ".." << hi;
        }
        EXPECT_NEAR(area, glm::length(face), 1e-3f);
        // A cut corner carries what its edge carries there: uv and colour follow the position.
        for (std::size_t v = 0; v < s->vertices.size(); ++v) {
            const Vec3& p = s->vertices[v];
            EXPECT_NEAR(glm::length(s->uvs[v] - Vec2(p.x * 0.1f, p.z * 0.1f)), 0.0f, 1e-5f);
            EXPECT_NEAR(s->colors[v].x, p.y * 0.01f, 1e-5f);
            EXPECT_EQ(s->normals[v], vec3::up);
        }
    }
}

TEST_F(MeshLodTest, TrianglesBesideAnEdgeCutItAtTheSamePoint) {
    // Two triangles with corners of their own sharing the edge (0,-5,0)-(0,5,10), listed
    // the opposite way round in each: both must cut it where the other does, or the ground
    // would open a crack along the cut.
    Mesh m;
    m.vertices = {Vec3(0, -5, 0), Vec3(0, 5, 10), Vec3(10, 1, 0), Vec3(0, 5, 10), Vec3(0, -5, 0), Vec3(-10, 3, 10)};
    m.triangles = {0, 1, 2, 3, 4, 5};
    const float levels[] = {0.31f};  // one where the two ways of working out the point differ in float
    const MeshPtr s = gl::sliceMesh(m, Vec4(0, 1, 0, 0), levels);
    std::vector<Vec3> onEdge[2];
    for (std::size_t t = 0; t < s->triangles.size(); t += 3) {
        // The first triangle lies on the +x side of the edge, the second on the -x side.
        const float side = s->vertices[s->triangles[t]].x + s->vertices[s->triangles[t + 1]].x + s->vertices[s->triangles[t + 2]].x;
        for (std::size_t k = 0; k < 3; ++k) {
            const Vec3& p = s->vertices[s->triangles[t + k]];
            if (std::abs(p.x) < 1e-6f && std::abs(p.y - 0.31f) < 1e-4f) onEdge[side < 0.0f ? 1 : 0].push_back(p);
        }
    }
    ASSERT_FALSE(onEdge[0].empty());
    ASSERT_FALSE(onEdge[1].empty());
    for (const Vec3& a : onEdge[0])
        for (const Vec3& b : onEdge[1]) EXPECT_EQ(a, b);
}

TEST_F(MeshLodTest, ViewOrdersListHighGroundThenTheMiddleThenLowGroundEachNearestFirst) {
    // A ramp of quads from height -10 to 10 along x, sliced at -2 and 3 and raised by 1 by
    // the model matrix's height row (so the levels fall at -3 and 2 in the mesh).
    Mesh m;
    const int n = 8;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) m.vertices.emplace_back(x * 10.0f, x * 2.5f - 10.0f, z * 10.0f);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const auto i = static_cast<std::uint32_t>(z * (n + 1) + x), row = static_cast<std::uint32_t>(n + 1);
            m.triangles.insert(m.triangles.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
    const Vec4 heightRow(0, 1, 0, 1);
    const float levels[] = {-2.0f, 3.0f};
    const MeshPtr sliced = gl::sliceMesh(m, heightRow, levels);
    const gl::ViewOrders o = gl::withViewOrders(*sliced, heightRow, -2.0f, 3.0f);
    const std::size_t tris = sliced->triangles.size() / 3;
    ASSERT_EQ(o.mesh->triangles.size(), tris * 3 * gl::kViewOrders);
    ASSERT_GT(o.above, 0u);
    ASSERT_GT(o.below, 0u);
    ASSERT_LT(o.above + o.below, tris);
    for (int k = 0; k < gl::kViewOrders; ++k) {
        SCOPED_TRACE(k);
        const Vec2 along((k & 2) ? -1.0f : 1.0f, (k & 1) ? -1.0f : 1.0f);
        float previous = -1e9f;
        for (std::size_t i = 0; i < tris; ++i) {
            const std::size_t t = (static_cast<std::size_t>(k) * tris + i) * 3;
            float lo = 1e9f, hi = -1e9f;
            Vec3 c(0.0f);
            for (std::size_t q = 0; q < 3; ++q) {
                const Vec3& p = o.mesh->vertices[o.mesh->triangles[t + q]];
                lo = std::min(lo, p.y + 1.0f);
                hi = std::max(hi, p.y + 1.0f);
                c += p;
            }
            const int part = i < o.above ? 0 : i >= tris - o.below ? 2 : 1;
            if (part == 0) {
                EXPECT_GE(lo, 3.0f - 1e-3f);
            } else if (part == 2) {
                EXPECT_LE(hi, -2.0f + 1e-3f);
            } else {
                EXPECT_TRUE(lo < 3.0f - 1e-3f && hi > -2.0f + 1e-3f) << lo << ".." << hi;
            }
            if (i == o.above || i == tris - o.below) previous = -1e9f;  // each part starts again at the near corner
            const float d = c.x * along.x + c.z * along.y;
            EXPECT_GE(d, previous);
            previous = d;
        }
    }
}
