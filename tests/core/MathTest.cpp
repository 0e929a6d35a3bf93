#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/Math.h"

using namespace sr;

namespace {
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerConventions) {
    struct Case {
        Vec3 euler;
        Vec3 forward;  // where local +Z ends up
        Vec3 up;       // where local +Y ends up
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},      // positive yaw turns the nose right
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},     // positive pitch puts the nose down
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},     // positive roll lifts the right wing
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},    // pitch applied before yaw
        {{0, 90, 90}, {1, 0, 0}, {0, 0, 1}},     // roll applied before yaw
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        const Quat q = euler(c.euler);
        expectNear(q * vec3::forward, c.forward);
        expectNear(q * vec3::up, c.up);
    }
}

TEST(Math, EulerReadBackIsInZeroTo360) {
    const Vec3 cases[] = {{10, 20, 30}, {-10, -20, -30}, {350, 359, 1}, {45, 400, -720}, {0, 180, 0}};
    for (const auto& e : cases) {
        const Vec3 back = eulerAngles(euler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Same rotation, whatever the representation.
        EXPECT_LT(angle(euler(back), euler(e)), 0.01f);
    }
    expectNear(eulerAngles(euler(-10, -20, -30)), {350, 340, 330});
}

// The yaw alone and pitch and roll alone are the very floats of the full read-back: the
// ground vehicles steer by them and the battles' reports must not move by a bit.
TEST(Math, PartialEulerReadBacksAreTheFullOnesBits) {
    std::vector<Quat> qs = {identityQuat(), euler(90, 30, 0), euler(-90, 200, 10), euler(89.99f, 45, 5),
                            euler(0, 180, 0), Quat(0.0f, 0.0f, 0.0f, 0.0f)};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < 2000; ++i) qs.push_back(Quat(u(rng), u(rng), u(rng), u(rng)));
    auto bits = [](float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    };
    for (const Quat& q : qs) {
        const Vec3 full = eulerAngles(q), pr = eulerPitchRoll(q);
        EXPECT_EQ(bits(eulerYaw(q)), bits(full.y));
        EXPECT_EQ(bits(pr.x), bits(full.x));
        EXPECT_EQ(bits(pr.z), bits(full.z));
        EXPECT_EQ(pr.y, 0.0f);
    }
}

TEST(Math, LookRotationAndFromTo) {
    expectNear(lookRotation({1, 0, 0}) * vec3::forward, {1, 0, 0});
    expectNear(lookRotation({1, 0, 0}) * vec3::up, {0, 1, 0});
    expectNear(lookRotation({0, 0, 5}, {0, 1, 0}) * vec3::right, {1, 0, 0});
    // Straight down with the default up hint must not produce NaN.
    const Quat down = lookRotation({0, -1, 0});
    expectNear(down * vec3::forward, {0, -1, 0});
    EXPECT_FALSE(std::isnan(down.w));
    expectNear(fromToRotation({1, 0, 0}, {0, 0, 1}) * Vec3(1, 0, 0), {0, 0, 1});
    expectNear(fromToRotation({1, 0, 0}, {-1, 0, 0}) * Vec3(1, 0, 0), {-1, 0, 0});
}

TEST(Math, RotateTowardsAndSlerp) {
    const Quat a = identityQuat(), b = euler(0, 90, 0);
    EXPECT_NEAR(angle(a, rotateTowards(a, b, 30)), 30.0f, 1e-2f);
    EXPECT_NEAR(angle(b, rotateTowards(a, b, 120)), 0.0f, 1e-2f);
    // Shortest path: q and -q are the same rotation, the halfway point is 45 degrees off.
    EXPECT_NEAR(angle(a, slerp(a, -b, 0.5f)), 45.0f, 1e-2f);
}

TEST(Math, VectorSlerpTurnsDirectionAndLength) {
    const Vec3 r = slerp(Vec3(2, 0, 0), Vec3(0, 0, 4), 0.5f);
    EXPECT_NEAR(glm::length(r), 3.0f, 1e-4f);
    EXPECT_NEAR(angleBetween(r, {1, 0, 0}), 45.0f, 1e-2f);
    expectNear(slerp(Vec3(0, 15, -50), Vec3(0, 15, -50), 0.05f), {0, 15, -50});
}

TEST(Math, SmoothStepAndPointEquality) {
    EXPECT_FLOAT_EQ(smoothStep(60, 40, 0.1f), 60 - 20 * 0.028f);
    EXPECT_FLOAT_EQ(smoothStep(0, 1, 2.0f), 1.0f);
    EXPECT_FLOAT_EQ(smoothStep(0, 1, -1.0f), 0.0f);
    EXPECT_TRUE(pointsEqual({1, 2, 3}, {1, 2, 3.000005f}));
    EXPECT_FALSE(pointsEqual({1, 2, 3}, {1, 2, 3.00002f}));
}
