/*
 * Checks what hits and contacts cost the aircraft: health, money, the damage flash, smoke, and at
 * worst the aircraft itself. The fixture writes a progress record, builds the scene and runs one
 * frame; the tests then call DecrementHealth or destroyAircraft directly and read the result from
 * the plane, the game manager and the flash. Health, power-up, play mode and battle statistics are
 * static, so they outlive a single hit and the cases set or reset them first. The last test lets
 * the physics world find the contact instead.
 */
#include <gtest/gtest.h>

#include "aircraft/AircraftTestScene.h"
#include "core/Prefs.h"
#include "support/BattleFixture.h"
#include "support/PhysicsWorld.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"

using namespace sr;

namespace {

class PlaneDamageTest : public test::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        ProgressStore::write(test::aircraftTestRecord());
        s = test::buildAircraftScene(w);
        plane = s.plane();
        tw.frames(1);
    }
    void TearDown() override {
        Prefs::deleteKey("Level");
        BattleFixture::TearDown();
    }
    int money() const { return s.gm->progress.TotalMoney; }
    ParticleEmitter* smoke() const { return plane->gameObject().getComponent<ParticleEmitter>(); }

    test::BattleTestScene s;
    PlaneController* plane = nullptr;
};

TEST_F(PlaneDamageTest, HealthAndMoneyPerHit) {
    struct Case {
        const char* what;
        float damage;
        int powerUp;
        float healthLost;
        int moneyLost;
    };
    // Money lost is twice the whole part of the damage: 14 costs 28, while 7.9 counts as 7 and
    // costs 14. Health loses the exact amount.
    const Case cases[] = {
        {"a bullet of 5 at level 3", 5.0f + 3 * 3, 0, 14.0f, 28},
        {"damage is truncated for the money", 7.9f, 0, 7.9f, 14},
        {"the force field keeps the health, not the money", 14.0f, 2, 0.0f, 28},
        {"other power-ups protect nothing", 14.0f, 1, 14.0f, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Health and loss carry over from the row before, so each row starts from full health and
        // no loss. Money is not put back, which is why it is compared as a difference.
        PlaneController::Health = 100.0f;
        BattleStats::healthLost = 0.0f;
        BattleManager::currentPowerUp = c.powerUp;
        const int before = money();
        // Cleared so that the opaque flash expected below can only come from this hit, not from
        // the previous row.
        s.damage->color.w = 0.0f;
        plane->DecrementHealth(c.damage);
        EXPECT_FLOAT_EQ(PlaneController::Health, 100.0f - c.healthLost);
        EXPECT_FLOAT_EQ(BattleStats::healthLost, c.healthLost);
        EXPECT_EQ(before - money(), c.moneyLost);
        EXPECT_FLOAT_EQ(s.gm->HealthIndicator->target(), (100.0f - c.healthLost) / 100.0f);
        EXPECT_FLOAT_EQ(s.damage->color.w, 1.0f) << "the flash starts opaque, also under the force field";
    }
}

TEST_F(PlaneDamageTest, FlashFadesToTheHealthLost) {
    // The fade runs from 1 down towards the health lost divided by 100 and rests there, so a
    // damaged aircraft keeps a tint. Five seconds is enough for it to come to rest.
    plane->DecrementHealth(30.0f);
    tw.seconds(5.0);
    EXPECT_NEAR(s.damage->color.w, 0.31f, 1e-4f) << "stops one step above the loss of 0.30";
    EXPECT_EQ(s.damage->color.x, 1.0f) << "colour untouched";
}

TEST_F(PlaneDamageTest, AFreshStartClearsTheFlash) {
    // In mode 3 health may pass zero without losing the aircraft, so the plane is still there for
    // StartPlane after a total loss of 170.
    BattleManager::CurrentPlayMode = 3;
    plane->DecrementHealth(20.0f);
    // Only two frames, so the first fade has hardly begun when the second hit comes. Left to
    // finish, it would rest near 0.2 and fail the check for more than 0.5.
    tw.frames(2);
    plane->DecrementHealth(150.0f);  // 100 or more lost: this flash never runs, the last one stays
    tw.seconds(6.0);
    EXPECT_GT(s.damage->color.w, 0.5f);
    plane->StartPlane();
    EXPECT_EQ(s.damage->color.w, 0.0f);
    EXPECT_EQ(PlaneController::Health, 100.0f);
}

TEST_F(PlaneDamageTest, SmokeStartsBelow80AndItsRateFollowsTheLoss) {
    // The smoke is decided on the health left after the hit: 81 - 1 = 80 keeps it off, 79 turns it
    // on at a rate of 21 × 0.5 = 10.5.
    PlaneController::Health = 81.0f;
    plane->DecrementHealth(1.0f);
    EXPECT_FALSE(smoke()->isPlaying()) << "80 is not below 80";
    plane->DecrementHealth(1.0f);
    EXPECT_TRUE(smoke()->isPlaying());
    EXPECT_FLOAT_EQ(smoke()->rate, (100.0f - 79.0f) * 0.5f);
    // A repair above 80 leaves the smoke on; the next hit switches it.
    PlaneController::Health = 95.0f;
    EXPECT_TRUE(smoke()->isPlaying());
    plane->DecrementHealth(1.0f);
    EXPECT_FALSE(smoke()->isPlaying());
}

TEST_F(PlaneDamageTest, HealthAtZeroLosesTheAircraftOnlyInPlay) {
    struct Case {
        int mode;
        bool lost;
    };
    for (const Case c : {Case{0, true}, Case{3, false}, Case{2, false}}) {
        SCOPED_TRACE(c.mode);
        test::resetBattleState();
        // Each case has its own world, because a loss destroys the aircraft and the next case
        // needs a new one.
        test::TestWorld local;
        auto scene = test::buildAircraftScene(local.world);
        local.frames(1);
        BattleManager::CurrentPlayMode = c.mode;
        scene.plane()->DecrementHealth(100.0f, "missile");
        local.frames(1);
        EXPECT_EQ(scene.gm->ActivePlane.get() == nullptr, c.lost);
        EXPECT_EQ(BattleManager::CurrentPlayMode, c.lost ? 2 : c.mode);
        EXPECT_EQ(BattleStats::causeOfLoss, c.lost ? "missile" : "");
    }
}

TEST_F(PlaneDamageTest, LossExplodesSwitchesToDefeatWritesTheRecordAndDestroysOnce) {
    BattleManager::CurrentPlayMode = 0;
    // Moves the money away from the record written in SetUp, so reading the same total back proves
    // that the loss itself saved it.
    s.gm->UpdateMoney(-123);
    const Vec3 at = plane->transform().position();
    const int writtenMoney = money();
    plane->destroyAircraft("terrain");
    plane->destroyAircraft("water");  // a second contact of the same step
    // One explosion, one play of slot 3 and the first cause, "terrain", show that the second call
    // changed nothing.
    EXPECT_EQ(test::copies(w, "tempBuildingExplode"), 1);
    EXPECT_EQ(s.slot(3)->playCount(), 1u);
    EXPECT_EQ(BattleManager::CurrentPlayMode, 2);
    EXPECT_EQ(Time::timeScale(), 0.2f);
    EXPECT_EQ(ProgressStore::read().TotalMoney, writtenMoney);
    // The aircraft can still be read here; it goes with the next frame, so the null checks wait
    // until after that.
    EXPECT_TRUE(plane->planeRB->useGravity());
    EXPECT_FLOAT_EQ(s.cam->getComponent<CameraShake>()->trauma(), 0.3f);
    EXPECT_EQ(BattleStats::causeOfLoss, "terrain");
    // Nudged forward and down by a step of (speed / 20).
    const Vec3 moved = plane->transform().position() - at;
    // A step of 0.02 at 2.5 is 0.05 forward and 0.05 down, which makes about 0.0707 along the
    // diagonal.
    EXPECT_NEAR(glm::length(moved), 0.02f * 2.5f * std::sqrt(2.0f), 1e-4f);
    tw.frames(1);
    EXPECT_EQ(s.gm->ActivePlane.get(), nullptr);
    EXPECT_EQ(w.findWithTag("Player"), nullptr);
}

TEST(PlaneContactTest, TerrainOrWaterLosesTheAircraftInEveryModeAtAnyHealth) {
    test::TempDataDir dir;
    content::registerGameContent();
    ProgressStore::write(test::aircraftTestRecord());
    struct Case {
        const char* tag;
        int mode;
        bool lost;
        const char* cause;
    };
    const Case cases[] = {{"terrain", 3, true, "terrain"},
                          {"Water", 0, true, "water"},
                          {"tree", 0, false, ""},
                          {"Enemy", 0, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        test::resetBattleState();
        test::PhysicsWorld pw;
        auto scene = test::buildAircraftScene(pw.world);
        pw.frames(1);
        BattleManager::CurrentPlayMode = c.mode;  // a victory's slow motion, or play
        const Vec3 p = scene.plane()->transform().position();
        // A block straight ahead of the aircraft.
        GameObject* block = pw.world.create("Block");
        block->setTag(c.tag);
        block->transform().setPosition(p + Vec3(0.0f, 0.0f, 3.0f));
        // The cube reaches 10 units each way from a centre 3 units ahead, so it already encloses
        // the aircraft and contact does not depend on how fast it flies.
        block->addComponent<BoxCollider>()->setSize(Vec3(20.0f));
        pw.frames(30);
        EXPECT_EQ(scene.gm->ActivePlane.get() == nullptr, c.lost);
        if (c.lost) EXPECT_EQ(BattleManager::CurrentPlayMode, 2);
        EXPECT_EQ(BattleStats::causeOfLoss, c.cause);
    }
    test::resetBattleState();
}

}  // namespace
