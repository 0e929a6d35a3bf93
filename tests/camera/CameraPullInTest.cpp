#include <gtest/gtest.h>

#include "camera/ChaseCamera.h"
#include "core/Render.h"
#include "mission/BattleTestScene.h"
#include "scenes/ScreenPoint.h"
#include "support/PhysicsWorld.h"

using namespace sr;

namespace {

// The rig behind an aircraft flying along +z at height 100 on a real physics world; the
// camera sits 15 up and 50 back. What stands on the line between them decides how far in the
// drawn camera comes.
class CameraPullInTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetBattleState();
        w.presented = true;
        plane = w.create("Player");
        plane->setTag("Player");
        plane->transform().setPosition(Vec3(0.0f, 100.0f, 0.0f));
        auto* body = plane->addComponent<CapsuleCollider>();
        body->setTrigger(true);
        body->setDirection(2);
        body->setRadius(2.0f);
        body->setHeight(10.0f);
        holder = w.create("cameraHolder");
        cam = w.createChild(*holder, "Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setLocalPosition(Vec3(0.0f, 15.0f, -50.0f));
        view = cam->addComponent<Camera>();
        rig = holder->addComponent<ChaseCamera>();
        rig->ca = cam;
        pw.frames(2);
    }
    void TearDown() override { test::resetBattleState(); }

    // Something at the middle of the line from the aircraft to the camera.
    GameObject* between(const char* tag, bool trigger) {
        GameObject* go = w.create("Obstacle");
        go->setTag(tag);
        go->transform().setPosition(Vec3(0.0f, 107.5f, -25.0f));
        if (trigger) {
            auto* s = go->addComponent<SphereCollider>();
            s->setRadius(3.0f);
            s->setTrigger(true);
        } else {
            go->addComponent<BoxCollider>()->setSize(Vec3(20.0f, 6.0f, 6.0f));
        }
        return go;
    }
    float drawnDistance() const {
        Vec3 p;
        Quat q;
        view->drawnPose(p, q);
        return glm::length(p - plane->transform().position());
    }

    test::PhysicsWorld pw;
    World& w = pw.world;
    GameObject* plane = nullptr;
    GameObject* holder = nullptr;
    GameObject* cam = nullptr;
    Camera* view = nullptr;
    ChaseCamera* rig = nullptr;
};

TEST_F(CameraPullInTest, WhatHidesTheAircraftPullsTheDrawnCameraInAndWhatDoesNotLeavesIt) {
    const float full = glm::length(Vec3(0.0f, 15.0f, -50.0f));
    EXPECT_NEAR(drawnDistance(), full, 1e-3f);
    struct Case {
        const char* tag;
        bool trigger;
        bool pulls;
    };
    const Case cases[] = {
        {"terrain", false, true}, {"tree", true, true},   {"Water", false, true},
        {"Enemy", false, true},   {"Untagged", true, false}, {"Bomb", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        GameObject* o = between(c.tag, c.trigger);
        pw.frames(1);
        if (c.pulls) {
            // In front of the obstacle's near face (the box's is 3 units from its centre at
            // 26.1 along the line; the sphere's 3), short by the margin, in the very frame.
            EXPECT_LT(drawnDistance(), full * 0.5f - 3.0f * 0.9f - rig->pullMargin + 0.5f);
            EXPECT_GE(drawnDistance(), rig->closestPull);
        } else {
            EXPECT_NEAR(drawnDistance(), full, 1e-3f);
        }
        // The rig and the camera keep the places the follow rules give them.
        EXPECT_LT(glm::length(cam->transform().localPosition() - Vec3(0.0f, 15.0f, -50.0f)), 1e-3f);
        w.destroyImmediate(o);
        pw.seconds(4.0);
        EXPECT_NEAR(drawnDistance(), full, 1e-3f) << "back out once the line is clear";
    }
}

TEST_F(CameraPullInTest, MarksThatFollowTheWorldAreProjectedFromWhereTheCameraIsDrawn) {
    const float aspect = 16.0f / 9.0f;
    const Vec3 at = plane->transform().position();
    between("terrain", false);
    pw.frames(1);
    const Vec3 seen = view->viewportPoint(at, aspect);
    const Vec3 pulled = view->viewOffset;
    view->viewOffset = Vec3(0.0f);
    const Vec3 unpulled = view->viewportPoint(at, aspect);
    view->viewOffset = pulled;
    EXPECT_LT(seen.z, unpulled.z - 10.0f);
    // Pulled in along the line of sight: the aircraft stays where it was on screen.
    EXPECT_NEAR(seen.y, unpulled.y, 1e-4f);
    const scenes::ScreenPoint sp = scenes::project(cam->transform(), view->drawnFieldOfView(aspect), aspect, at);
    EXPECT_NEAR(sp.depth, seen.z, 1e-3f);
    EXPECT_NEAR(sp.ndc.y, seen.y, 1e-4f);
}

TEST_F(CameraPullInTest, AWorldNobodySeesIsLeftAlone) {
    w.presented = false;
    between("terrain", false);
    pw.frames(1);
    EXPECT_EQ(view->viewOffset, Vec3(0.0f));
}

TEST_F(CameraPullInTest, GoesBackOutGentlyAndNeverNearerThanItsClosest) {
    const float full = glm::length(Vec3(0.0f, 15.0f, -50.0f));
    // A wall right behind the aircraft: only the closest pull is left.
    GameObject* wall = w.create("Wall");
    wall->setTag("terrain");
    wall->transform().setPosition(Vec3(0.0f, 101.0f, -4.0f));
    wall->addComponent<BoxCollider>()->setSize(Vec3(40.0f, 40.0f, 1.0f));
    pw.frames(1);
    EXPECT_NEAR(drawnDistance(), rig->closestPull, 1e-3f);
    w.destroyImmediate(wall);
    pw.frames(1);
    const float after = drawnDistance();
    EXPECT_GT(after, rig->closestPull);
    EXPECT_LT(after, rig->closestPull + 0.1f * (full - rig->closestPull)) << "no jump back";
    pw.seconds(0.4);
    EXPECT_GT(drawnDistance(), after);
    EXPECT_LT(drawnDistance(), full);
}

}  // namespace
