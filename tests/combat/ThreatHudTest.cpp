#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "combat/ThreatTestScene.h"
#include "core/UI.h"
#include "scenes/ThreatHud.h"
#include "scenes/ThreatTemplates.h"
#include "support/TempDataDir.h"

using namespace sr;

namespace {

// The camera keeps its default pose, so the expected directions can be read straight off the
// coordinates: x is right, y is up and negative z is behind.
TEST(ThreatHudTest, ProjectsOntoTheScreenOrPointsToTheEdgeTowardsTheMissile) {
    World w;
    GameObject* cam = w.create("cam");  // at the origin looking along +z
    struct Case {
        const char* what;
        Vec3 point;
        bool inView;
        Vec2 edge;  // expected direction on the border when off screen
    };
    const Case cases[] = {
        {"dead ahead", {0, 0, 50}, true, {0, 0}},
        {"far right", {100, 0, 10}, false, {1, 0}},
        {"above", {0, 100, 10}, false, {0, 1}},
        {"behind and left", {-10, 0, -50}, false, {-1, 0}},
        {"straight behind reads as below", {0, 0, -50}, false, {0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto sp = scenes::ThreatHud::project(cam->transform(), 60.0f, 16.0f / 9.0f, c.point);
        EXPECT_EQ(sp.inView, c.inView);
        if (c.inView) {
            EXPECT_NEAR(sp.ndc.x, 0.0f, 1e-5f);
            continue;
        }
        const Vec2 e = scenes::ThreatHud::edgePoint(sp, 0.9f);
        // The border is a square in screen coordinates, so the larger of the two parts must be
        // 0.9; a mark due right sits at (0.9, 0).
        EXPECT_NEAR(std::max(std::abs(e.x), std::abs(e.y)), 0.9f, 1e-5f) << "on the border";
        // A dot product above 0.9 allows about 25 degrees of deviation.
        EXPECT_GT(glm::dot(glm::normalize(e), c.edge), 0.9f);
    }
}

// The mark's place is in reference pixels from the screen's centre; away from 16:9 the
// reference layout is scaled by the tighter side, and a point at the screen's edge must land
// at the edge, not three quarters of the way there.
TEST(ThreatHudTest, AScreenPointMapsToTheSamePlaceOnEveryShape) {
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{720, 1280}, std::pair{2560, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const Vec2 half = scenes::referenceHalfSize(w, h);
        // Upright the in-play HUD takes the tall reference.
        const float scale = UIRect::tallScreen(w, h) ? UIRect::tallScaleFor(w, h) : UIRect::scaleFor(w, h);
        EXPECT_NEAR(half.x * scale, 0.5f * static_cast<float>(w), 0.01f);
        EXPECT_NEAR(half.y * scale, 0.5f * static_cast<float>(h), 0.01f);
    }
    EXPECT_EQ(scenes::referenceHalfSize(0, 0), Vec2(640.0f, 360.0f));
}

TEST(ThreatHudTest, WarnsWhileAMissileClosesInAndOnlyInPlay) {
    test::TempDataDir dir;
    test::ThreatScene t(false);
    t.holdAircraft(Vec3(250.0f, 100.0f, 20.0f));
    GameObject* panel = t.world().create("Panel");
    panel->addComponent<UIRect>();
    GameObject* root = scenes::buildThreatHud(t.world(), *panel);
    auto* hud = root->getComponent<scenes::ThreatHud>();
    t.pw.frames(2);
    EXPECT_EQ(hud->warned(), 0);
    EXPECT_FALSE(hud->banner->activeSelf());

    const Vec3 from(250.0f, 60.0f, -150.0f);
    t.world().instantiate(scenes::missileTemplate(), from, lookRotation(Vec3(250.0f, 100.0f, 20.0f) - from));
    t.pw.frames(2);
    EXPECT_EQ(hud->warned(), 1);
    EXPECT_TRUE(hud->mark->activeSelf());
    EXPECT_NE(hud->markText->text.find("MISSILE"), std::string::npos);
    EXPECT_GE(hud->tone->playCount(), 1u) << "the tone sounds with the warning";
    BattleManager::CurrentPlayMode = 1;
    t.pw.frames(1);
    EXPECT_EQ(hud->warned(), 0);
    EXPECT_FALSE(hud->mark->activeSelf());
}

}  // namespace
