// The headless campaign, run as a player would start it from the command line: the autopilot
// flies and bombs, and after each battle goes on to the next level or tries again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/TempDataDir.h"

namespace {

TEST(CampaignTest, HalfAnHourFromLevelOneReachesLevelThreeAndEveryBattleHasAnOutcome) {
    const std::filesystem::path app = std::filesystem::path(SKYRAIN_BINARY_DIR) / "app" / "skyrain";
    if (!std::filesystem::exists(app)) GTEST_SKIP() << "the game is not built: " << app;
    sr::test::TempDataDir dir;
    const std::string report = dir.path() + "/report.json";
    const std::string command = app.string() +
                                " --headless --battle --autopilot --playmode 1 --level 1 --seconds 1800 --data-dir '" +
                                dir.path() + "' --report '" + report + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    const auto r = nlohmann::json::parse(text.str());
    SCOPED_TRACE(r["battles"].dump());
    EXPECT_GE(r["level"].get<int>(), 3);
    const auto& battles = r["battles"];
    ASSERT_GE(battles.size(), 2u);
    int level = 1;
    for (std::size_t i = 0; i < battles.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& b = battles[i];
        const std::string outcome = b["outcome"];
        // Every finished battle was won or lost (the autopilot never leaves or gives up);
        // only the last may still be running when the half hour is over.
        if (i + 1 < battles.size()) EXPECT_TRUE(outcome == "victory" || outcome == "defeat") << outcome;
        else EXPECT_TRUE(outcome == "victory" || outcome == "defeat" || outcome == "running") << outcome;
        EXPECT_EQ(b["kind"].get<int>(), 1);
        EXPECT_GE(b["level"].get<int>(), level) << "levels only go up";
        level = b["level"].get<int>();
        EXPECT_GT(b["gameSeconds"].get<double>(), 0.0);
        if (outcome == "defeat") EXPECT_FALSE(b["cause"].is_null());
        else EXPECT_TRUE(b["cause"].is_null());
    }
}

}  // namespace
