// The replays/ folder: the newest recordings stay within their bounds, names the player
// gives stay inside the folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Files.h"
#include "replay/ReplayStore.h"
#include "support/TempDataDir.h"

namespace sr::replay {
namespace {

// A recording with no frames put in, just enough to be written and read back. The callers tell
// recordings apart by their start time alone.
Replay tiny(std::int64_t at) {
    Replay r;
    r.build = "test";
    r.recordedAt = at;
    r.start.random = {1, 2, 3, 4};
    return r;
}

TEST(ReplayStore, KeepsTheNewestTenAndDropsTheOldest) {
    test::TempDataDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 13; ++i) {
        // A keeper of its own for each recording, as thirteen separate battles would have. The
        // start times lie an hour apart, so no two recordings share a second.
        RecordingKeeper keeper;
        keeper(tiny(1700000000 + 3600 * i), true);
        paths.push_back(keeper.lastPath());
    }
    const auto kept = ReplayStore::kept();
    ASSERT_EQ(kept.size(), ReplayStore::kKept);
    // Thirteen written and ten kept: those at 0, 1 and 2 are gone, 3 to 12 remain.
    for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(Files::exists(paths[i]), i >= 3) << paths[i];
    // Newest first.
    EXPECT_EQ(ReplayStore::pathOf(kept.front()), paths.back());
    for (const auto& name : kept) EXPECT_TRUE(readReplayFile(ReplayStore::pathOf(name)).replay) << name;
}

TEST(ReplayStore, ARecordingKeptTwiceStaysOneFileAndTwoInTheSameSecondAreTwo) {
    test::TempDataDir dir;
    RecordingKeeper keeper;
    Replay r = tiny(1700000000);
    keeper(r, false);
    r.frameCount = 0;
    // The same keeper is handed the same start time again, first with false and then with true,
    // and the second write must take the place of the first.
    keeper(r, true);
    EXPECT_EQ(ReplayStore::kept().size(), 1u);
    keeper(tiny(1700000000), true);  // the next battle, started in the same second
    EXPECT_EQ(ReplayStore::kept().size(), 2u);
}

TEST(ReplayStore, SavedNamesStayInsideTheFolder) {
    test::TempDataDir dir;
    const struct {
        std::string name;
        bool ok;
    } cases[] = {
        {"best run", true},   {"Level_12-attack", true}, {"", false},           {"../../etc/passwd", false},
        {"a/b", false},       {".hidden", false},        {" lead", false},      {"trail ", false},
        {"x\ny", false},      {std::string(41, 'a'), false}, {std::string(40, 'a'), true},
    };
    // The length limit is tried on both sides: 40 characters pass, 41 do not.
    for (const auto& c : cases) EXPECT_EQ(ReplayStore::validName(c.name), c.ok) << c.name;
    std::string error;
    EXPECT_TRUE(ReplayStore::save(tiny(1), "best run", &error)) << error;
    // A name already taken is refused, not overwritten, and the error has to say so.
    EXPECT_FALSE(ReplayStore::save(tiny(2), "best run", &error));
    EXPECT_NE(error.find("saved already"), std::string::npos);
    EXPECT_FALSE(ReplayStore::save(tiny(3), "../escape", &error));
    EXPECT_EQ(ReplayStore::saved(), std::vector<std::string>{"best run"});
    EXPECT_TRUE(readReplayFile(ReplayStore::savedPath("best run")).replay);
    // Saved ones are not among the ten that come and go.
    EXPECT_TRUE(ReplayStore::kept().empty());
    // The refused name must not have left a file one level up either.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/escape.skyreplay"));
}

}  // namespace
}  // namespace sr::replay
