// The tutorial's script and rings in a small battle scene: the steps and their texts, the ring
// count, the waits on enemies and on the missile, pausing, a second run, and skipping.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/DefaultRecord.h"
#include "core/Physics.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/Time.h"
#include "mission/BattleTestScene.h"
#include "progress/ProgressStore.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"
#include "tutorial/Ring.h"
#include "tutorial/RingCourse.h"
#include "tutorial/TutorialManager.h"

using namespace sr;

namespace {

const Template& ringTemplate() {
    static const Template t = [] {
        Template r;
        r.name = "loop";
        r.build = [](GameObject& go) {
            go.addComponent<SphereCollider>()->setTrigger(true);
            go.addComponent<Ring>();
        };
        return r;
    }();
    return t;
}

// Has a name and no build step, since the script needs just an object to spawn and wait on. The
// test ends that wait by destroying it.
const Template& missileStandIn() {
    static const Template t = [] {
        Template m;
        m.name = "Missil_03";
        return m;
    }();
    return t;
}

class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetBattleState();
        content::registerGameContent();
        ProgressStore::write(content::defaultRecord());
        TutorialManager::PlayersProgressInTutorial = 0;
        Prefs::setInt("Level", 1);
        Prefs::setInt("Playmode", 1);
        Random::initState(3);
    }
    void TearDown() override {
        test::resetBattleState();
        TutorialManager::PlayersProgressInTutorial = 0;
    }

    // A battle with `enemies` targets and the tutorial driver, as the tutorial scene wires it.
    TutorialManager& build(int rings = 5, int enemies = 1) {
        scene = test::buildBattleTestScene(tw.world);
        scene.gm->endsByVictoryCheck = false;
        for (int i = 0; i < enemies; ++i) tw.world.create("Target " + std::to_string(i))->setTag("Enemy");
        GameObject* text = tw.world.create("TutorialText");
        text->addComponent<UIRect>();
        textLine = text->addComponent<UIText>();
        GameObject* go = tw.world.create("tutManager");
        go->setActive(false);
        auto* tm = go->addComponent<TutorialManager>();
        tm->loop = &ringTemplate();
        tm->missile = &missileStandIn();
        tm->currentProgressText = text;
        tm->LoopsTakenTrigger = rings;
        for (int i = 0; i < 11; ++i) {
            parts.push_back(tw.world.create("Part " + std::to_string(i)));
            tm->tutPup.push_back(parts.back());
        }
        go->setActive(true);
        return *tm;
    }
    std::vector<GameObject*> ringsNamed() {
        std::vector<GameObject*> out;
        tw.world.forEachObject([&](GameObject& g) {
            if (g.name() == "loop(Clone)" && !g.destroyPending()) out.push_back(&g);
        });
        return out;
    }
    // Flies the aircraft through one ring.
    void take(GameObject& ring) {
        GameObject* player = tw.world.findWithTag("Player");
        ASSERT_NE(player, nullptr);
        ring.getComponent<Ring>()->onTriggerEnter(*player->getComponent<Collider>());
        tw.frames(1);
    }
    void destroyEnemies() {
        for (GameObject* e : tw.world.findAllWithTag("Enemy")) tw.world.destroy(e);
    }
    bool shown(int i) { return parts[static_cast<std::size_t>(i)]->activeSelf(); }

    test::TempDataDir dir;
    test::TestWorld tw;
    test::BattleTestScene scene;
    UIText* textLine = nullptr;
    std::vector<GameObject*> parts;
};

TEST_F(TutorialTest, TheWholeScriptInOrder) {
    TutorialManager& tm = build();
    const auto& texts = TutorialManager::scriptTexts();
    ASSERT_EQ(texts.size(), 14u);
    EXPECT_EQ(textLine->text, texts[0]);
    for (int i = 0; i < 11; ++i) EXPECT_FALSE(shown(i)) << i;
    ASSERT_EQ(ringsNamed().size(), 1u);
    // The first ring lies almost straight ahead of the aircraft, far enough for the first
    // two instructions to be read on the way.
    const Vec3 p = ringsNamed()[0]->transform().position();
    const Vec3 a = tw.world.findWithTag("Player")->transform().position();
    EXPECT_GE(p.z - a.z, RingCourse::kFirstMin * std::cos(RingCourse::kFirstBearing * kDeg2Rad) - 0.01f);
    EXPECT_LE(glm::length(Vec2(p.x - a.x, p.z - a.z)), RingCourse::kFirstMax + 0.01f);

    tw.seconds(4.1);
    EXPECT_EQ(textLine->text, texts[1]);
    EXPECT_TRUE(shown(0));
    tw.seconds(3.1);
    EXPECT_EQ(tm.step(), 2);
    // Five rings: each taken ring spawns the next; the fourth spawns the fifth, which
    // completes the exercise at once.
    for (int taken = 0; taken < 4; ++taken) {
        SCOPED_TRACE(taken);
        EXPECT_EQ(TutorialManager::PlayersProgressInTutorial, 0);
        ASSERT_EQ(ringsNamed().size(), 1u);
        take(*ringsNamed()[0]);
    }
    EXPECT_EQ(TutorialManager::PlayersProgressInTutorial, 1);
    EXPECT_EQ(tm.LoopsTakenTrigger, 0);
    EXPECT_EQ(BattleManager::Money, 20);
    tw.frames(2);
    EXPECT_EQ(tm.step(), 3);
    // The fifth ring stays as a bonus: it pays and spawns nothing.
    ASSERT_EQ(ringsNamed().size(), 1u);
    take(*ringsNamed()[0]);
    EXPECT_EQ(BattleManager::Money, 25);
    EXPECT_TRUE(ringsNamed().empty());

    tw.seconds(5.1);
    EXPECT_EQ(tm.step(), 4);
    EXPECT_TRUE(shown(1));
    tw.seconds(10.0);
    EXPECT_EQ(tm.step(), 4);  // waits for every target
    destroyEnemies();
    tw.frames(3);
    EXPECT_EQ(tm.step(), 5);
    for (int i : {2, 3, 4, 5}) EXPECT_TRUE(shown(i)) << i;
    EXPECT_EQ(BattleManager::CurrentPlayMode, 0);  // the script, not the victory check, ends this battle
    tw.seconds(5.1 + 5.0 + 4.0);
    EXPECT_EQ(tm.step(), 8);
    EXPECT_EQ(textLine->text, "AVOID THESE MISSILES");
    GameObject* missile = tw.world.find("Missil_03(Clone)");
    ASSERT_NE(missile, nullptr);
    tw.seconds(3.0);
    EXPECT_EQ(tm.step(), 8);
    tw.world.destroy(missile);
    tw.frames(3);
    EXPECT_EQ(tm.step(), 9);
    tw.seconds(2.1);
    for (int i : {8, 9, 10}) EXPECT_TRUE(shown(i)) << i;
    tw.seconds(5.0 + 6.0);
    EXPECT_EQ(tm.step(), 12);
    EXPECT_TRUE(shown(6) && shown(7));
    EXPECT_FALSE(Prefs::hasKey("TutorialDone"));
    tw.seconds(3.1);
    EXPECT_EQ(textLine->text, "GOOD LUCK, SOLDIER");
    EXPECT_EQ(Prefs::getInt("TutorialDone", 0), 1);
    const int level = Prefs::getInt("Level", 0);
    tw.seconds(2.1);
    EXPECT_EQ(tm.step(), 15);
    EXPECT_EQ(Prefs::getInt("Level", 0), level + 1);
    EXPECT_TRUE(scene.gm->endsByVictoryCheck);
}

TEST_F(TutorialTest, OneRingSettingCompletesTheExerciseBeforeAnyIsTaken) {
    TutorialManager& tm = build(1);
    // The first ring spawned takes the counter from 1 to 0, so the exercise is complete as soon as
    // the build returns.
    EXPECT_EQ(TutorialManager::PlayersProgressInTutorial, 1);
    EXPECT_EQ(ringsNamed().size(), 1u);
    // The first two texts need 4 + 3 seconds, and the ring step that follows passes without a
    // wait.
    tw.seconds(7.2);
    tw.frames(2);
    EXPECT_EQ(tm.step(), 3);
}

TEST_F(TutorialTest, ASecondRunPassesTheRingsAtOnceAndNoEnemiesPassesStepFour) {
    TutorialManager::PlayersProgressInTutorial = 1;  // as the first run of this program left it
    TutorialManager& tm = build(5, 0);
    tw.seconds(7.2);
    tw.frames(2);
    EXPECT_EQ(tm.step(), 3);
    // Ends the timed step 3. Step 4 finds no targets and passes straight away.
    tw.seconds(5.0);
    tw.frames(3);
    EXPECT_EQ(tm.step(), 5);
}

TEST_F(TutorialTest, PausedTimedWaitsStandStillConditionsStillTest) {
    TutorialManager& tm = build(1, 0);
    Time::setTimeScale(0.0f);
    // Frames keep running at time scale zero, and 20 seconds of them would be ample for the first
    // 4 second wait if it did not follow scaled time.
    tw.seconds(20.0);
    EXPECT_EQ(tm.step(), 0);
    Time::setTimeScale(1.0f);
    tw.seconds(7.2);
    EXPECT_EQ(tm.step(), 3);  // ring exercise already complete
    // Together with the 7.2 seconds before, this is 12.25 seconds of running time, just past the 4
    // + 3 + 5 needed to leave step 3.
    tw.seconds(5.05);
    Time::setTimeScale(0.0f);
    tw.frames(3);
    EXPECT_EQ(tm.step(), 5);  // no enemies: the condition passes while frozen
    // The time scale is global, so it is put back for the tests that follow.
    Time::setTimeScale(1.0f);
}

TEST_F(TutorialTest, SkipAdvancesTheLevelOnceAndEndsTheScript) {
    TutorialManager& tm = build();
    tw.seconds(5.0);
    const int level = Prefs::getInt("Level", 0);
    tm.skip();
    EXPECT_EQ(Prefs::getInt("Level", 0), level + 1);
    // Skipping shows the parts the script had not reached yet as well, so the player is left with
    // the complete display.
    for (int i = 0; i < 11; ++i) EXPECT_TRUE(shown(i)) << i;
    EXPECT_TRUE(scene.gm->endsByVictoryCheck);
    // Whatever the rest of the script would have waited for, it never runs again.
    TutorialManager::PlayersProgressInTutorial = 1;
    destroyEnemies();
    // The timed waits add up to about 44 seconds, so a script still running would reach its end
    // and raise the level a second time.
    tw.seconds(60.0);
    EXPECT_EQ(Prefs::getInt("Level", 0), level + 1);
    EXPECT_FALSE(Prefs::hasKey("TutorialDone"));
    // A second call has to change nothing, otherwise pressing skip twice would jump over a level.
    tm.skip();
    EXPECT_EQ(Prefs::getInt("Level", 0), level + 1);
}

TEST_F(TutorialTest, RingsIgnoreAnythingButThePlayerAndAMissingDriver) {
    build();
    ASSERT_EQ(ringsNamed().size(), 1u);
    GameObject* ring = ringsNamed()[0];
    GameObject* bomb = tw.world.create("Bomb");
    bomb->setTag("Bomb");
    auto* col = bomb->addComponent<SphereCollider>();
    ring->getComponent<Ring>()->onTriggerEnter(*col);
    tw.frames(1);
    EXPECT_EQ(ringsNamed().size(), 1u);
    EXPECT_EQ(BattleManager::Money, 0);
    tw.world.find("tutManager")->setActive(false);  // no live driver by that name
    take(*ring);
    EXPECT_EQ(ringsNamed().size(), 1u);
    EXPECT_EQ(BattleManager::Money, 0);
}

}  // namespace
