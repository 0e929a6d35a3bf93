/*
 * Exercises file access and the preference store built on it against a real directory, using real
 * modes, links, FIFOs, resource limits and processes instead of mocks. A preference test sets
 * values in memory, flushes them to prefs.json, then reloads so that the next read has to come
 * from disk. The load happens at that first read and not in reload, which is why stderr is
 * captured around the read. The data directory and the loaded values belong to the whole process,
 * as do the environment, the umask and the signal handlers that some tests change and put back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Files.h"
#include "core/Prefs.h"
#include "support/TempDataDir.h"
#include "support/Unprivileged.h"

using namespace sr;
using sr::test::TempDataDir;
using sr::test::TempDataDirTest;

namespace {

// Sets or clears an environment variable for one scope and puts the old value back.
class EnvVar {
public:
    // The old value is copied into a string before anything is set, because the pointer from
    // getenv may stop being valid once the environment changes. An absent value unsets the
    // variable, which is a different case from setting it to an empty one. The name is kept as a
    // bare pointer, so it must outlive the object; the callers here pass literals.
    EnvVar(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // A variable that did not exist before is removed again instead of being left behind empty,
    // since the two can mean different things to whoever reads it.
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A failed ASSERT returns only from this helper: the failure is recorded, but the calling test
// goes on. As the file comes from the atomic write it starts with mode 0600, so tests that need
// another mode call chmod afterwards.
void writeRaw(const std::string& path, const std::string& text) {
    ASSERT_TRUE(Files::writeTextAtomic(path, text));
}

// Uses lstat so that a symbolic link reports itself and not its target. A missing path gives 0,
// which no file type test matches, while a regular file of mode 000 still carries its type bits.
mode_t modeOf(const std::string& p) {
    struct stat st{};
    if (lstat(p.c_str(), &st) != 0) return 0;
    return st.st_mode;
}

} // namespace

TEST(Files, DataDirPrecedence) {
    TempDataDir root;
    const std::string r = root.path();
    Files::setDataDir("");  // the cases below set their own override
    // The explicit directory and SKYRAIN_DATA_DIR are used exactly as given. The shared locations
    // get a subdirectory: /skyrain below XDG_DATA_HOME, /.local/share/skyrain below HOME.
    struct Case {
        const char* what;
        std::optional<std::string> explicitDir, skyrainEnv, xdg, home;
        std::string expected;
    } cases[] = {
        {"explicit beats everything", r + "/cli", r + "/env", r + "/xdg", r + "/home", r + "/cli"},
        {"env var beats XDG", std::nullopt, r + "/env", r + "/xdg", r + "/home", r + "/env"},
        {"XDG beats home", std::nullopt, std::nullopt, r + "/xdg", r + "/home", r + "/xdg/skyrain"},
        {"home fallback", std::nullopt, std::nullopt, std::nullopt, r + "/home",
         r + "/home/.local/share/skyrain"},
        {"relative XDG is ignored", std::nullopt, std::nullopt, std::string("rel/xdg"), r + "/home",
         r + "/home/.local/share/skyrain"},
        {"empty env var is ignored", std::nullopt, std::string(""), r + "/xdg", r + "/home",
         r + "/xdg/skyrain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The three guards live for one round of the loop, so each case starts from the
        // environment the process came with and none sees the variables of the case before.
        EnvVar env("SKYRAIN_DATA_DIR", c.skyrainEnv);
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        Files::setDataDir(c.explicitDir.value_or(""));
        EXPECT_EQ(Files::dataDir(), c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)) << "created on demand";
        EXPECT_EQ(Files::dataPath("prefs.json"), c.expected + "/prefs.json");
        Files::setDataDir("");
    }
}

TEST_F(TempDataDirTest, FilesWriteReplacesAndLeavesNoTemporaries) {
    const std::string path = dataDir.file("a.txt");
    EXPECT_FALSE(Files::readText(path).has_value());
    EXPECT_TRUE(Files::writeTextAtomic(path, "first"));
    // The explicit length of 6 keeps the NUL and the two bytes after it; built from the bare
    // literal the string would end after "sec". The content has to be handled by length throughout
    // for the next check to hold.
    EXPECT_TRUE(Files::writeTextAtomic(path, std::string("sec\0nd", 6)));
    EXPECT_EQ(Files::readText(path), std::string("sec\0nd", 6));
    EXPECT_TRUE(Files::writeTextAtomic(path, ""));
    EXPECT_EQ(Files::readText(path), std::string()) << "an empty file reads as empty, not missing";
    EXPECT_EQ(dataDir.filesStartingWith(""), std::vector<std::string>{"a.txt"});
    EXPECT_FALSE(Files::readText(dataDir.path()).has_value()) << "a directory is not a file";
}

TEST_F(TempDataDirTest, FilesFailedWriteLeavesOldFileUntouched) {
    const std::string path = dataDir.file("rec.json");
    writeRaw(path, "old content");

    // Into a directory that does not exist.
    EXPECT_FALSE(Files::writeTextAtomic(dataDir.file("missing/rec.json"), "x"));

    // Over a directory: the temporary is written, the rename fails.
    std::filesystem::create_directories(dataDir.file("sub/inner"));
    // A regular file cannot be renamed over a directory, so this failure comes at the last step,
    // when there is already a temporary to clean up.
    EXPECT_FALSE(Files::writeTextAtomic(dataDir.file("sub"), "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dataDir.file("sub/inner")));

    // The disk "fills up" in the middle of the write (a file-size limit stands in for it).
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. An ordinary process may raise that again up to the hard
    // limit, so the old value can be restored below.
    rlimit small = old;
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. With the signal ignored, a write past the limit fails
    // with an error instead, which is what the code under test has to handle. The 100000 bytes
    // cannot fit under the 4096 allowed, so the failure comes after part of the data could be
    // written.
    auto* prevHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const bool wrote = Files::writeTextAtomic(path, std::string(100000, 'n'));
    // The limit holds for any file this process writes, so it is lifted before the expectations,
    // which may themselves produce output.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, prevHandler);
    EXPECT_FALSE(wrote);

    EXPECT_EQ(Files::readText(path), "old content");
    // Temporaries are named after their target with a suffix, so searching by the target's name
    // would find one that was left over.
    EXPECT_EQ(dataDir.filesStartingWith("rec.json"), std::vector<std::string>{"rec.json"})
        << "no temporary left behind";
    EXPECT_EQ(dataDir.filesStartingWith("sub"), std::vector<std::string>{"sub"});
}

TEST_F(TempDataDirTest, FilesKeepAsideNeverOverwrites) {
    const std::string path = dataDir.file("p.json");
    EXPECT_FALSE(Files::keepAside(path, "damaged").has_value()) << "nothing to keep";
    writeRaw(path, "one");
    const auto first = Files::keepAside(path, "damaged");
    // The copy kept first may be a second name for the same inode. It still reads "one" afterwards
    // because a write puts a new file in place of the name and does not change the old file's
    // bytes.
    writeRaw(path, "two");
    const auto second = Files::keepAside(path, "damaged");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix. What follows the prefix is left open, as it differs from one kept file to the next.
    EXPECT_EQ(first->rfind(path + ".damaged-", 0), 0u);
    EXPECT_EQ(Files::readText(*first), "one");
    EXPECT_EQ(Files::readText(*second), "two");
    EXPECT_EQ(Files::readText(path), "two") << "the original stays in place";
}

TEST_F(TempDataDirTest, FilesCopyRenameRemove) {
    const std::string a = dataDir.file("a"), b = dataDir.file("b"), c = dataDir.file("c");
    writeRaw(a, "payload");
    EXPECT_TRUE(Files::copy(a, b));
    EXPECT_TRUE(Files::rename(b, c));
    EXPECT_FALSE(Files::exists(b));
    EXPECT_EQ(Files::readText(c), "payload");
    EXPECT_TRUE(Files::remove(c));
    EXPECT_TRUE(Files::remove(c)) << "removing a missing file leaves it missing";
    // The source is gone by now, so copy and rename must report failure, unlike remove, for which
    // a missing file is already the wanted result.
    EXPECT_FALSE(Files::copy(c, b));
    EXPECT_FALSE(Files::rename(c, b));
}

using PrefsTest = TempDataDirTest;

TEST_F(PrefsTest, AbsentKeyGivesEachReaderItsOwnDefault) {
    EXPECT_FALSE(Prefs::hasKey("RenderDistance"));
    EXPECT_EQ(Prefs::getFloat("RenderDistance", 850.0f), 850.0f);
    // If the default of the line before had been remembered as the value, this would give 850.
    EXPECT_EQ(Prefs::getFloat("RenderDistance", 650.0f), 650.0f);
    EXPECT_EQ(Prefs::getInt("Level", 0), 0);
    EXPECT_EQ(Prefs::getInt("Level", 1), 1);
    EXPECT_TRUE(Prefs::flush());
    EXPECT_FALSE(Files::exists(dataDir.file("prefs.json"))) << "reads alone write nothing";
}

TEST_F(PrefsTest, ValuesPersistAcrossReloadOnlyOnceFlushed) {
    Prefs::setInt("Level", 5);
    Prefs::setFloat("Music", 0.6f);
    Prefs::setInt("yAxisInverted", -1);
    // Nothing was flushed, so this throws the three values away, and they have to be set again
    // below.
    Prefs::reload();
    EXPECT_FALSE(Prefs::hasKey("Level")) << "unflushed changes are dropped by reload";

    Prefs::setInt("Level", 5);
    Prefs::setFloat("Music", 0.6f);
    Prefs::setFloat("Tiny", 1e-7f);
    Prefs::setFloat("Negative", -3.25f);
    Prefs::setInt("yAxisInverted", -1);
    EXPECT_TRUE(Prefs::flush());
    Prefs::reload();
    EXPECT_EQ(Prefs::getInt("Level", 0), 5);
    EXPECT_EQ(Prefs::getFloat("Music", 0.0f), 0.6f) << "floats read back bit for bit";
    EXPECT_EQ(Prefs::getFloat("Tiny", 0.0f), 1e-7f);
    EXPECT_EQ(Prefs::getFloat("Negative", 0.0f), -3.25f);
    EXPECT_EQ(Prefs::getInt("yAxisInverted", 1), -1);
    const auto text = Files::readText(dataDir.file("prefs.json"));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("0.6"), std::string::npos);
    // As a double, 0.6f is about 0.60000002384, so printing it at double precision would put
    // "0.600000" in the file. The text must be short and still give back the same float.
    EXPECT_EQ(text->find("0.600000"), std::string::npos) << "no float-to-double noise in the file";

    Prefs::deleteAll();
    // Deleting is a change like any other: without this flush the reload would bring back the
    // Level of 5 from the file.
    EXPECT_TRUE(Prefs::flush());
    Prefs::reload();
    EXPECT_FALSE(Prefs::hasKey("Level"));
}

TEST_F(PrefsTest, IntAndFloatOfOneKeyDoNotMix) {
    Prefs::setFloat("F", 2.0f);
    Prefs::setInt("I", 3);
    Prefs::setFloat("Swap", 1.5f);
    Prefs::setInt("Swap", 7);  // the last set decides the type
    // The first round reads what the setters left in memory, then flushes and reloads, so the
    // second reads the same values from the file. For "F" the stored text must therefore show that
    // 2.0 is a float, or it would come back as an int.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "in memory" : "after reload");
        EXPECT_EQ(Prefs::getInt("F", -9), -9);
        EXPECT_EQ(Prefs::getFloat("F", -9.0f), 2.0f) << "a whole float stays a float";
        EXPECT_EQ(Prefs::getFloat("I", -9.0f), -9.0f);
        EXPECT_EQ(Prefs::getInt("I", -9), 3);
        EXPECT_EQ(Prefs::getInt("Swap", -9), 7);
        EXPECT_EQ(Prefs::getFloat("Swap", -9.0f), -9.0f);
        EXPECT_TRUE(Prefs::hasKey("F"));
        ASSERT_TRUE(Prefs::flush());
        Prefs::reload();
    }
}

// JSON has no way to write NaN or infinity. Setting one is ignored, so the earlier 2.0 stays and
// is not replaced by the reader's default.
TEST_F(PrefsTest, NonFiniteFloatsAreNotStored) {
    Prefs::setFloat("Senstivity", 2.0f);
    Prefs::setFloat("Senstivity", std::numeric_limits<float>::quiet_NaN());
    Prefs::setFloat("Senstivity", std::numeric_limits<float>::infinity());
    EXPECT_EQ(Prefs::getFloat("Senstivity", 1.0f), 2.0f);
}

TEST_F(PrefsTest, ForeignValuesAreSkippedAndWideIntegersKept) {
    const std::string path = dataDir.file("prefs.json");
    // The values go past the limits of different types: 99999999999 is beyond a 32-bit int,
    // 18446744073709551615 is the largest unsigned 64-bit number and so beyond a signed one, and
    // 1e300 is far above the largest float, about 3.4e38.
    writeRaw(path, R"({"s":"text","b":true,"n":null,"big":99999999999,"small":-99999999999,"Level":18446744073709551615,"neg":-4,"f":0.25,"huge":1e300})");
    Prefs::reload();
    EXPECT_FALSE(Prefs::hasKey("s"));
    EXPECT_FALSE(Prefs::hasKey("b"));
    EXPECT_FALSE(Prefs::hasKey("n"));
    EXPECT_FALSE(Prefs::hasKey("huge")) << "does not fit a float";
    EXPECT_EQ(Prefs::getInt("big", 0), std::numeric_limits<int>::max()) << "beyond the int range: its nearest int";
    EXPECT_EQ(Prefs::getInt("small", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(Prefs::getInt("Level", 0), Prefs::kMaxLevel);
    EXPECT_EQ(Prefs::getFloat("big", 0.5f), 0.5f) << "still an int";
    EXPECT_EQ(Prefs::getInt("neg", 0), -4);
    EXPECT_EQ(Prefs::getFloat("f", 0.0f), 0.25f);

    // Setting an unrelated key makes the flush write the whole file anew. The wide integers must
    // then go out with the digits they came in with, not with the clamped values that getInt
    // returned.
    Prefs::setInt("Other", 1);
    ASSERT_TRUE(Prefs::flush());
    const auto text = Files::readText(path);
    ASSERT_TRUE(text);
    for (const char* kept : {"99999999999", "-99999999999", "18446744073709551615"})
        EXPECT_NE(text->find(kept), std::string::npos) << kept << " is kept as it was: " << *text;
    Prefs::setInt("Level", 3);
    ASSERT_TRUE(Prefs::flush());
    Prefs::reload();
    EXPECT_EQ(Prefs::getInt("Level", 0), 3) << "until the game sets the key";
}

// A file the game may not read holds settings it cannot see: it is never replaced unread, but
// set aside, and the settings of the run are written anew where the next start reads them.
TEST_F(PrefsTest, UnreadableFileIsSetAsideNotReplaced) {
    const std::string path = dataDir.file("prefs.json");
    // Root can read a file whatever its mode, so the body has to run as an ordinary user for mode
    // 0 to mean anything. It answers with a number for the step that failed, which the assertion
    // below explains; 77 means there was no such user.
    const int result = sr::test::asUnprivileged(dataDir.path(), [&] {
        Files::setDataDir(dataDir.path());
        if (!Files::writeTextAtomic(path, R"({"Level":7})") || chmod(path.c_str(), 0) != 0) return 2;
        Prefs::reload();
        // Capturing starts before the first read, which loads the file, and ends after the flush,
        // so both parts of the message are caught whichever step prints them.
        testing::internal::CaptureStderr();
        const int level = Prefs::getInt("Level", 1);
        Prefs::setInt("Level", 2);
        const bool flushed = Prefs::flush(/*force=*/true);
        const std::string err = testing::internal::GetCapturedStderr();
        if (level != 1) return 3;
        if (!flushed) return 4;
        if (err.find("Permission denied") == std::string::npos || err.find("kept it as") == std::string::npos) return 5;
        Prefs::reload();
        if (Prefs::getInt("Level", 1) != 2) return 6;
        return 0;
    });
    if (result == 77) GTEST_SKIP() << "no unprivileged user to run as here";
    ASSERT_EQ(result, 0) << "2 setup, 3 read something, 4 flush failed, 5 message, 6 not written anew";
    const auto aside = dataDir.filesStartingWith("prefs.json.unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(modeOf(dataDir.file(aside[0])) & 0777, 0u) << "set aside untouched";
    // The file kept its mode of 0 when it was set aside, so it must be opened up before its
    // content can be compared.
    chmod(dataDir.file(aside[0]).c_str(), 0600);
    EXPECT_EQ(Files::readText(dataDir.file(aside[0])), R"({"Level":7})");
}

TEST_F(PrefsTest, DamagedFileIsKeptAsideAndDefaultsUsed) {
    const std::string path = dataDir.file("prefs.json");
    // The contents are an object cut short, an empty file, two texts that are valid JSON but not
    // an object, and a whole object followed by a stray brace. Being valid JSON is not enough: the
    // top level has to be an object with nothing after it.
    const std::string damaged[] = {"{\"Level\":3,\"Mus", "", "[1,2,3]", "\"Level\"", "{\"a\":1}}"};
    for (const std::string& content : damaged) {
        SCOPED_TRACE(content);
        // Clears what the case before set aside, so that the count of one below is about this case
        // alone. The dot at the end of the prefix leaves prefs.json itself out.
        for (const auto& name : dataDir.filesStartingWith("prefs.json."))
            Files::remove(dataDir.file(name));
        writeRaw(path, content);
        Prefs::reload();
        testing::internal::CaptureStderr();
        EXPECT_EQ(Prefs::getInt("Level", 1), 1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("damaged"), std::string::npos) << err;
        // One newline means one line of output: the damage is reported once and not again by other
        // steps of the load.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

        const auto aside = dataDir.filesStartingWith("prefs.json.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Files::readText(dataDir.file(aside[0])), content);
        EXPECT_FALSE(Files::exists(path)) << "the next start does not complain again";

        Prefs::setInt("Level", 2);
        EXPECT_TRUE(Prefs::flush());
        Prefs::reload();
        EXPECT_EQ(Prefs::getInt("Level", 1), 2);
    }
}

TEST_F(PrefsTest, FlushWritesToTheDirectoryTheValuesCameFrom) {
    Prefs::setInt("Level", 4);
    TempDataDir other;  // switches Files and reloads Prefs: the value above is dropped
    Prefs::setInt("Level", 9);
    Files::setDataDir(dataDir.path());  // changing the directory without reload...
    EXPECT_TRUE(Prefs::flush());        // ...still writes where the values were loaded
    // The store was last reloaded when the second directory took over, so the 9 belongs there.
    // Following the current data directory instead would put one directory's settings into the
    // other.
    EXPECT_TRUE(Files::exists(other.file("prefs.json")));
    EXPECT_FALSE(Files::exists(dataDir.file("prefs.json")));
}

TEST_F(TempDataDirTest, FilesReadRefusesWhatIsNotASmallRegularFile) {
    const std::string fifo = dataDir.file("fifo"), big = dataDir.file("big");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    writeRaw(big, std::string(5000, 'x'));
    // The limit is inclusive: the 5000-byte file is refused at 4999 and read at 5000.
    struct Case {
        std::string path;
        std::size_t limit;
        Files::ReadFailure why;
    } cases[] = {
        {fifo, Files::kNoLimit, Files::ReadFailure::NotRegular},  // must not wait for a writer
        {dataDir.path(), Files::kNoLimit, Files::ReadFailure::NotRegular},
        {"/dev/null", Files::kNoLimit, Files::ReadFailure::NotRegular},
        {big, 4999, Files::ReadFailure::TooLarge},
        {dataDir.file("none"), Files::kNoLimit, Files::ReadFailure::Missing},
        {big, 5000, Files::ReadFailure::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Files::ReadFailure why{};
        const auto text = Files::readText(c.path, c.limit, &why);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(text.has_value(), c.why == Files::ReadFailure::None);
    }
}

// Whatever was in a file's place (a shared mode, a mode the game could not read back, a
// symbolic link to a file anyone may write), what the game writes is a regular file that is
// the player's alone, and a link's target is never written through.
TEST_F(TempDataDirTest, FilesWrittenArePrivateWhateverTheyReplace) {
    // A fixed, common mask makes the result independent of the caller's. Under 022 a file created
    // with the usual 0666 would come out as 0644, so the 0600 expected below has to be asked for
    // by the code itself.
    const mode_t oldMask = umask(022);
    const std::string outside = dataDir.file("outside");  // stands for a file elsewhere
    struct Case {
        const char* what;
        std::function<void(const std::string&)> before;
    } cases[] = {
        {"nothing there", [](const std::string&) {}},
        {"a file shared with the group", [](const std::string& p) { writeRaw(p, "a"); chmod(p.c_str(), 0640); }},
        {"a world-writable file", [](const std::string& p) { writeRaw(p, "a"); chmod(p.c_str(), 0666); }},
        {"a file of mode 000", [](const std::string& p) { writeRaw(p, "a"); chmod(p.c_str(), 0); }},
        {"a link to a world-writable file",
         [&](const std::string& p) {
             writeRaw(outside, "theirs");
             chmod(outside.c_str(), 0666);
             ASSERT_EQ(symlink(outside.c_str(), p.c_str()), 0);
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a name of its own, f0 to f4, so that it meets only what its own setup put
        // there.
        const std::string path = dataDir.file("f") + std::to_string(n++);
        c.before(path);
        ASSERT_TRUE(Files::writeTextAtomic(path, "ours"));
        // The mode is that of the name itself, so a symbolic link still in place would fail here
        // even if its target were a regular file.
        EXPECT_TRUE(S_ISREG(modeOf(path)));
        // The mask 07777 takes in the setuid, setgid and sticky bits too, so none of those may be
        // carried over from the replaced file.
        EXPECT_EQ(modeOf(path) & 07777, 0600u);
        EXPECT_EQ(Files::readText(path), "ours");
    }
    EXPECT_EQ(Files::readText(outside), "theirs") << "a link's target is never written through";
    EXPECT_EQ(modeOf(outside) & 0777, 0666u);

    // Done while the known mask is still on, under which ordinary directories would come out as
    // 0755. The outermost directory is checked as well as the innermost, because the missing
    // parents must be just as private.
    ASSERT_TRUE(Files::makePrivateDirs(dataDir.file("x/y/z")));
    umask(oldMask);
    EXPECT_EQ(modeOf(dataDir.file("x")) & 0777, 0700u);
    EXPECT_EQ(modeOf(dataDir.file("x/y/z")) & 0777, 0700u);
}

// A second name shares the first one's mode and owner: only a private file of ours gets one,
// anything else a private copy (keepAside) or nothing (linkOver, whose callers then copy).
TEST_F(TempDataDirTest, FilesLinkOnlyPrivateFilesAndCopyTheRest) {
    const std::string own = dataDir.file("own"), shared = dataDir.file("shared"), link = dataDir.file("link"),
                      target = dataDir.file("target"), to = dataDir.file("to");
    writeRaw(own, "own");
    writeRaw(shared, "shared");
    chmod(shared.c_str(), 0666);
    writeRaw(target, "target");
    chmod(target.c_str(), 0666);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    writeRaw(to, "before");

    // The target already holds "before", so this also shows that linkOver replaces an existing
    // file, which a plain link call refuses to do.
    EXPECT_TRUE(Files::linkOver(own, to));
    EXPECT_EQ(Files::readText(to), "own");
    for (const std::string& from : {shared, link}) {
        SCOPED_TRACE(from);
        EXPECT_FALSE(Files::linkOver(from, to));
        EXPECT_EQ(Files::readText(to), "own") << "left as it was";
        const auto aside = Files::keepAside(from, "damaged");
        ASSERT_TRUE(aside);
        EXPECT_TRUE(S_ISREG(modeOf(*aside)));
        EXPECT_EQ(modeOf(*aside) & 07777, 0600u);
        // Reading through the link gives its target's text, so for the link the kept file must be
        // a regular one with the bytes of the target, not another link.
        EXPECT_EQ(Files::readText(*aside), Files::readText(from));
    }
    struct stat a{}, b{};
    const auto ownAside = Files::keepAside(own, "damaged");
    ASSERT_TRUE(ownAside);
    stat(own.c_str(), &a);
    stat(ownAside->c_str(), &b);
    // Equal inode numbers within one directory mean both names lead to the same file, so nothing
    // was copied.
    EXPECT_EQ(a.st_ino, b.st_ino) << "a private file is kept by a second name, at no cost in room";
}

TEST_F(TempDataDirTest, FilesMoveAsideRenamesWhatCannotBeCopied) {
    const std::string fifo = dataDir.file("p.json");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(Files::keepAside(fifo, "unreadable")) << "a FIFO has no bytes to copy";
    // A rename changes only the directory entry and never opens the FIFO, so it works where a copy
    // has nothing to read.
    const auto first = Files::moveAside(fifo, "unreadable");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rfind(fifo + ".unreadable-", 0), 0u);
    EXPECT_TRUE(S_ISFIFO(modeOf(*first)));
    EXPECT_FALSE(Files::exists(fifo));
    // A second FIFO under the same name makes the next move choose its name while the first one
    // set aside is still there.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto second = Files::moveAside(fifo, "unreadable");
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second) << "never over an earlier one";
    EXPECT_TRUE(S_ISFIFO(modeOf(*first)));
    EXPECT_FALSE(Files::moveAside(fifo, "unreadable")) << "nothing left to move";
}

// A writer killed between creating its temporary and renaming it leaves the temporary
// behind; a later process that happens to get the same pid must still be able to write, and
// the start-up sweep removes what no live writer owns.
TEST_F(TempDataDirTest, FilesStaleTemporariesNeitherBlockWritesNorStay) {
    const std::string path = dataDir.file("fileData.json");
    const std::string self = std::to_string(getpid());
    // Takes 600 names of the form this process gives its own temporaries: the target, ".tmp-", the
    // pid and a running number.
    for (int n = 1; n <= 600; ++n) writeRaw(path + ".tmp-" + self + "-" + std::to_string(n), "stale");
    EXPECT_TRUE(Files::writeTextAtomic(path, "new")) << "a name clash moves on to the next name";
    EXPECT_EQ(Files::readText(path), "new");

    // Yields a pid that belongs to no running process. The child leaves by _exit so that it does
    // not flush output buffers or run exit handlers inherited from the test, and waitpid reaps it,
    // as an unreaped child would still count as existing.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    writeRaw(path + ".tmp-" + std::to_string(gone) + "-3", "of a dead writer");
    const std::string live = path + ".tmp-" + std::to_string(getppid()) + "-1";  // our parent runs
    writeRaw(live, "of a live writer");
    writeRaw(dataDir.file("notes.tmp-x"), "not ours");

    // The 600 names with this process's own pid plus the one of the dead child. Temporaries under
    // the sweeper's own pid count as left over although that process is alive, so the sweep
    // belongs at start-up, before it has writes of its own under way.
    EXPECT_EQ(Files::sweepTemporaries(dataDir.path()), 601);
    EXPECT_EQ(dataDir.filesStartingWith(""),
              (std::vector<std::string>{"fileData.json", "fileData.json.tmp-" + std::to_string(getppid()) + "-1",
                                        "notes.tmp-x"}));
}

TEST_F(TempDataDirTest, FilesWriteWholeReportsAFullDevice) {
    // On Linux, writing to /dev/full fails with ENOSPC although opening it succeeds, so the
    // failure has to be noticed after the open, even for a text this short.
    EXPECT_FALSE(Files::writeWhole("/dev/full", "report"));
    EXPECT_EQ(Files::lastErrno(), ENOSPC);
    EXPECT_NE(Files::lastError().find("No space"), std::string::npos) << Files::lastError();
    EXPECT_TRUE(Files::writeWhole(dataDir.file("r.json"), "report"));
    EXPECT_EQ(Files::readText(dataDir.file("r.json")), "report");
}

TEST_F(PrefsTest, UnwritableFileIsRetriedWithAPauseNotEveryFrame) {
    const std::string path = dataDir.file("prefs.json");
    Prefs::setInt("Level", 3);
    // In the way only after the store was read (one there before would be set aside).
    std::filesystem::create_directories(path + "/in-the-way");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Prefs::flush());
    // With the obstacle gone a real attempt would succeed, so the false from the next flush can
    // only come from the pause.
    std::filesystem::remove_all(path);
    EXPECT_FALSE(Prefs::flush()) << "the next frame's flush waits for the pause";
    EXPECT_FALSE(Files::exists(path));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Is a directory"), std::string::npos) << err;
    // Two flushes were refused but only one line was printed: the one held back by the pause says
    // nothing. The change stays pending all the while, so the forced flush still has the 3 to
    // write.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(Prefs::flush(/*force=*/true)) << "the last flush before exit tries regardless";
    Prefs::reload();
    EXPECT_EQ(Prefs::getInt("Level", 0), 3);
}

TEST_F(PrefsTest, GameKeysReadWithinTheirRangesAndTheFileKeepsItsValues) {
    const std::string path = dataDir.file("prefs.json");
    // Each known key lies outside its range. The limits apply when a value is read: 7.5 is given
    // as 1.0, -1.0 as 0.0 and -5 as -1, while the stored numbers stay as they are.
    const std::string text =
        R"({"Level":2000000000,"Music":7.5,"SFX":-1.0,"RenderDistance":-1000000000.0,"yAxisInverted":-5,"Other":-7})";
    writeRaw(path, text);
    Prefs::reload();
    EXPECT_EQ(Prefs::getInt("Level", 0), Prefs::kMaxLevel);
    EXPECT_EQ(Prefs::getFloat("Music", 0.6f), 1.0f);
    EXPECT_EQ(Prefs::getFloat("SFX", 1.0f), 0.0f);
    EXPECT_GT(Prefs::getFloat("RenderDistance", 850.0f), 0.0f);
    EXPECT_EQ(Prefs::getInt("yAxisInverted", -1), -1);
    EXPECT_EQ(Prefs::getInt("Other", 0), -7) << "keys the game does not know are not limited";
    EXPECT_TRUE(Prefs::flush());
    EXPECT_EQ(Files::readText(path), text) << "reading rewrites nothing";
    // This time there is a change, so the file is written anew, and Music must go out as the
    // stored 7.5 and not as the 1.0 its reader got.
    Prefs::setInt("Level", 4);
    EXPECT_TRUE(Prefs::flush());
    Prefs::reload();
    EXPECT_EQ(Prefs::getFloat("Music", 0.0f), 1.0f);
    EXPECT_NE(Files::readText(path)->find("7.5"), std::string::npos) << "unchanged keys keep what was stored";
}

TEST_F(PrefsTest, FifoOrOversizedFileGivesDefaults) {
    const std::string path = dataDir.file("prefs.json");
    // Opening a FIFO to read normally waits for a writer, and none ever comes here, so a load that
    // did not guard against that would hang the test.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    Prefs::reload();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Prefs::getInt("Level", 1), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;

    std::filesystem::remove(path);
    // Valid JSON padded with spaces to 11 bytes over the limit, so size is the only reason to
    // refuse it. Had it been parsed, the read below would give 3 and not the default of 1.
    writeRaw(path, "{\"Level\":3" + std::string(Prefs::kMaxFileBytes, ' ') + "}");
    Prefs::reload();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Prefs::getInt("Level", 1), 1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("damaged"), std::string::npos) << err;
    EXPECT_EQ(dataDir.filesStartingWith("prefs.json.damaged-").size(), 1u);
}
