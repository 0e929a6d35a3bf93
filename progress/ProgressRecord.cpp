#include "progress/ProgressRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>

#include "core/App.h"
#include "core/Files.h"
#include "progress/RecordJson.h"

#include <sys/stat.h>

bool operator==(const UpgradeData& a, const UpgradeData& b) {
    return a.coefficients == b.coefficients && a.level == b.level;
}

bool operator==(const AircraftData& a, const AircraftData& b) {
    return a.upgrades == b.upgrades && a.price == b.price;
}

bool operator==(const ProgressData& a, const ProgressData& b) {
    return a.aircraft == b.aircraft && a.maxValues == b.maxValues &&
           a.TotalMoney == b.TotalMoney && a.totalPlanesUnlocked == b.totalPlanesUnlocked &&
           a.SelectedPlane == b.SelectedPlane;
}

namespace {

int coefficient(const UpgradeData& d, std::size_t i) {
    return i < d.coefficients.size() ? d.coefficients[i] : 0;
}

// base + step * level without signed overflow: a hand-edited record must not be undefined
// behaviour, and the game treats out-of-range money and prices as plain numbers anyway.
int linear(int base, int step, int level) {
    const std::int64_t v = static_cast<std::int64_t>(base) +
                           static_cast<std::int64_t>(step) * static_cast<std::int64_t>(level);
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

bool writeRecord(const std::string& path, const ProgressData& record) {
    return sr::Files::writeTextAtomic(path, ProgressRecord::toJson(record));
}

std::optional<ProgressData> parseWithKeys(std::string_view json, unsigned& keys) {
    return RecordJson::read(json, &keys);
}

// The record has many readers (every battle start, every workshop action) and a battle saves
// it more than once; when a repair or a save cannot be written they would all say the same
// thing. One line per distinct message per run is enough. (A repair that was written back is
// reported with report(): the next reader finds a sound file.)
void report(const std::string& line) {
    std::fputs(line.c_str(), stderr);
}

void reportOnce(const std::string& line) {
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> lock(mutex);
    if (said.insert(line).second) std::fputs(line.c_str(), stderr);
}

template <class... Args>
std::string format(const char* fmt, Args... args) {
    const int n = std::snprintf(nullptr, 0, fmt, args...);
    std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
    std::snprintf(out.data(), out.size() + 1, fmt, args...);
    return out;
}

// True when the backup holds something the main file does not: a top-level key, an aircraft,
// an upgrade kind or a coefficient. Such a main file was cut short or emptied, and the
// backup is the better record even though the main one parses.
bool lacksWhatBackupHas(const ProgressData& main, unsigned mainKeys, const ProgressData& bak, unsigned bakKeys) {
    if ((bakKeys & ~mainKeys) != 0) return true;
    if (main.aircraft.size() < bak.aircraft.size() || main.maxValues.size() < bak.maxValues.size()) return true;
    for (std::size_t i = 0; i < bak.aircraft.size(); ++i) {
        const auto& m = main.aircraft[i].upgrades;
        const auto& b = bak.aircraft[i].upgrades;
        if (m.size() < b.size()) return true;
        for (std::size_t k = 0; k < b.size(); ++k)
            if (m[k].coefficients.size() < b[k].coefficients.size()) return true;
    }
    return false;
}

} // namespace

int ProgressRecord::statValue(const UpgradeData& d) {
    return linear(coefficient(d, 1), coefficient(d, 0), d.level);
}

int ProgressRecord::upgradeCost(const UpgradeData& d) {
    return linear(coefficient(d, 2), coefficient(d, 3), d.level);
}

std::string ProgressRecord::toJson(const ProgressData& record) {
    return RecordJson::write(record);
}

std::optional<ProgressData> ProgressRecord::parse(std::string_view json) {
    unsigned keys = 0;
    return parseWithKeys(json, keys);
}

void ProgressRecord::clampForUse(ProgressData& record, std::size_t aircraftKnown) {
    for (AircraftData& plane : record.aircraft)
        for (UpgradeData& d : plane.upgrades) d.level = std::clamp(d.level, 0, kMaxLevel);
    const auto count = [](std::size_t n) { return static_cast<int>(std::min<std::size_t>(n, 1u << 30)); };
    const int entries = count(record.aircraft.size());
    const int known = std::max(entries, count(aircraftKnown));
    record.totalPlanesUnlocked = std::clamp(record.totalPlanesUnlocked, 0, std::max(0, known - 1));
    // A chosen aircraft the list lacks is no choice at all: the first one flies, as the battle
    // does with a choice it has no template for.
    if (record.SelectedPlane < 0 || record.SelectedPlane >= entries) record.SelectedPlane = 0;
}

bool ProgressRecord::isComplete(const ProgressData& record) {
    if (record.aircraft.empty()) return false;
    if (record.maxValues.size() < kUpgradeKinds) return false;
    for (const AircraftData& plane : record.aircraft) {
        if (plane.upgrades.size() < kUpgradeKinds) return false;
        for (int k = 0; k < kUpgradeKinds; ++k)
            if (plane.upgrades[k].coefficients.size() < kCoefficients) return false;
    }
    return true;
}

void ProgressRecord::fillFrom(ProgressData& record, const ProgressData& defaults) {
    if (defaults.aircraft.empty()) return;  // nothing to fill from; the caller broke the contract
    if (record.aircraft.empty()) record.aircraft.push_back(defaults.aircraft.front());
    for (std::size_t i = 0; i < record.aircraft.size(); ++i) {
        const AircraftData& source = defaults.aircraft[std::min(i, defaults.aircraft.size() - 1)];
        std::vector<UpgradeData>& kinds = record.aircraft[i].upgrades;
        const std::size_t wanted = std::min<std::size_t>(kUpgradeKinds, source.upgrades.size());
        for (std::size_t k = 0; k < wanted; ++k) {
            if (k >= kinds.size()) {
                kinds.push_back(source.upgrades[k]);
                continue;
            }
            std::vector<int>& coefficients = kinds[k].coefficients;
            const std::vector<int>& from = source.upgrades[k].coefficients;
            for (std::size_t j = coefficients.size(); j < std::min<std::size_t>(kCoefficients, from.size()); ++j)
                coefficients.push_back(from[j]);
        }
    }
    for (std::size_t j = record.maxValues.size();
         j < std::min<std::size_t>(kUpgradeKinds, defaults.maxValues.size()); ++j)
        record.maxValues.push_back(defaults.maxValues[j]);
}

std::string ProgressRecord::backupPath(const std::string& path) {
    return path + ".bak";
}

ProgressData ProgressRecord::load(const std::string& path, const ProgressData& defaults) {
    ProgressData result = loadUnclamped(path, defaults);
    clampForUse(result, defaults.aircraft.size());
    return result;
}

ProgressData ProgressRecord::loadUnclamped(const std::string& path, const ProgressData& defaults) {
    using sr::Files;
    Files::ReadFailure why{};
    const auto text = Files::readText(path, kMaxFileBytes, &why);
    // The reason now: reading the backup below would put its own in its place.
    const std::string readError = text ? std::string() : Files::lastError();
    const std::string bakPath = backupPath(path);

    unsigned keys = 0;
    std::optional<ProgressData> record = text ? parseWithKeys(*text, keys) : std::nullopt;
    if (record && isComplete(*record) && keys == RecordJson::kHasAll) return *record;

    // Something is wrong or missing; the previous good write may know better.
    unsigned bakKeys = 0;
    std::optional<ProgressData> backup;
    Files::ReadFailure bakWhy{};
    if (const auto bak = Files::readText(bakPath, kMaxFileBytes, &bakWhy)) backup = parseWithKeys(*bak, bakKeys);

    if (why == Files::ReadFailure::Missing) {
        if (bakWhy == Files::ReadFailure::Missing) return defaults;  // a first run: nothing to repair
        if (!backup || bakKeys != RecordJson::kHasAll) {
            reportOnce(format("skyrain: progress record %s is missing and its backup %s cannot be used; using the "
                              "default record\n", path.c_str(), bakPath.c_str()));
            return defaults;
        }
        // Gone, though the backup shows there was one: the backup is the progress there is,
        // and it must become the record again before any save replaces the backup.
        fillFrom(*backup, defaults);
        if (writeRecord(path, *backup))
            report(format("skyrain: progress record %s was missing; restored it from the backup %s\n", path.c_str(),
                          bakPath.c_str()));
        else
            reportOnce(format("skyrain: progress record %s is missing; using the backup %s (could not restore the "
                              "record from it: %s)\n", path.c_str(), bakPath.c_str(), Files::lastError().c_str()));
        return *backup;
    }

    if (record && !(backup && lacksWhatBackupHas(*record, keys, *backup, bakKeys))) {
        if (isComplete(*record)) return *record;  // a key absent, but nothing better to take
        // Most likely a record from a build with fewer upgrade kinds: keep the player's
        // numbers and complete them, so every reader of this battle sees the same record.
        fillFrom(*record, defaults);
        const auto aside = Files::keepAside(path, "damaged");
        if (aside && writeRecord(path, *record))
            report(format("skyrain: progress record %s lacked entries; filled them from the "
                              "default record (original kept as %s)\n",
                              path.c_str(), aside->c_str()));
        else
            reportOnce(format("skyrain: progress record %s lacked entries; filled them from the "
                              "default record for this read only (could not rewrite the file: %s)\n",
                              path.c_str(), Files::lastError().c_str()));
        return *record;
    }

    // Unreadable, not a record at all, or poorer than the backup.
    ProgressData recovered = defaults;
    std::string source = "the default record";
    if (backup) {
        fillFrom(*backup, defaults);
        recovered = std::move(*backup);
        source = "the backup " + bakPath;
    }
    if (!text && why != Files::ReadFailure::TooLarge) {
        // Exists but cannot be read (its mode, not a regular file, an I/O error): it may well
        // hold the player's progress, so it is left as it is; the first save sets it aside
        // rather than replace it (see save).
        reportOnce(format("skyrain: cannot read progress record %s: %s; using %s (the record is not replaced: "
                          "the next save sets it aside)\n", path.c_str(), readError.c_str(), source.c_str()));
        return recovered;
    }
    const char* what = !text ? "is too large to be a record" : record ? "lacks entries its backup has" : "is damaged";
    // Replace the damaged file with what we recovered, so later reads in this run agree with
    // this one; but only once its bytes are safe elsewhere.
    const auto aside = Files::keepAside(path, "damaged");
    if (aside && writeRecord(path, recovered))
        report(format("skyrain: progress record %s %s; kept it as %s, using %s\n", path.c_str(), what,
                          aside->c_str(), source.c_str()));
    else
        reportOnce(format("skyrain: progress record %s %s; using %s (could not %s: %s)\n", path.c_str(), what,
                          source.c_str(), aside ? "rewrite the file" : "keep a copy of it", Files::lastError().c_str()));
    return recovered;
}

bool ProgressRecord::save(const std::string& path, const ProgressData& record) {
    const bool saved = saveUnnoted(path, record);
    sr::App::noteSave("progress record", saved);
    return saved;
}

bool ProgressRecord::saveUnnoted(const std::string& path, const ProgressData& record) {
    using sr::Files;
    Files::ReadFailure why{};
    const auto old = Files::readText(path, kMaxFileBytes, &why);
    const std::string readError = old ? std::string() : Files::lastError();
    const std::string bak = backupPath(path);
    if (old && parse(*old)) {
        // A record that parses is worth keeping even when incomplete: load() completes it.
        // The backup becomes a second name of the current file, which costs no space: on a
        // nearly full disk the room left goes to the new record, and the old backup's room
        // is given back first. (A file open to others, or a symbolic link, gets a private
        // copy instead: a second name would share its mode.)
        const auto current = Files::readText(bak, kMaxFileBytes);
        if ((!current || *current != *old) && !Files::linkOver(path, bak) && !Files::writeTextAtomic(bak, *old))
            // A failed backup must not cost the player the new progress: write on regardless.
            reportOnce(format("skyrain: cannot write backup %s: %s\n", bak.c_str(), Files::lastError().c_str()));
    } else if (old || why == Files::ReadFailure::TooLarge) {
        const auto aside = Files::keepAside(path, "damaged");
        if (!aside) {
            reportOnce(format("skyrain: progress record %s is damaged and no copy of it could be "
                              "kept (%s); not overwriting it\n",
                              path.c_str(), Files::lastError().c_str()));
            return false;
        }
        report(format("skyrain: progress record %s was damaged; kept it as %s\n", path.c_str(), aside->c_str()));
    } else if (why != Files::ReadFailure::Missing) {
        // There but unreadable: never replaced unread. It keeps its bytes (and its mode) under
        // a name of its own, a second name where it can have one, else renamed; the progress
        // then goes where the next start reads it.
        auto aside = Files::keepAside(path, "unreadable");
        if (!aside) aside = Files::moveAside(path, "unreadable");
        if (!aside) {
            reportOnce(format("skyrain: cannot write progress record %s: it cannot be read (%s) nor set aside (%s), "
                              "and is not replaced unread\n", path.c_str(), readError.c_str(), Files::lastError().c_str()));
            return false;
        }
        report(format("skyrain: progress record %s cannot be read (%s); kept it untouched as %s and saved this run's "
                      "progress as %s\n", path.c_str(), readError.c_str(), aside->c_str(), path.c_str()));
    }
    if (writeRecord(path, record)) return true;
    const int err = Files::lastErrno();
    // Out of room: an older backup that is a file of its own is worth less than this save.
    if ((err == ENOSPC || err == EDQUOT) && Files::exists(bak)) {
        struct stat a{}, b{};
        const bool sameFile = ::stat(path.c_str(), &a) == 0 && ::stat(bak.c_str(), &b) == 0 &&
                              a.st_dev == b.st_dev && a.st_ino == b.st_ino;
        if (!sameFile && Files::remove(bak) && writeRecord(path, record)) {
            report(format("skyrain: the disk is full; dropped the backup %s to save the progress record\n",
                              bak.c_str()));
            return true;
        }
    }
    reportOnce(format("skyrain: cannot write progress record %s: %s\n", path.c_str(), Files::lastError().c_str()));
    return false;
}
