/*
 * Runs small worlds for a stretch of game time and compares what scenery and effect components did
 * with worked-out values: how long an effect lives, how far a pickup turns, where a marker
 * settles, how a cloud layer is sized and how a water texture moves. Fields and preferences are
 * set first, then frames run or the object is activated, then transforms, materials or references
 * are read. The marker test has a fixture with a sea floor, a water box and a building, because
 * its result depends on what lies below. The puff fade is a static function and needs no world.
 */
#include <gtest/gtest.h>

#include <string>

#include "combat/Expiry.h"
#include "combat/Spinner.h"
#include "combat/TargetPosition.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Prefs.h"
#include "core/Render.h"
#include "core/World.h"
#include "support/PhysicsWorld.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"
#include "terrain/Clouds.h"
#include "terrain/Water.h"

using namespace sr;

namespace {

TEST(LifetimeTest, DelayCountsFromStartOrFromLosingTheParent) {
    test::TestWorld tw;
    struct Case { bool parentDesDel; bool detachAfter2s; double expectedLife; };
    // Clear: 5 s from its start, parent or not. Set: as long as it has a parent, then 5 s.
    const Case cases[] = {{false, false, 5.0}, {true, true, 7.0}, {true, false, -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.parentDesDel) + std::to_string(c.detachAfter2s));
        GameObject* holder = tw.world.create("bomb");
        GameObject* fx = tw.world.createChild(*holder, "trail");
        fx->addComponent<Expiry>()->parentDesDel = c.parentDesDel;
        // The reference turns false once the effect is destroyed, so it can be tested after fx
        // itself may no longer be used.
        ObjectRef ref = fx;
        const double born = tw.world.clock().time;
        double gone = -1.0;
        // Ten seconds at 60 frames a second, longer than the longest finite life of 7 s. The loop
        // stops on the frame the effect goes, so fx is not touched after that.
        for (int f = 0; f < 60 * 10 && gone < 0.0; ++f) {
            // The parent check makes the detaching happen once. In the second case that is at 2 s,
            // and the 5 s delay counted from there gives the expected 7.
            if (c.detachAfter2s && tw.world.clock().time - born >= 2.0 && fx->transform().parent())
                fx->transform().setParent(nullptr);
            tw.frames(1);
            if (!ref) gone = tw.world.clock().time - born;
        }
        // A negative expected life means the effect must outlast the whole loop, so the reference
        // is checked instead of a time.
        if (c.expectedLife < 0.0) EXPECT_TRUE(ref) << "kept while its parent holds it";
        else EXPECT_NEAR(gone, c.expectedLife, 0.05);
        tw.world.destroy(holder);
        tw.frames(1);
    }
}

TEST(SpinTest, DefaultSpeedTurnsOnceAroundEveryFourSeconds) {
    test::TestWorld tw;
    GameObject* go = tw.world.create("pickup");
    go->addComponent<Spinner>();
    tw.seconds(1.0);
    EXPECT_NEAR(go->transform().eulerAngles().y, 90.0f, 1.0f);
    tw.seconds(3.0);
    // Compared as an angle between rotations, because after a full turn the Euler angle may read
    // just under 360 as well as just over 0.
    EXPECT_NEAR(angle(go->transform().rotation(), identityQuat()), 0.0f, 1.0f);
}

class MarkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        pw.staticMesh(test::PhysicsWorld::gridMesh(10, 10.0f), Vec3(0.0f, -8.0f, 0.0f));  // sea floor
        GameObject* water = pw.world.create("Water");
        water->setTag("Water");
        water->transform().setPosition(Vec3(100.0f, 0.0f, 0.0f));
        // The box is 4 high and centred 2 below its object, so it spans y -4 to 0. Its surface at
        // 0 puts the marker at 5, while the sea floor at -8 puts it at -3.
        auto* box = water->addComponent<BoxCollider>();
        box->setSize(Vec3(40.0f, 4.0f, 40.0f));
        box->setCenter(Vec3(0.0f, -2.0f, 0.0f));
        GameObject* building = pw.world.create("building");
        building->setTag("Enemy");
        building->transform().setPosition(Vec3(-100.0f, 0.0f, 0.0f));
        building->addComponent<BoxCollider>()->setSize(Vec3(20.0f));
        predictor = pw.world.create("TargerIndicator");
        GameObject* m = pw.world.createChild(*predictor, "marker");
        marker = m->addComponent<TargetPosition>();
        marker->tg = &mark;
        mark.name = "mark";
    }
    // Moves the parent and runs one frame, so the marker is first carried along and then settles
    // by itself. The result is its world position, not its offset from the parent.
    Vec3 markerAfterFrameAt(const Vec3& above) {
        predictor->transform().setPosition(above);
        pw.frames(1);
        return marker->transform().position();
    }
    test::PhysicsWorld pw;
    GameObject* predictor = nullptr;
    TargetPosition* marker = nullptr;
    Template mark;
};

TEST_F(MarkerTest, SitsFiveAboveGroundOrWaterAndStaysOverAnythingElse) {
    EXPECT_NEAR(markerAfterFrameAt(Vec3(10.0f, 100.0f, 5.0f)).y, -3.0f, 1e-3f);
    const Vec3 overWater = markerAfterFrameAt(Vec3(100.0f, 100.0f, 0.0f));
    EXPECT_NEAR(overWater.y, 5.0f, 1e-3f) << "above the water surface, not the sea floor";
    // This call must directly follow the one over water: staying put means keeping the position of
    // the frame before.
    EXPECT_EQ(markerAfterFrameAt(Vec3(-100.0f, 100.0f, 0.0f)), overWater) << "over a building it stays";

    // No frame runs between here and the count, so both copies must stand where the marker was
    // left, over the water.
    marker->SpawnMe();
    marker->SpawnMe();
    int marks = 0;
    pw.world.forEachObject([&](GameObject& go) {
        if (go.name() == "mark(Clone)") {
            ++marks;
            EXPECT_EQ(go.transform().position(), overWater);
        }
    });
    EXPECT_EQ(marks, 2);
}

TEST(CloudsTest, LayerIsPlacedAndSizedByTheLevel) {
    test::TempDataDir dir;
    test::TestWorld tw;
    Prefs::setInt("Level", 3);
    GameObject* go = tw.world.create("Clouds");
    // Kept inactive while the emitter and Clouds are added, so that activation finds both in place
    // along with the level set above. No frame is run before the results are read.
    go->setActive(false);
    auto* e = go->addComponent<ParticleEmitter>();
    go->addComponent<Clouds>();
    go->setActive(true);
    EXPECT_EQ(go->transform().position(), Vec3(310.0f, 150.0f, 310.0f));
    EXPECT_EQ(e->shapeScale, Vec3(600.0f, 50.0f, 600.0f));
}

TEST(CloudsTest, APuffFadesAsTheCameraEntersIt) {
    struct Case {
        float distance, size, shown;
    };
    const Case cases[] = {
        {0.0f, 90.0f, 0.0f},    // the camera at its centre
        {45.0f, 90.0f, 0.0f},   // half its size away: gone
        {67.5f, 90.0f, 0.5f},   // half-way through the fade
        {90.0f, 90.0f, 1.0f},   // its size away: whole
        {400.0f, 90.0f, 1.0f},
        {1.0f, 0.0f, 1.0f},     // a particle of no size has no inside
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ParticleEmitter::nearCameraFade(c.distance, c.size), c.shown, 1e-5f) << c.distance << " from " << c.size;
    float last = 0.0f;
    // Steps across both ends of the fade, 45 and 90, to catch a dip between the table's points.
    // Equal neighbours are allowed because the fade is flat outside that range.
    for (float d = 40.0f; d <= 100.0f; d += 0.5f) {
        const float now = ParticleEmitter::nearCameraFade(d, 90.0f);
        EXPECT_GE(now, last) << d;
        last = now;
    }
}

TEST(WaterTest, TextureScrollsWithGameTimeOnItsOwnMaterial) {
    test::TestWorld tw;
    auto shared = std::make_shared<Material>();
    GameObject* go = tw.world.create("Water");
    auto* r = go->addComponent<MeshRenderer>();
    r->sharedMaterial = shared;
    go->addComponent<Water>();
    tw.seconds(20.0);
    // One whole texture width in 20 s, which is 0.05 a second on both axes.
    EXPECT_NEAR(r->material().textureOffset.x, 1.0f, 0.02f);
    EXPECT_NEAR(r->material().textureOffset.y, 1.0f, 0.02f);
    EXPECT_EQ(shared->textureOffset, Vec2(0.0f)) << "the shared material stays as it was";
    // Paused: the waves stop.
    tw.world.clock().timeScale = 0.0f;
    const Vec2 before = r->material().textureOffset;
    tw.seconds(1.0);
    EXPECT_EQ(r->material().textureOffset, before);
}

}  // namespace
