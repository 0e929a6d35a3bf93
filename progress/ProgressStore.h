#pragma once
// Where the player's progress lives: the record file in the data directory, read and written
// through ProgressRecord's crash-safe operations, and the default record a first run starts
// from (the content registers the game's own at start-up). The workshop, the battle, the
// aircraft and its weapons all read and write the record through here.
#include <string>

#include "progress/ProgressRecord.h"

class ProgressStore {
public:
    /// Reads the progress record from the data directory's "/fileData.json"; never fails:
    /// a missing file gives the default record, a damaged one the backup or the default
    /// (see ProgressRecord::load). The caller owns the returned copy. The file is read and
    /// parsed only when it changed since the last read (another file in its place, another
    /// size, time or mode); otherwise the copy kept from that read is handed on, so the
    /// battle's many readers (every bomb, every missile) cost a file status each. While a
    /// replay plays on its copy of the files (Files::openSandbox), every read reads that copy.
    static ProgressData read();
    /// Replaces the record file with `record` atomically, keeping the previous file as the
    /// backup. Whatever money was held in flight (below) is in the written record now.
    static void write(const ProgressData& record);
    /// When the record file is missing: restores it from the backup where that can be done
    /// (see ProgressRecord::load), else writes `first`. Leaves an existing file alone.
    static void createIfMissing(const ProgressData& first);
    /// How many times this run read and parsed the record file; for checks.
    static int fileReads();

    /// Money a running battle holds beyond the record file (its copy's TotalMoney less the
    /// file's), kept beside the record, not in it: the record is written only when a battle
    /// is won or lost, and a battle that is left gives up what it earned after that. When
    /// the app is ended with the battle still running (a page closed in the background, a
    /// crash), the next start adds the figure to the record (settleInFlight). 0 clears it.
    static void holdInFlight(int money);
    /// holdInFlight of what a battle's copy of the record, holding `battleMoney`, has beyond
    /// the file. Neither this nor the others here do anything while a replay plays.
    static void holdBattleMoney(int battleMoney);
    /// The battle was left: what it held is given up, as the record's rules say.
    static void dropInFlight();
    /// At start: a figure left from a battle that was never left is added to the record's
    /// TotalMoney and the record is written. True when there was one.
    static bool settleInFlight();

    /// Registers the game's default record (one entry per aircraft on the stand); entries it
    /// lacks are completed from the built-in record so readers can always index it.
    static void setDefaultRecord(ProgressData record);
    /// The registered default record, or a built-in one-aircraft record before registration.
    static const ProgressData& defaultRecord();
    /// Full path of the record file in the current data directory.
    static std::string recordPath();
};
