#pragma once
// The start menu with its workshop. For now it carries the progress record's entry points,
// which both scenes call, and the game's default record that the content layer registers.
#include <string>

#include "menu/ProgressRecord.h"

class StartMenuWorkshop {
public:
    /// Reads the progress record from the data directory's "/fileData.json"; never fails:
    /// a missing file gives the default record, a damaged one the backup or the default
    /// (see ProgressRecord::load). The caller owns the returned copy.
    static toSave ReadFromJSON();
    /// Replaces the record file with md atomically, keeping the previous file as the backup.
    static void SaveIntoJson(const toSave& md);

    /// Registers the game's default record (one entry per aircraft on the stand); entries it
    /// lacks are completed from the built-in record so readers can always index it.
    static void setDefaultRecord(toSave record);
    /// The registered default record, or a built-in one-aircraft record before registration.
    static const toSave& defaultRecord();
    /// Full path of the record file in the current data directory.
    static std::string recordPath();
};
