#include <gtest/gtest.h>

#include <cmath>

#include "content/DefaultRecord.h"
#include "core/Prefs.h"
#include "mission/BattleTestScene.h"
#include "progress/ProgressStore.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"

using namespace sr;

namespace {

float wrapSigned(float deg) { return deg > 180.0f ? deg - 360.0f : deg; }

// The rig and its camera on their own: no aircraft, so only looking around and the
// play-state glide run.
class CameraSwipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetBattleState();
        holder = w.create("cameraHolder");
        cam = w.createChild(*holder, "Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setLocalPosition(Vec3(0.0f, 15.0f, -50.0f));
        cam->addComponent<Camera>();
        rig = holder->addComponent<ChaseCamera>();
        rig->ca = cam;
        w.input().setScreenSize(1280, 720, 96.0f);
        tw.frames(1);
    }
    void TearDown() override { test::resetBattleState(); }

    // One frame with the given touches down (deltas in pixels, y down as the platform reports).
    void touchFrame(std::vector<Touch> touches) {
        w.input().touches() = std::move(touches);
        tw.frames(1);
        w.input().touches().clear();
    }
    void mouseFrame(float x, float dx, float dy) {
        Input& in = w.input();
        in.beginFrame();
        in.setMousePosition(Vec2(x, 300.0f));
        in.beginFrame();
        in.setMouseButton(0, true);
        in.setMousePosition(Vec2(x + dx, 300.0f + dy));
        tw.frames(1);
        in.setMouseButton(0, false);
        in.beginFrame();
    }
    Vec3 angles() const { return holder->transform().eulerAngles(); }

    test::TestWorld tw;
    World& w = tw.world;
    GameObject* holder = nullptr;
    GameObject* cam = nullptr;
    ChaseCamera* rig = nullptr;
};

Touch finger(int id, Vec2 delta, bool overUI) {
    Touch t;
    t.fingerId = id;
    t.deltaPosition = delta;
    t.phase = TouchPhase::Moved;
    t.beganOverUI = overUI;
    return t;
}

TEST_F(CameraSwipeTest, FreeFingersTurnTheRigAndFingersOnTheHudDoNot) {
    // One inch right (96 px at 96 dpi): 1 × 500 × 1 × 0.02 = 10 degrees of yaw.
    touchFrame({finger(0, {96.0f, 0.0f}, false)});
    EXPECT_NEAR(angles().y, 10.0f, 1e-3f);
    EXPECT_TRUE(rig->swiping());

    // Only the joystick held: nothing turns and the flag keeps its value.
    touchFrame({finger(1, {96.0f, 0.0f}, true)});
    EXPECT_NEAR(angles().y, 10.0f, 1e-3f);
    EXPECT_TRUE(rig->swiping());

    // Two free fingers turn it twice; dragging up looks up (pitch falls), without a limit.
    touchFrame({finger(0, {0.0f, -96.0f}, false), finger(2, {0.0f, -96.0f}, false)});
    EXPECT_NEAR(wrapSigned(angles().x), -20.0f, 1e-3f);
    for (int i = 0; i < 6; ++i) touchFrame({finger(0, {0.0f, -96.0f}, false)});
    EXPECT_NEAR(wrapSigned(angles().x), -80.0f, 1e-2f);

    // The sensitivity preference scales the gain.
    Prefs::setFloat("Senstivity", 0.5f);
    const float before = angles().y;
    touchFrame({finger(0, {96.0f, 0.0f}, false)});
    EXPECT_NEAR(angles().y - before, 5.0f, 1e-2f);
    Prefs::deleteKey("Senstivity");

    // A frame with no touch and no mouse ends the swipe.
    tw.frames(1);
    EXPECT_FALSE(rig->swiping());
}

TEST_F(CameraSwipeTest, MouseDragsTurnOnlyInTheMiddleHalfWithTheStickCentred) {
    struct Case {
        const char* what;
        float x;
        float horizontal;
        bool turns;
    };
    const Case cases[] = {
        {"left quarter edge", 320.0f, 0.0f, false},  // ⌊1280 / 4⌋ = 320: strictly inside only
        {"just inside", 321.0f, 0.0f, true},
        {"right quarter edge", 960.0f, 0.0f, false},
        {"stick off centre", 640.0f, 0.01f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.input().autopilotActive = c.horizontal != 0.0f;
        w.input().autopilotStick = Vec2(c.horizontal, 0.0f);
        const float before = angles().y;
        mouseFrame(c.x - 12.8f, 12.8f, 0.0f);  // 1 % of the width
        // 0.01 × 500 × 1 × 1280 × 0.017453292 × 0.02 degrees
        const float expected = c.turns ? 0.01f * 500.0f * 1280.0f * 0.017453292f * 0.02f : 0.0f;
        EXPECT_NEAR(wrapSigned(angles().y - before), expected, 1e-3f);
        EXPECT_EQ(rig->swiping(), c.turns);
    }
}

TEST_F(CameraSwipeTest, SwipeGainUsesThePhysicsStepNotTheFrameTime) {
    tw.frameSeconds = 1.0f / 30.0f;
    touchFrame({finger(0, {96.0f, 0.0f}, false)});
    EXPECT_NEAR(angles().y, 10.0f, 1e-3f);
    w.clock().fixedDeltaTime = 0.01f;
    touchFrame({finger(0, {96.0f, 0.0f}, false)});
    EXPECT_NEAR(angles().y, 15.0f, 1e-3f);
}

TEST_F(CameraSwipeTest, OutOfPlayTheRigCirclesWithGameTimeAndTheCameraGlidesOut) {
    BattleManager::CurrentPlayMode = 1;
    w.clock().timeScale = 0.0f;
    const Vec3 start = cam->transform().localPosition();
    tw.frames(1);
    EXPECT_NEAR(wrapSigned(angles().y), 0.0f, 1e-5f) << "frozen time: no circling";
    const Vec3 once = slerp(start, Vec3(0.0f, 300.0f, -600.0f), 0.05f);
    EXPECT_LT(glm::length(cam->transform().localPosition() - once), 1e-3f);
    tw.frames(200);
    EXPECT_LT(glm::length(cam->transform().localPosition() - Vec3(0.0f, 300.0f, -600.0f)), 1.0f);

    BattleManager::CurrentPlayMode = 3;
    w.clock().timeScale = 0.2f;
    tw.frames(60);  // one real second at 0.2: 8 degrees
    EXPECT_NEAR(angles().y, 8.0f, 1e-2f);

    BattleManager::CurrentPlayMode = 0;
    tw.frames(300);
    EXPECT_LT(glm::length(cam->transform().localPosition() - Vec3(0.0f, 15.0f, -50.0f)), 0.1f);
}

// The rig following a real aircraft of the test battle scene.
class CameraFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetBattleState();
        content::registerGameContent();
        ProgressStore::write(content::defaultRecord());
        s = test::buildBattleTestScene(w);
        plane = s.plane();
        view = s.cam->getComponent<Camera>();
        tw.seconds(2.4);  // control handed over: play mode 0
        w.input().autopilotActive = true;
    }
    void TearDown() override { test::resetBattleState(); }
    Vec3 rigAngles() const { return s.holder->transform().eulerAngles(); }

    test::TempDataDir dir;
    test::TestWorld tw;
    World& w = tw.world;
    test::BattleTestScene s;
    PlaneController* plane = nullptr;
    Camera* view = nullptr;
};

TEST_F(CameraFollowTest, LevelFollowTakesTheHeadingButNotThePitchOrBank) {
    w.input().autopilotStick = Vec2(1.0f, 1.0f);  // climbing right turn
    view->fieldOfView = 60.0f;
    s.cam->transform().setLocalEulerAngles(Vec3(30.0f, 0.0f, 0.0f));
    tw.frames(100);
    EXPECT_NEAR(view->fieldOfView, 40.0f + 20.0f * std::pow(0.972f, 100.0f), 1e-3f);
    EXPECT_NEAR(view->fieldOfView, 41.17f, 0.02f);

    tw.frames(200);
    const Vec3 planeAngles = plane->transform().eulerAngles();
    EXPECT_GT(std::abs(wrapSigned(planeAngles.x)), 5.0f);
    EXPECT_NEAR(wrapSigned(rigAngles().x), 0.0f, 1.5f);
    EXPECT_NEAR(wrapSigned(rigAngles().z), 0.0f, 1.5f);
    // The heading turns t = 0.05 x handling degrees a frame and each frame closes 5 % of the
    // gap, so the rig trails by the steady lag e = 0.95 (e + t) = 19 t degrees (11.4 at
    // handling 12). It runs after the aircraft's control step although it was created
    // first; otherwise it would trail by a further frame's turn.
    const float turn = plane->intensity * 0.05f;
    EXPECT_NEAR(wrapSigned(rigAngles().y - planeAngles.y), -19.0f * turn, 0.05f);
    EXPECT_NEAR(s.cam->transform().localEulerAngles().x, 18.0f, 0.01f);
    EXPECT_EQ(s.holder->transform().position(), plane->transform().position());
}

TEST_F(CameraFollowTest, BombAimingViewOnlyWithALowThrowMultiplier) {
    w.input().autopilotB0 = true;
    plane->bomb0ThrowMultiplier = 4.0f;
    tw.frames(1);
    const Quat held = s.holder->transform().rotation();
    tw.frames(30);
    EXPECT_EQ(view->fieldOfView, 40.0f);
    EXPECT_EQ(s.holder->transform().rotation(), held);

    plane->bomb0ThrowMultiplier = 2.0f;
    tw.frames(300);
    EXPECT_NEAR(view->fieldOfView, 60.0f, 0.01f);
    EXPECT_NEAR(s.cam->transform().localEulerAngles().x, 30.0f, 0.01f);
    EXPECT_GT(wrapSigned(rigAngles().x), 30.0f) << "swung down to watch the drop";

    // Released: the level follow takes over again.
    w.input().autopilotB0 = false;
    tw.frames(300);
    EXPECT_NEAR(view->fieldOfView, 40.0f, 0.01f);
    EXPECT_NEAR(wrapSigned(rigAngles().x), 0.0f, 1.0f);
}

TEST_F(CameraFollowTest, OutOfPlayTheRigDriftsTowardTheAircraft) {
    s.gm->ChangePlayMode(1);
    const Vec3 rig = s.holder->transform().position();
    plane->transform().setPosition(rig + Vec3(100.0f, 0.0f, 0.0f));
    const Vec3 target = plane->transform().position();
    const Quat turned = s.holder->transform().rotation();
    tw.frames(1);
    EXPECT_LT(glm::length(s.holder->transform().position() - slerp(rig, target, 0.01f)), 1e-3f);
    EXPECT_LT(angle(s.holder->transform().rotation(), turned), 1e-3f) << "paused: no follow, no circling";
}

TEST_F(CameraFollowTest, ResetOnLoadTurnsOnlyFivePercent) {
    s.holder->transform().setRotation(euler(0.0f, 90.0f, 0.0f));
    plane->transform().setRotation(identityQuat());
    const Quat from = s.holder->transform().rotation();
    s.rig->ResetonLoad();
    const Quat expected = slerp(from, euler(5.0f, 0.0f, 0.0f), 0.05f);
    EXPECT_LT(angle(s.holder->transform().rotation(), expected), 1e-3f);
    EXPECT_NEAR(rigAngles().y, 85.5f, 0.1f);
}

}  // namespace
