/*
 * These tests check that whatever a run prints to stderr also lands in a log file, while the
 * terminal output stays unchanged. Code under test prints with plain fprintf between Log::start
 * and Log::stop, so the log has to pick the text up from stderr itself. The log directory follows
 * XDG_STATE_HOME, which the fixture points at its temporary directory before a test starts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "core/Files.h"
#include "core/Log.h"
#include "support/TempDataDir.h"

using sr::Files;
using sr::Log;

namespace {

// Points the log at a fresh state directory for one test.
class LogTest : public sr::test::TempDataDirTest {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_STATE_HOME")) saved = old;
        setenv("XDG_STATE_HOME", dataDir.path().c_str(), 1);
    }
    void TearDown() override {
        // A test may end early with the log still running, so it is stopped here before the
        // variable changes. After a normal run this is a second stop, which must do no harm.
        Log::stop();
        if (saved.empty())
            unsetenv("XDG_STATE_HOME");
        else
            setenv("XDG_STATE_HOME", saved.c_str(), 1);
    }
    // One run of the program: start, print lines to stderr, stop.
    static void run(const std::string& header, const std::string& text) {
        // The order matters: capturing starts first so that the log passes its lines on to the
        // capture, and the log stops before the capture is read so that all lines have arrived.
        testing::internal::CaptureStderr();
        Log::start(header);
        if (!text.empty()) std::fprintf(stderr, "%s", text.c_str());
        Log::stop();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), text) << "the terminal gets every line as before";
    }
    std::string log(const std::string& suffix = "") const {
        // A missing log gives a visible marker, which also makes a failed search easy to
        // understand.
        return Files::readText(dataDir.file("skyrain/skyrain.log" + suffix)).value_or("<none>");
    }
    std::string saved;
};

}  // namespace

TEST_F(LogTest, KeepsTheLastRunsThatSaidSomething) {
    EXPECT_EQ(Log::path(), dataDir.file("skyrain/skyrain.log"));
    run("quiet", "");
    EXPECT_FALSE(Files::exists(dataDir.file("skyrain"))) << "a quiet run writes no log";
    // Six runs leave four files: run 6 in skyrain.log, 5 in .1, 4 in .2 and 3 in .3. Runs 1 and 2
    // are gone.
    for (int i = 1; i <= 6; ++i) run("run " + std::to_string(i), "skyrain: warning " + std::to_string(i) + "\n");
    run("quiet again", "");
    // The quiet run in between must not have shifted the files, so run 6 is still the current log,
    // with its header right before its line.
    EXPECT_NE(log().find("run 6\nskyrain: warning 6\n"), std::string::npos) << log();
    EXPECT_NE(log(".1").find("warning 5"), std::string::npos);
    EXPECT_NE(log(".3").find("warning 3"), std::string::npos);
    EXPECT_FALSE(Files::exists(dataDir.file("skyrain/skyrain.log.4"))) << "older runs are dropped";
    struct stat st{};
    ASSERT_EQ(stat(dataDir.file("skyrain").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(LogTest, ARunsLogStaysSmall) {
    testing::internal::CaptureStderr();
    Log::start("chatty");
    // 999 characters and the newline make 1000 bytes, so a thousand lines are 1000000 bytes.
    const std::string line(999, 'x');
    for (int i = 0; i < 1000; ++i) std::fprintf(stderr, "%s\n", line.c_str());
    Log::stop();
    EXPECT_EQ(testing::internal::GetCapturedStderr().size(), 1000u * 1000u) << "the terminal still gets it all";
    const std::string text = log();
    // The extra 100 bytes leave room for the note that marks the cut.
    EXPECT_LE(text.size(), static_cast<std::size_t>(Log::kMaxBytes) + 100);
    EXPECT_NE(text.find("log cut here"), std::string::npos);
}
