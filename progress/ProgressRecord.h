#pragma once
// The progress record: money, owned aircraft and upgrade levels, persisted as one compact JSON
// file whose form is fixed (keys in field order, integers only). ProgressRecord holds the
// arithmetic on a record, its JSON form, and the crash-safe file operations that keep the
// player's progress alive through torn writes, damaged files and records from older builds.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One upgrade kind of one aircraft.
struct UpgradeData {
    std::vector<int> coefficients;  // per-level gain, value at level 0, first price, price step per level
    int level = 0;         // levels bought, 0 to 10
};

// One aircraft: its upgrade kinds (index = kind) and its purchase price.
struct AircraftData {
    std::vector<UpgradeData> upgrades;
    int price = 0;
};

// The whole record.
struct ProgressData {
    std::vector<AircraftData> aircraft;  // index = aircraft index
    std::vector<int> maxValues;            // full scale of each kind's workshop bar
    int TotalMoney = 0;
    int totalPlanesUnlocked = 0;           // highest owned aircraft index
    int SelectedPlane = 0;
};

bool operator==(const UpgradeData& a, const UpgradeData& b);
bool operator==(const AircraftData& a, const AircraftData& b);
bool operator==(const ProgressData& a, const ProgressData& b);

class ProgressRecord {
public:
    /// Upgrade kinds every aircraft carries: speed, handling, altitude, health, blast radius,
    /// fuel, bomb-bay capacity.
    static constexpr int kUpgradeKinds = 7;
    /// Coefficients every upgrade kind carries.
    static constexpr int kCoefficients = 4;
    /// Highest level of an upgrade kind.
    static constexpr int kMaxLevel = 10;
    /// Largest record file read; a bigger one is damaged (a real record is a few kilobytes).
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

    /// Performance value of the kind: coefficients[1] + coefficients[0] * level. Missing coefficients count as 0;
    /// the result saturates at the int range instead of overflowing.
    static int statValue(const UpgradeData& d);
    /// Price of the next level: coefficients[2] + coefficients[3] * level, with the same rules as statValue.
    static int upgradeCost(const UpgradeData& d);

    /// The record's file form: compact JSON, keys in field order, integers only.
    static std::string toJson(const ProgressData& record);
    /// Strict parse of the file form: nullopt unless the text is one JSON object whose known
    /// keys hold the right types (integers; those beyond the int range read as its nearest
    /// end). Unknown keys are ignored; missing keys keep the constructor values. Does not
    /// check that entries are complete.
    static std::optional<ProgressData> parse(std::string_view json);

    /// True when every entry the game reads exists: at least one aircraft, kUpgradeKinds
    /// upgrades with kCoefficients coefficients each on every aircraft and kUpgradeKinds
    /// maxValues. (A SelectedPlane beyond the list is a value out of range, not a missing
    /// entry: clampForUse takes care of it.)
    static bool isComplete(const ProgressData& record);
    /// Fills what isComplete misses from defaults (the same aircraft index of defaults, or its
    /// last aircraft beyond its end): missing kinds, missing coefficients, missing maxValues,
    /// an empty aircraft list gets defaults' first aircraft. Everything present is kept.
    /// defaults must itself be complete.
    static void fillFrom(ProgressData& record, const ProgressData& defaults);

    /// Brings what the game reads into the ranges it can use: levels 0..kMaxLevel,
    /// SelectedPlane within the aircraft list (0 when it is not), totalPlanesUnlocked within the aircraft the
    /// game knows (the list, or aircraftKnown when that is longer: the workshop appends the
    /// default entries of owned aircraft the list lacks).
    static void clampForUse(ProgressData& record, std::size_t aircraftKnown = 0);

    /// Path of the backup of the record file at path: path + ".bak".
    static std::string backupPath(const std::string& path);
    /// Reads the record file at path; never fails. A missing file gives defaults, unless a
    /// backup that parses is there: the record is then restored from it. A file that does not
    /// parse, is above kMaxFileBytes, or lacks something its backup has (down to "{}") is
    /// kept aside as "<path>.damaged-<time>" and replaced by the backup (when it parses) or
    /// else by defaults. A file with missing entries and no better backup is kept aside
    /// likewise and rewritten with the entries filled from defaults. A file that is there but
    /// cannot be read gives the backup or defaults and is left alone. Each repair prints one
    /// line to stderr, once per run, with the system's reason where there is one. The result
    /// is clampForUse'd; the file is not rewritten for that.
    static ProgressData load(const std::string& path, const ProgressData& defaults);
    /// Writes the record to path atomically. The file it replaces becomes the backup (a hard
    /// link where possible, so it takes no room; a private copy if it is open to others or a
    /// symbolic link) when it parses, or is kept aside as damaged when it does not (and is
    /// never overwritten if that fails). One that cannot be read is never replaced unread: it
    /// is set aside as "<path>.unreadable-<time>", untouched, and the record written in its
    /// place (or nothing written if it cannot be moved). When the disk is full an older
    /// backup is dropped so that the newest progress is kept. False, with one line to stderr
    /// naming the system's reason (once per run), when the record could not be written. Each
    /// outcome is noted for the run's exit status (App::noteSave).
    static bool save(const std::string& path, const ProgressData& record);

private:
    static ProgressData loadUnclamped(const std::string& path, const ProgressData& defaults);
    static bool saveUnnoted(const std::string& path, const ProgressData& record);
};
