/*
 * Runs the same battle with and without a window's extras and compares the outcomes, then checks
 * what the player is shown after a kill, a crash, an empty tank and a hit. Battle state,
 * preferences and the progress record are shared by the whole process, so start() puts them back
 * before it loads a scene into the test's own PhysicsWorld. From there a test steps frames, causes
 * one event directly on a vehicle or the aircraft, and reads the result from the scene's objects
 * by name.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "aircraft/PlaneController.h"
#include "battle/BattleStats.h"
#include "combat/GroundVehicle.h"
#include "content/DefaultRecord.h"
#include "core/HitStop.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/UI.h"
#include "mission/BattleManager.h"
#include "mission/BattleTestScene.h"
#include "progress/ProgressStore.h"
#include "scenes/BattleReport.h"
#include "scenes/CrashCamera.h"
#include "scenes/DamageFeedback.h"
#include "scenes/MoneyPopups.h"
#include "scenes/ResultsCard.h"
#include "scenes/TargetGuidance.h"
#include "support/BattleFixture.h"
#include "support/ContentBattle.h"
#include "support/PhysicsWorld.h"

using namespace sr;

namespace {

// The content battle as a window runs it (presented) or as a headless run does.
class BattlePresentationTest : public test::BattleStateFixture {
protected:
    // Hit stop is process-wide, so one still running when a test ends would otherwise reach the
    // next test.
    void TearDown() override {
        HitStop::clear();
        BattleStateFixture::TearDown();
    }
    // The order matters: level, play mode, record and the presented flag are in place before the
    // load, because the scene is built from them. The seed is set last, so random draws made while
    // loading repeat too. Play mode 0 gives the defend battle.
    static void start(test::PhysicsWorld& pw, bool presented, int seed, int playmode = 1) {
        test::resetBattleState();
        Prefs::deleteAll();
        Prefs::setInt("Level", 1);
        Prefs::setInt("Playmode", playmode);
        ProgressStore::write(content::defaultRecord());
        pw.world.presented = presented;
        Random::initState(seed);
        test::loadContentBattle(pw.world);
    }
    // Gives null both when no object has the name and when the object lacks the component, so
    // callers assert on the result before using it.
    template <class T>
    static T* find(World& w, const char* name) {
        GameObject* go = w.find(name);
        return go ? go->getComponentInChildren<T>(true) : nullptr;
    }
};

// A window's battle is the headless battle with more to see: the same seed flies the same
// path, destroys the same targets and ends the same way; only the objects drawn for the
// player are added (the headless report counts those, and a headless run has none).
TEST_F(BattlePresentationTest, PresentedBattlePlaysOutAsTheHeadlessOne) {
    // The world lives only inside the lambda, so a run's scene is gone before the next one starts,
    // and nothing but the report text is compared.
    auto run = [&](bool presented) {
        test::PhysicsWorld pw;
        start(pw, presented, 3);
        EXPECT_EQ(static_cast<bool>(BattleState::spectacleListener), presented);
        EXPECT_EQ(pw.world.find("TargetGuidance") != nullptr, presented);
        test::autopilotFrames(pw, 2400);
        EXPECT_GE(BattleStats::targetsDestroyed, 1) << "the run must see a kill to mean anything";
        nlohmann::json report = nlohmann::json::parse(scenes::battleReport(pw.world, 3));
        report.erase("objects");
        return report.dump();
    };
    // With the window run last, the listener check below follows directly on the end of a world
    // that had set one. In the other order a headless run would come between.
    const std::string headless = run(false);
    const std::string window = run(true);
    EXPECT_EQ(headless, window);
    EXPECT_FALSE(BattleState::spectacleListener) << "the listener leaves with its scene";
}

// The pop-up and the hit stop are expected as soon as the damage call returns, before any frame
// has run; the blast object is looked for one frame later.
TEST_F(BattlePresentationTest, AKillShowsItsBlastItsMoneyAndStopsTheActionForAMoment) {
    test::PhysicsWorld pw;
    start(pw, true, 5);
    pw.frames(200);  // controls handed over
    auto* popups = find<scenes::MoneyPopups>(pw.world, "MoneyPopups");
    ASSERT_NE(popups, nullptr);
    // Level 1 has vehicles only.
    GroundVehicle* target = nullptr;
    // The assignment in the condition resets target for each enemy, so it ends as null if none of
    // them is a ground vehicle.
    for (GameObject* go : pw.world.findAllWithTag("Enemy"))
        if ((target = go->getComponent<GroundVehicle>())) break;
    ASSERT_NE(target, nullptr);
    // Read before the kill, so the expected text does not depend on what is left of the vehicle
    // afterwards.
    const float reward = target->myReward;
    target->decrementHealth(1e6f);
    EXPECT_EQ(popups->showing(), 1);
    EXPECT_TRUE(HitStop::active());
    pw.frames(1);
    EXPECT_NE(pw.world.find("ImpactBlast(Clone)"), nullptr);
    bool shown = false;
    // A slot counts as live while its age is under kSeconds, so text left in an expired slot does
    // not match. The cast drops any fraction: a reward of 150.7 is looked for as the text for 150.
    for (const auto& s : popups->slots) shown |= s.age < scenes::MoneyPopups::kSeconds && s.text->text == scenes::moneyText(static_cast<int>(reward));
    EXPECT_TRUE(shown) << "the pop-up says what the kill paid";
    pw.seconds(scenes::MoneyPopups::kSeconds + 0.1);
    EXPECT_EQ(popups->showing(), 0);
}

// The aircraft lost: the camera circles the wreck while the defeat panel waits, then the
// panel comes up with the cause and the figures.
TEST_F(BattlePresentationTest, ACrashIsShownBeforeTheDefeatPanelWithItsCause) {
    test::PhysicsWorld pw;
    start(pw, true, 5);
    pw.frames(200);
    GameObject* plane = pw.world.findWithTag("Player");
    ASSERT_NE(plane, nullptr);
    // A copy of the position at the moment of the crash, used later to measure how close the
    // camera is.
    const Vec3 crashAt = plane->transform().position();
    plane->getComponent<PlaneController>()->destroyAircraft("water");
    // The play mode changes at once; just the panel is held back until the camera shot ends.
    EXPECT_EQ(BattleManager::CurrentPlayMode, 2);
    pw.frames(2);
    BattleManager* gm = BattleManager::instance.get();
    GameObject* defeat = gm->PlayModeUI[2].get();
    auto* crash = find<scenes::CrashCamera>(pw.world, "BattlePresentation");
    ASSERT_NE(crash, nullptr);
    EXPECT_TRUE(crash->running());
    EXPECT_FALSE(defeat->activeSelf()) << "the panel waits for the shot";
    GameObject* cam = pw.world.find("Main Camera");
    EXPECT_LT(glm::distance(cam->transform().position(), crashAt), 60.0f) << "the camera is at the crash";
    // Two frames of the shot have already run, so a further kSeconds takes it past its end.
    pw.seconds(scenes::CrashCamera::kSeconds);
    EXPECT_FALSE(crash->running());
    EXPECT_TRUE(defeat->activeSelf());
    pw.frames(1);
    auto* card = find<scenes::ResultsCard>(pw.world, "DefeatPanel Box Results");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->shown().cause, "CRASHED INTO THE WATER");
    GameObject* cause = pw.world.find("DefeatPanel Box Cause");
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(cause->getComponent<UIText>()->text, "CRASHED INTO THE WATER");
}

// A defend battle's end reads as a score run: the time held, and the best for the level
// kept in the preferences store.
TEST_F(BattlePresentationTest, ADefendRunEndingByFuelSaysSoAndKeepsTheBest) {
    test::PhysicsWorld pw;
    // The last argument picks the defend battle instead of the default mode.
    start(pw, true, 5, 0);
    pw.frames(200);
    GameObject* plane = pw.world.findWithTag("Player");
    ASSERT_NE(plane, nullptr);
    plane->getComponent<PlaneController>()->destroyAircraft("fuel");
    pw.seconds(scenes::CrashCamera::kSeconds + 0.1);
    auto* card = find<scenes::ResultsCard>(pw.world, "DefeatPanel Box Results");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->shown().title, "OUT OF FUEL");
    EXPECT_EQ(pw.world.find("DefeatPanel Title")->getComponent<UIText>()->text, "OUT OF FUEL");
    // start() cleared the preferences, so there is no earlier best to beat and any time held is a
    // new one.
    EXPECT_TRUE(card->shown().newBest);
    // The 200 frames flown, at 60 a second, make about 3.3 s, hence the bound of 3. The -1 default
    // makes a missing key fail.
    EXPECT_GT(Prefs::getFloat("DefendBest1", -1.0f), 3.0f) << "the time held is kept for level 1";
}

TEST_F(BattlePresentationTest, AHitBlinksTheHealthBarOverTheEdgeVignette) {
    test::PhysicsWorld pw;
    start(pw, true, 5);
    pw.frames(200);
    BattleManager* gm = BattleManager::instance.get();
    auto* image = gm->DamageHud->getComponent<UIImage>();
    ASSERT_TRUE(image->texture);
    const Texture& t = *image->texture;
    // Pixels are stored row by row with four bytes each, alpha last. In a texture 256 wide, pixel
    // (2, 1) has its alpha at (256 + 2) * 4 + 3 = 1035.
    auto alpha = [&](int x, int y) { return t.pixels[(static_cast<std::size_t>(y) * t.width + x) * 4 + 3]; };
    EXPECT_EQ(alpha(t.width / 2, t.height / 2), 0) << "the middle of the view stays clear";
    EXPECT_EQ(alpha(t.width / 3, t.height / 2), 0);
    EXPECT_GT(alpha(0, t.height / 2), 200) << "red at the sides";
    EXPECT_GT(alpha(0, 0), 250) << "and in the corners";

    auto* blink = gm->HealthIndicator->gameObject().getComponent<scenes::HealthBlink>();
    ASSERT_NE(blink, nullptr);
    // Copied before the hit, as the blink overwrites the bar's fill colour and must give this one
    // back.
    const Vec4 rest = gm->HealthIndicator->fillColor;
    pw.world.findWithTag("Player")->getComponent<PlaneController>()->DecrementHealth(10.0f, "bullet");
    pw.frames(1);
    EXPECT_TRUE(blink->blinking());
    EXPECT_EQ(gm->HealthIndicator->fillColor, blink->flash);
    EXPECT_FLOAT_EQ(image->color.w, 1.0f) << "the image's opacity rule is the aircraft's, as before";
    // The extra 0.05 s steps clear of the exact frame on which the blink ends.
    pw.seconds(scenes::HealthBlink::kSeconds + 0.05);
    EXPECT_FALSE(blink->blinking());
    EXPECT_EQ(gm->HealthIndicator->fillColor, rest);
}

}  // namespace
