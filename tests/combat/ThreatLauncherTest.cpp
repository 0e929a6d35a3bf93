/*
 * Simulates battles around an AntiAircraftLauncher and checks when it takes a target, turns to it,
 * fires and stops. The tests build a ThreatScene without ground, place a launcher with the
 * fixture's helper, run the physics world for some frames or seconds and then read the launcher's
 * fields. Launches are counted through copies of a marker object, except in the last test. A test
 * that depends on the stored level writes it before the launcher exists.
 */
#include <gtest/gtest.h>

#include "combat/AntiAircraftLauncher.h"
#include "combat/Missile.h"
#include "combat/ThreatTestScene.h"
#include "core/Prefs.h"
#include "scenes/ThreatTemplates.h"
#include "support/TempDataDir.h"

using namespace sr;

namespace {

const Template& countedLaunch() { return test::markerTemplate("launched"); }

class ThreatLauncherTest : public ::testing::Test {
protected:
    void SetUp() override { Prefs::setInt("Playmode", 1); }
    // Level goes too, so that a level stored by one test does not change the range in the next.
    void TearDown() override {
        Prefs::deleteKey("Playmode");
        Prefs::deleteKey("Level");
    }
    // The caller can still change fields until it runs the first frame, as the magazine test does.
    AntiAircraftLauncher* launcher(test::ThreatScene& t, const Vec3& at, float delay = 0.0f) {
        GameObject* go = t.world().create("Launcher");
        go->transform().setPosition(at);
        auto* l = go->addComponent<AntiAircraftLauncher>();
        l->missile = &countedLaunch();
        l->delay = delay;
        return l;
    }
    test::TempDataDir dir;
};

TEST_F(ThreatLauncherTest, RangeGrowsWithTheLevelUpToTheSaturationLevel) {
    struct Case {
        int level;  // -1: never stored
        float range;
    };
    // The expected ranges follow 100 + 5 * level: level 4 gives 120 and level 60 gives 400, where
    // the growth ends, so 1000 gives 400 as well. A level that was not stored counts as 1.
    for (const Case c : {Case{-1, 105.0f}, Case{1, 105.0f}, Case{4, 120.0f}, Case{10, 150.0f}, Case{60, 400.0f},
                         Case{1000, 400.0f}}) {
        SCOPED_TRACE(c.level);
        if (c.level >= 0) Prefs::setInt("Level", c.level);
        else Prefs::deleteKey("Level");
        test::ThreatScene t(false);
        auto* l = launcher(t, Vec3(0.0f));
        t.pw.frames(1);
        EXPECT_EQ(l->minDistance, c.range);
        EXPECT_EQ(l->pl.get(), &t.plane->gameObject()) << "attack battle: the player";
    }
}

TEST_F(ThreatLauncherTest, FiresOnlyWithinRangeAndInSightOfTheTargetsTag) {
    struct Case {
        const char* what;
        float distance;
        const char* blocker;  // tag of a block half way, or nullptr
        bool fires;
    };
    // At level 1 the range is 105, so 104 and 106 lie just on either side of it. The blocked cases
    // stay at 60, where the range cannot be what stops a launch.
    const Case cases[] = {
        {"104 away in plain sight", 104.0f, nullptr, true},
        {"106 away at level 1", 106.0f, nullptr, false},
        {"blocked by another tag", 60.0f, "terrain", false},
        {"blocked by the target's tag", 60.0f, "Player", true},
    };
    Prefs::setInt("Level", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ThreatScene t(false);
        t.holdAircraft(Vec3(250.0f, 100.0f, 20.0f));
        auto* l = launcher(t, Vec3(250.0f, 100.0f, 20.0f - c.distance));
        if (c.blocker) {
            GameObject* b = t.world().create("Blocker");
            b->setTag(c.blocker);
            b->transform().setPosition(Vec3(250.0f, 100.0f, 20.0f - c.distance / 2.0f));
            b->addComponent<BoxCollider>()->setSize(Vec3(6.0f));
        }
        t.pw.seconds(4.5);  // the first check comes 1 to 3 s after the start
        EXPECT_EQ(test::copies(t.world(), "launched") > 0, c.fires);
        if (c.fires) EXPECT_EQ(l->maxMissile, 12 - test::copies(t.world(), "launched"));
    }
}

TEST_F(ThreatLauncherTest, AnEmptyMagazineFallsSilentUnlessInfinite) {
    for (bool infinite : {false, true}) {
        SCOPED_TRACE(infinite);
        test::ThreatScene t(false);
        t.holdAircraft(Vec3(250.0f, 100.0f, 20.0f));
        auto* l = launcher(t, Vec3(250.0f, 100.0f, -30.0f));
        l->maxMissile = 2;
        l->isInfinite = infinite;
        // The infinite pass shows that 40 s are enough for more than two launches, so the halt at
        // two in the other pass comes from the empty magazine.
        t.pw.seconds(40.0);
        const int launched = test::copies(t.world(), "launched");
        if (infinite) {
            EXPECT_GT(launched, 2);
            EXPECT_EQ(l->maxMissile, 2) << "an infinite launcher counts nothing";
        } else {
            EXPECT_EQ(launched, 2);
            EXPECT_EQ(l->maxMissile, 0);
        }
    }
}

TEST_F(ThreatLauncherTest, TurnsToItsTargetAndStopsForGoodOnceTheTargetIsGone) {
    test::ThreatScene t(false);
    t.holdAircraft(Vec3(250.0f, 100.0f, 20.0f));
    auto* l = launcher(t, Vec3(250.0f, 100.0f, -30.0f));
    t.pw.frames(2);
    // The target lies straight along +z; a dot product above 0.999 means within about 2.6 degrees
    // of it.
    EXPECT_GT(glm::dot(l->transform().forward(), Vec3(0.0f, 0.0f, 1.0f)), 0.999f);
    // Two frames end well before the first check at 1 s, so no missile has left yet and the count
    // below must stay 0.
    t.plane->destroyAircraft();
    t.pw.seconds(20.0);
    EXPECT_EQ(test::copies(t.world(), "launched"), 0);
    EXPECT_EQ(l->pl.get(), nullptr);
}

TEST_F(ThreatLauncherTest, BetrayalAimsAtEnemiesAndAPooledTargetReadsAsGone) {
    test::ThreatScene t(false);
    static const Template enemy = [] {
        Template e;
        e.name = "EnemyBox";
        e.tag = "Enemy";
        e.build = [](GameObject& go) { go.addComponent<BoxCollider>()->setSize(Vec3(6.0f)); };
        return e;
    }();
    GameObject* target = t.world().spawn(enemy, Vec3(0.0f, 0.0f, 40.0f), identityQuat());
    auto* l = launcher(t, Vec3(0.0f));
    l->Betrayal = true;
    t.pw.seconds(4.5);
    EXPECT_EQ(l->pl.get(), target);
    EXPECT_GT(test::copies(t.world(), "launched"), 0);
    const int before = test::copies(t.world(), "launched");
    t.world().despawn(target);
    t.pw.frames(1);
    EXPECT_EQ(l->pl.get(), nullptr);
    t.world().spawn(enemy, Vec3(0.0f, 0.0f, 40.0f), identityQuat());  // the same copy back
    t.pw.seconds(15.0);
    EXPECT_EQ(test::copies(t.world(), "launched"), before) << "the old handle never reads the new copy";
}

TEST_F(ThreatLauncherTest, CountsMissilesLaunched) {
    test::ThreatScene t(false);
    t.holdAircraft(Vec3(250.0f, 100.0f, 20.0f));
    auto* l = launcher(t, Vec3(250.0f, 100.0f, -30.0f));
    // Swaps the marker for the game's missile. The count is a lower bound, since the first check
    // falls anywhere from 1 to 3 s and more launches can follow within the 4 s.
    l->missile = &scenes::missileTemplate();
    t.pw.seconds(4.0);
    EXPECT_GE(BattleStats::missilesLaunched, 1);
}

}  // namespace
