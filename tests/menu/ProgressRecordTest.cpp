/*
 * Checks the saved progress record at two levels: its text form and the numbers worked out from
 * it, then the file as StartMenuWorkshop reads and writes it. The file tests build records with
 * distinguishable numbers, put them or damaged text on disk, read them back, and compare the
 * result with what the backup or the default record should supply. Damaged bytes must survive in a
 * copy set aside, with one line on stderr to tell of it. The registered default record is shared
 * between tests, so whoever replaces it must put the old one back. The last test kills a forked
 * writer to show that a write is all or nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <functional>
#include <random>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "core/Files.h"
#include "menu/ProgressRecord.h"
#include "menu/StartMenuWorkshop.h"
#include "support/TempDataDir.h"

using sr::Files;

namespace {

// Key order and the lack of spaces matter, since the round trip compares bytes. With two upgrade
// entries and two maxValues it parses but is not complete.
const std::string kIllustrative =
    R"({"AllUpgrades":[{"Saddas":[{"ald":[5,100,50,25],"level":2},{"ald":[1,20,40,10],"level":0}],"MyPrice":0}],"maxValues":[200,40],"TotalMoney":1350,"totalPlanesUnlocked":0,"SelectedPlane":0})";

// A complete record; `tag` makes the numbers of one record distinguishable from another's.
toSave completeRecord(int aircraft, int tag) {
    toSave r;
    for (int i = 0; i < aircraft; ++i) {
        convToArray plane;
        plane.MyPrice = 1000 * i + tag;
        // The remainder keeps levels within 0 to 10. With tag 7, k = 3 on the second aircraft
        // gives 11 % 11 = 0.
        for (int k = 0; k < ProgressRecord::kUpgradeKinds; ++k)
            plane.Saddas.push_back({{k + 1, 10 * k + tag, 100 + k, 50 + i}, (k + i + tag) % 11});
        r.AllUpgrades.push_back(plane);
    }
    r.maxValues = {100 + tag, 101, 102, 103, 104, 105, 106};
    r.TotalMoney = 500 + tag;
    // Both indices point at the last aircraft, so the count must be at least 1; 0 would give -1.
    r.totalPlanesUnlocked = aircraft - 1;
    r.SelectedPlane = aircraft - 1;
    return r;
}

// Every test gets its own data directory and a registered two-aircraft default record.
class RecordFileTest : public sr::test::TempDataDirTest {
protected:
    // The old default has to be taken before the new one is registered, or TearDown would have
    // nothing to restore.
    void SetUp() override {
        saved = StartMenuWorkshop::defaultRecord();
        StartMenuWorkshop::setDefaultRecord(defaults);
    }
    void TearDown() override { StartMenuWorkshop::setDefaultRecord(saved); }

    std::string path() const { return dataDir.file("fileData.json"); }
    std::string bak() const { return dataDir.file("fileData.json.bak"); }
    std::vector<std::string> aside() const { return dataDir.filesStartingWith("fileData.json.damaged-"); }
    // Parses the file directly, with no fallback, filling or rewriting, so a check sees what is
    // really on disk. A missing file and an unparseable one both give nullopt.
    std::optional<toSave> strictFile(const std::string& p) const {
        const auto text = Files::readText(p);
        return text ? ProgressRecord::parse(*text) : std::nullopt;
    }
    // Runs f and returns what it printed to stderr.
    static std::string stderrOf(const std::function<void()>& f) {
        testing::internal::CaptureStderr();
        f();
        return testing::internal::GetCapturedStderr();
    }
    // Counts newline characters, so a message without a final newline would count as no line.
    static long lines(const std::string& s) { return std::count(s.begin(), s.end(), '\n'); }

    // Tag 7 is used by no other record here, so a value that came from the default can be told
    // apart: TotalMoney is 507, against 505 for tag 5.
    const toSave defaults = completeRecord(2, 7);
    toSave saved;
};

} // namespace

TEST(ProgressRecord, IllustrativeRecordRoundTripsByteForByte) {
    const auto record = ProgressRecord::parse(kIllustrative);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->AllUpgrades.size(), 1u);
    ASSERT_EQ(record->AllUpgrades[0].Saddas.size(), 2u);
    EXPECT_EQ(record->AllUpgrades[0].Saddas[0].ald, (std::vector<int>{5, 100, 50, 25}));
    EXPECT_EQ(record->AllUpgrades[0].Saddas[0].level, 2);
    EXPECT_EQ(record->maxValues, (std::vector<int>{200, 40}));
    EXPECT_EQ(record->TotalMoney, 1350);
    EXPECT_EQ(ProgressRecord::toJson(*record), kIllustrative);
}

// The stat is ald[1] + level * ald[0] and the cost is ald[2] + level * ald[3]. In the first case
// that is 100 + 3 * 5 = 115 and 50 + 3 * 25 = 125.
TEST(ProgressRecord, StatValueAndUpgradeCost) {
    struct Case {
        std::vector<int> ald;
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
        SCOPED_TRACE(testing::PrintToString(c.ald) + " level " + std::to_string(c.level));
        const Datas d{c.ald, c.level};
        EXPECT_EQ(ProgressRecord::statValue(d), c.stat);
        EXPECT_EQ(ProgressRecord::upgradeCost(d), c.cost);
    }
}

TEST(ProgressRecord, ParseIgnoresUnknownKeysAndKeepsConstructorValues) {
    // The unknown key holds a fraction, which would be refused in a known integer field, so
    // unknown values must be skipped whatever their type.
    const auto r = ProgressRecord::parse(
        R"({"TotalMoney":9,"Future":{"x":[1.5]},"AllUpgrades":[{"Saddas":[{"level":4,"note":"n"}]}]})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->TotalMoney, 9);
    EXPECT_TRUE(r->maxValues.empty());
    EXPECT_EQ(r->SelectedPlane, 0);
    ASSERT_EQ(r->AllUpgrades.size(), 1u);
    EXPECT_EQ(r->AllUpgrades[0].MyPrice, 0);
    ASSERT_EQ(r->AllUpgrades[0].Saddas.size(), 1u);
    EXPECT_EQ(r->AllUpgrades[0].Saddas[0].level, 4);
    EXPECT_TRUE(r->AllUpgrades[0].Saddas[0].ald.empty());
    // An empty object is still a record. Being complete is a separate question, answered by
    // isComplete.
    EXPECT_TRUE(ProgressRecord::parse("{}"));
}

// One bad field must reject the whole text. A half-read record would otherwise pass for good and
// keep the reader from turning to the backup.
TEST(ProgressRecord, ParseRejectsWhatIsNotARecord) {
    const std::string bad[] = {
        "",
        "not json",
        kIllustrative.substr(0, kIllustrative.size() / 2),  // torn write
        kIllustrative + "x",                                // trailing garbage
        "[1,2]",
        R"({"TotalMoney":"1350"})",
        R"({"TotalMoney":1350.0})",        // the file form has integers only
        R"({"TotalMoney":3000000000})",    // does not fit an int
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
    // Held as a copy, so that registering other defaults below cannot change it.
    const toSave previous = StartMenuWorkshop::defaultRecord();
    // Registering an empty record must still leave a usable default: one aircraft and seven
    // maxValues.
    StartMenuWorkshop::setDefaultRecord(toSave{});
    const toSave& builtIn = StartMenuWorkshop::defaultRecord();
    EXPECT_TRUE(ProgressRecord::isComplete(builtIn));
    EXPECT_EQ(builtIn.AllUpgrades.size(), 1u);
    EXPECT_EQ(builtIn.maxValues.size(), 7u);

    toSave partial = completeRecord(3, 1);
    // The gaps are in the third aircraft and in maxValues, so completing must reach past the first
    // entry and still keep all three aircraft.
    partial.AllUpgrades[2].Saddas.resize(4);
    partial.maxValues.resize(2);
    StartMenuWorkshop::setDefaultRecord(partial);
    EXPECT_TRUE(ProgressRecord::isComplete(StartMenuWorkshop::defaultRecord()));
    EXPECT_EQ(StartMenuWorkshop::defaultRecord().AllUpgrades.size(), 3u);
    // This test has no fixture to restore the default. The checks above are all EXPECT, so a
    // failed one still lets this line run.
    StartMenuWorkshop::setDefaultRecord(previous);
}

TEST_F(RecordFileTest, MissingFileGivesDefaultAndWritesNothing) {
    EXPECT_EQ(StartMenuWorkshop::ReadFromJSON(), defaults);
    EXPECT_FALSE(Files::exists(path()));
    EXPECT_EQ(StartMenuWorkshop::recordPath(), path());
}

TEST_F(RecordFileTest, WriteKeepsPreviousGoodFileAsBackup) {
    const toSave a = completeRecord(2, 1), b = completeRecord(3, 2);
    StartMenuWorkshop::SaveIntoJson(a);
    EXPECT_FALSE(Files::exists(bak())) << "nothing to back up on the first write";
    EXPECT_EQ(Files::readText(path()), ProgressRecord::toJson(a));
    EXPECT_EQ(StartMenuWorkshop::ReadFromJSON(), a);

    StartMenuWorkshop::SaveIntoJson(b);
    EXPECT_EQ(StartMenuWorkshop::ReadFromJSON(), b);
    EXPECT_EQ(strictFile(bak()), a);
    // Writing the same record again still moves the current file into the backup, so the backup
    // changes from a to b.
    StartMenuWorkshop::SaveIntoJson(b);
    EXPECT_EQ(strictFile(bak()), b);
    EXPECT_TRUE(aside().empty());
}

TEST_F(RecordFileTest, UnparseableFileFallsBackToBackupOrDefault) {
    const toSave good = completeRecord(2, 3);
    toSave shortBackup = completeRecord(1, 4);
    shortBackup.AllUpgrades[0].Saddas.resize(5);
    toSave shortBackupFilled = shortBackup;
    // The expected value comes from fillFrom itself, so this shows that a backup gets filled too.
    // The exact filled values are spelled out in the incomplete file test below.
    ProgressRecord::fillFrom(shortBackupFilled, defaults);

    struct BackupCase {
        const char* what;
        std::optional<std::string> backup;
        toSave expected;
    } backups[] = {
        {"no backup", std::nullopt, defaults},
        {"good backup", ProgressRecord::toJson(good), good},
        {"backup lacking kinds", ProgressRecord::toJson(shortBackup), shortBackupFilled},
        {"damaged backup", std::string("{\"AllUp"), defaults},
    };
    const std::string damaged[] = {"", "garbage", kIllustrative.substr(0, 40),
                                   R"({"TotalMoney":"lots"})"};
    for (const auto& b : backups) {
        for (const auto& content : damaged) {
            SCOPED_TRACE(std::string(b.what) + " / file: " + content);
            // All sixteen combinations share one directory. A leftover backup or set-aside copy
            // would change the next result and the count of kept files.
            for (const auto& name : dataDir.filesStartingWith("fileData.json"))
                Files::remove(dataDir.file(name));
            if (b.backup) {
                ASSERT_TRUE(Files::writeTextAtomic(bak(), *b.backup));
            }
            // Written past SaveIntoJson, which would set up its own backup and never produce these
            // bytes.
            ASSERT_TRUE(Files::writeTextAtomic(path(), content));

            toSave read;
            const std::string err = stderrOf([&] { read = StartMenuWorkshop::ReadFromJSON(); });
            EXPECT_EQ(read, b.expected);
            // One line is expected even when the backup is damaged as well.
            EXPECT_EQ(lines(err), 1) << err;
            EXPECT_NE(err.find("damaged"), std::string::npos) << err;

            const auto kept = aside();
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(Files::readText(dataDir.file(kept[0])), content) << "damaged bytes kept";
            // The first read also writes its result to the record file, which is why the second
            // read below has nothing to report.
            EXPECT_EQ(strictFile(path()), b.expected) << "later readers see the same record";
            EXPECT_TRUE(stderrOf([&] { EXPECT_EQ(StartMenuWorkshop::ReadFromJSON(), b.expected); })
                            .empty());
        }
    }
}

TEST_F(RecordFileTest, IncompleteFileKeepsProgressAndIsFilledFromDefault) {
    const toSave stored = completeRecord(2, 5);
    struct Case {
        const char* what;
        std::function<void(toSave&)> damage;
        std::function<void(toSave&)> repair;  // what the read must give, relative to stored
    } cases[] = {
        {"aircraft with five kinds",
         [](toSave& r) { r.AllUpgrades[1].Saddas.resize(5); },
         [this](toSave& r) {
             // The whole entry comes from the same aircraft of the default, level included. For k
             // = 5, ald[1] becomes 57 instead of 55 and the level 2 instead of 0.
             for (int k = 5; k < 7; ++k) r.AllUpgrades[1].Saddas[k] = defaults.AllUpgrades[1].Saddas[k];
         }},
        {"short ald",
         [](toSave& r) { r.AllUpgrades[0].Saddas[3].ald.resize(1); },
         [this](toSave& r) {
             // Only the missing coefficients are filled: ald[1] becomes 37 instead of 35, while
             // ald[0] = 4 and the stored level 8 stay.
             for (int j = 1; j < 4; ++j)
                 r.AllUpgrades[0].Saddas[3].ald[j] = defaults.AllUpgrades[0].Saddas[3].ald[j];
         }},
        {"three maxValues",
         [](toSave& r) { r.maxValues.resize(3); },
         [this](toSave& r) {
             for (int j = 3; j < 7; ++j) r.maxValues[j] = defaults.maxValues[j];
         }},
        {"selected plane without entry", [](toSave& r) { r.SelectedPlane = 5; },
         [](toSave& r) { r.SelectedPlane = 0; }},
        {"negative selected plane", [](toSave& r) { r.SelectedPlane = -1; },
         [](toSave& r) { r.SelectedPlane = 0; }},
        {"no aircraft at all",
         [](toSave& r) { r.AllUpgrades.clear(); },
         [this](toSave& r) {
             // Only the first default aircraft is added, not both, and totalPlanesUnlocked stays
             // at the stored 1.
             r.AllUpgrades = {defaults.AllUpgrades[0]};
             r.SelectedPlane = 0;
         }},
        {"more aircraft than the default, last one short",
         [](toSave& r) {
             r.AllUpgrades.push_back(r.AllUpgrades[1]);
             r.AllUpgrades[2].Saddas.resize(6);
         },
         [this](toSave& r) {
             r.AllUpgrades.push_back(r.AllUpgrades[1]);
             // The default has no third aircraft, so its last one supplies the missing upgrade.
             r.AllUpgrades[2].Saddas[6] = defaults.AllUpgrades[1].Saddas[6];
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : dataDir.filesStartingWith("fileData.json"))
            Files::remove(dataDir.file(name));
        toSave onDisk = stored;
        c.damage(onDisk);
        const std::string text = ProgressRecord::toJson(onDisk);
        ASSERT_TRUE(Files::writeTextAtomic(path(), text));
        toSave expected = stored;
        // The repair starts from the undamaged record, so whatever it does not touch must come
        // through the read unchanged.
        c.repair(expected);

        toSave read;
        const std::string err = stderrOf([&] { read = StartMenuWorkshop::ReadFromJSON(); });
        EXPECT_EQ(read, expected);
        EXPECT_EQ(read.TotalMoney, stored.TotalMoney);
        EXPECT_TRUE(ProgressRecord::isComplete(read));
        EXPECT_EQ(lines(err), 1) << err;
        const auto kept = aside();
        ASSERT_EQ(kept.size(), 1u);
        // A file that parses but lacks entries is also kept aside as it was, before the filled
        // record replaces it.
        EXPECT_EQ(Files::readText(dataDir.file(kept[0])), text);
        EXPECT_TRUE(stderrOf([&] { EXPECT_EQ(StartMenuWorkshop::ReadFromJSON(), expected); }).empty())
            << "repaired once, quiet afterwards";
        EXPECT_EQ(aside().size(), 1u);
    }
}

TEST_F(RecordFileTest, WritingOverADamagedFileKeepsItAside) {
    // Nothing reads the file before the save, so the writer itself must notice the damage.
    ASSERT_TRUE(Files::writeTextAtomic(path(), "{\"TotalMo"));
    const toSave a = completeRecord(1, 1);
    const std::string err = stderrOf([&] { StartMenuWorkshop::SaveIntoJson(a); });
    EXPECT_EQ(lines(err), 1) << err;
    const auto kept = aside();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(Files::readText(dataDir.file(kept[0])), "{\"TotalMo");
    EXPECT_FALSE(Files::exists(bak())) << "a damaged file never becomes the backup";
    EXPECT_EQ(strictFile(path()), a);
}

// A writer killed at any instant leaves the old or the new record, never a torn or empty file.
TEST_F(RecordFileTest, KillDuringWriteLeavesOldOrNewRecord) {
    // With 120 aircraft the text is over 30000 bytes, which gives a kill more chance to land in
    // the middle of a write.
    const toSave a = completeRecord(120, 1), b = completeRecord(120, 2);
    ASSERT_GT(ProgressRecord::toJson(a).size(), 30000u);
    StartMenuWorkshop::SaveIntoJson(a);

    // The fixed seed repeats the same delays on each run, though the point where a kill lands
    // still depends on scheduling.
    std::mt19937 rng(20240607);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    int sawB = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child loops until killed and never returns into the test framework. It starts
            // with b because a is already on disk.
            for (unsigned i = 0;; ++i) StartMenuWorkshop::SaveIntoJson(i % 2 ? a : b);
        }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the files are examined, or they could still be changing.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        // ReadFromJSON would hide a torn file by falling back to the backup, so the strict parse
        // is needed here.
        const auto main = strictFile(path());
        ASSERT_TRUE(main) << "record file torn or missing";
        EXPECT_TRUE(*main == a || *main == b);
        sawB += *main == b;
        // An early kill can come before any backup exists, but one that exists must be whole.
        if (Files::exists(bak())) {
            const auto backup = strictFile(bak());
            ASSERT_TRUE(backup) << "backup torn";
            EXPECT_TRUE(*backup == a || *backup == b);
        }
    }
    // If each child died before finishing a write, the checks above would pass on the untouched
    // first record.
    EXPECT_GT(sawB, 0) << "the writer never got a record out; the test proved nothing";
    EXPECT_TRUE(aside().empty());
}
