// Pickups and the timed power-up's countdown on the aircraft.
#include <gtest/gtest.h>

#include "combat/Pickup.h"
#include "content/DefaultRecord.h"
#include "core/Prefs.h"
#include "mission/BattleTestScene.h"
#include "progress/ProgressStore.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"

using namespace sr;

namespace {

// Builds a battle with recognisable effect templates, so that tests can count copies by name. The
// stock counters and the current power-up are static, hence the reset both before and after a
// test.
class PickupTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::resetBattleState();
        content::registerGameContent();
        Prefs::deleteAll();
        // The record has to be stored before the scene is built, and after the deletion that
        // clears Prefs.
        ProgressStore::write(content::defaultRecord());
        s = test::buildBattleTestScene(w);
        s.gm->PowerUpTaken = &taken;
        s.gm->PowerUpEnd = &ended;
        s.gm->PowerUpSD = &expired;
        effect.name = "Aura";
        effect.tag = "PowerUpEffect";
        tw.seconds(2.4);
    }
    void TearDown() override { test::resetBattleState(); }

    // Makes a pickup by hand. Its fields are set before the next frame, when its start runs and
    // the countdown begins.
    Pickup* pickup(const std::string& kind, float destroyIn = 10.0f) {
        GameObject* go = w.create("Pickup " + kind);
        go->transform().setPosition(Vec3(5.0f, 6.0f, 7.0f));
        auto* p = go->addComponent<Pickup>();
        p->WhoAmI = kind;
        p->destroyIn = destroyIn;
        p->PowerUpParticle = &effect;
        return p;
    }
    // The aircraft flies through it.
    void collect(Pickup* p) {
        // ASSERT_NE leaves only this helper, not the calling test, and needs a function returning
        // void.
        GameObject* plane = w.findWithTag("Player");
        ASSERT_NE(plane, nullptr);
        // Calls the handler directly, so the pickup is collected once, at a known moment, without
        // waiting for physics.
        p->onTriggerEnter(*plane->getComponent<Collider>());
    }
    // Leaves out objects already marked for destruction, since they stay in the world until a
    // later frame.
    std::size_t named(const char* name) const {
        std::size_t n = 0;
        w.forEachObject([&](GameObject& go) { n += !go.destroyPending() && go.name() == name; });
        return n;
    }

    // Before the world, so that they outlive every copy.
    Template taken{"Taken"}, ended{"Ended"}, expired{"Expired"}, effect;
    // Members are destroyed in reverse order, so the world goes before this directory and the
    // templates above. The reference w must also come after tw, which it is bound to.
    test::TempDataDir dir;
    test::TestWorld tw;
    World& w = tw.world;
    test::BattleTestScene s;
};

// Runs two pickups of each kind: the counter goes from 2 to 3 to 4, and the button label follows
// at once.
TEST_F(PickupTest, StockPickupsAddOneAndShowTheNewCount) {
    struct Case {
        const char* kind;
        int* counter;
        int button;
    };
    const Case cases[] = {{"NuclearBomb", &BattleManager::nuclearBombs, 1},
                          {"SplitBomb", &BattleManager::splitBombs, 2},
                          {"Flares", &BattleManager::flareSalvos, 3},
                          {"Health", &BattleManager::repairKits, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        *c.counter = 2;
        // The play count adds up over the rows, so each row compares with its own starting value.
        const unsigned sounds = s.slot(9)->playCount();
        Pickup* p = pickup(c.kind);
        collect(p);
        EXPECT_EQ(*c.counter, 3);
        EXPECT_EQ(s.lucky(c.button), "3x");
        EXPECT_EQ(s.slot(9)->playCount(), sounds + 1);
        // Destruction is deferred, so p can still be read here; no frame runs until after the
        // loop.
        EXPECT_TRUE(p->gameObject().destroyPending());
        collect(pickup(c.kind));  // no upper limit
        EXPECT_EQ(s.lucky(c.button), "4x");
    }
    tw.frames(1);
    // Four kinds with two pickups each make 8 effects.
    EXPECT_EQ(named("Taken(Clone)"), 8u);
    EXPECT_EQ(named("Expired(Clone)"), 0u) << "a collected pickup shows no expiry effect";
    EXPECT_EQ(BattleManager::currentPowerUp, 0);
}

// An object other than the player neither collects nor uses up the pickup.
TEST_F(PickupTest, OnlyThePlayerCollectsAndUnknownKindsAreConsumedSilently) {
    Pickup* p = pickup("NuclearBomb");
    GameObject* other = w.create("Missile");
    auto* col = other->addComponent<SphereCollider>();
    p->onTriggerEnter(*col);
    EXPECT_FALSE(p->gameObject().destroyPending());
    EXPECT_EQ(BattleManager::nuclearBombs, 0);

    // Kinds are matched by exact case: "Speed" is a timed power-up, while "speed" is unknown and
    // grants nothing.
    for (const char* kind : {"speed", "Nuke", ""}) {
        SCOPED_TRACE(kind);
        Pickup* q = pickup(kind);
        collect(q);
        EXPECT_TRUE(q->gameObject().destroyPending());
        EXPECT_EQ(BattleManager::currentPowerUp, 0);
        EXPECT_FALSE(s.powerUp->activeSelf());
    }
    EXPECT_EQ(BattleManager::nuclearBombs + BattleManager::splitBombs + BattleManager::flareSalvos, 0);
    // One sound for each of the three unknown kinds; the contact with the other object added none.
    EXPECT_EQ(s.slot(9)->playCount(), 3u) << "the pickup sound plays all the same";
}

// The countdown runs on real time. After 2 s of play and 5 s of pause, 7 of the 10 seconds are
// used and the bar stands at 0.3. Another 2.9 s reach 9.9, still active, and 0.2 more end it.
TEST_F(PickupTest, TimedPowerUpLastsTenRealSecondsThroughAPause) {
    Pickup* p = pickup("Speed");
    collect(p);
    EXPECT_EQ(BattleManager::currentPowerUp, 3);
    EXPECT_TRUE(s.powerUp->activeSelf());
    EXPECT_EQ(s.powerUpName->text, "I AM SPEED...");
    EXPECT_FLOAT_EQ(s.powerUpTime->value, 1.0f);
    GameObject* aura = w.findWithTag("PowerUpEffect");
    ASSERT_NE(aura, nullptr);
    // Attached to the aircraft, so the effect moves with it.
    EXPECT_EQ(aura->transform().parent(), &w.findWithTag("Player")->transform());

    tw.seconds(2.0);
    s.gm->runCommand("Pause");
    tw.seconds(5.0);  // game time stands still, the countdown does not
    EXPECT_NEAR(s.powerUpTime->value, 0.3f, 0.015f);
    s.gm->runCommand("Continue");
    tw.seconds(2.9);
    EXPECT_EQ(BattleManager::currentPowerUp, 3);
    tw.seconds(0.2);
    EXPECT_EQ(BattleManager::currentPowerUp, 0);
    EXPECT_FALSE(s.powerUp->activeSelf());
    EXPECT_EQ(w.findWithTag("PowerUpEffect"), nullptr);
    EXPECT_EQ(named("Ended(Clone)"), 1u);
}

// While one timed power-up runs, a second pickup is used up with its sound and effect, but changes
// neither the power-up nor its name and adds no second aura.
TEST_F(PickupTest, ASecondTimedPickupGrantsNothing) {
    collect(pickup("ForceField"));
    EXPECT_EQ(s.powerUpName->text, "Invincible");
    tw.seconds(4.0);
    const unsigned sounds = s.slot(9)->playCount();
    Pickup* second = pickup("Electric");
    collect(second);
    EXPECT_EQ(BattleManager::currentPowerUp, 2);
    EXPECT_EQ(s.powerUpName->text, "Invincible");
    EXPECT_EQ(s.slot(9)->playCount(), sounds + 1);
    EXPECT_TRUE(second->gameObject().destroyPending());
    tw.frames(1);
    EXPECT_EQ(named("Taken(Clone)"), 2u);
    EXPECT_EQ(w.findAllWithTag("PowerUpEffect").size(), 1u);
    // The first one's time is not renewed.
    tw.seconds(5.9);
    // About 9.9 s after the first pickup. Had the second renewed the time at 4 s, the power-up
    // would last until about 14 s and the check after the next step would fail.
    EXPECT_EQ(BattleManager::currentPowerUp, 2);
    tw.seconds(0.2);
    EXPECT_EQ(BattleManager::currentPowerUp, 0);
}

// With no power-up set, the countdown still shows its panel for the same ten seconds, under a
// fallback name.
TEST_F(PickupTest, StartpowerdownWithNothingActiveShowsMalfunction) {
    GameObject* plane = w.findWithTag("Player");
    plane->getComponent<PlaneController>()->startPowerDown();
    EXPECT_TRUE(s.powerUp->activeSelf());
    EXPECT_EQ(s.powerUpName->text, "Malfunction");
    tw.seconds(9.9);
    EXPECT_TRUE(s.powerUp->activeSelf());
    tw.seconds(0.2);
    EXPECT_FALSE(s.powerUp->activeSelf());
    EXPECT_EQ(BattleManager::currentPowerUp, 0);
}

TEST_F(PickupTest, UncollectedPickupsVanishAfterDestroyInSecondsOfGameTime) {
    // The starting stock of kits comes from the record, so the test compares with it instead of
    // assuming zero.
    const int kits = BattleManager::repairKits;
    Pickup* standard = pickup("Health");
    Pickup* quick = pickup("Flares", 3.0f);
    tw.frames(1);  // their start
    s.gm->runCommand("Pause");
    // Longer than both lifetimes, so either pickup would be gone if the pause did not stop its
    // clock.
    tw.seconds(20.0);
    EXPECT_FALSE(quick->gameObject().destroyPending()) << "paused: no game time passes";
    s.gm->runCommand("Continue");
    // The quick one has used 2.9 of its 3 s here and expires in the next step. The further 7 s
    // bring the other to 10.1, past its default of 10.
    tw.seconds(2.9);
    EXPECT_EQ(named("Expired(Clone)"), 0u);
    tw.seconds(0.2);
    EXPECT_EQ(named("Expired(Clone)"), 1u);
    tw.seconds(7.0);
    EXPECT_EQ(named("Expired(Clone)"), 2u);
    EXPECT_EQ(named("Pickup Health"), 0u);
    EXPECT_EQ(named("Pickup Flares"), 0u);
    // Expiring shows an effect but grants nothing.
    EXPECT_EQ(BattleManager::repairKits, kits);
    EXPECT_EQ(BattleManager::flareSalvos, 0);
    (void)standard;
}

}  // namespace
