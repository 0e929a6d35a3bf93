#include <gtest/gtest.h>

#include <cmath>

#include "combat/HealthBar.h"
#include "core/GameObject.h"
#include "core/World.h"

using namespace sr;

namespace {

// Seen from the side, from the bombing view high above and from far off, a bar faces the
// camera, lies level on the screen, and keeps a readable size: it grows with the distance
// past kFullSizeDistance instead of shrinking to a stick.
TEST(HealthBarTest, FacesTheCameraLevelAndReadableFromAnyHeight) {
    struct Case {
        const char* what;
        Vec3 offset;  // of the camera from the bar
    };
    const Case cases[] = {
        {"from the side", {0, 5, -100}},
        {"from behind and above (the chase view)", {40, 60, -120}},
        {"bombing view, high above", {-30, 280, -90}},
        {"almost straight down, far", {10, 600, -20}},
        {"far and low", {500, 40, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        GameObject* owner = w.create("target");
        owner->transform().setPosition(Vec3(100.0f, 20.0f, 50.0f));
        owner->transform().setEulerAngles(Vec3(8.0f, 130.0f, -5.0f));  // standing on a slope
        GameObject* bar = w.createChild(*owner, "bar");
        bar->transform().setLocalPosition(Vec3(0.0f, 10.0f, 0.0f));
        GameObject* cam = w.create("camera");
        cam->transform().setPosition(bar->transform().position() + c.offset);
        // Off the middle of the view, where a bar turned by the world's up stands slanted.
        cam->transform().lookAt(bar->transform().position() + Vec3(25.0f, 0.0f, 10.0f));

        healthbar::faceCamera(bar, cam);
        const Transform& t = bar->transform();
        const Vec3 toCamera = glm::normalize(cam->transform().position() - t.position());
        EXPECT_LT(glm::dot(t.forward(), toCamera), -0.99f) << "its back to the camera: the sprite's face shows";
        EXPECT_NEAR(glm::dot(t.right(), cam->transform().up()), 0.0f, 0.02f) << "level on the screen";
        const float distance = glm::length(c.offset);
        const float size = t.lossyScale().x;
        EXPECT_NEAR(size, std::max(1.0f, distance / healthbar::kFullSizeDistance), 1e-3f);
        EXPECT_GE(size / distance, 1.0f / std::max(distance, healthbar::kFullSizeDistance) - 1e-6f)
            << "never smaller on screen than at the full-size distance";
    }
}

}  // namespace
