// Watching a replay: the speeds, the pause, a seek either way landing where playing there
// would, a drift shown and stopped at, and leaving.
#include <gtest/gtest.h>

#include <memory>

#include "content/DefaultRecord.h"
#include "core/App.h"
#include "core/Prefs.h"
#include "platform/bullet/BulletPhysics.h"
#include "progress/ProgressStore.h"
#include "replay/StateHash.h"
#include "replay/Viewer.h"
#include "scenes/ReplayControls.h"
#include "support/BattleFixture.h"
#include "support/RecordedBattle.h"
#include "support/TouchTargets.h"

namespace sr {
namespace {

class ViewerTest : public test::BattleStateFixture {
protected:
    void SetUp() override {
        BattleStateFixture::SetUp();
        scenes::connectReplays();
        ProgressStore::write(content::defaultRecord());
        Prefs::setInt("Level", 3);
        Prefs::setInt("Playmode", 1);
        replay_ = std::make_shared<replay::Replay>(test::recordBattle(2400, 13, [](int) { return 1.0f / 60.0f; }));
    }

    std::unique_ptr<replay::Viewer> open(std::uint32_t startFrame = 0, double keyframeSpacing = 120.0,
                                         bool controls = false) {
        replay::Viewer::Setup s;
        if (controls) s.buildControls = [](World& w, replay::Viewer& v) { scenes::buildReplayControls(w, v); };
        s.replay = replay_;
        s.startFrame = startFrame;
        s.keyframeSpacing = keyframeSpacing;
        s.registerScenes = [](World& w) { w.registerScene(1, [](World& b) { scenes::buildBattleScene(b); }); };
        s.attachPhysics = [](World& w) {
            auto physics = std::make_shared<BulletPhysics>();
            physics->attach(w);
            return std::static_pointer_cast<void>(physics);
        };
        return std::make_unique<replay::Viewer>(std::move(s));
    }

    // The replay world's fingerprint, as the viewer left it.
    static std::uint64_t fingerprint(replay::Viewer& v) {
        World::CurrentWorld current(v.replayWorld());
        return replay::stateHash(v.replayWorld());
    }

    static void watch(replay::Viewer& v, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) v.advance(1.0f / 60.0f);
    }

    std::shared_ptr<replay::Replay> replay_;
};

TEST_F(ViewerTest, SpeedsAndThePause) {
    auto v = open();
    EXPECT_FLOAT_EQ(v->speed(), 1.0f);
    watch(*v, 2.0);
    EXPECT_NEAR(v->position(), 2.0, 0.02);
    for (int i = 0; i < 3; ++i) v->faster();
    EXPECT_FLOAT_EQ(v->speed(), 8.0f);
    v->faster();
    EXPECT_FLOAT_EQ(v->speed(), 8.0f) << "8x is the fastest";
    watch(*v, 1.0);
    EXPECT_NEAR(v->position(), 10.0, 0.05);
    for (int i = 0; i < 6; ++i) v->slower();
    EXPECT_FLOAT_EQ(v->speed(), 0.25f) << "0.25x the slowest";
    watch(*v, 2.0);
    EXPECT_NEAR(v->position(), 10.5, 0.05);
    v->togglePause();
    watch(*v, 3.0);
    EXPECT_NEAR(v->position(), 10.5, 0.05);
    EXPECT_FALSE(v->done());
    v->exit();
    EXPECT_TRUE(v->done());
}

TEST_F(ViewerTest, ASeekEitherWayLandsWhereWatchingThereWould) {
    auto straight = open();
    straight->seekNow(30.0);
    const std::uint64_t at30 = fingerprint(*straight);
    const std::uint32_t frame30 = straight->player().played();

    auto v = open();
    watch(*v, 5.0);
    v->seekNow(35.0);  // forward: played on unseen
    EXPECT_NEAR(v->position(), 35.0, 1.0 / 60.0);
    v->seekNow(30.0);  // back: played again from the start
    EXPECT_EQ(v->player().played(), frame30);
    EXPECT_EQ(fingerprint(*v), at30);
    v->seekNow(1e9);
    EXPECT_TRUE(v->atEnd());
    EXPECT_EQ(v->player().played(), replay_->frameCount);
    EXPECT_FALSE(v->player().divergence().has_value());
    v->seekNow(-5.0);
    EXPECT_EQ(v->player().played(), 0u);

    // A seek asked for while the timeline is dragged waits for the pointer to let go.
    v->controlsWorld().input().setMouseButton(0, true);
    v->seek(20.0);
    v->advance(0.0f);
    EXPECT_LT(v->position(), 1.0);
    v->controlsWorld().input().setMouseButton(0, false);
    v->advance(0.0f);
    EXPECT_NEAR(v->position(), 20.0, 1.0 / 60.0);
}

TEST_F(ViewerTest, KeyframesPlayedIntoPlaceLetASeekStartNearItsPointAndLandTheSame) {
    auto straight = open();
    std::vector<std::uint64_t> expected;
    for (double at : {12.0, 25.0, 33.0, 7.0}) {
        auto fresh = open();
        fresh->seekNow(at);
        expected.push_back(fingerprint(*fresh));
    }

    auto v = open(0, 10.0);
    EXPECT_TRUE(v->prepareSeeks(60.0));
    // One every ten seconds (each on the last frame that does not pass its point).
    const std::vector<double> keys = v->keyframes();
    ASSERT_EQ(keys.size(), 4u);
    for (std::size_t k = 0; k < keys.size(); ++k) EXPECT_NEAR(keys[k], 10.0 * static_cast<double>(k + 1), 1.0 / 60.0);
    std::size_t i = 0;
    for (double at : {12.0, 25.0, 33.0, 7.0}) {
        v->seekNow(at);
        EXPECT_NEAR(v->position(), at, 1.0 / 60.0);
        EXPECT_EQ(fingerprint(*v), expected[i++]) << "at " << at;
        EXPECT_LE(v->keyframes().size(), replay::Viewer::kMostKeyframes);
    }
    // And played on from a keyframe it keeps to the recording.
    watch(*v, 5.0);
    EXPECT_FALSE(v->player().divergence().has_value());
}

TEST_F(ViewerTest, OpenedAtABattlesStartTheFramesBeforeAreAlreadyPlayed) {
    auto v = open(900);
    EXPECT_EQ(v->player().played(), 900u);
    EXPECT_NEAR(v->position(), 15.0, 1e-3);
}

TEST_F(ViewerTest, ADriftIsShownAndThePictureStopsThere) {
    replay_->checkpoints[10].hash ^= 1;  // as if another build had recorded it
    auto v = open();
    for (int i = 0; i < 4; ++i) v->faster();
    watch(*v, 3.0);
    EXPECT_TRUE(v->paused());
    ASSERT_TRUE(v->player().divergence().has_value());
    EXPECT_EQ(v->player().divergence()->frame, replay_->checkpoints[10].frame);
    EXPECT_NE(v->message().find("went its own way"), std::string::npos) << v->message();
}

TEST_F(ViewerTest, OnATouchScreenTheControlsAreFingertipSizedAndNameNoKeys) {
    auto v = open(0, 120.0, true);
    World& controls = v->controlsWorld();
    World::CurrentWorld current(controls);
    for (const bool touch : {false, true}) {
        SCOPED_TRACE(touch);
        controls.input().touchFirst = touch;
        controls.input().setScreenSize(844, 390);
        for (int i = 0; i < 2; ++i) controls.frame(1.0f / 60.0f);
        const auto faults = test::touchFaults(controls, 844, 390);
        // As designed, the speed's narrow buttons and the key hints are no place for a finger.
        if (touch) EXPECT_EQ(faults, std::vector<std::string>{});
        else EXPECT_FALSE(faults.empty());
    }
}

TEST_F(ViewerTest, AReplayLeavesThePlayersMoneyHeldBesideTheRecordAlone) {
    // Held when the page went to the background in the player's battle, as the next start
    // would find it: the replay's own battle neither replaces nor drops it.
    Prefs::setInt("UnsavedBattleMoney", 250);
    const int money = ProgressStore::read().TotalMoney;
    {
        auto v = open();
        watch(*v, 2.0);
        App::suspend();  // the page hidden while the replay plays
        EXPECT_FALSE(ProgressStore::settleInFlight());
    }
    EXPECT_EQ(Prefs::getInt("UnsavedBattleMoney", 0), 250);
    EXPECT_EQ(ProgressStore::read().TotalMoney, money);
}

}  // namespace
}  // namespace sr
