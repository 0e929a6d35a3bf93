// The files sandbox and the set-aside preferences a replay plays on: inside the data
// directory nothing reaches the disk, outside it everything does, and the player's settings
// come back as they were, unsaved changes included.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Files.h"
#include "core/Prefs.h"
#include "support/TempDataDir.h"

namespace sr {
namespace {

TEST(Sandbox, FilesInsideTheDataDirectoryLiveInMemory) {
    test::TempDataDir dir;
    test::TempDataDir other;  // a second directory outside the first
    ASSERT_TRUE(Files::writeTextAtomic(dir.file("fileData.json"), "real"));
    Files::setDataDir(dir.path());
    Files::openSandbox({{"fileData.json", "copy"}, {"replays/a.skyreplay", "r"}});

    EXPECT_EQ(Files::readText(dir.file("fileData.json")).value_or(""), "copy");
    EXPECT_TRUE(Files::writeTextAtomic(dir.file("fileData.json"), "changed"));
    EXPECT_TRUE(Files::linkOver(dir.file("fileData.json"), dir.file("fileData.json.bak")));
    EXPECT_TRUE(Files::keepAside(dir.file("fileData.json"), "damaged").has_value());
    EXPECT_TRUE(Files::writeTextAtomic(dir.file("prefs.json"), "{}"));
    EXPECT_TRUE(Files::rename(dir.file("prefs.json"), dir.file("prefs2.json")));
    EXPECT_FALSE(Files::exists(dir.file("prefs.json")));
    EXPECT_TRUE(Files::exists(dir.file("prefs2.json")));
    EXPECT_TRUE(Files::exists(dir.file("replays")));
    EXPECT_EQ(Files::list(dir.file("replays")).size(), 1u);
    EXPECT_TRUE(Files::remove(dir.file("replays/a.skyreplay")));
    EXPECT_EQ(Files::readText(dir.file("fileData.json.bak")).value_or(""), "changed");
    // A path outside the data directory is the disk's, as always, and so is an output the
    // player names, wherever it goes.
    ASSERT_TRUE(Files::writeTextAtomic(other.file("elsewhere.json"), "{}"));
    EXPECT_TRUE(std::filesystem::exists(other.file("elsewhere.json")));
    ASSERT_TRUE(Files::writeWhole(dir.file("report.json"), "{}"));

    Files::closeSandbox();
    // On disk: the file as it was, and nothing the sandbox wrote.
    EXPECT_EQ(Files::readText(dir.file("fileData.json")).value_or(""), "real");
    EXPECT_EQ(dir.filesStartingWith(""), (std::vector<std::string>{"fileData.json", "report.json"}));
}

TEST(Sandbox, PreferencesSetAsideComeBackWithTheirUnsavedChanges) {
    test::TempDataDir dir;
    Prefs::setInt("Level", 3);
    ASSERT_TRUE(Prefs::flush(true));
    Prefs::setFloat("Music", 0.25f);  // not written yet
    const Prefs::Saved saved = Prefs::save();

    Files::openSandbox({{"prefs.json", "{\"Level\": 12}"}});
    Prefs::reload();
    EXPECT_EQ(Prefs::getInt("Level", 0), 12);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Music", -1.0f), -1.0f);
    Prefs::setInt("Level", 13);
    EXPECT_TRUE(Prefs::flush(true));
    Files::closeSandbox();
    Prefs::restore(saved);

    EXPECT_EQ(Prefs::getInt("Level", 0), 3);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Music", -1.0f), 0.25f);
    ASSERT_TRUE(Prefs::flush());  // still owed to the file, and written to the real one
    Prefs::reload();
    EXPECT_EQ(Prefs::getInt("Level", 0), 3);
    EXPECT_FLOAT_EQ(Prefs::getFloat("Music", -1.0f), 0.25f);
}

}  // namespace
}  // namespace sr
