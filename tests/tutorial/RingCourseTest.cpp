// Where the tutorial's rings go, over grounds that make it hard: every ring clear of the
// ground under its rim and along the way, within the height the aircraft can climb or dive
// on the way, under the ceiling and inside the play area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Random.h"
#include "tutorial/RingCourse.h"

using namespace sr;

namespace {

struct Ground {
    const char* name;
    RingCourse::Flight flight;
    RingCourse::Ground height;
};

RingCourse::Flight flying(Vec3 at, float yaw = 0.0f, float ceiling = 200.0f) {
    RingCourse::Flight f;
    f.position = at;
    f.yawDeg = yaw;
    f.ceiling = ceiling;
    return f;
}

float hill(float x, float z, float cx, float cz, float radius, float top) {
    const float d = std::hypot(x - cx, z - cz);
    return d < radius ? top * (1.0f - d / radius) : 0.0f;
}

TEST(RingCourseTest, EveryRingIsClearOfTheGroundAndWithinReach) {
    const Ground grounds[] = {
        {"open water", flying({270, 100, 20}), [](float, float) { return 0.0f; }},
        {"high flat land", flying({270, 100, 20}), [](float, float) { return 62.0f; }},
        // A hill as high as the aircraft right on its way: the straight way over it is closed.
        {"a hill ahead", flying({270, 100, 20}),
         [](float x, float z) { return hill(x, z, 270.0f, 90.0f, 45.0f, 100.0f); }},
        // High ground wherever the nose points: only a ring to the side or behind fits.
        {"a wall of hills ahead", flying({270, 100, 20}), [](float, float z) { return z > 60.0f ? 95.0f : 10.0f; }},
        {"heading out of the play area", flying({740, 100, 0}, 90.0f), [](float, float) { return 0.0f; }},
        {"a low ceiling", flying({270, 100, 20}, 0.0f, 110.0f), [](float, float) { return 30.0f; }},
        {"low over the water", flying({270, 35, 20}), [](float, float) { return 0.0f; }},
    };
    for (const Ground& g : grounds) {
        for (int seed = 1; seed <= 20; ++seed) {
            for (int taken = 0; taken < 5; ++taken) {
                SCOPED_TRACE(std::string(g.name) + ", seed " + std::to_string(seed) + ", ring " + std::to_string(taken));
                Random::initState(seed);
                const RingCourse::Flight& f = g.flight;
                const Vec3 r = RingCourse::next(f, g.height, taken);
                const float distance = std::hypot(r.x - f.position.x, r.z - f.position.z);
                EXPECT_GE(r.y + 1e-3f, RingCourse::lowest(g.height, r.x, r.z)) << "the rim touches the ground";
                EXPECT_TRUE(RingCourse::clearWay(g.height, f.position, r)) << "the way there crosses the ground";
                EXPECT_LE(std::abs(r.y - f.position.y), RingCourse::reach(f, distance)) << "out of climbing reach";
                EXPECT_LE(r.y + RingCourse::kRingRadius, f.ceiling) << "above the ceiling";
                EXPECT_LE(std::max(std::abs(r.x), std::abs(r.z)), RingCourse::kPlayArea) << "outside the play area";
                EXPECT_GE(distance, taken == 0 ? RingCourse::kFirstMin : RingCourse::kNextMin);
            }
        }
    }
}

TEST(RingCourseTest, TheFirstRingIsAlmostStraightAheadTheOthersToEitherSide) {
    int left = 0, right = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        Random::initState(seed);
        const RingCourse::Flight f = flying({0, 100, 0});
        const Vec3 first = RingCourse::next(f, [](float, float) { return 0.0f; }, 0);
        EXPECT_LE(std::abs(std::atan2(first.x, first.z)) * kRad2Deg, RingCourse::kFirstBearing + 0.01f);
        const Vec3 later = RingCourse::next(f, [](float, float) { return 0.0f; }, 3);
        const float bearing = std::atan2(later.x, later.z) * kRad2Deg;
        EXPECT_GE(std::abs(bearing), RingCourse::kNextBearingMin - 0.01f);
        EXPECT_LE(std::abs(bearing), RingCourse::kNextBearingMax + 0.01f);
        (bearing > 0.0f ? right : left) += 1;
    }
    EXPECT_GT(left, 5);
    EXPECT_GT(right, 5);
}

TEST(RingCourseTest, TheSameSeedGivesTheSameCourse) {
    const RingCourse::Flight f = flying({100, 90, -50}, 30.0f);
    const auto ground = [](float x, float z) { return hill(x, z, 150.0f, 40.0f, 80.0f, 70.0f); };
    Random::initState(7);
    const Vec3 a = RingCourse::next(f, ground, 2);
    Random::initState(7);
    EXPECT_EQ(a, RingCourse::next(f, ground, 2));
}

}  // namespace
