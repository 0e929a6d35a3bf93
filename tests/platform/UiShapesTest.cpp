// The HUD's filled shapes: their insides are cut into other triangles than ImGui's fan, and
// a cut that overlaps itself or leaves a gap would show as a darker seam or a hole in every
// translucent button, bar and circle. A shadow drawn in part, under a body in the colour of
// both, must still show all of itself that showed before.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/gl/UiShapes.h"

namespace {

using sr::Vec2;

// The outlines ImGui builds for the HUD: circles of a few sizes, rounded rectangles, a pill
// (rounded by half its height), a button's shadow strip rounded below only.
std::vector<Vec2> circle(float r, int sides) {
    std::vector<Vec2> p;
    for (int i = 0; i < sides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
        p.emplace_back(100.0f + r * std::cos(a), 80.0f + r * std::sin(a));
    }
    return p;
}

void arc(std::vector<Vec2>& p, Vec2 centre, float r, float from, int points) {
    for (int i = 0; i < points; ++i) {
        const float a = from + 1.5707963f * static_cast<float>(i) / static_cast<float>(points - 1);
        p.push_back(centre + r * Vec2(std::cos(a), std::sin(a)));
    }
}

std::vector<Vec2> roundedRect(float w, float h, float r, int arcPoints, bool topRound = true) {
    std::vector<Vec2> p;
    if (topRound) arc(p, {r, r}, r, 3.1415927f, arcPoints);
    else p.emplace_back(0.0f, 0.0f);
    if (topRound) arc(p, {w - r, r}, r, 4.712389f, arcPoints);
    else p.emplace_back(w, 0.0f);
    arc(p, {w - r, h - r}, r, 0.0f, arcPoints);
    arc(p, {r, h - r}, r, 1.5707963f, arcPoints);
    return p;
}

float signedArea(Vec2 a, Vec2 b, Vec2 c) { return 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)); }

TEST(UiShapes, CutsAConvexOutlineIntoTrianglesThatTileItOnce) {
    struct Case {
        const char* what;
        std::vector<Vec2> outline;
    };
    const Case cases[] = {
        {"triangle", {{0, 0}, {10, 0}, {0, 10}}},
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"small circle", circle(14.0f, 12)},
        {"joystick", circle(90.0f, 30)},
        {"odd count", circle(40.0f, 37)},
        {"item button", roundedRect(120.0f, 50.0f, 15.0f, 7)},
        {"health bar", roundedRect(240.0f, 24.0f, 7.0f, 5)},
        {"pill", roundedRect(60.0f, 20.0f, 10.0f, 9)},
        {"shadow strip", roundedRect(120.0f, 19.0f, 15.0f, 7, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Vec2>& p = c.outline;
        std::vector<int> idx;
        sr::gl::cutConvex(p, idx);
        // The draw list reserves room for exactly n - 2 triangles.
        ASSERT_EQ(idx.size(), 3 * (p.size() - 2));
        float outlineArea = 0.0f;
        for (std::size_t i = 0; i < p.size(); ++i) outlineArea += signedArea(p[0], p[i], p[(i + 1) % p.size()]);
        // Triangles on the outline's own points lie inside a convex outline; if their areas
        // add up to its area, none overlaps another and none is missing.
        float sum = 0.0f;
        for (std::size_t t = 0; t < idx.size(); t += 3) {
            for (int k = 0; k < 3; ++k) ASSERT_TRUE(idx[t + k] >= 0 && idx[t + k] < static_cast<int>(p.size()));
            const float a = signedArea(p[static_cast<std::size_t>(idx[t])], p[static_cast<std::size_t>(idx[t + 1])], p[static_cast<std::size_t>(idx[t + 2])]);
            EXPECT_GE(a * outlineArea, -1e-3f) << "triangle " << t / 3 << " is folded over";
            sum += std::fabs(a);
        }
        EXPECT_NEAR(sum, std::fabs(outlineArea), 1e-3f * std::fabs(outlineArea));
    }
}

TEST(UiShapes, ACircleKeepsWithinHalfAPixelOfRound) {
    for (float r : {1.0f, 6.0f, 14.0f, 38.0f, 90.0f, 95.0f, 400.0f}) {
        const int n = sr::gl::roundSegments(r);
        EXPECT_GE(n, 12) << r;
        EXPECT_LE(n, 64) << r;
        // Where the sides are not capped, the middle of a side stays within half a pixel.
        if (n < 64) {
            EXPECT_LE(r * (1.0f - std::cos(3.1415927f / static_cast<float>(n))), 0.5f + 1e-4f) << r;
        }
    }
    EXPECT_LT(sr::gl::roundSegments(90.0f), 48);  // fewer than the fixed count the HUD drew
}

// Straight-alpha blending, as the HUD draws: `c` over what is there.
sr::Vec3 blend(const sr::Vec3& dst, const sr::Vec4& c) { return sr::Vec3(c) * c.w + dst * (1.0f - c.w); }

TEST(UiShapes, OneLayerInTheColourOfTwoGivesTheSamePicture) {
    struct Case {
        const char* what;
        sr::Vec4 top, under;
    };
    const Case cases[] = {
        {"item button over its shadow", {0.15f, 0.45f, 0.85f, 0.92f}, {0.0825f, 0.2475f, 0.4675f, 0.828f}},
        {"bomb button over its shadow", {0.86f, 0.22f, 0.18f, 0.78f}, {0.0f, 0.0f, 0.0f, 0.3f}},
        {"opaque top", {0.3f, 0.6f, 0.2f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.5f}},
        {"clear top", {1.0f, 1.0f, 1.0f, 0.0f}, {0.2f, 0.4f, 0.6f, 0.7f}},
        {"clear under", {0.9f, 0.1f, 0.5f, 0.4f}, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sr::Vec4 one = sr::gl::over(c.top, c.under);
        for (const sr::Vec3 bg : {sr::Vec3(0.0f), sr::Vec3(1.0f), sr::Vec3(0.35f, 0.55f, 0.3f)}) {
            const sr::Vec3 two = blend(blend(bg, c.under), c.top);
            const sr::Vec3 got = blend(bg, one);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], two[k], 1e-5f);
        }
    }
    EXPECT_EQ(sr::gl::over(sr::Vec4(0.5f, 0.5f, 0.5f, 0.0f), sr::Vec4(0.1f, 0.2f, 0.3f, 0.0f)), sr::Vec4(0.0f));
}

bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    const float d1 = signedArea(p, a, b), d2 = signedArea(p, b, c), d3 = signedArea(p, c, a);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

TEST(UiShapes, AShadowRimCoversAllOfTheShadowBesideItsBodyAndLittleUnderIt) {
    struct Case {
        const char* what;
        Vec2 offset;
        float radius;
    };
    const Case cases[] = {
        {"bomb button", {2.0f, 4.0f}, 95.0f},
        {"bomb button held", {2.0f, 4.0f}, 100.7f},
        {"twice the UI scale", {4.0f, 8.0f}, 190.0f},
        {"shadow up and left", {-3.0f, -1.0f}, 30.0f},
    };
    const float fringe = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec2 body(200.0f, 150.0f), shadow = body + c.offset;
        std::vector<Vec2> edge, inner;
        ASSERT_TRUE(sr::gl::shadowRim(body, shadow, c.radius, fringe, sr::gl::roundSegments(c.radius), edge, inner));
        ASSERT_EQ(edge.size(), inner.size());
        ASSERT_GE(edge.size(), 3u);
        auto inStrip = [&](Vec2 p) {
            for (std::size_t i = 0; i + 1 < edge.size(); ++i)
                if (insideTriangle(p, inner[i], inner[i + 1], edge[i + 1]) || insideTriangle(p, inner[i], edge[i + 1], edge[i]))
                    return true;
            return false;
        };
        // Every pixel of the shadow that the body's circle leaves uncovered is in the rim
        // (within the half pixel a side of the shadow's outline cuts off its round).
        int visible = 0;
        for (float y = shadow.y - c.radius; y <= shadow.y + c.radius; y += 0.5f)
            for (float x = shadow.x - c.radius; x <= shadow.x + c.radius; x += 0.5f) {
                const Vec2 p(x, y);
                if (glm::length(p - shadow) >= c.radius - 0.6f || glm::length(p - body) <= c.radius) continue;
                ++visible;
                ASSERT_TRUE(inStrip(p)) << "shadow lost at " << x << ", " << y;
            }
        EXPECT_GT(visible, 0);
        // Under the body the rim reaches no further in than the fringe.
        for (const Vec2& p : inner) EXPECT_NEAR(glm::length(p - body), c.radius - fringe, 1e-3f);
        for (const Vec2& p : edge) EXPECT_NEAR(glm::length(p - shadow), c.radius, 1e-3f);
    }
    std::vector<Vec2> edge, inner;
    EXPECT_FALSE(sr::gl::shadowRim({0, 0}, {0, 0}, 50.0f, 1.0f, 32, edge, inner)) << "no offset";
    EXPECT_FALSE(sr::gl::shadowRim({0, 0}, {30, 0}, 50.0f, 1.0f, 32, edge, inner)) << "offset past half the radius";
    EXPECT_TRUE(edge.empty());
}

}  // namespace
