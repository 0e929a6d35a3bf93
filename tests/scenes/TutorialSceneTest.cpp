// The tutorial as it ships: the real tutorial scene (content, HUD, physics) loaded the way
// the app loads it. It is finished by both autopilot personas and by a pilot who reads
// nothing but the hint; it cannot be lost; nothing shoots before the missile lesson; its skip, its keys and
// its restart behave on every panel and during the fade; and no text of its stands over
// another at 16:9 or upright.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "aircraft/PlaneController.h"
#include "combat/AntiAircraftLauncher.h"
#include "combat/Missile.h"
#include "content/DefaultRecord.h"
#include "core/Input.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/Time.h"
#include "core/UI.h"
#include "mission/BattleManager.h"
#include "progress/ProgressStore.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleScene.h"
#include "scenes/StartMenuScene.h"
#include "scenes/ThreatTemplates.h"
#include "scenes/TutorialGuide.h"
#include "scenes/TutorialScene.h"
#include "support/BattleFixture.h"
#include "support/ContentBattle.h"
#include "support/PhysicsWorld.h"
#include "tutorial/Ring.h"
#include "tutorial/RingCourse.h"
#include "tutorial/TutorialManager.h"

using namespace sr;

namespace {

// Public: the tables' cases drive the fixture from their lambdas.
class TutorialSceneTest : public test::BattleStateFixture {
public:
    // The preferences are wiped and a default record is stored before any scene loads, so load()
    // reads its starting money from a known record.
    void SetUp() override {
        BattleStateFixture::SetUp();
        Prefs::deleteAll();
        ProgressStore::write(content::defaultRecord());
        TutorialManager::PlayersProgressInTutorial = 0;
    }
    // The persona is static and the autopilot test changes it, so it is put back here or it would
    // carry over into later tests.
    void TearDown() override {
        TutorialManager::PlayersProgressInTutorial = 0;
        scenes::Autopilot::persona = scenes::Autopilot::Persona::Expert;
        BattleStateFixture::TearDown();
    }

    // The tutorial scene, with the battle and a start menu that only says it was loaded. A
    // table's case starts from scratch: the program-wide state its last case left goes too.
    void load(int seed, int width = 1280, int height = 720) {
        test::resetBattleState();
        TutorialManager::PlayersProgressInTutorial = 0;
        Time::setTimeScale(1.0f);
        // Seeded before the scene is built, so that random draws made while building repeat from
        // run to run.
        Random::initState(seed);
        World& w = pw.world;
        w.input().setScreenSize(width, height);
        w.registerScene(0, [](World& world) { world.create("StartMenu"); });
        w.registerScene(1, [](World& world) { scenes::buildBattleScene(world); });
        w.registerScene(scenes::kTutorialScene, [](World& world) { scenes::buildTutorialScene(world); });
        w.loadSceneNow(scenes::kTutorialScene);
        // The baseline for the money checks, read from the saved record once the scene has loaded.
        startMoney = ProgressStore::read().TotalMoney;
    }

    // Looked up afresh on each call and not kept, because a restart or an exit replaces the scene
    // and a stored pointer would dangle. Null when the scene has no tutorial, as after an exit to
    // the menu.
    TutorialManager* tutorial() {
        GameObject* go = pw.world.find("tutManager");
        return go ? go->getComponent<TutorialManager>() : nullptr;
    }
    PlaneController* plane() {
        GameObject* go = pw.world.findWithTag("Player");
        return go ? go->getComponent<PlaneController>() : nullptr;
    }
    // Needs a loaded battle: the instance is dereferenced without a check.
    BattleManager& gm() { return *BattleManager::instance.get(); }
    bool shown(const char* name) {
        GameObject* go = pw.world.find(name);
        return go && go->activeInHierarchy();
    }

    // A frame with no one at the controls.
    void idle(int n = 1) {
        // Sixty of these frames make one second of play, so idle(90) is 1.5 s. Each one opens a
        // new input frame first, as a real frame would.
        for (int i = 0; i < n; ++i) {
            pw.world.input().beginFrame();
            pw.world.frame(pw.frameSeconds);
        }
    }
    // Takes two frames, one with the key down and one with it up, so that pressing the same key
    // again later counts as a new press.
    void press(const char* key) {
        Input& in = pw.world.input();
        in.beginFrame();
        in.setKey(key, true);
        pw.world.frame(pw.frameSeconds);
        in.beginFrame();
        in.setKey(key, false);
        pw.world.frame(pw.frameSeconds);
    }
    // Clicks the button directly, with no pointer position involved. When the lookup gives no
    // button nothing happens, so the pause and defeat cases also call skip() themselves.
    void clickSkip() {
        if (GameObject* go = pw.world.find("TutorialSkip")) go->getComponent<UIButton>()->click();
    }

    // Runs idle frames until the script shows `step`, passing each lesson as a player would
    // have: the rings flown, the targets gone, the missile gone.
    void advanceTo(int step) {
        // Gives up after 7200 frames, two minutes of play. ASSERT and FAIL leave only this helper
        // and not the test that called it, so a caller still runs on after a failure here.
        for (int frame = 0; frame < 60 * 120; ++frame) {
            TutorialManager* tm = tutorial();
            ASSERT_NE(tm, nullptr);
            // Tested before the shortcuts below, so the lesson asked for is reached untouched:
            // advanceTo(kBombStep) passes the rings but leaves the bombing targets standing for
            // the caller to inspect.
            if (tm->step() >= step) return;
            // Stands in for flying the rings: the flag goes from 0 to 1 when they are done, which
            // is also what the hint test waits for.
            if (tm->step() == TutorialManager::kRingStep) TutorialManager::PlayersProgressInTutorial = 1;
            if (tm->step() == TutorialManager::kBombStep)
                for (GameObject* e : pw.world.findAllWithTag("Enemy")) pw.world.despawn(e);
            if (tm->step() == TutorialManager::kMissileStep)
                if (GameObject* m = pw.world.find("Missil_03(Clone)")) pw.world.destroy(m);
            idle();
        }
        FAIL() << "the script never reached step " << step;
    }

    test::PhysicsWorld pw;
    int startMoney = 0;
};

// What must hold on every frame of the lessons, whoever flies.
struct LessonWatch {
    // The flags only ever go from false to true, so one bad frame is remembered until the end of
    // the flight.
    bool defeated = false;
    bool firedEarly = false;
    bool hurtUnseen = false;
    // Starts at 1,073,741,824 so that the first ordinary total read takes its place.
    int lowestMoney = 1 << 30;
    int ringsLowOrOutOfReach = 0;
    // Ids of the rings already judged; its size is also the count of rings that appeared.
    std::vector<ObjectId> ringsSeen;

    void check(World& w, TutorialManager& tm, const RingCourse::Flight* lastFlight) {
        // Once the lessons are over nothing more is recorded, since the battle that follows may
        // shoot, hurt and cost as usual.
        if (!tm.running()) return;
        // Play mode 2 is defeat, the mode that brings up the defeat panel.
        defeated = defeated || BattleManager::CurrentPlayMode == 2;
        // Before the missile lesson even a launcher standing ready counts as a failure, not just a
        // missile in the air.
        if (tm.step() < TutorialManager::kMissileStep)
            firedEarly = firedEarly || !AntiAircraftLauncher::active(w).empty() || !Missile::inFlight(w).empty();
        GameObject* health = w.find("HealthIndicator");
        GameObject* plane = w.findWithTag("Player");
        const auto* pc = plane ? plane->getComponent<PlaneController>() : nullptr;
        // Damage counts as unseen when health is below the maximum while the indicator is absent
        // or hidden.
        if (pc && PlaneController::Health < pc->maxHealth() && !(health && health->activeInHierarchy()))
            hurtUnseen = true;
        if (const BattleManager* gm = BattleManager::instance.get())
            lowestMoney = std::min(lowestMoney, gm->progress.TotalMoney);
        // Each ring as it appears: clear of the ground and within reach of where the
        // aircraft was when it was placed.
        for (Ring* r : Ring::live(w)) {
            const ObjectId id = r->gameObject().id();
            // Each ring is judged once, on the first check that sees it. On later frames the
            // aircraft has moved on, and a height that was within reach at placement could look
            // wrong.
            if (std::find(ringsSeen.begin(), ringsSeen.end(), id) != ringsSeen.end()) continue;
            ringsSeen.push_back(id);
            const Vec3 q = r->transform().position();
            // The hundredth allows for rounding in a ring placed exactly at the lowest permitted
            // height.
            bool bad = q.y < RingCourse::lowest(&TutorialManager::groundAt, q.x, q.z) - 0.01f;
            if (lastFlight) {
                // The distance is measured on the ground plane alone; the height difference is
                // then held against what the aircraft can gain or lose over that distance. With no
                // earlier flight given, only the ground clearance is checked.
                const float d = glm::length(Vec2(q.x - lastFlight->position.x, q.z - lastFlight->position.z));
                bad = bad || std::abs(q.y - lastFlight->position.y) > RingCourse::reach(*lastFlight, d);
            }
            if (bad) ++ringsLowOrOutOfReach;
        }
    }
};

// Packs the aircraft's state into the form RingCourse reckons with. The pitch comes from the
// controller's intensity and not from the transform, and the ceiling is twice maxHeight.
RingCourse::Flight flightOf(const PlaneController& pc) {
    RingCourse::Flight f;
    f.position = pc.transform().position();
    f.yawDeg = pc.transform().eulerAngles().y;
    f.pitchDeg = pc.intensity;
    f.ceiling = 2.0f * pc.maxHeight;
    return f;
}

// Flies the whole tutorial with each persona on two seeds, watching the rules of LessonWatch as it
// goes, then checks what was saved and that the battle was handed over.
TEST_F(TutorialSceneTest, BothAutopilotsFinishTheTutorialWithoutLosingOrSpendingAnything) {
    using Persona = scenes::Autopilot::Persona;
    struct Flight {
        Persona persona;
        int seed;
    };
    const Flight flights[] = {{Persona::Expert, 12345}, {Persona::Expert, 3}, {Persona::Human, 12345}, {Persona::Human, 8}};
    for (const Flight& f : flights) {
        SCOPED_TRACE(std::string(scenes::Autopilot::personaName(f.persona)) + ", seed " + std::to_string(f.seed));
        // Set before load() so that the scene is built with the right pilot already chosen.
        scenes::Autopilot::persona = f.persona;
        load(f.seed);
        LessonWatch watch;
        RingCourse::Flight last;
        int frame = 0;
        // The loop may run to 14,400 passes but the test accepts fewer than 12,000; the room
        // between lets a slow flight end normally and still be reported as slow.
        for (; frame < 60 * 240 && tutorial()->running(); ++frame) {
            // Taken before the frames are run, because a ring that appears in them was placed from
            // where the aircraft was then. If the aircraft is missing, the last known flight is
            // kept.
            if (PlaneController* pc = plane()) last = flightOf(*pc);
            test::autopilotFrames(pw);
            watch.check(pw.world, *tutorial(), &last);
        }
        EXPECT_FALSE(tutorial()->running()) << "still on step " << tutorial()->step();
        EXPECT_LT(frame, 60 * 200);
        EXPECT_EQ(Prefs::getInt("Level", 0), 2);
        EXPECT_EQ(Prefs::getInt("TutorialDone", 0), 1);
        EXPECT_EQ(BattleManager::retries, 3);
        EXPECT_FALSE(watch.defeated);
        EXPECT_FALSE(watch.firedEarly);
        EXPECT_FALSE(watch.hurtUnseen);
        EXPECT_GE(watch.lowestMoney, startMoney);
        EXPECT_EQ(watch.ringsSeen.size(), 5u);
        EXPECT_EQ(watch.ringsLowOrOutOfReach, 0);
        // Handed over, the battle is an ordinary one again.
        EXPECT_FALSE(gm().practice);
        // The lesson box must be gone and the chances shown, the reverse of what the player sees
        // during practice.
        EXPECT_FALSE(shown("TutorialText"));
        EXPECT_TRUE(shown("chanceIndicator"));
        // Destroying an object can be left pending, so a ring may still be listed; it passes if it
        // is already on its way out.
        EXPECT_TRUE(Ring::live(pw.world).empty() || Ring::live(pw.world)[0]->gameObject().destroyPending());
    }
}

// A pilot who reads the hint line and nothing else, with a player's reaction time: each
// word it says is a stick movement.
TEST_F(TutorialSceneTest, FlyingByTheHintAlonePassesEveryRing) {
    // Two seeds give two different courses of draws, each flown from a fresh load with at most 150
    // s to pass the rings.
    for (int seed : {12345, 21}) {
        SCOPED_TRACE(seed);
        load(seed);
        Vec2 stick(0.0f);
        int frame = 0;
        for (; frame < 60 * 150 && TutorialManager::PlayersProgressInTutorial == 0; ++frame) {
            // Between looks the stick keeps its last position for 18 frames, 0.3 s, which is the
            // pilot's reaction time.
            if (frame % 18 == 0) {  // looks at the hint about three times a second
                const scenes::TutorialGuide* guide = scenes::TutorialGuide::find(pw.world);
                const std::string hint = guide ? guide->cue().hint : "";
                const auto says = [&](const char* w) { return hint.find(w) != std::string::npos; };
                // Starts from neutral and lets later words override earlier ones. "circle to
                // climb" sets a right turn through "circle" and nose up through "climb", while
                // "fly on" comes after the turns and cancels them.
                stick = Vec2(0.0f);
                if (says("turn left")) stick.x = -0.6f;
                if (says("turn right") || says("behind you")) stick.x = 0.6f;
                if (says("circle")) stick.x = 0.6f;
                if (says("fly on")) stick.x = 0.0f;
                // Stick up is nose up, as the default (not inverted) pitch has it.
                if (says("climb")) stick.y = 0.7f;
                if (says("dive") || says("circle down")) stick.y = -0.7f;
            }
            Input& in = pw.world.input();
            // The input frame is opened first and the stick is given again on every frame,
            // including those where the hint was not read.
            in.beginFrame();
            in.autopilotActive = true;
            in.autopilotStick = stick;
            pw.world.frame(pw.frameSeconds);
        }
        EXPECT_EQ(TutorialManager::PlayersProgressInTutorial, 1) << "rings left: " << tutorial()->LoopsTakenTrigger;
        EXPECT_EQ(tutorial()->crashes(), 0);
    }
}

// Tests the hint without flying, by calling TutorialGuide's functions with made-up positions; no
// scene is loaded.
TEST_F(TutorialSceneTest, TheHintTellsWhereTheRingIs) {
    struct Case {
        const char* name;
        Vec3 offset;  // ring from the aircraft, heading +z
        const char* says;
    };
    const Case cases[] = {
        {"level and ahead", {0, 0, 120}, "straight ahead, hold your height"},
        {"clearly above", {0, 15, 120}, "straight ahead, climb"},
        {"below", {0, -15, 120}, "straight ahead, dive"},
        {"steeper than the nose climbs", {0, 40, 60}, "circle to climb"},
        {"to the right", {90, 0, 90}, "turn right"},
        {"to the left", {-90, 0, 90}, "turn left"},
        {"behind", {5, 0, -100}, "behind you"},
    };
    // One just off the wing, inside the tightest turn: turning in would circle it for ever.
    EXPECT_TRUE(scenes::TutorialGuide::insideTurn(Vec3(0), 0.0f, Vec3(15, 0, 5), 21.0f));
    // Still 15 to the side, but 80 ahead in place of 5, so a normal turn can reach it.
    EXPECT_FALSE(scenes::TutorialGuide::insideTurn(Vec3(0), 0.0f, Vec3(15, 0, 80), 21.0f));
    // With the last argument true the hint says to fly on, although a ring at a bearing of 70
    // degrees would otherwise call for a turn.
    EXPECT_NE(scenes::TutorialGuide::ringHint(16, 70, 0, 10, true).find("fly on"), std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The aircraft stands away from the origin so that a mix-up of absolute and relative
        // positions would show. An offset of (0, 15, 120) is 7.1 degrees up and reads as a climb;
        // (0, 40, 60) is 33.7 degrees and calls for circling.
        const Vec2 be = scenes::TutorialGuide::bearingAndElevation(Vec3(270, 100, 20), 0.0f, Vec3(270, 100, 20) + c.offset);
        const std::string hint = scenes::TutorialGuide::ringHint(glm::length(c.offset), be.x, be.y, 10.0f);
        EXPECT_NE(hint.find(c.says), std::string::npos) << hint;
    }
    // A banked, pitched aircraft reads the same: the hint goes by its heading and the horizon.
    const Vec2 be = scenes::TutorialGuide::bearingAndElevation(Vec3(0), 90.0f, Vec3(120, 15, 0));
    // Heading 90 looks along +x, so the point at (120, 15, 0) is dead ahead: bearing 0 and
    // elevation atan2(15, 120), about 7.1 degrees.
    EXPECT_NEAR(be.x, 0.0f, 0.01f);
    EXPECT_NEAR(be.y, std::atan2(15.0f, 120.0f) * kRad2Deg, 0.01f);
}

// However the flight goes wrong, the lessons go on: no defeat, no retry, no money.
TEST_F(TutorialSceneTest, TheLessonsCannotBeLost) {
    // Each mishap gets the whole fixture, so it can move the aircraft, damage it or drain it.
    struct Case {
        const char* name;
        std::function<void(TutorialSceneTest&)> mishap;
    };
    const Case cases[] = {
        {"into the ground",
         [](TutorialSceneTest& t) {
             // Three units under the terrain at the same x and z, so only the height makes it a
             // crash.
             PlaneController* pc = t.plane();
             const Vec3 p = pc->transform().position();
             pc->transform().setPosition(Vec3(p.x, TutorialManager::groundAt(p.x, p.z) - 3.0f, p.z));
         }},
        {"into the water",
         [](TutorialSceneTest& t) {
             const Vec3 p = t.plane()->transform().position();
             t.plane()->transform().setPosition(Vec3(p.x, -1.0f, p.z));
         }},
        {"a hit that would destroy it", [](TutorialSceneTest& t) { t.plane()->DecrementHealth(500.0f, "missile"); }},
        {"the tank runs dry", [](TutorialSceneTest& t) { t.plane()->fuel = 0.001f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(12345);
        advanceTo(TutorialManager::kRingStep);
        // Kept to prove that the same aircraft is put back at the start; a new one would have
        // another id.
        const ObjectId aircraft = plane()->gameObject().id();
        c.mishap(*this);
        // Runs 2.5 s, enough for the crash and the return. The limit on z further down allows for
        // the flight since then: 20 + 150 * 13 / 60 + 1 = 53.5.
        idle(150);
        // Exactly one, so a mishap that lasts several frames must not be counted again on each.
        EXPECT_EQ(tutorial()->crashes(), 1);
        EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
        EXPECT_EQ(BattleManager::retries, 3);
        // The running total and the saved record are checked apart, as a loss could reach either
        // one.
        EXPECT_EQ(gm().progress.TotalMoney, startMoney);
        EXPECT_EQ(ProgressStore::read().TotalMoney, startMoney);
        ASSERT_NE(plane(), nullptr);
        EXPECT_EQ(plane()->gameObject().id(), aircraft);
        EXPECT_EQ(PlaneController::Health, plane()->maxHealth());
        EXPECT_EQ(BattleStats::battles.back().outcome, "running");
        // Back at the start, with the ring it was after ahead of it again.
        EXPECT_LT(plane()->transform().position().z, 20.0f + 150 * 13.0f / 60.0f + 1.0f);
        GameObject* ring = tutorial()->nextRing();
        ASSERT_NE(ring, nullptr);
        EXPECT_GT(ring->transform().position().z, plane()->transform().position().z + 100.0f);
        EXPECT_EQ(tutorial()->step(), TutorialManager::kRingStep);
    }
}

TEST_F(TutorialSceneTest, TheBombingTargetsStandApartOnLandInReachAndCannotShoot) {
    // The targets are placed relative to the flight, so the second case starts near the edge and
    // points outwards, where placing them straight ahead would put them outside.
    struct Case {
        const char* name;
        Vec3 at;  // where the aircraft is when the lesson begins (heading east)
        float yaw;
    };
    const Case cases[] = {
        {"as flown", Vec3(0.0f), 0.0f},
        {"heading out of the play area", Vec3(740.0f, 120.0f, 0.0f), 90.0f},
    };
    for (const Case& c : cases) {
        for (int seed : {12345, 4, 9}) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            load(seed);
            // Stops short of the bombing lesson so that the aircraft can be moved before the
            // targets are placed.
            advanceTo(3);
            // A position of zero means leave the aircraft where its flight took it.
            if (glm::length(c.at) > 0.0f) {
                plane()->transform().setPosition(c.at);
                plane()->transform().setRotation(euler(0.0f, c.yaw, 0.0f));
            }
            advanceTo(TutorialManager::kBombStep);
            idle();
            const std::vector<GameObject*> targets = pw.world.findAllWithTag("Enemy");
            ASSERT_EQ(targets.size(), 3u);
            for (std::size_t i = 0; i < targets.size(); ++i) {
                const Vec3 q = targets[i]->transform().position();
                // The play area is a square, so the larger of |x| and |z| is compared and not the
                // distance from the centre.
                EXPECT_LE(std::max(std::abs(q.x), std::abs(q.z)), RingCourse::kPlayArea);
                EXPECT_GT(q.y, 0.0f) << "in the water";
                EXPECT_TRUE(targets[i]->getComponentsInChildren<AntiAircraftLauncher>(true).empty());
                // Compares each target with those before it, so three targets give three pairs,
                // each tested once.
                for (std::size_t j = 0; j < i; ++j)
                    EXPECT_GE(glm::length(q - targets[j]->transform().position()), 40.0f) << "on another's pad";
            }
        }
    }
}

TEST_F(TutorialSceneTest, AHitCostsNothingAndShowsTheHealth) {
    load(12345);
    advanceTo(TutorialManager::kRingStep);
    EXPECT_FALSE(shown("HealthIndicator"));
    // Unlike the 500 in the mishap cases, 13 is meant to hurt the aircraft without destroying it.
    plane()->DecrementHealth(13.0f, "missile");
    idle();
    EXPECT_EQ(gm().progress.TotalMoney, startMoney);
    EXPECT_TRUE(shown("HealthIndicator"));
}

// Issue 29's faults around the tutorial, end to end.
TEST_F(TutorialSceneTest, SkipKeysAndRestartOnEveryPanelAndDuringTheFade) {
    // Each case begins with a fresh load at step zero and drives the fixture itself; its own
    // checks are inside the lambda.
    struct Case {
        const char* name;
        std::function<void(TutorialSceneTest&)> run;
    };
    const Case cases[] = {
        {"skip during the exit fade",
         [](TutorialSceneTest& t) {
             t.advanceTo(TutorialManager::kRingStep);
             // Exit starts a fade and the skip lands ten frames into it. The menu must still come
             // up, and Level must stay at 1, where a skip that counted would have made it 2.
             t.gm().runCommand("Exit");
             t.idle(10);
             t.clickSkip();
             t.idle(70);
             EXPECT_NE(t.pw.world.find("StartMenu"), nullptr) << "the fade never reached the menu";
             EXPECT_EQ(Prefs::getInt("Level", 0), 1);
         }},
        {"the script's last wait ends inside the fade",
         [](TutorialSceneTest& t) {
             t.advanceTo(13);
             // Leaves 0.5 s of the wait, about 30 frames, so it runs out well inside the 70 frames
             // given to the fade.
             t.idle(90);  // 1.5 of the step's 2 s
             t.gm().runCommand("Exit");
             t.idle(70);
             EXPECT_NE(t.pw.world.find("StartMenu"), nullptr) << "the fade never reached the menu";
             EXPECT_EQ(Prefs::getInt("Level", 0), 1);
         }},
        {"skip on the defeat panel",
         [](TutorialSceneTest& t) {
             t.advanceTo(TutorialManager::kRingStep);
             // Forces the defeat panel directly, without needing a real loss. Afterwards neither
             // the button nor a direct skip() may end the tutorial or change the mode.
             t.gm().ChangePlayMode(2);
             EXPECT_FALSE(t.shown("TutorialSkip"));
             t.clickSkip();
             t.tutorial()->skip();  // nor by any other way
             t.idle(120);
             EXPECT_EQ(Prefs::getInt("Level", 0), 1);
             EXPECT_EQ(BattleManager::CurrentPlayMode, 2);
             EXPECT_TRUE(t.tutorial()->running());
         }},
        {"skip on the pause panel",
         [](TutorialSceneTest& t) {
             t.advanceTo(TutorialManager::kRingStep);
             t.gm().runCommand("Pause");
             EXPECT_FALSE(t.shown("TutorialSkip"));
             t.clickSkip();
             t.tutorial()->skip();
             t.idle(30);
             EXPECT_EQ(Prefs::getInt("Level", 0), 1);
             EXPECT_TRUE(t.tutorial()->running());
         }},
        {"skip in flight",
         [](TutorialSceneTest& t) {
             t.advanceTo(TutorialManager::kRingStep);
             t.clickSkip();
             // Long enough for the skip to finish; this is the one case where Level must move on
             // to 2, with the battle in normal play.
             t.idle(200);
             EXPECT_EQ(Prefs::getInt("Level", 0), 2);
             EXPECT_FALSE(t.tutorial()->running());
             EXPECT_EQ(BattleManager::CurrentPlayMode, 0);
         }},
        {"item keys before their buttons show",
         [](TutorialSceneTest& t) {
             t.advanceTo(TutorialManager::kRingStep);
             // One of each item makes a sum of 4. Four key presses that are ignored leave 4; four
             // that each spend one leave 0, as checked after the buttons appear.
             BattleManager::nuclearBombs = BattleManager::splitBombs = 1;
             BattleManager::flareSalvos = BattleManager::repairKits = 1;
             for (const char* key : {"1", "2", "g", "r"}) t.press(key);
             EXPECT_EQ(BattleManager::nuclearBombs + BattleManager::splitBombs + BattleManager::flareSalvos +
                           BattleManager::repairKits,
                       4);
             t.advanceTo(5);  // the extra weapons are shown
             t.idle();
             for (const char* key : {"1", "2", "g", "r"}) t.press(key);
             EXPECT_EQ(BattleManager::nuclearBombs + BattleManager::splitBombs + BattleManager::flareSalvos +
                           BattleManager::repairKits,
                       0);
         }},
        {"restart starts the tutorial over for free",
         [](TutorialSceneTest& t) {
             t.advanceTo(TutorialManager::kBombStep);
             // An amount unlike the default shows whether the restart keeps the items the player
             // had.
             BattleManager::flareSalvos = 2;
             t.gm().runCommand("Pause");
             t.gm().runCommand("Restart");
             // Lets the restart's fade finish, after which tutorial() must find the manager of the
             // newly loaded scene.
             t.idle(70);
             ASSERT_NE(t.tutorial(), nullptr);
             EXPECT_LT(t.tutorial()->step(), TutorialManager::kBombStep);
             EXPECT_EQ(BattleManager::retries, 3);
             EXPECT_EQ(BattleManager::flareSalvos, 2);
             EXPECT_EQ(Prefs::getInt("Level", 0), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(12345);
        c.run(*this);
    }
}

// An object by name, shown or not (the warning's banner blinks).
GameObject* named(World& w, const std::string& name) {
    GameObject* found = nullptr;
    w.forEachObject([&](GameObject& go) {
        // The first object with the name wins; later ones are passed over.
        if (!found && go.name() == name) found = &go;
    });
    return found;
}

// Screen rectangles of the texts that used to stand over each other.
struct Box {
    Rect r;
    // The comparisons are strict, so boxes that only share an edge do not overlap: one from 0 to
    // 10 and one starting at 10 are apart.
    bool overlaps(const Box& o) const {
        return r.x < o.r.x + o.r.w && o.r.x < r.x + r.w && r.y < o.r.y + o.r.h && o.r.y < r.y + r.h;
    }
};

TEST_F(TutorialSceneTest, NoTextStandsOverAnother) {
    for (const std::pair<int, int>& size : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        const int width = size.first, height = size.second;
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        load(12345, width, height);
        World& w = pw.world;
        const auto rect = [&](const char* name) {
            GameObject* go = named(w, name);
            if (!go) {
                // Records the failure and returns an empty box, so the remaining texts are still
                // checked.
                ADD_FAILURE() << name << " not found";
                return Box{};
            }
            return Box{go->getComponent<UIRect>()->screenRect(width, height)};
        };
        idle(30);
        // The welcome: the box greets, the battle's start message waits for the hand-over.
        EXPECT_FALSE(shown("CustomizableText"));
        // Measured once and used for all the checks below, until the panels hide it.
        const Box box = rect("TutorialText");
        // The missile warning's banner and its mark, with the missile behind the aircraft
        // (the mark then goes to the bottom edge, where the box is).
        advanceTo(TutorialManager::kRingStep);
        const Vec3 p = plane()->transform().position();
        // Starts 120 units behind the aircraft and 5 above it, facing the way the aircraft flies,
        // so it is chasing from out of view.
        w.instantiate(scenes::missileTemplate(), p - plane()->transform().forward() * 120.0f + Vec3(0, 5, 0),
                      lookRotation(plane()->transform().forward()));
        idle(2);
        ASSERT_TRUE(shown("ThreatHud Mark"));
        EXPECT_FALSE(rect("ThreatHud Banner").overlaps(box));
        EXPECT_FALSE(rect("ThreatHud Mark").overlaps(box));
        // The ring's mark, for a ring ahead, high, low and behind.
        for (const Vec3 offset : {Vec3(0, 0, 150), Vec3(0, 60, 80), Vec3(40, -60, 60), Vec3(-30, 0, -120)}) {
            // Moves the live ring instead of the aircraft, and takes the aircraft's position anew
            // each time since it flies on between the offsets.
            tutorial()->nextRing()->transform().setPosition(plane()->transform().position() + offset);
            idle();
            // A ring need not have a mark at every position; with none on screen there is nothing
            // to overlap.
            if (!shown("TutorialRingMark")) continue;
            const Box mark = rect("TutorialRingMark");
            EXPECT_FALSE(mark.overlaps(box)) << offset.x << " " << offset.y << " " << offset.z;
            for (const char* other : {"Joystick", "B0", "ThreatHud Banner"}) EXPECT_FALSE(mark.overlaps(rect(other))) << other;
        }
        // The panels' titles: the box and its skip button hide with the in-play HUD.
        gm().runCommand("Pause");
        EXPECT_TRUE(shown("PausePanel Title"));
        EXPECT_FALSE(shown("TutorialText"));
        // Goes straight from the pause to the defeat panel, so the box must stay hidden across the
        // change.
        gm().ChangePlayMode(2);
        EXPECT_TRUE(shown("DefeatPanel Title"));
        EXPECT_FALSE(shown("TutorialText"));
    }
}

TEST_F(TutorialSceneTest, TheMissileWarningClearsTheCommandPostBar) {
    for (const std::pair<int, int>& size : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        const int width = size.first, height = size.second;
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        // This test loads an ordinary battle without load(), so it clears the state and the time
        // scale itself before each screen size.
        test::resetBattleState();
        Time::setTimeScale(1.0f);
        // Kind and level are stored before the battle loads: play mode 0 is a defend battle, which
        // has the friendly health bar tested here.
        Prefs::setInt("Playmode", 0);
        Prefs::setInt("Level", 3);
        Random::initState(5);
        pw.world.input().setScreenSize(width, height);
        test::loadContentBattle(pw.world);
        idle(60 * 3);
        GameObject* post = pw.world.find("FriendlyHealth");
        ASSERT_NE(post, nullptr);
        // Fetched through named() because the banner may be hidden at this moment; its rectangle
        // can be compared all the same, without a missile in flight.
        const Rect banner = named(pw.world, "ThreatHud Banner")->getComponent<UIRect>()->screenRect(width, height);
        for (const char* name : {"FriendlyHealth", "FriendlyHealth Label"}) {
            const Rect r = pw.world.find(name)->getComponent<UIRect>()->screenRect(width, height);
            EXPECT_FALSE(Box{banner}.overlaps(Box{r})) << name;
        }
    }
}

}  // namespace
