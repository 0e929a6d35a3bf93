// A battle recorded and played again: the same report byte for byte (from the command
// line, at levels 1, 5 and 12 of both kinds, the autopilot's battles replayed without it),
// frame times as uneven as a window's, a drift noticed at the second it shows, and a replay
// watched beside a battle leaving that battle exactly as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "aircraft/PlaneController.h"
#include "content/DefaultRecord.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "mission/BattleManager.h"
#include "progress/ProgressRecord.h"
#include "progress/ProgressStore.h"
#include "replay/Player.h"
#include "replay/Recorder.h"
#include "replay/ReplayStore.h"
#include "replay/StateHash.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleReplay.h"
#include "scenes/BattleReport.h"
#include "scenes/BattleScene.h"
#include "support/BattleFixture.h"
#include "support/PhysicsWorld.h"
#include "support/RecordedBattle.h"

namespace sr {
namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file of the data directory, by name, to see that a replay wrote none of them.
std::map<std::string, std::string> dataFiles(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().string()] = slurp(e.path());
    return files;
}

struct Case {
    int level;
    int kind;
    const char* persona = "expert";  // the human one also shops in the workshop between battles
};

class ReplayFromTheCommandLine : public ::testing::TestWithParam<Case> {};

TEST_P(ReplayFromTheCommandLine, GivesTheSameReportAndTouchesNoFile) {
    const std::filesystem::path app = std::filesystem::path(SKYRAIN_BINARY_DIR) / "app" / "skyrain";
    if (!std::filesystem::exists(app)) GTEST_SKIP() << "the game is not built: " << app;
    const Case c = GetParam();
    test::TempDataDir dir;
    if (std::string(c.persona) == "human") {
        // Money in hand: the human's first workshop visit, before the first battle, buys.
        content::registerGameContent();
        ProgressData rich = content::defaultRecord();
        rich.TotalMoney = 6000;
        ProgressStore::write(rich);
    }
    const std::string base = app.string() + " --headless --data-dir '" + dir.path() + "'";
    const std::string first = dir.path() + "/first.json", again = dir.path() + "/again.json";
    const std::string record = base + " --battle --autopilot=" + c.persona + " --seed 11 --seconds 420 --level " + std::to_string(c.level) +
                               " --playmode " + std::to_string(c.kind) + " --report '" + first + "' 2>/dev/null";
    ASSERT_EQ(std::system(record.c_str()), 0) << record;
    const auto kept = replay::ReplayStore::kept();
    ASSERT_EQ(kept.size(), 1u);
    // Money a page closed in mid-battle left beside the record: the player's next start adds
    // it to the record, a replay's run neither adds nor drops it.
    Prefs::reload();
    Prefs::setInt("UnsavedBattleMoney", 250);
    ASSERT_TRUE(Prefs::flush(true));
    const auto before = dataFiles(dir.path());

    const std::string play = base + " --replay '" + replay::ReplayStore::pathOf(kept.front()) + "' --report '" + again +
                             "' 2>/dev/null";
    ASSERT_EQ(std::system(play.c_str()), 0) << play;
    const std::string a = slurp(first), b = slurp(again);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    auto after = dataFiles(dir.path());
    after.erase(again);
    EXPECT_TRUE(after == before) << "the replay changed a file of the data directory";
}

INSTANTIATE_TEST_SUITE_P(LevelsAndKinds, ReplayFromTheCommandLine,
                         ::testing::Values(Case{1, 0}, Case{1, 1}, Case{5, 0}, Case{5, 1}, Case{12, 0}, Case{12, 1},
                                           Case{1, 1, "human"}, Case{5, 0, "human"}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) +
                                    (info.param.kind ? "Attack" : "Defend") +
                                    (std::string(info.param.persona) == "human" ? "Human" : "");
                         });

// ---- in the process ---------------------------------------------------------------------------

class ReplayInProcess : public test::BattleStateFixture {
protected:
    void SetUp() override {
        BattleStateFixture::SetUp();
        scenes::connectReplays();
        ProgressStore::write(content::defaultRecord());
        Prefs::setInt("Level", 5);
        Prefs::setInt("Playmode", 1);
    }

    replay::Replay record(int frames, int seed, const std::function<float(int)>& dt, std::string* report = nullptr) {
        return test::recordBattle(frames, seed, dt, report);
    }
    static void step(World& w, float dt) { test::platformFrame(w, dt); }

    // Plays a replay through in a world of its own; `meddle` runs after each frame.
    std::string play(const replay::Replay& r, std::optional<replay::Player::Divergence>* divergence = nullptr,
                     const std::function<void(std::uint32_t)>& meddle = {}) {
        replay::Stage stage(r.start);
        test::PhysicsWorld pw;
        pw.world.registerScene(1, [](World& w) { scenes::buildBattleScene(w); });
        replay::Player player(std::make_shared<const replay::Replay>(r));
        player.begin(pw.world);
        while (player.step(pw.world))
            if (meddle) meddle(player.played());
        EXPECT_EQ(player.played(), r.frameCount);
        if (divergence) *divergence = player.divergence();
        World::CurrentWorld current(pw.world);
        return scenes::battleReport(pw.world, r.start.seed);
    }
};

TEST_F(ReplayInProcess, UnevenFrameTimesReplayExactly) {
    // Vsync jitter, a slow frame now and then, a hitch longer than a game step may be
    // (clamped to 0.1 s of game time) and frames of next to nothing.
    auto dt = [](int i) {
        if (i % 397 == 200) return 0.35f;
        if (i % 101 == 50) return 0.0004f;
        if (i % 13 == 0) return 1.0f / 30.0f;
        return 1.0f / 60.0f + 0.0015f * std::sin(static_cast<float>(i) * 0.7f);
    };
    std::string original;
    const replay::Replay r = record(4000, 23, dt, &original);
    ASSERT_EQ(r.frameCount, 4000u);
    EXPECT_GT(r.checkpoints.size(), 30u);
    std::optional<replay::Player::Divergence> drift;
    EXPECT_EQ(play(r, &drift), original);
    EXPECT_FALSE(drift.has_value()) << "drifted at frame " << drift->frame;
}

TEST_F(ReplayInProcess, ADriftIsNoticedAtTheFirstSecondThatShowsIt) {
    const replay::Replay r = record(1500, 5, [](int) { return 1.0f / 60.0f; });
    ASSERT_GT(r.checkpoints.size(), 20u);
    // The aircraft loses a point of health after frame 700: the state hash taken before the
    // first frame from there on that carries one says so.
    const std::uint32_t meddled = 700;
    std::optional<replay::Player::Divergence> drift;
    play(r, &drift, [&](std::uint32_t played) {
        if (played == meddled) PlaneController::Health -= 1.0f;
    });
    std::uint32_t expected = 0;
    for (const replay::Checkpoint& c : r.checkpoints)
        if (c.frame >= meddled) {
            expected = c.frame;
            break;
        }
    ASSERT_TRUE(drift.has_value());
    EXPECT_EQ(drift->frame, expected);
    const std::string text = replay::divergenceText(r, *drift);
    EXPECT_NE(text.find("frame " + std::to_string(expected)), std::string::npos) << text;
    EXPECT_NE(text.find(replay::clockText(drift->seconds)), std::string::npos) << text;

    // Without the meddling, the same replay plays clean.
    std::optional<replay::Player::Divergence> clean;
    play(r, &clean);
    EXPECT_FALSE(clean.has_value());
}

TEST_F(ReplayInProcess, WatchingAReplayBesideABattleLeavesTheBattleAsItWas) {
    // Two runs of the same battle; one stops for a replay of itself half way, the other
    // does not. From then on they must agree to the last bit.
    const int seed = 31;
    auto run = [&](bool watch) {
        test::TempDataDir dir;
        ProgressStore::write(content::defaultRecord());
        Prefs::setInt("Level", 5);
        Prefs::setInt("Playmode", 1);
        test::resetBattleState();
        test::RecordingBattle battle(seed);
        replay::Recorder& recorder = battle.recorder;
        World& world = battle.world();
        for (int i = 0; i < 2400; ++i) step(world, 1.0f / 60.0f);
        const auto files = dataFiles(dir.path());
        if (watch) {
            const replay::Replay soFar = recorder.snapshot();
            std::optional<replay::Player::Divergence> drift;
            play(soFar, &drift);
            EXPECT_FALSE(drift.has_value());
            EXPECT_TRUE(dataFiles(dir.path()) == files) << "the replay wrote into the data directory";
        }
        std::vector<std::uint64_t> hashes;
        for (int i = 0; i < 2400; ++i) {
            step(world, 1.0f / 60.0f);
            if (i % 60 == 0) hashes.push_back(replay::stateHash(world));
        }
        hashes.push_back(std::hash<std::string>{}(scenes::battleReport(world, seed)));
        hashes.push_back(std::hash<std::string>{}(Files::readText(dir.file("fileData.json")).value_or("")));
        return hashes;
    };
    const auto plain = run(false);
    const auto watched = run(true);
    EXPECT_EQ(watched, plain);
}

TEST_F(ReplayInProcess, AReplayReadsTheRecordItStartedWithAndTheGameItsOwnAfterIt) {
    // The record changes on disk after the battle began (a better aircraft bought, money
    // spent, say) and the game has read it since: the replay must still fly with the record
    // its battle started with, and the game read the player's afterwards.
    const replay::Replay r = record(900, 17, [](int) { return 1.0f / 60.0f; });
    ProgressData changed = ProgressStore::read();
    changed.TotalMoney += 4321;
    for (UpgradeData& u : changed.aircraft[0].upgrades) u.level = 9;
    ProgressStore::write(changed);
    ASSERT_EQ(ProgressStore::read().TotalMoney, changed.TotalMoney);
    std::optional<replay::Player::Divergence> drift;
    {
        replay::Stage stage(r.start);
        EXPECT_NE(ProgressStore::read().TotalMoney, changed.TotalMoney) << "the replay's copy, not the player's";
    }
    play(r, &drift);
    EXPECT_FALSE(drift.has_value()) << "drifted at frame " << drift->frame;
    const ProgressData after = ProgressStore::read();
    EXPECT_EQ(after.TotalMoney, changed.TotalMoney);
    EXPECT_EQ(after.aircraft[0].upgrades[0].level, 9);
}

}  // namespace
}  // namespace sr
