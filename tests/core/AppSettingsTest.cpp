// What the app does when it may be ended unasked (a page hidden), and the quality a device
// starts at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/App.h"
#include "core/Prefs.h"
#include "core/Settings.h"
#include "core/World.h"
#include "support/TempDataDir.h"

using namespace sr;

TEST(AppSuspend, RunsEveryHandlerInOrderAndForgetsRemovedOnes) {
    std::vector<std::string> ran;
    const int a = App::addSuspendHandler([&] { ran.push_back("a"); });
    int b = 0;
    // A handler may take itself off while the handlers run: the others still run this time.
    b = App::addSuspendHandler([&] {
        ran.push_back("b");
        App::removeSuspendHandler(b);
    });
    const int c = App::addSuspendHandler([&] { ran.push_back("c"); });
    App::suspend();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    ran.clear();
    App::removeSuspendHandler(a);
    App::removeSuspendHandler(a);  // twice is harmless
    App::suspend();
    EXPECT_EQ(ran, (std::vector<std::string>{"c"}));
    App::removeSuspendHandler(c);
    ran.clear();
    App::suspend();
    EXPECT_TRUE(ran.empty());
}

using QualitySettingTest = test::TempDataDirTest;

TEST_F(QualitySettingTest, StartingQualityAppliesOnlyUntilALevelIsStored) {
    World world;
    Settings::load(world);
    ASSERT_FALSE(Prefs::hasKey("QualityLevel"));
    Settings::setStartingQualityLevel(world, 1);
    EXPECT_EQ(world.qualityLevel, 1);
    EXPECT_EQ(Settings::qualityLevel(), 1);
    // The player raises it; the device's suggestion does not take it back on the next start.
    Settings::setQualityLevel(world, 3);
    ASSERT_TRUE(Prefs::flush(true));
    Prefs::reload();
    World again;
    Settings::load(again);
    Settings::setStartingQualityLevel(again, 1);
    EXPECT_EQ(again.qualityLevel, 3);
}
