/*
 * Loads the content battle on real physics and checks its wiring, pausing, each aircraft's
 * figures, the autopilot's flying and the repeatability of a run. SetUp() writes the default
 * record, which the load turns into aircraft; load() seeds the random generator and builds the
 * scene, and flyFrames() steps it with the autopilot steering. The battle manager, the current
 * health and the play mode are static, so a test that loads more than once resets the battle state
 * before each new world.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content/DefaultRecord.h"
#include "content/ModelLibrary.h"
#include "content/SoundLibrary.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "mission/BattleTestScene.h"
#include "progress/ProgressStore.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleReport.h"
#include "scenes/BattleScene.h"
#include "support/BattleFixture.h"
#include "support/ContentBattle.h"
#include "support/PhysicsWorld.h"
#include "support/TempDataDir.h"

using namespace sr;

namespace {

// The content battle scene on the real physics backend, loaded the way the app loads it.
class BattleSceneTest : public test::BattleStateFixture {
protected:
    // The record must be stored before load() runs, since the aircraft on offer and their figures
    // come from it.
    void SetUp() override {
        BattleStateFixture::SetUp();
        ProgressStore::write(content::defaultRecord());
    }

    // Seeding comes first so that random choices made during loading are repeatable as well as
    // those made in flight.
    void load(test::PhysicsWorld& pw, int seed) {
        Random::initState(seed);
        test::loadContentBattle(pw.world);
    }
    void flyFrames(test::PhysicsWorld& pw, int n) { test::autopilotFrames(pw, n); }
};

// No frame is stepped here, so each check sees the scene exactly as loading left it. That is why
// the aircraft's position can be compared for equality.
TEST_F(BattleSceneTest, SceneIsWiredAsTheBattleExpects) {
    test::PhysicsWorld pw;
    load(pw, 12345);
    World& w = pw.world;

    BattleManager* gm = BattleManager::instance.get();
    ASSERT_NE(gm, nullptr);
    ASSERT_GE(gm->AllSounds.size(), 10u);
    // The order of the sounds counts, not just their presence: slot i must hold the clip that the
    // sound library names for i.
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(gm->AllSounds[static_cast<std::size_t>(i)]->clip);
        EXPECT_EQ(gm->AllSounds[static_cast<std::size_t>(i)]->clip->name, content::SoundLibrary::slotClip(i));
    }
    ASSERT_EQ(gm->Planes.size(), content::defaultRecord().aircraft.size());
    for (TemplateRef t : gm->Planes) EXPECT_EQ(t->tag, "Player");
    // Indexed by play mode: 0 in play, 1 pause, 2 defeat, 3 victory. A battle opens with the first
    // one showing.
    ASSERT_EQ(gm->PlayModeUI.size(), 4u);
    EXPECT_TRUE(gm->PlayModeUI[0]->activeSelf());
    for (auto* ref : {&gm->tempBombExplode, &gm->tempBuildingExplode, &gm->flares, &gm->healthBar})
        EXPECT_NE(*ref, nullptr);
    EXPECT_EQ(gm->itemButtons.size(), 5u);
    EXPECT_FALSE(gm->loadingTips.empty());
    for (auto* bar : {gm->HealthIndicator.get(), gm->EnemyIndicator.get(), gm->FuelIndicator.get(),
                      gm->bomb0Indicator.get()})
        EXPECT_NE(bar, nullptr);

    GameObject* plane = w.findWithTag("Player");
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane, gm->ActivePlane.get());
    EXPECT_EQ(plane->name(), content::ModelLibrary::playerAircraft()[0] + "(Clone)");
    auto* pc = plane->getComponent<PlaneController>();
    EXPECT_EQ(plane->transform().position(), Vec3(250.0f, pc->maxHeight, 20.0f));
    EXPECT_TRUE(pc->instantiatePos);
    EXPECT_TRUE(pc->EngineSound->isPlaying());

    GameObject* cam = w.find("Main Camera");
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->compareTag("MainCamera"));
    EXPECT_NE(cam->getComponent<CameraShake>(), nullptr);
    auto* rig = w.find("cameraHolder")->getComponent<ChaseCamera>();
    // The rig holds the camera and the aircraft, and the aircraft holds the rig; the three links
    // must agree on the same objects.
    EXPECT_EQ(rig->ca.get(), cam);
    EXPECT_EQ(rig->pl.get(), plane);
    EXPECT_EQ(pc->cameraRig.get(), &rig->gameObject());
    EXPECT_NE(w.find("TerrainSystem"), nullptr);
    EXPECT_NE(w.find("CustomizableText"), nullptr);

    // The counts land on the number labels, not on the captions beside them.
    EXPECT_EQ(w.find("chanceIndicator Count")->getComponent<UIText>()->text, "3x");
    EXPECT_EQ(w.find("chanceIndicator")->getComponent<UIText>()->text, "RETRIES");
    EXPECT_EQ(w.find("someLuckyButtons fixPlane Count")->getComponent<UIText>()->text, "1x");
    EXPECT_EQ(w.find("someLuckyButtons fixPlane")->getComponent<UIButton>()->label, "REPAIR");
}

TEST_F(BattleSceneTest, PauseFromTheHudAndFromTheKeyboard) {
    test::PhysicsWorld pw;
    load(pw, 1);
    World& w = pw.world;
    // Long enough for control to be handed over, after which the play mode is 0 and pausing can be
    // tested.
    pw.seconds(2.4);
    ASSERT_EQ(BattleManager::CurrentPlayMode, 0);

    ASSERT_TRUE(UISystem::click(w, "Pause"));
    EXPECT_EQ(BattleManager::CurrentPlayMode, 1);
    ASSERT_TRUE(UISystem::click(w, "Continue"));
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0);

    // beginFrame() opens a new input frame before each change, so the key is seen going down once.
    // The second frame lets it go; without that, the next tap of the same key would not be a new
    // press.
    auto tap = [&](const char* key) {
        w.input().beginFrame();
        w.input().setKey(key, true);
        pw.frames(1);
        w.input().beginFrame();
        w.input().setKey(key, false);
        pw.frames(1);
    };
    tap("escape");
    EXPECT_EQ(BattleManager::CurrentPlayMode, 1);
    // A pause stops scaled time, yet the next tap still has to be noticed, so the HUD's key
    // handling cannot depend on scaled time passing.
    EXPECT_EQ(w.clock().timeScale, 0.0f);
    tap("escape");
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0);

    // The controller's Start button: one toggle per press, however long it is held.
    w.input().controllerPause = true;
    pw.frames(5);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 1);
    // Letting go is not a press, so the battle must stay paused.
    w.input().controllerPause = false;
    pw.frames(1);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 1);
}

TEST_F(BattleSceneTest, EveryAircraftOfTheRecordFlies) {
    const ProgressData record = content::defaultRecord();
    for (std::size_t i = 0; i < record.aircraft.size(); ++i) {
        SCOPED_TRACE(i);
        // Works on a copy, so the selection made for one aircraft does not carry over to the next
        // pass.
        ProgressData r = record;
        r.SelectedPlane = static_cast<int>(i);
        ProgressStore::write(r);
        test::resetBattleState();
        test::PhysicsWorld pw;
        load(pw, 7);
        GameObject* plane = pw.world.findWithTag("Player");
        ASSERT_NE(plane, nullptr);
        EXPECT_EQ(plane->name(), scenes::battleAircraftNames()[i] + "(Clone)");
        auto* pc = plane->getComponent<PlaneController>();
        // Upgrade 0 supplies the speed and upgrade 3 the health; reordering a record's upgrades
        // would break both checks.
        EXPECT_EQ(pc->speed, static_cast<float>(ProgressRecord::statValue(r.aircraft[i].upgrades[0])));
        EXPECT_EQ(PlaneController::Health, static_cast<float>(ProgressRecord::statValue(r.aircraft[i].upgrades[3])));
        const Vec3 start = plane->transform().position();
        pw.seconds(1.0);
        // (speed + 600) × 0.02 units per second, straight ahead.
        const float expected = (pc->speed + 600.0f) * 0.02f;
        // A speed of 400 gives (400 + 600) * 0.02 = 20 units in the second flown, with 1 unit
        // allowed either way.
        EXPECT_NEAR(plane->transform().position().z - start.z, expected, expected * 0.05f);
    }
}

TEST_F(BattleSceneTest, AutopilotHoldsAltitudeAndStaysInThePlayArea) {
    test::PhysicsWorld pw;
    load(pw, 4242);
    GameObject* plane = pw.world.findWithTag("Player");
    auto* pc = plane->getComponent<PlaneController>();
    const float start = pc->maxHeight;
    // The extremes start beyond any real height, so the first sample replaces them. The bank
    // limits start at 0 and move only if the autopilot really leans that way.
    float minY = 1e9f, maxY = -1e9f, maxR = 0.0f, minBank = 0.0f, maxBank = 0.0f;
    for (int s = 0; s < 90; ++s) {
        flyFrames(pw, 60);
        // Checked before the plane pointer is used again, because a lost aircraft would leave it
        // dangling; the assertion ends the test there.
        ASSERT_TRUE(pw.world.findWithTag("Player")) << "lost after " << s << " s";
        const Vec3 p = plane->transform().position();
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        // Distance from the world's origin over the ground; height is left out.
        maxR = std::max(maxR, std::sqrt(p.x * p.x + p.z * p.z));
        const float bank = pw.world.input().autopilotStick.x;
        minBank = std::min(minBank, bank);
        maxBank = std::max(maxBank, bank);
    }
    // The band scales with the starting height: from 100, the aircraft must stay between 85 and
    // 195.
    EXPECT_GT(minY, start - 15.0f);
    EXPECT_LT(maxY, 1.9f * start + 5.0f);
    EXPECT_LT(maxR, 880.0f);
    EXPECT_LT(minBank, -0.2f) << "turns both ways";
    EXPECT_GT(maxBank, 0.2f);
    EXPECT_GT(PlaneController::Health, 0.0f);
}

TEST_F(BattleSceneTest, AutopilotHeadsHomeFromFarOut) {
    test::PhysicsWorld pw;
    // Uses the small test scene instead of the content battle, so the aircraft can be placed by
    // hand.
    auto s = test::buildBattleTestScene(pw.world);
    GameObject* plane = &s.plane()->gameObject();
    plane->transform().setPosition(Vec3(650.0f, 110.0f, 0.0f));
    plane->transform().setRotation(euler(0.0f, 90.0f, 0.0f));  // heading further out
    float farthest = 0.0f, nearest = 1e9f;
    // 3600 single frames, a minute of flight, with the distance taken after every one so that the
    // turning point is not missed.
    for (int i = 0; i < 60 * 60; ++i) {
        flyFrames(pw, 1);
        const Vec3 p = plane->transform().position();
        const float r = std::sqrt(p.x * p.x + p.z * p.z);
        farthest = std::max(farthest, r);
        nearest = std::min(nearest, r);
    }
    EXPECT_LT(farthest, 880.0f) << "turned back before the edge of the play area";
    // Getting inside the resume radius shows that it flew back in, and did not merely circle near
    // the edge.
    EXPECT_LT(nearest, scenes::Autopilot::kResumeRadius);
}

TEST_F(BattleSceneTest, SameSeedSameReport) {
    // Battle state, record and preferences outlive a world, so each run puts them back first.
    // Otherwise the second run would start from what the first left behind and the reports could
    // differ.
    auto run = [&](int seed) {
        test::resetBattleState();
        ProgressStore::write(content::defaultRecord());
        Prefs::deleteAll();
        test::PhysicsWorld pw;
        load(pw, seed);
        flyFrames(pw, 600);
        return scenes::battleReport(pw.world, seed);
    };
    const std::string a = run(99);
    const std::string b = run(99);
    EXPECT_EQ(a, b);
    // These look for exact text, so they also rely on the report being written without spaces
    // after the colons.
    EXPECT_NE(a.find("\"seed\":99"), std::string::npos);
    EXPECT_NE(a.find("\"playMode\":0"), std::string::npos);
    EXPECT_NE(a.find("\"frames\":600"), std::string::npos);
    EXPECT_NE(a.find("\"Player\":1"), std::string::npos);
}

}  // namespace
