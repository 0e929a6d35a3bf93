/*
 * Checks the stored progress record first in memory, where it is parsed, printed and computed
 * with, then against real files. The file tests plant a record and a backup in a temporary data
 * directory, call ProgressStore or ProgressRecord, and compare the returned data, the bytes left
 * on disk, the files set aside and the lines printed to stderr. The default record and the data
 * directory are shared by the whole process, so a test that changes one puts it back. Cases that
 * need a full disk or denied access run through a helper that hands back a number, where 77 means
 * the system cannot provide that setting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <functional>
#include <random>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/App.h"
#include "core/Files.h"
#include "core/Prefs.h"
#include "progress/ProgressRecord.h"
#include "progress/ProgressStore.h"
#include "support/TempDataDir.h"
#include "support/Unprivileged.h"

using sr::Files;

namespace {

// Key order and the absence of spaces matter here, because the round-trip test compares toJson's
// output with this text byte for byte. It parses but is not complete: it has two upgrades and two
// maxValues where a full record has seven of each. Other tests cut it short to get damaged files.
const std::string kIllustrative =
    R"({"AllUpgrades":[{"Saddas":[{"ald":[5,100,50,25],"level":2},{"ald":[1,20,40,10],"level":0}],"MyPrice":0}],"maxValues":[200,40],"TotalMoney":1350,"totalPlanesUnlocked":0,"SelectedPlane":0})";

// A complete record; `tag` makes the numbers of one record distinguishable from another's.
ProgressData completeRecord(int aircraft, int tag) {
    // Indices and tag are mixed into the numbers so that a value taken from the wrong aircraft,
    // upgrade or record shows up in a comparison. With tag 3, upgrade 3 of aircraft 0 gets
    // coefficients {4, 33, 103, 50} and level 6.
    ProgressData r;
    for (int i = 0; i < aircraft; ++i) {
        AircraftData plane;
        plane.price = 1000 * i + tag;
        // The remainder by 11 keeps levels between 0 and 10, so a read gives them back unclamped
        // and the record compares equal to what was written.
        for (int k = 0; k < ProgressRecord::kUpgradeKinds; ++k)
            plane.upgrades.push_back({{k + 1, 10 * k + tag, 100 + k, 50 + i}, (k + i + tag) % 11});
        r.aircraft.push_back(plane);
    }
    // Seven entries, the number a complete record needs; the tests that shorten this list expect
    // the rest to be filled in.
    r.maxValues = {100 + tag, 101, 102, 103, 104, 105, 106};
    r.TotalMoney = 500 + tag;
    // The last aircraft is both unlocked and selected, so these two values are in range for the
    // list just built. At least one aircraft is needed, since zero would give -1.
    r.totalPlanesUnlocked = aircraft - 1;
    r.SelectedPlane = aircraft - 1;
    return r;
}

// Every test gets its own data directory and a registered two-aircraft default record.
class RecordFileTest : public sr::test::TempDataDirTest {
protected:
    void SetUp() override {
        // The old default is saved before it is replaced, since TearDown has to hand it back to
        // tests outside this fixture. The one registered here is already complete, so it is kept
        // as given and tests can compare a read with `defaults` directly.
        saved = ProgressStore::defaultRecord();
        ProgressStore::setDefaultRecord(defaults);
    }
    void TearDown() override { ProgressStore::setDefaultRecord(saved); }

    std::string path() const { return dataDir.file("fileData.json"); }
    std::string bak() const { return dataDir.file("fileData.json.bak"); }
    std::vector<std::string> aside() const { return dataDir.filesStartingWith("fileData.json.damaged-"); }
    // Looks at a file without the help ProgressStore::read gives: no backup, no filling in from
    // the default and no repair on disk. An empty result means either that the file could not be
    // read or that its text is not a record.
    std::optional<ProgressData> strictFile(const std::string& p) const {
        const auto text = Files::readText(p);
        return text ? ProgressRecord::parse(*text) : std::nullopt;
    }
    // Runs f and returns what it printed to stderr.
    static std::string stderrOf(const std::function<void()>& f) {
        // GoogleTest allows one stderr capture at a time, so calls to this helper must not be
        // nested. A failed ASSERT inside f leaves only f, and the test goes on after it.
        testing::internal::CaptureStderr();
        f();
        return testing::internal::GetCapturedStderr();
    }
    // Counts line ends, so a message counts once if it is printed as a single line ending in a
    // newline. Tests use this to prove that a problem is reported exactly once.
    static long lines(const std::string& s) { return std::count(s.begin(), s.end(), '\n'); }

    // Tag 7 is used by no other record in these tests, so a value that came from the default can
    // be told from one that was stored: the money here is 507, for example.
    const ProgressData defaults = completeRecord(2, 7);
    ProgressData saved;
};

} // namespace

TEST(ProgressRecord, IllustrativeRecordRoundTripsByteForByte) {
    const auto record = ProgressRecord::parse(kIllustrative);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->aircraft.size(), 1u);
    ASSERT_EQ(record->aircraft[0].upgrades.size(), 2u);
    EXPECT_EQ(record->aircraft[0].upgrades[0].coefficients, (std::vector<int>{5, 100, 50, 25}));
    EXPECT_EQ(record->aircraft[0].upgrades[0].level, 2);
    EXPECT_EQ(record->maxValues, (std::vector<int>{200, 40}));
    EXPECT_EQ(record->TotalMoney, 1350);
    EXPECT_EQ(ProgressRecord::toJson(*record), kIllustrative);
}

// The stat is coefficient 0 times the level plus coefficient 1, and the cost is coefficient 3
// times the level plus coefficient 2. For {5, 100, 50, 25} at level 3 that is 5*3+100 = 115 and
// 25*3+50 = 125. The last row goes beyond int in both directions and must stop at the int limits.
TEST(ProgressRecord, StatValueAndUpgradeCost) {
    struct Case {
        std::vector<int> coefficients;
        int level, stat, cost;
    } cases[] = {
        {{5, 100, 50, 25}, 3, 115, 125},
        {{5, 100, 50, 25}, 0, 100, 50},
        {{5, 100, 50, 25}, 10, 150, 300},
        {{-2, 10, 0, -5}, 4, 2, -20},                    // negatives pass through
        {{5}, 3, 15, 0},                                 // missing coefficients count as 0
        {{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, 10, INT_MAX, INT_MIN},  // saturates, no overflow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.coefficients) + " level " + std::to_string(c.level));
        const UpgradeData d{c.coefficients, c.level};
        EXPECT_EQ(ProgressRecord::statValue(d), c.stat);
        EXPECT_EQ(ProgressRecord::upgradeCost(d), c.cost);
    }
}

TEST(ProgressRecord, ParseIgnoresUnknownKeysAndKeepsConstructorValues) {
    const auto r = ProgressRecord::parse(
        R"({"TotalMoney":9,"Future":{"x":[1.5]},"AllUpgrades":[{"Saddas":[{"level":4,"note":"n"}]}]})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->TotalMoney, 9);
    EXPECT_TRUE(r->maxValues.empty());
    EXPECT_EQ(r->SelectedPlane, 0);
    ASSERT_EQ(r->aircraft.size(), 1u);
    EXPECT_EQ(r->aircraft[0].price, 0);
    ASSERT_EQ(r->aircraft[0].upgrades.size(), 1u);
    EXPECT_EQ(r->aircraft[0].upgrades[0].level, 4);
    EXPECT_TRUE(r->aircraft[0].upgrades[0].coefficients.empty());
    EXPECT_TRUE(ProgressRecord::parse("{}"));
}

// One wrong type anywhere in a known field rejects the whole text, however deep it sits, as with
// the null level inside an upgrade. Nothing is returned in part, so a caller can treat an empty
// result as damage and turn to the backup.
TEST(ProgressRecord, ParseRejectsWhatIsNotARecord) {
    const std::string bad[] = {
        "",
        "not json",
        kIllustrative.substr(0, kIllustrative.size() / 2),  // torn write
        kIllustrative + "x",                                // trailing garbage
        "[1,2]",
        R"({"TotalMoney":"1350"})",
        R"({"TotalMoney":1350.0})",        // the file form has integers only
        R"({"maxValues":[1,true]})",
        R"({"AllUpgrades":{"Saddas":[]}})",
        R"({"AllUpgrades":[{"Saddas":[{"ald":[1,2],"level":null}]}]})",
        R"({"AllUpgrades":[7]})",
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ProgressRecord::parse(text));
    }
}

TEST(ProgressRecord, BuiltInDefaultIsCompleteAndRegisteredDefaultsAreCompleted) {
    const ProgressData previous = ProgressStore::defaultRecord();
    // Registering an empty record brings back the built-in default, which has one aircraft and
    // seven maxValues.
    ProgressStore::setDefaultRecord(ProgressData{});
    const ProgressData& builtIn = ProgressStore::defaultRecord();
    EXPECT_TRUE(ProgressRecord::isComplete(builtIn));
    EXPECT_EQ(builtIn.aircraft.size(), 1u);
    EXPECT_EQ(builtIn.maxValues.size(), 7u);

    // Three aircraft, the last with four of its upgrades, and two maxValues: registering must fill
    // the gaps and still keep the three aircraft rather than fall back to the built-in single one.
    ProgressData partial = completeRecord(3, 1);
    partial.aircraft[2].upgrades.resize(4);
    partial.maxValues.resize(2);
    ProgressStore::setDefaultRecord(partial);
    EXPECT_TRUE(ProgressRecord::isComplete(ProgressStore::defaultRecord()));
    EXPECT_EQ(ProgressStore::defaultRecord().aircraft.size(), 3u);
    // This test does not use the fixture, so it has to restore the shared default itself or later
    // tests would read against the partial one.
    ProgressStore::setDefaultRecord(previous);
}

TEST_F(RecordFileTest, MissingFileGivesDefaultAndWritesNothing) {
    // A first start has no file, and reading must not create one: the default comes back and the
    // directory stays as it was.
    EXPECT_EQ(ProgressStore::read(), defaults);
    EXPECT_FALSE(Files::exists(path()));
    EXPECT_EQ(ProgressStore::recordPath(), path());
}

// The backup is whatever the save replaced, one step behind the record. After a then b it holds a;
// saving b a second time moves b into the backup too, even though the content did not change.
TEST_F(RecordFileTest, WriteKeepsPreviousGoodFileAsBackup) {
    const ProgressData a = completeRecord(2, 1), b = completeRecord(3, 2);
    ProgressStore::write(a);
    EXPECT_FALSE(Files::exists(bak())) << "nothing to back up on the first write";
    EXPECT_EQ(Files::readText(path()), ProgressRecord::toJson(a));
    EXPECT_EQ(ProgressStore::read(), a);

    ProgressStore::write(b);
    EXPECT_EQ(ProgressStore::read(), b);
    EXPECT_EQ(strictFile(bak()), a);
    ProgressStore::write(b);
    EXPECT_EQ(strictFile(bak()), b);
    EXPECT_TRUE(aside().empty());
}

TEST_F(RecordFileTest, UnparseableFileFallsBackToBackupOrDefault) {
    const ProgressData good = completeRecord(2, 3);
    ProgressData shortBackup = completeRecord(1, 4);
    shortBackup.aircraft[0].upgrades.resize(5);
    // The expected value is made with fillFrom itself, so this row proves that the read applies it
    // to a backup. The next test spells the filled-in values out by hand.
    ProgressData shortBackupFilled = shortBackup;
    ProgressRecord::fillFrom(shortBackupFilled, defaults);

    struct BackupCase {
        const char* what;
        std::optional<std::string> backup;
        ProgressData expected;
    } backups[] = {
        {"no backup", std::nullopt, defaults},
        {"good backup", ProgressRecord::toJson(good), good},
        {"backup lacking kinds", ProgressRecord::toJson(shortBackup), shortBackupFilled},
        {"damaged backup", std::string("{\"AllUp"), defaults},
    };
    // Four kinds of damage are each tried with four states of the backup: an empty file, text that
    // is not JSON, a record cut after 40 characters, and valid JSON with the wrong type for the
    // money.
    const std::string damaged[] = {"", "garbage", kIllustrative.substr(0, 40),
                                   R"({"TotalMoney":"lots"})"};
    for (const auto& b : backups) {
        for (const auto& content : damaged) {
            SCOPED_TRACE(std::string(b.what) + " / file: " + content);
            // The shared prefix covers the record, its backup and the files set aside. Without
            // this sweep, files set aside in earlier rounds would add up and the count of one
            // below would fail.
            for (const auto& name : dataDir.filesStartingWith("fileData.json"))
                Files::remove(dataDir.file(name));
            if (b.backup) {
                ASSERT_TRUE(Files::writeTextAtomic(bak(), *b.backup));
            }
            ASSERT_TRUE(Files::writeTextAtomic(path(), content));

            ProgressData read;
            const std::string err = stderrOf([&] { read = ProgressStore::read(); });
            EXPECT_EQ(read, b.expected);
            EXPECT_EQ(lines(err), 1) << err;
            EXPECT_NE(err.find("damaged"), std::string::npos) << err;

            const auto kept = aside();
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(Files::readText(dataDir.file(kept[0])), content) << "damaged bytes kept";
            // The read also repairs: it puts the record it settled on back in place. That is why
            // the second read below prints nothing, as it finds a sound file.
            EXPECT_EQ(strictFile(path()), b.expected) << "later readers see the same record";
            EXPECT_TRUE(stderrOf([&] { EXPECT_EQ(ProgressStore::read(), b.expected); })
                            .empty());
        }
    }
}

TEST_F(RecordFileTest, IncompleteFileKeepsProgressAndIsFilledFromDefault) {
    // Each case starts from the same stored record. `damage` shapes what goes on disk, and
    // `repair` turns a fresh copy of the stored record into what the read must return, so anything
    // `repair` does not touch has to survive from the player's file.
    const ProgressData stored = completeRecord(2, 5);
    struct Case {
        const char* what;
        std::function<void(ProgressData&)> damage;
        std::function<void(ProgressData&)> repair;  // what the read must give, relative to stored
    } cases[] = {
        {"aircraft with five kinds",
         [](ProgressData& r) { r.aircraft[1].upgrades.resize(5); },
         [this](ProgressData& r) {
             // Gaps are filled by position: upgrades 5 and 6 of aircraft 1 come from the same
             // places in the default, and the first five stay as stored.
             for (int k = 5; k < 7; ++k) r.aircraft[1].upgrades[k] = defaults.aircraft[1].upgrades[k];
         }},
        {"short ald",
         [](ProgressData& r) { r.aircraft[0].upgrades[3].coefficients.resize(1); },
         [this](ProgressData& r) {
             // The one coefficient still in the file is kept, and entries 1 to 3 come from the
             // default.
             for (int j = 1; j < 4; ++j)
                 r.aircraft[0].upgrades[3].coefficients[j] = defaults.aircraft[0].upgrades[3].coefficients[j];
         }},
        {"three maxValues",
         [](ProgressData& r) { r.maxValues.resize(3); },
         [this](ProgressData& r) {
             for (int j = 3; j < 7; ++j) r.maxValues[j] = defaults.maxValues[j];
         }},
        {"no aircraft at all",
         [](ProgressData& r) { r.aircraft.clear(); },
         [this](ProgressData& r) {
             // An empty list gets the default's first aircraft, not both of them. The stored
             // selection was 1, which no longer exists, so it becomes 0; money, maxValues and
             // totalPlanesUnlocked stay as stored.
             r.aircraft = {defaults.aircraft[0]};
             r.SelectedPlane = 0;
         }},
        {"more aircraft than the default, last one short",
         [](ProgressData& r) {
             r.aircraft.push_back(r.aircraft[1]);
             r.aircraft[2].upgrades.resize(6);
         },
         [this](ProgressData& r) {
             r.aircraft.push_back(r.aircraft[1]);
             // The default has no third aircraft to copy from, so its last one, at index 1,
             // supplies the lacking upgrade.
             r.aircraft[2].upgrades[6] = defaults.aircraft[1].upgrades[6];
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : dataDir.filesStartingWith("fileData.json"))
            Files::remove(dataDir.file(name));
        ProgressData onDisk = stored;
        c.damage(onDisk);
        const std::string text = ProgressRecord::toJson(onDisk);
        ASSERT_TRUE(Files::writeTextAtomic(path(), text));
        ProgressData expected = stored;
        c.repair(expected);

        ProgressData read;
        const std::string err = stderrOf([&] { read = ProgressStore::read(); });
        EXPECT_EQ(read, expected);
        EXPECT_EQ(read.TotalMoney, stored.TotalMoney);
        EXPECT_TRUE(ProgressRecord::isComplete(read));
        EXPECT_EQ(lines(err), 1) << err;
        const auto kept = aside();
        ASSERT_EQ(kept.size(), 1u);
        // The text set aside is the file before the repair, so nothing the player had is lost if
        // the filling-in was not what they wanted.
        EXPECT_EQ(Files::readText(dataDir.file(kept[0])), text);
        EXPECT_TRUE(stderrOf([&] { EXPECT_EQ(ProgressStore::read(), expected); }).empty())
            << "repaired once, quiet afterwards";
        EXPECT_EQ(aside().size(), 1u);
    }
}

// A save that runs without a read before it must check the file it is about to replace. The broken
// text goes aside under its own name and does not become the backup, where it could push out a
// good one.
TEST_F(RecordFileTest, WritingOverADamagedFileKeepsItAside) {
    ASSERT_TRUE(Files::writeTextAtomic(path(), "{\"TotalMo"));
    const ProgressData a = completeRecord(1, 1);
    const std::string err = stderrOf([&] { ProgressStore::write(a); });
    EXPECT_EQ(lines(err), 1) << err;
    const auto kept = aside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(Files::readText(dataDir.file(kept[0])), "{\"TotalMo");
    EXPECT_FALSE(Files::exists(bak())) << "a damaged file never becomes the backup";
    EXPECT_EQ(strictFile(path()), a);
}

// A writer killed at any instant leaves the old or the new record, never a torn or empty file.
TEST_F(RecordFileTest, KillDuringWriteLeavesOldOrNewRecord) {
    // With 120 aircraft the text is over 30000 bytes, which makes a write long enough for a kill
    // to land inside it. The records differ by tag, so the parent can tell which one it finds.
    const ProgressData a = completeRecord(120, 1), b = completeRecord(120, 2);
    ASSERT_GT(ProgressRecord::toJson(a).size(), 30000u);
    ProgressStore::write(a);

    // The kill lands anywhere in the first few saves: their length sets the range, so a slow
    // build (sanitizers, a loaded machine) still lets the writer finish some records.
    const auto t0 = std::chrono::steady_clock::now();
    ProgressStore::write(b);
    ProgressStore::write(a);
    // Two saves were timed, hence the division by 2. The longest delay is six saves, held between
    // 20 ms and 2 s: a save of 1 ms gives 6 ms and is raised to 20 ms, one of 10 ms gives 60 ms.
    const auto oneSaveUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count() / 2;
    std::mt19937 rng(20240607);
    std::uniform_int_distribution<int> delayUs(0, static_cast<int>(std::clamp<long long>(oneSaveUs * 6, 20000, 2000000)));
    int sawB = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child loops until it is killed and so cannot fall through into the rest of the
            // test. It starts with b because the file holds a before the first round, which makes
            // seeing b proof that a child finished a save.
            for (unsigned i = 0;; ++i) ProgressStore::write(i % 2 ? a : b);
        }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Confirms that the kill ended the child. A child that crashed in some other way is also
        // caught by a signal, but one that exited by itself would make the round meaningless.
        ASSERT_TRUE(WIFSIGNALED(status));

        const auto main = strictFile(path());
        ASSERT_TRUE(main) << "record file torn or missing";
        EXPECT_TRUE(*main == a || *main == b);
        sawB += *main == b;
        if (Files::exists(bak())) {
            const auto backup = strictFile(bak());
            ASSERT_TRUE(backup) << "backup torn";
            EXPECT_TRUE(*backup == a || *backup == b);
        }
    }
    EXPECT_GT(sawB, 0) << "the writer never got a record out; the test proved nothing";
    // The children also examine what an earlier killed writer left behind, so a torn record would
    // have been set aside at some point and would show here.
    EXPECT_TRUE(aside().empty());
}

// Out-of-range values are read as the nearest usable one, or ignored where there is none (a
// chosen aircraft the list lacks); the rest of the record is the player's, and the file is
// left as it was.
TEST_F(RecordFileTest, OutOfRangeValuesAreClampedForTheGameButNotRewritten) {
    for (const int selected : {99, -1}) {
        SCOPED_TRACE("SelectedPlane " + std::to_string(selected));
        for (const auto& name : dataDir.filesStartingWith("fileData.json")) Files::remove(dataDir.file(name));
        ProgressData stored = completeRecord(2, 3);
        // With tag 3 this upgrade has coefficients {4, 33, 103, 50}, so level -100 would give
        // 4*-100+33 = -367. Read as level 0 it gives 33, which is coefficient 1 and what the check
        // on statValue below expects.
        stored.aircraft[0].upgrades[3].level = -100;  // would give a start health far below zero
        stored.aircraft[1].upgrades[0].level = 55;
        stored.totalPlanesUnlocked = 99;
        stored.SelectedPlane = selected;
        std::string text = ProgressRecord::toJson(stored);
        // Money beyond the int range reads as the largest int rather than making the file damaged.
        const std::string money = "\"TotalMoney\":" + std::to_string(stored.TotalMoney);
        // The number is swapped in the text because the struct holds an int and could not carry
        // 30000000000.
        text.replace(text.find(money), money.size(), "\"TotalMoney\":30000000000");
        ASSERT_TRUE(Files::writeTextAtomic(path(), text));

        ProgressData read;
        const std::string err = stderrOf([&] { read = ProgressStore::read(); });
        EXPECT_TRUE(err.empty()) << err;
        EXPECT_EQ(read.aircraft[0].upgrades[3].level, 0);
        EXPECT_EQ(ProgressRecord::statValue(read.aircraft[0].upgrades[3]), stored.aircraft[0].upgrades[3].coefficients[1]);
        EXPECT_EQ(read.aircraft[1].upgrades[0].level, ProgressRecord::kMaxLevel);
        // With two aircraft the highest index is 1, so 99 comes down to 1. The selection follows
        // another rule: 99 does not become the last aircraft but goes to 0, just as -1 does.
        EXPECT_EQ(read.totalPlanesUnlocked, 1);
        EXPECT_EQ(read.SelectedPlane, 0) << "no such aircraft: the first one flies";
        EXPECT_EQ(read.TotalMoney, INT_MAX);
        EXPECT_EQ(read.aircraft[1].upgrades[2], stored.aircraft[1].upgrades[2]) << "the rest is kept";
        EXPECT_EQ(Files::readText(path()), text) << "the player's file is left as it was";
        EXPECT_TRUE(aside().empty());
    }
}

// A main file that parses but lacks what the backup holds (emptied, cut at a key) is worth
// less than the backup; one that only lacks entries the backup lacks too is completed.
TEST_F(RecordFileTest, MainFileLackingWhatTheBackupHasGivesWayToTheBackup) {
    const ProgressData backup = completeRecord(2, 4);
    ProgressData noMoney = completeRecord(2, 5);
    std::string noMoneyText = ProgressRecord::toJson(noMoney);
    // The leading comma is removed along with the key, so the text stays valid JSON and the file
    // is judged by what it lacks, not by a syntax error.
    const std::string money = ",\"TotalMoney\":" + std::to_string(noMoney.TotalMoney);
    noMoneyText.erase(noMoneyText.find(money), money.size());
    const ProgressData richer = completeRecord(3, 9);

    struct Case {
        const char* what;
        std::string main;
        ProgressData expected;
        bool repaired;
    } cases[] = {
        {"empty object", "{}", backup, true},
        {"money key missing", noMoneyText, backup, true},
        {"a normal newer record", ProgressRecord::toJson(richer), richer, false},
    };
    // The main files all parse, so the choice rests on comparing them with the backup. The backup
    // has money 504, while the second file has lost its 505 and would otherwise be read as having
    // none. The third has everything the backup has, so it wins silently and nothing is set aside.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : dataDir.filesStartingWith("fileData.json")) Files::remove(dataDir.file(name));
        ASSERT_TRUE(Files::writeTextAtomic(bak(), ProgressRecord::toJson(backup)));
        ASSERT_TRUE(Files::writeTextAtomic(path(), c.main));
        ProgressData read;
        const std::string err = stderrOf([&] { read = ProgressStore::read(); });
        EXPECT_EQ(read, c.expected);
        EXPECT_EQ(lines(err), c.repaired ? 1 : 0) << err;
        EXPECT_EQ(aside().size(), c.repaired ? 1u : 0u);
        EXPECT_EQ(strictFile(path()), c.expected);
    }
}

TEST_F(RecordFileTest, OversizedFileIsDamaged) {
    const ProgressData backup = completeRecord(2, 4);
    ASSERT_TRUE(Files::writeTextAtomic(bak(), ProgressRecord::toJson(backup)));
    // Valid JSON, but no record is a megabyte: spaces pad a real record past the limit.
    const std::string huge = ProgressRecord::toJson(completeRecord(2, 5)) + std::string(ProgressRecord::kMaxFileBytes, ' ');
    // Trailing spaces are legal in JSON, so without the size limit this file would be read as the
    // record with tag 5. Getting the backup with tag 4 proves that the size alone decided.
    ASSERT_TRUE(Files::writeTextAtomic(path(), huge));
    ProgressData read;
    const std::string err = stderrOf([&] { read = ProgressStore::read(); });
    EXPECT_EQ(read, backup);
    EXPECT_NE(err.find("too large"), std::string::npos) << err;
    ASSERT_EQ(aside().size(), 1u);
    EXPECT_EQ(Files::readText(dataDir.file(aside()[0]))->size(), huge.size()) << "its bytes are kept";
    EXPECT_EQ(strictFile(path()), backup);
}

// Something other than a file in the record's or the backup's place: the read must not block
// (a FIFO opened for reading waits for a writer), and a repeated read says so only once.
TEST_F(RecordFileTest, FifoOrDirectoryInPlaceOfTheFilesNeitherHangsNorRepeats) {
    const ProgressData good = completeRecord(2, 8);
    struct Case {
        const char* what;
        bool mainIsFifo, mainIsDir, backupIsFifo;
        ProgressData expected;
    } cases[] = {
        {"record is a FIFO, good backup", true, false, false, good},
        {"record is a directory, good backup", false, true, false, good},
        {"backup is a FIFO, record damaged", false, false, true, defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // remove_all is needed because the previous case may have left a directory here, or a FIFO
        // in the backup's place.
        std::filesystem::remove_all(path());
        std::filesystem::remove_all(bak());
        if (c.mainIsFifo) ASSERT_EQ(mkfifo(path().c_str(), 0600), 0);
        if (c.mainIsDir) std::filesystem::create_directory(path());
        if (!c.mainIsFifo && !c.mainIsDir) ASSERT_TRUE(Files::writeTextAtomic(path(), "{\"Tot"));
        if (c.backupIsFifo)
            ASSERT_EQ(mkfifo(bak().c_str(), 0600), 0);
        else
            ASSERT_TRUE(Files::writeTextAtomic(bak(), ProgressRecord::toJson(good)));
        std::string err;
        // The output of three reads is joined before the lines are counted, so one message from
        // each read would give three and fail.
        for (int reader = 0; reader < 3; ++reader)
            err += stderrOf([&] { EXPECT_EQ(ProgressStore::read(), c.expected); });
        EXPECT_EQ(lines(err), 1) << "said once for three readers: " << err;
    }
}

TEST_F(RecordFileTest, WriteFailureNamesTheSystemsReasonOnce) {
    // The parent of this path is a regular file, so the system refuses with "Not a directory"
    // whoever runs the test. Permission bits would not stop root.
    const std::string inFile = dataDir.file("a-file/fileData.json");  // a data directory that is a file
    ASSERT_TRUE(Files::writeTextAtomic(dataDir.file("a-file"), "x"));
    const std::string err = stderrOf([&] {
        EXPECT_FALSE(ProgressRecord::save(inFile, completeRecord(1, 1)));
        EXPECT_FALSE(ProgressRecord::save(inFile, completeRecord(1, 2)));
    });
    EXPECT_NE(err.find("cannot write progress record"), std::string::npos) << err;
    EXPECT_NE(err.find("Not a directory"), std::string::npos) << err;
    EXPECT_EQ(lines(err), 1) << "once for a run's many saves: " << err;
}

namespace {

// Runs body in a child process whose data directory is a tmpfs of the given size, so that
// "the disk is full" is real. The child gets a mount namespace of its own (as root, or as an
// unprivileged user in a user namespace); returns 77 when the system allows neither.
int inSmallFilesystem(const std::string& dir, long bytes, const std::function<int()>& body) {
    // The fork keeps the mount and the new namespaces away from the test process. The child leaves
    // through _exit on each path, so it neither returns into GoogleTest nor runs the parent's exit
    // handlers.
    const pid_t child = fork();
    if (child < 0) return 77;
    if (child == 0) {
        // The ids are read before unshare, because inside a new user namespace they show as the
        // overflow id until a mapping has been written.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWNS) != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
            auto put = [](const char* file, const std::string& text) {
                const int fd = open(file, O_WRONLY);
                // The kernel takes an id map in a single write, so a short write counts as failure
                // and is not continued.
                const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
                if (fd >= 0) close(fd);
                return ok;
            };
            // An unprivileged process must give up setgroups before it may write gid_map. The
            // result is not checked here: where this step was needed and failed, the gid_map write
            // fails too and the child exits with 77.
            put("/proc/self/setgroups", "deny");
            // Maps id 0 inside the namespace to the user's own id outside, for one id: for uid
            // 1000 the line is "0 1000 1". That gives the child the rights to mount within its own
            // namespace.
            if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
                !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
                _exit(77);
        }
        // Mounts are often shared between namespaces, and the tmpfs could then appear in the
        // parent's view as well. Making the whole tree private first prevents that.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(77);
        const std::string opts = "size=" + std::to_string(bytes) + ",mode=0700";
        if (mount("skyrain-test", dir.c_str(), "tmpfs", 0, opts.c_str()) != 0) _exit(77);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A body's own return value passes through unchanged, so bodies must not use 77. Death by a
    // signal becomes 100 plus its number, 109 for SIGKILL, which keeps it apart from the small
    // codes the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

} // namespace

// With room for one more record and no more, a save must land: the backup may not take that
// room, and an older backup gives its room up first.
TEST_F(RecordFileTest, NearlyFullDiskKeepsTheNewestProgress) {
    const ProgressData older = completeRecord(60, 1), current = completeRecord(60, 2), newest = completeRecord(60, 3);
    const long recordBytes = static_cast<long>(ProgressRecord::toJson(current).size());
    // tmpfs hands out whole pages, so the size is rounded up: 10000 bytes take 3 pages of 4096.
    // The file system then gets 2*3+1 = 7 pages. With a record and an older backup in place 6 are
    // used, and the newest record fits only once the older backup has made room.
    const long pages = (recordBytes + 4095) / 4096;
    const std::string dir = dataDir.file("small");
    std::filesystem::create_directory(dir);
    struct Case {
        const char* what;
        bool withBackup;
    } cases[] = {{"no backup yet", false}, {"an older backup on disk", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Room for two records and a bit: the files there now, and one more.
        const long size = (2 * pages + 1) * 4096;
        const int result = inSmallFilesystem(dir, size, [&] {
            // The body reports through return codes because a failed EXPECT in the child would not
            // reach the parent's test result.
            const std::string p = dir + "/fileData.json";
            if (c.withBackup && !Files::writeTextAtomic(ProgressRecord::backupPath(p), ProgressRecord::toJson(older))) return 2;
            if (!Files::writeTextAtomic(p, ProgressRecord::toJson(current))) return 3;
            if (!ProgressRecord::save(p, newest)) return 4;
            const auto main = Files::readText(p);
            if (!main || ProgressRecord::parse(*main) != newest) return 5;
            const auto backup = Files::readText(ProgressRecord::backupPath(p));
            // Two records fit but not three, so the save has to end with the newest as the record,
            // the one before it as the backup and the oldest gone.
            if (!backup || ProgressRecord::parse(*backup) != current) return 6;
            return 0;
        });
        if (result == 77) GTEST_SKIP() << "no mount namespace for a small file system here";
        EXPECT_EQ(result, 0) << "2/3 setup, 4 save failed, 5 main is not the newest, 6 backup is not the previous";
    }
}

// A record the game may not read is never replaced unread, whatever is there instead: the
// run's progress comes from the backup (or the default record), the message gives the
// system's own reason, and the save keeps the unreadable file under a name of its own before
// it writes the progress where the next start reads it.
TEST_F(RecordFileTest, UnreadableRecordIsSetAsideNotReplaced) {
    const ProgressData good = completeRecord(2, 3), backup = completeRecord(2, 4), newer = completeRecord(2, 5);
    struct Case {
        const char* what;
        bool withBackup;
        bool directory;  // else a file of mode 000
        const char* reason;
    } cases[] = {
        {"mode 000, a backup", true, false, "Permission denied"},
        {"mode 000, no backup", false, false, "Permission denied"},
        {"a directory, no backup", false, true, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : dataDir.filesStartingWith("fileData.json")) std::filesystem::remove_all(dataDir.file(name));
        // Root can open a file of mode 000, so denied access can be shown only as an ordinary
        // user.
        const int result = sr::test::asUnprivileged(dataDir.path(), [&] {
            if (c.withBackup && !Files::writeTextAtomic(bak(), ProgressRecord::toJson(backup))) return 2;
            // The || belongs to the second branch of the conditional: a directory is just created,
            // while a file is written and then stripped of its permissions. Either branch gives
            // true when the setup failed.
            if (c.directory ? !std::filesystem::create_directory(path())
                            : !Files::writeTextAtomic(path(), ProgressRecord::toJson(good)) || chmod(path().c_str(), 0) != 0)
                return 2;
            ProgressData read;
            const std::string loadErr = stderrOf([&] { read = ProgressStore::read(); });
            if (!(read == (c.withBackup ? backup : defaults))) return 3;
            if (loadErr.find(c.reason) == std::string::npos || lines(loadErr) != 1) return 4;
            bool saved = false;
            const std::string saveErr = stderrOf([&] { saved = ProgressRecord::save(path(), newer); });
            if (!saved) return 5;
            if (saveErr.find(c.reason) == std::string::npos || saveErr.find(".unreadable-") == std::string::npos) return 6;
            if (!(ProgressStore::read() == newer)) return 7;
            // The unreadable file went to a name of its own and did not become the backup, so the
            // backup that supplied the run's progress must still be the one from the setup.
            if (c.withBackup && !(strictFile(bak()) == backup)) return 8;  // the run's source stays
            return 0;
        });
        if (result == 77) GTEST_SKIP() << "no unprivileged user to run as here";
        ASSERT_EQ(result, 0) << "2 setup, 3 read, 4 load message, 5 save failed, 6 save message, 7 not read next, 8 backup";
        const auto kept = dataDir.filesStartingWith("fileData.json.unreadable-");
        ASSERT_EQ(kept.size(), 1u);
        // lstat reads the mode without opening the file. The new record must have 0600 and not
        // inherit the 000 of the file it replaced.
        struct stat st{};
        ASSERT_EQ(lstat(path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << "the new record can be read";
        if (!c.directory) {
            ASSERT_EQ(lstat(dataDir.file(kept[0]).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0u) << "kept untouched";
            // The mode was checked first and is opened up only now, because strictFile has to read
            // the content.
            chmod(dataDir.file(kept[0]).c_str(), 0600);
            EXPECT_EQ(strictFile(dataDir.file(kept[0])), good) << "its progress is all there";
        }
    }
}

// Where the unreadable record cannot even be set aside (a directory the game may not write),
// nothing is replaced: the save fails, says why, and the exit status will say so too.
TEST_F(RecordFileTest, UnreadableRecordThatCannotBeSetAsideIsLeftAlone) {
    const std::string dir = dataDir.file("locked");
    const int result = sr::test::asUnprivileged(dataDir.path(), [&] {
        const std::string p = dir + "/fileData.json";
        // The record has to be written before the directory becomes 0500, since after that no file
        // can be created, renamed or removed in it. Setting a file aside is a rename, so that is
        // the step that must fail.
        if (!std::filesystem::create_directory(dir) || !Files::writeTextAtomic(p, ProgressRecord::toJson(completeRecord(1, 1))) ||
            chmod(p.c_str(), 0) != 0 || chmod(dir.c_str(), 0500) != 0)
            return 2;
        // Clears what earlier saves in this process noted, so the list checked below holds just
        // this failure.
        sr::App::resetSaves();
        bool saved = true;
        const std::string err = stderrOf([&] { saved = ProgressRecord::save(p, completeRecord(1, 2)); });
        if (saved) return 3;
        if (err.find("not replaced") == std::string::npos || err.find("Permission denied") == std::string::npos) return 4;
        if (sr::App::unsavedFiles() != std::vector<std::string>{"progress record"}) return 5;
        return 0;
    });
    if (result == 77) GTEST_SKIP() << "no unprivileged user to run as here";
    ASSERT_EQ(result, 0) << "2 setup, 3 saved, 4 message, 5 not noted as unsaved";
    chmod(dir.c_str(), 0700);
    EXPECT_EQ(Files::readText(dir + "/fileData.json"), ProgressRecord::toJson(completeRecord(1, 1)));
}

// The record gone but its backup there: the backup is the progress there is. It becomes the
// record again, and says so, before a save can replace it.
TEST_F(RecordFileTest, MissingRecordIsRestoredFromItsBackup) {
    const ProgressData backup = completeRecord(2, 4);
    // The backup with five upgrades on aircraft 1 stands for one that can be used but has gaps. It
    // is restored as the record in its filled form, while the backup file keeps its original
    // bytes.
    ProgressData olderBuild = completeRecord(2, 6);
    olderBuild.aircraft[1].upgrades.resize(5);
    ProgressData olderFilled = olderBuild;
    ProgressRecord::fillFrom(olderFilled, defaults);
    struct Case {
        const char* what;
        std::optional<std::string> backup;
        ProgressData expected;
        const char* says;
        bool restored;
    } cases[] = {
        {"a good backup", ProgressRecord::toJson(backup), backup, "restored it from the backup", true},
        {"a backup of an older build", ProgressRecord::toJson(olderBuild), olderFilled, "restored it from the backup", true},
        {"a damaged backup", std::string("{\"AllUp"), defaults, "cannot be used", false},
        {"an emptied backup", std::string("{}"), defaults, "cannot be used", false},
        {"no backup (a first run)", std::nullopt, defaults, "", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A directory per case: each run says a thing once per record, and these are all runs.
        const std::string dir = dataDir.file("case") + std::to_string(n++);
        std::filesystem::create_directory(dir);
        Files::setDataDir(dir);
        const std::string path = dir + "/fileData.json", bak = ProgressRecord::backupPath(path);
        if (c.backup) ASSERT_TRUE(Files::writeTextAtomic(bak, *c.backup));
        ProgressData read;
        // createIfMissing runs before the read, and it is the step that could write defaults over
        // recoverable progress. The output of both calls is joined, so the restore or the
        // complaint must appear once in total.
        std::string err = stderrOf([&] { ProgressStore::createIfMissing(defaults); });
        err += stderrOf([&] { read = ProgressStore::read(); });
        EXPECT_EQ(read, c.expected);
        if (*c.says) {
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
            EXPECT_EQ(lines(err), 1) << err;
        } else {
            EXPECT_TRUE(err.empty()) << err;
        }
        // Where the backup cannot be used or does not exist, the defaults are written as the
        // record. "{}" falls under this although it parses, since it holds no progress to restore.
        EXPECT_EQ(strictFile(path), c.restored ? c.expected : defaults) << "the record is there again";
        if (c.backup) EXPECT_EQ(Files::readText(bak), *c.backup) << "the backup is not replaced by the defaults";
    }
    // The loop pointed the process at a directory per case, so the fixture's own directory has to
    // be set again before the test ends.
    Files::setDataDir(dataDir.path());
}

// A record that is a symbolic link to a file anyone may write: it is read, but what the save
// leaves, record and backup, is the player's alone, and the link's target is not touched.
TEST_F(RecordFileTest, RecordBehindASymbolicLinkIsReplacedByPrivateFiles) {
    const std::string target = dataDir.file("shared-record.json");
    const ProgressData theirs = completeRecord(2, 2), ours = completeRecord(2, 3);
    ASSERT_TRUE(Files::writeTextAtomic(target, ProgressRecord::toJson(theirs)));
    ASSERT_EQ(chmod(target.c_str(), 0666), 0);
    ASSERT_EQ(symlink(target.c_str(), path().c_str()), 0);
    EXPECT_EQ(ProgressStore::read(), theirs);
    ASSERT_TRUE(ProgressRecord::save(path(), ours));
    for (const std::string& p : {path(), bak()}) {
        SCOPED_TRACE(p);
        struct stat st{};
        // lstat looks at the name itself. With stat, a link still in place would be followed and
        // pass as a regular file.
        ASSERT_EQ(lstat(p.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
    EXPECT_EQ(strictFile(path()), ours);
    EXPECT_EQ(strictFile(bak()), theirs);
    EXPECT_EQ(strictFile(target), theirs) << "the link's target is never written through";
}

// Every bomb and missile asks for the record; the file is read once, and again only when it
// changed: a save, another file put in its place, a new mode.
TEST_F(RecordFileTest, TheRecordIsReadAgainOnlyWhenTheFileChanged) {
    const ProgressData a = completeRecord(2, 1), b = completeRecord(2, 2);
    ProgressStore::write(a);
    // The counter is taken after the save, and the 50 reads that follow may add one. So a save
    // does not spare the next reader its look at the file, but the other 49 are answered from
    // memory.
    const int before = ProgressStore::fileReads();
    for (int i = 0; i < 50; ++i) ASSERT_EQ(ProgressStore::read(), a);
    EXPECT_EQ(ProgressStore::fileReads() - before, 1);

    struct Change {
        const char* what;
        std::function<void()> change;
        ProgressData expected;
    } changes[] = {
        {"a save", [&] { ProgressStore::write(b); }, b},
        {"another file in its place", [&] { ASSERT_TRUE(Files::writeTextAtomic(path(), ProgressRecord::toJson(a))); }, a},
        {"a new mode", [&] { ASSERT_EQ(chmod(path().c_str(), 0400), 0); }, a},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        // Counted after the change, so a read of the file made by the save itself is left out. Of
        // the two reads below the first must go to the file and the second must not. The new mode
        // leaves the bytes alone and still counts as a change.
        const int n = ProgressStore::fileReads();
        EXPECT_EQ(ProgressStore::read(), c.expected);
        EXPECT_EQ(ProgressStore::read(), c.expected);
        EXPECT_EQ(ProgressStore::fileReads() - n, 1);
    }
    ProgressData changed = ProgressStore::read();
    changed.TotalMoney = 1;
    EXPECT_EQ(ProgressStore::read(), a) << "each reader owns its copy";
}

TEST(ProgressStore, MoneyHeldInFlightGoesIntoTheRecordOnceAtTheNextStart) {
    sr::test::TempDataDir dir;
    ProgressData r = ProgressStore::defaultRecord();
    r.TotalMoney = 1000;
    ProgressStore::write(r);
    EXPECT_FALSE(ProgressStore::settleInFlight());  // nothing held
    // Held money stays out of the record until it is settled, so the record still shows 1000. It
    // is kept in Prefs, which is why the flush and reload below can stand in for a restart.
    ProgressStore::holdInFlight(350);
    EXPECT_EQ(ProgressStore::read().TotalMoney, 1000);
    sr::Prefs::flush(true);
    sr::Prefs::reload();  // as the next start finds it
    EXPECT_TRUE(ProgressStore::settleInFlight());
    EXPECT_EQ(ProgressStore::read().TotalMoney, 1350);
    // No flush comes before this reload, so settling must have stored the cleared amount itself.
    // If it had not, the 350 would come back and the next settle would make the money 1700.
    sr::Prefs::reload();
    EXPECT_FALSE(ProgressStore::settleInFlight());  // settled for good, not counted twice
    EXPECT_EQ(ProgressStore::read().TotalMoney, 1350);
    ProgressStore::holdInFlight(90);
    // Dropping discards the 90 without touching the record, so the settle that follows finds
    // nothing and the money stays at 1350.
    ProgressStore::dropInFlight();  // the battle was left
    EXPECT_FALSE(ProgressStore::settleInFlight());
    EXPECT_EQ(ProgressStore::read().TotalMoney, 1350);
}
