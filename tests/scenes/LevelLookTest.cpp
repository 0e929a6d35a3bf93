/*
 * Checks the level looks in two layers. The first tests compare LevelLook values directly, through
 * a single distance that sums colour and sun differences, and cover the key levels, the blends
 * between them and the wrap after sixteen. The fixture then puts an Atmosphere on a sun light
 * beside a camera and two materials, changes the Level preference and follows the colours as they
 * blend to the new look.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Prefs.h"
#include "core/Render.h"
#include "scenes/Atmosphere.h"
#include "scenes/LevelLook.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"

using namespace sr;
using sr::scenes::Atmosphere;
using sr::scenes::LevelLook;

namespace {

// Adds up the differences of sky, sun, water and ground colours. The sun's elevation is divided by
// 90 so that degrees weigh about as much as a colour; sun yaw, trees and fog stay out of the sum.
float distance(const LevelLook& a, const LevelLook& b) {
    float d = glm::length(a.skyTop - b.skyTop) + glm::length(a.skyHorizon - b.skyHorizon) + glm::length(a.sunColor - b.sunColor) +
              std::abs(a.sunElevation - b.sunElevation) / 90.0f + glm::length(Vec3(a.water) - Vec3(b.water));
    for (std::size_t i = 0; i < a.ground.size(); ++i) d += glm::length(a.ground[i] - b.ground[i]);
    return d;
}

TEST(LevelLook, TheStartingLevelsOfEachDifficultyAndLevel13LookApart) {
    const int levels[] = {1, 5, 9, 13};
    for (int a : levels)
        for (int b : levels)
            if (a < b) EXPECT_GT(distance(LevelLook::forLevel(a), LevelLook::forLevel(b)), 0.5f) << a << " vs " << b;
}

TEST(LevelLook, LevelsBetweenBlendAndTheRoundStartsAgain) {
    // (a level, the level it must look like); below 1 counts as 1, and the looks come round
    // every sixteen levels.
    const std::pair<int, int> same[] = {{0, 1}, {-3, 1}, {17, 1}, {21, 5}, {29, 13}};
    for (const auto& [level, like] : same)
        EXPECT_LT(distance(LevelLook::forLevel(level), LevelLook::forLevel(like)), 1e-5f) << level;

    // Level 3 stands halfway between 1 and 5.
    const LevelLook halfway = LevelLook::mix(LevelLook::forLevel(1), LevelLook::forLevel(5), 0.5f);
    // Level 3 is (3 - 1) / (5 - 1) = 0.5 of the way, the weight given to mix above.
    EXPECT_LT(distance(LevelLook::forLevel(3), halfway), 1e-5f);
    // And every level differs from the next.
    for (int level = 1; level < 17; ++level)
        EXPECT_GT(distance(LevelLook::forLevel(level), LevelLook::forLevel(level + 1)), 0.05f) << level;
}

TEST(LevelLook, TheSunTurnsTheShortWayAndAGroundSlotFadesFromItsTexture) {
    LevelLook a, b;
    a.sunYaw = 170.0f;
    b.sunYaw = -170.0f;
    // From 170 to -170 the short way is 20 degrees through 180, so the middle is 180; a plain
    // average would give 0 and swing the sun to the opposite side.
    EXPECT_NEAR(std::remainder(LevelLook::mix(a, b, 0.5f).sunYaw, 360.0f), 180.0f, 1e-3f);
    // A slot left to its texture in `a` blends in the colour `b` asks for, fading its share.
    a.ground[1] = Vec4(0.0f);
    b.ground[1] = Vec4(0.8f, 0.4f, 0.2f, 1.0f);
    const Vec4 g = LevelLook::mix(a, b, 0.25f).ground[1];
    // The red stays at b's 0.8 instead of a quarter of it, 0.2; only the share in w moves, from 0
    // to 0.25.
    EXPECT_NEAR(g.x, 0.8f, 1e-5f);
    EXPECT_NEAR(g.w, 0.25f, 1e-5f);
}

// The behaviour on a bare world: a camera, a sun and the materials it recolours.
class AtmosphereTest : public ::testing::Test {
protected:
    // The level is stored and the materials are handed over before the first frame runs, so that
    // frame already shows level 1.
    void SetUp() override {
        Prefs::setInt("Level", 1);
        GameObject* cam = w.create("Main Camera");
        cam->setTag("MainCamera");
        camera = cam->addComponent<Camera>();
        GameObject* sun = w.create("Directional Light");
        light = sun->addComponent<Light>();
        atmosphere = sun->addComponent<Atmosphere>();
        atmosphere->terrain = terrain;
        atmosphere->scenery = scenery;
        tw.frames(1);
    }

    // Declared before the world, so it is built first and destroyed last.
    test::TempDataDir dir;
    test::TestWorld tw;
    World& w = tw.world;
    MaterialPtr terrain = std::make_shared<Material>();
    MaterialPtr scenery = std::make_shared<Material>();
    Camera* camera = nullptr;
    Light* light = nullptr;
    Atmosphere* atmosphere = nullptr;
};

TEST_F(AtmosphereTest, ShowsTheLevelsLookAtOnceAndTurnsToTheNextOneOverItsBlend) {
    const LevelLook one = LevelLook::forLevel(1), nine = LevelLook::forLevel(9);
    EXPECT_LT(glm::length(Vec3(camera->skyHorizon) - one.skyHorizon), 1e-5f);
    EXPECT_LT(glm::length(light->color - one.sunColor), 1e-5f);
    EXPECT_LT(glm::length(terrain->terrainColors[1] - one.ground[1]), 1e-5f);
    EXPECT_LT(glm::length(Vec3(scenery->color) - one.trees), 1e-5f);
    // The light shines down at the look's elevation.
    EXPECT_NEAR(-light->transform().forward().y, std::sin(glm::radians(one.sunElevation)), 1e-4f);

    Prefs::setInt("Level", 9);
    // Half the blend must leave the horizon strictly between the two looks; the 0.1 s added to the
    // second half carries it past the end.
    tw.seconds(atmosphere->blendSeconds * 0.5);
    const float halfway = glm::length(Vec3(camera->skyHorizon) - nine.skyHorizon);
    EXPECT_GT(halfway, 0.05f);
    EXPECT_LT(halfway, glm::length(one.skyHorizon - nine.skyHorizon));
    tw.seconds(atmosphere->blendSeconds * 0.5 + 0.1);
    EXPECT_LT(glm::length(Vec3(camera->skyHorizon) - nine.skyHorizon), 1e-5f);
    EXPECT_NEAR(camera->fogStart, nine.fogStart, 1e-5f);
    EXPECT_LT(glm::length(terrain->terrainColors[1] - nine.ground[1]), 1e-5f);
}

}  // namespace
