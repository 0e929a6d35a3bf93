#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scenes/ScreenPoint.h"
#include "scenes/TargetGuidance.h"

using namespace sr;
using scenes::TargetGuidance;

namespace {

constexpr float kTol = 6.0f;  // degrees

float angleBetween(float a, float b) {
    float d = std::fmod(std::abs(a - b), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

scenes::View view(Vec3 at, Vec3 eulerDeg, float aspect = 16.0f / 9.0f) {
    scenes::View v;
    v.position = at;
    v.rotation = euler(eulerDeg);
    v.fovDeg = 40.0f;  // the chase camera's
    v.aspect = aspect;
    return v;
}

// The first arrow goes to the nearest target out of view, pointing the way to turn, from
// every placement of camera and targets a flight brings: level and ahead, in the bombing
// view looking down, targets behind, above and below.
TEST(TargetGuidanceTest, FirstArrowPointsAtTheNearestTargetOutOfView) {
    struct Case {
        const char* what;
        scenes::View cam;
        Vec3 from;                      // the aircraft
        std::vector<Vec3> targets;
        int nearestOff;                 // index of the target the first arrow must name
        float angle;                    // where it must point, degrees from right, counter-clockwise
        int marks;                      // targets bracketed in view
    };
    const Vec2 landscape(640.0f, 360.0f);
    const Case cases[] = {
        {"right beats a farther one left; the one ahead is bracketed", view({0, 0, 0}, {0, 0, 0}), {0, 0, 0},
         {{0, 0, 100}, {200, 0, 50}, {-300, 0, 50}}, 1, 0.0f, 1},
        {"left", view({0, 0, 0}, {0, 0, 0}), {0, 0, 0}, {{-150, 0, 40}, {400, 0, 60}}, 0, 180.0f, 0},
        {"straight behind reads as below", view({0, 0, 0}, {0, 0, 0}), {0, 0, 0}, {{0, 0, -80}, {500, 0, 10}}, 0, -90.0f, 0},
        {"behind and to the right", view({0, 0, 0}, {0, 0, 0}), {0, 0, 0}, {{60, 0, -60}}, 0, 0.0f, 0},
        {"above the view", view({0, 0, 0}, {0, 0, 0}), {0, 0, 0}, {{0, 300, 100}}, 0, 90.0f, 0},
        {"below the view while flying level", view({0, 100, 0}, {0, 0, 0}), {0, 100, 0}, {{0, 0, 60}}, 0, -90.0f, 0},
        {"bombing view looks down: a target far ahead is above the top", view({0, 150, 0}, {70, 0, 0}), {0, 150, 0},
         {{0, 0, 900}}, 0, 90.0f, 0},
        {"bombing view: the one under the aircraft is bracketed, the one to the left gets the arrow",
         view({0, 150, -40}, {70, 0, 0}), {0, 150, 0}, {{0, 0, 20}, {-400, 0, 30}}, 1, 180.0f, 1},
        {"camera turned right: a target straight ahead of the world is to its left", view({0, 0, 0}, {0, 90, 0}),
         {0, 0, 0}, {{0, 0, 300}}, 0, 180.0f, 0},
        {"nearest to the aircraft, not to the camera", view({0, 0, -200}, {0, 0, 0}), {0, 0, 0},
         {{-250, 0, -150}, {230, 0, 0}}, 1, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TargetGuidance::Target> targets;
        for (const Vec3& p : c.targets) targets.push_back({p, 10.0f, false});
        const TargetGuidance::Plan plan = TargetGuidance::plan(c.cam, landscape, c.from, targets);
        ASSERT_FALSE(plan.arrows.empty());
        EXPECT_EQ(plan.arrows[0].target, c.nearestOff);
        EXPECT_LT(angleBetween(plan.arrows[0].angleDeg, c.angle), kTol) << "points at " << plan.arrows[0].angleDeg;
        EXPECT_NEAR(plan.arrows[0].distance, glm::distance(c.from, c.targets[static_cast<std::size_t>(c.nearestOff)]), 0.01f);
        EXPECT_EQ(static_cast<int>(plan.marks.size()), c.marks);
        for (std::size_t i = 1; i < plan.arrows.size(); ++i)
            EXPECT_GE(plan.arrows[i].distance, plan.arrows[i - 1].distance) << "nearest first";
    }
}

// Arrows stay on the inset border, clear of the side buttons and the top bars, on a landscape
// screen and on a portrait one; the nearest three get one, and a target right behind another's
// arrow adds none.
TEST(TargetGuidanceTest, ArrowsStayOnTheInsetBorderAndDoNotCrowd) {
    for (const Vec2 half : {Vec2(640.0f, 360.0f), Vec2(640.0f, 1137.8f)}) {
        SCOPED_TRACE(half.y);
        const scenes::View cam = view({0, 0, 0}, {0, 0, 0}, half.x / half.y);
        std::vector<TargetGuidance::Target> ring;
        for (int k = 0; k < 12; ++k) {
            const float a = static_cast<float>(k) * 30.0f * kDeg2Rad;
            ring.push_back({Vec3(std::cos(a) * 100.0f, std::sin(a) * 100.0f, -20.0f - static_cast<float>(k)), 10.0f, false});
        }
        const auto plan = TargetGuidance::plan(cam, half, Vec3(0.0f), ring);
        ASSERT_EQ(plan.arrows.size(), static_cast<std::size_t>(TargetGuidance::kArrows));
        for (const auto& a : plan.arrows) {
            EXPECT_LE(std::abs(a.at.x), half.x - TargetGuidance::kInsetSide + 0.01f);
            EXPECT_LE(a.at.y, half.y - TargetGuidance::kInsetTop + 0.01f);
            EXPECT_GE(a.at.y, -(half.y - TargetGuidance::kInsetBottom) - 0.01f);
            const bool onBorder = std::abs(std::abs(a.at.x) - (half.x - TargetGuidance::kInsetSide)) < 0.5f ||
                                  std::abs(a.at.y - (half.y - TargetGuidance::kInsetTop)) < 0.5f ||
                                  std::abs(a.at.y + (half.y - TargetGuidance::kInsetBottom)) < 0.5f;
            EXPECT_TRUE(onBorder) << a.at.x << ", " << a.at.y;
        }

        // Two targets a few units apart in the same direction: one arrow, then the next direction.
        const std::vector<TargetGuidance::Target> pair{{{300, 0, 10}, 10, false}, {{310, 2, 12}, 10, false},
                                                       {{-300, 0, 10}, 10, false}};
        const auto p2 = TargetGuidance::plan(cam, half, Vec3(0.0f), pair);
        ASSERT_EQ(p2.arrows.size(), 2u);
        EXPECT_EQ(p2.arrows[0].target, 0);
        EXPECT_EQ(p2.arrows[1].target, 2);
    }
}

// An arrow whose place on the border is taken by a control (the item buttons down the right
// side, the stick in the bottom-left corner) slides along the border until it is clear, and
// still points the way to its target.
TEST(TargetGuidanceTest, ArrowsKeepOffTheControls) {
    // The arrow at `at` or its distance, set in towards the centre, overlaps `control`.
    auto onControl = [](const TargetGuidance::Box& control, const Vec2& at) {
        const Vec2 dir = glm::normalize(at);
        const Vec2 label = at - dir * TargetGuidance::labelClearance(dir, TargetGuidance::kArrowSideNearest);
        const Vec2 labelHalf = TargetGuidance::kLabelHalf - Vec2(4.0f);  // without its gap
        const TargetGuidance::Box labelRoom{control.min - labelHalf, control.max + labelHalf};
        return control.contains(at) || labelRoom.contains(label);
    };
    const Vec2 half(640.0f, 360.0f);
    const scenes::View cam = view({0, 0, 0}, {0, 0, 0});
    const float ex = half.x - TargetGuidance::kInsetSide, down = half.y - TargetGuidance::kInsetBottom;
    struct Case {
        const char* what;
        Vec3 target;
        TargetGuidance::Box control;
    };
    const Case cases[] = {
        {"right, a little up, onto a column of items", {300, 40, 20}, {{ex - 60, -20}, {half.x, 250}}},
        {"behind and left, onto the stick", {-120, -200, -30}, {{-half.x, -half.y}, {-half.x + 420, -half.y + 360}}},
        {"straight below, onto a control across the bottom", {0, -300, 20}, {{-80, -half.y}, {120, -down + 40}}},
        {"below and right: the arrow clear of a button above the bottom edge, its distance on it", {60, -300, 20},
         {{-200, -down + 40}, {300, -down + 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TargetGuidance::Target> one{{c.target, 10.0f, false}};
        const auto free = TargetGuidance::plan(cam, half, Vec3(0.0f), one);
        ASSERT_EQ(free.arrows.size(), 1u);
        ASSERT_TRUE(onControl(c.control, free.arrows[0].at)) << "the case must put the arrow or its distance on the control";
        const auto kept = TargetGuidance::plan(cam, half, Vec3(0.0f), one, TargetGuidance::kArrows,
                                               TargetGuidance::kMarks, {c.control});
        ASSERT_EQ(kept.arrows.size(), 1u);
        const Vec2 at = kept.arrows[0].at;
        EXPECT_FALSE(onControl(c.control, at)) << at.x << ", " << at.y;
        EXPECT_LE(std::abs(at.x), ex + 0.01f);
        EXPECT_GE(at.y, -down - 0.01f);
        EXPECT_LT(angleBetween(kept.arrows[0].angleDeg, free.arrows[0].angleDeg), 0.01f);
    }
}

// In a defend battle the base keeps its own arrow however many enemies are nearer.
TEST(TargetGuidanceTest, TheFriendlyBaseAlwaysHasItsArrow) {
    const scenes::View cam = view({0, 0, 0}, {0, 0, 0});
    std::vector<TargetGuidance::Target> targets;
    for (int k = 0; k < 6; ++k) targets.push_back({Vec3(-400.0f + 160.0f * k, 0.0f, -50.0f), 10.0f, false});
    targets.push_back({Vec3(0.0f, 0.0f, -900.0f), 30.0f, true});
    const auto plan = TargetGuidance::plan(cam, Vec2(640.0f, 360.0f), Vec3(0.0f), targets);
    int enemies = 0, friendly = 0;
    for (const auto& a : plan.arrows) (targets[static_cast<std::size_t>(a.target)].friendly ? friendly : enemies)++;
    EXPECT_EQ(friendly, 1);
    EXPECT_LE(enemies, TargetGuidance::kArrows);
}

TEST(TargetGuidanceTest, ReferenceScreenOfEveryShape) {
    struct Case {
        int w, h;
        Vec2 half;
    };
    const Case cases[] = {{1280, 720, {640, 360}}, {1920, 1080, {640, 360}}, {2560, 1080, {853.3f, 360}},
                          {1024, 768, {640, 480}},
                          // upright, the in-play HUD's tall reference: 720 wide
                          {720, 1280, {360, 640}}, {1080, 2400, {360, 800}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        const Vec2 half = scenes::referenceHalfSize(c.w, c.h);
        EXPECT_NEAR(half.x, c.half.x, 0.5f);
        EXPECT_NEAR(half.y, c.half.y, 0.5f);
    }
}

}  // namespace
