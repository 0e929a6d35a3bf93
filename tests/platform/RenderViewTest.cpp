// The renderer's GL-free parts: the mirrored view (+X right, +Y up when looking along +Z),
// the on-screen winding it produces, frustum culling, the simplified copies of distant
// meshes and the window-size option.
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
        for (std::size_t t = 0; t + 2 < lod->triangles.size(); t += 3) {
            const Vec3 p0 = lod->vertices[lod->triangles[t]], p1 = lod->vertices[lod->triangles[t + 1]],
                       p2 = lod->vertices[lod->triangles[t + 2]];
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
