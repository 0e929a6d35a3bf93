// The camera's view on screens of every shape: how far it opens up when the screen is
// narrower than the shape it keeps, and where a world point lands in it.
#include <gtest/gtest.h>

#include <cmath>

#include "core/GameObject.h"
#include "core/Render.h"
#include "core/World.h"

using namespace sr;

namespace {

float halfWidth(float fovDeg, float aspect) { return std::tan(0.5f * fovDeg * kDeg2Rad) * aspect; }

TEST(CameraView, OpensUpOnNarrowScreensToKeepTheSidesInView) {
    World world;
    auto* cam = world.create("Main Camera")->addComponent<Camera>();
    cam->fieldOfView = 40.0f;
    struct Case {
        float keeps, aspect, want;  // want < 0: as wide as `keeps` shows
    } cases[] = {
        {0.0f, 0.5625f, 40.0f},         // switched off
        {4.0f / 3.0f, 16.0f / 9.0f, 40.0f},  // wider than kept: as set
        {4.0f / 3.0f, 4.0f / 3.0f, 40.0f},
        {4.0f / 3.0f, 1.0f, -1.0f},     // square: the 4:3 width, within the limit
        {4.0f / 3.0f, 0.5625f, 75.0f},  // held upright: as wide as the limit allows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspect);
        cam->keepsWidthOf = c.keeps;
        const float drawn = cam->drawnFieldOfView(c.aspect);
        if (c.want > 0.0f) EXPECT_NEAR(drawn, c.want, 1e-3f);
        else EXPECT_NEAR(halfWidth(drawn, c.aspect), halfWidth(40.0f, c.keeps), 1e-4f);
    }
    // A view wider than the limit already is never narrowed to it.
    cam->keepsWidthOf = 4.0f / 3.0f;
    cam->fieldOfView = 80.0f;
    EXPECT_FLOAT_EQ(cam->drawnFieldOfView(0.5625f), 80.0f);
}

TEST(CameraView, AWorldPointLandsWhereTheDrawnViewShowsIt) {
    World world;
    GameObject* go = world.create("Main Camera");
    auto* cam = go->addComponent<Camera>();
    cam->fieldOfView = 40.0f;
    cam->keepsWidthOf = 4.0f / 3.0f;
    go->transform().setPosition(Vec3(10.0f, 5.0f, 0.0f));
    const float aspect = 0.5625f;
    const Vec3 ahead = cam->viewportPoint(Vec3(10.0f, 5.0f, 50.0f), aspect);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-5f);
    EXPECT_NEAR(ahead.z, 50.0f, 1e-4f);
    // On the right edge of the widened view, and on its top edge.
    const float t = std::tan(0.5f * cam->drawnFieldOfView(aspect) * kDeg2Rad);
    EXPECT_NEAR(cam->viewportPoint(Vec3(10.0f + 50.0f * t * aspect, 5.0f, 50.0f), aspect).x, 1.0f, 1e-4f);
    EXPECT_NEAR(cam->viewportPoint(Vec3(10.0f, 5.0f + 50.0f * t, 50.0f), aspect).y, 1.0f, 1e-4f);
    EXPECT_LE(cam->viewportPoint(Vec3(10.0f, 5.0f, -5.0f), aspect).z, 0.0f) << "behind";
}

}  // namespace
