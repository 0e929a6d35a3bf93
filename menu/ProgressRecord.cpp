/*
 * Turns a progress record into JSON text and back, and keeps it on disk so that a damaged or
 * incomplete copy costs the player as little as possible. Loading sends the text through parse,
 * checks the result with isComplete and hands gaps to fillFrom; when the main file gives no
 * record, it turns to the backup and then to the defaults. Saving first copies a parseable old
 * file to the backup path, or sets a damaged one aside, and then writes the new text. The key
 * names are shared by toJson and the read functions, so a renamed key has to change in both.
 */
#include "menu/ProgressRecord.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/Files.h"

// Writing keeps the file's key order; reading only needs lookup, and the plain DOM parses
// about twice as fast as the order-keeping one.
using Json = nlohmann::ordered_json;
using ParsedJson = nlohmann::json;

bool operator==(const Datas& a, const Datas& b) {
    return a.ald == b.ald && a.level == b.level;
}

bool operator==(const convToArray& a, const convToArray& b) {
    return a.Saddas == b.Saddas && a.MyPrice == b.MyPrice;
}

// The vectors compare through the two operators above, so aircraft, kinds and coefficients must
// agree in number, order and value. A new field in toSave needs a term here, a line in toJson and
// a branch in readRecord, or it is neither compared nor stored.
bool operator==(const toSave& a, const toSave& b) {
    return a.AllUpgrades == b.AllUpgrades && a.maxValues == b.maxValues &&
           a.TotalMoney == b.TotalMoney && a.totalPlanesUnlocked == b.totalPlanesUnlocked &&
           a.SelectedPlane == b.SelectedPlane;
}

namespace {

// A coefficient missing from a short ald counts as 0, which drops its term from the formula
// instead of reading past the end.
int coefficient(const Datas& d, std::size_t i) {
    return i < d.ald.size() ? d.ald[i] : 0;
}

// base + step * level without signed overflow: a hand-edited record must not be undefined
// behaviour, and the game treats out-of-range money and prices as plain numbers anyway.
int linear(int base, int step, int level) {
    // The product of two ints leaves room for the base in 64 bits, so the sum is exact before it
    // is clamped. With base 0, step 1000000 and level 3000 it is 3000000000, which comes back as
    // 2147483647.
    const std::int64_t v = static_cast<std::int64_t>(base) +
                           static_cast<std::int64_t>(step) * static_cast<std::int64_t>(level);
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Starting from an explicit array makes an empty vector come out as []. A default Json value is
// null, which readIntArray refuses.
Json intArray(const std::vector<int>& values) {
    Json a = Json::array();
    for (int v : values) a.push_back(v);
    return a;
}

// Takes whole numbers in int range; 5.0, true and "5" are refused and leave out untouched. The
// callers pass the failure up, so one bad number under a known key rejects the whole record.
bool readInt(const ParsedJson& v, int& out) {
    // The library counts unsigned values as integers too, so this test has to come first. Read as
    // a signed 64-bit value, 18446744073709551615 would turn into -1 and pass the range check
    // below.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(i);
        return true;
    }
    return false;
}

// The stored list replaces what the constructor put in out. A refusal halfway leaves out partly
// filled, so the caller has to drop it, as parse does.
bool readIntArray(const ParsedJson& v, std::vector<int>& out) {
    if (!v.is_array()) return false;
    out.clear();
    out.reserve(v.size());
    for (const ParsedJson& e : v) {
        int i = 0;
        if (!readInt(e, i)) return false;
        out.push_back(i);
    }
    return true;
}

// Each reader walks the object's own keys, so unknown keys fall through and absent keys keep
// the constructor value.
bool readDatas(const ParsedJson& v, Datas& out) {
    // items() also walks arrays, with the positions as keys, so without this test [1, 2] would
    // pass as an entry that merely has unknown keys.
    if (!v.is_object()) return false;
    for (const auto& [key, value] : v.items()) {
        if (key == "ald") {
            if (!readIntArray(value, out.ald)) return false;
        } else if (key == "level") {
            if (!readInt(value, out.level)) return false;
        }
    }
    return true;
}

bool readAircraft(const ParsedJson& v, convToArray& out) {
    if (!v.is_object()) return false;
    for (const auto& [key, value] : v.items()) {
        if (key == "Saddas") {
            if (!value.is_array()) return false;
            // The length comes from the file and each element starts from the constructor, so an
            // element without "level" keeps the constructor's level. Whether the list is long
            // enough is left to isComplete.
            out.Saddas.assign(value.size(), Datas{});
            for (std::size_t i = 0; i < value.size(); ++i)
                if (!readDatas(value[i], out.Saddas[i])) return false;
        } else if (key == "MyPrice") {
            if (!readInt(value, out.MyPrice)) return false;
        }
    }
    return true;
}

bool readRecord(const ParsedJson& v, toSave& out) {
    // An empty object passes and leaves the constructor values in place; being readable and being
    // complete are separate questions.
    if (!v.is_object()) return false;
    for (const auto& [key, value] : v.items()) {
        if (key == "AllUpgrades") {
            if (!value.is_array()) return false;
            out.AllUpgrades.assign(value.size(), convToArray{});
            for (std::size_t i = 0; i < value.size(); ++i)
                if (!readAircraft(value[i], out.AllUpgrades[i])) return false;
        } else if (key == "maxValues") {
            if (!readIntArray(value, out.maxValues)) return false;
        } else if (key == "TotalMoney") {
            if (!readInt(value, out.TotalMoney)) return false;
        } else if (key == "totalPlanesUnlocked") {
            if (!readInt(value, out.totalPlanesUnlocked)) return false;
        } else if (key == "SelectedPlane") {
            if (!readInt(value, out.SelectedPlane)) return false;
        }
    }
    return true;
}

bool writeRecord(const std::string& path, const toSave& record) {
    return sr::Files::writeTextAtomic(path, ProgressRecord::toJson(record));
}

} // namespace

// Here ald[0] is the step and ald[1] the base, the reverse of the order in upgradeCost. With ald
// {2, 10, 100, 50} at level 3 the result is 10 + 2 * 3 = 16.
int ProgressRecord::statValue(const Datas& d) {
    return linear(coefficient(d, 1), coefficient(d, 0), d.level);
}

// Base in ald[2], step in ald[3]: {2, 10, 100, 50} at level 3 costs 100 + 50 * 3 = 250. The level
// is the one held before the purchase, so this is the price of going from 3 to 4.
int ProgressRecord::upgradeCost(const Datas& d) {
    return linear(coefficient(d, 2), coefficient(d, 3), d.level);
}

// The keys appear in the file in the order of the assignments below, so moving a line changes the
// layout of the written record.
std::string ProgressRecord::toJson(const toSave& record) {
    Json upgrades = Json::array();
    for (const convToArray& plane : record.AllUpgrades) {
        Json saddas = Json::array();
        for (const Datas& d : plane.Saddas) {
            Json e = Json::object();
            e["ald"] = intArray(d.ald);
            e["level"] = d.level;
            saddas.push_back(std::move(e));
        }
        Json p = Json::object();
        p["Saddas"] = std::move(saddas);
        p["MyPrice"] = plane.MyPrice;
        upgrades.push_back(std::move(p));
    }
    Json doc = Json::object();
    doc["AllUpgrades"] = std::move(upgrades);
    doc["maxValues"] = intArray(record.maxValues);
    doc["TotalMoney"] = record.TotalMoney;
    doc["totalPlanesUnlocked"] = record.totalPlanesUnlocked;
    doc["SelectedPlane"] = record.SelectedPlane;
    return doc.dump();
}

std::optional<toSave> ProgressRecord::parse(std::string_view json) {
    // With exceptions off, malformed or empty text gives a discarded value, so damage reaches load
    // and save as an ordinary empty result.
    const ParsedJson doc = ParsedJson::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return std::nullopt;
    toSave record;
    if (!readRecord(doc, record)) return std::nullopt;
    return record;
}

// Checks the sizes and the selected index, not the other numbers: levels, prices and money may
// hold any int. Lists longer than needed pass.
bool ProgressRecord::isComplete(const toSave& record) {
    if (record.AllUpgrades.empty()) return false;
    if (record.maxValues.size() < kUpgradeKinds) return false;
    if (record.SelectedPlane < 0 ||
        static_cast<std::size_t>(record.SelectedPlane) >= record.AllUpgrades.size())
        return false;
    for (const convToArray& plane : record.AllUpgrades) {
        if (plane.Saddas.size() < kUpgradeKinds) return false;
        for (int k = 0; k < kUpgradeKinds; ++k)
            if (plane.Saddas[k].ald.size() < kCoefficients) return false;
    }
    return true;
}

// Appends what is short and leaves the stored numbers alone, apart from an out-of-range
// SelectedPlane, which becomes 0. A complete record comes out unchanged, so load can pass a parsed
// backup through without testing it first.
void ProgressRecord::fillFrom(toSave& record, const toSave& defaults) {
    if (defaults.AllUpgrades.empty()) return;  // nothing to fill from; the caller broke the contract
    if (record.AllUpgrades.empty()) record.AllUpgrades.push_back(defaults.AllUpgrades.front());
    for (std::size_t i = 0; i < record.AllUpgrades.size(); ++i) {
        // Aircraft beyond the default list borrow from its last entry: with 3 defaults, record
        // entry 5 is completed from default 2. The empty check above keeps size() - 1 from
        // wrapping round.
        const convToArray& source = defaults.AllUpgrades[std::min(i, defaults.AllUpgrades.size() - 1)];
        std::vector<Datas>& kinds = record.AllUpgrades[i].Saddas;
        const std::size_t wanted = std::min<std::size_t>(kUpgradeKinds, source.Saddas.size());
        for (std::size_t k = 0; k < wanted; ++k) {
            // k rises by one at a time, so a missing kind always lands at its own index. It is
            // copied whole, with the default's level.
            if (k >= kinds.size()) {
                kinds.push_back(source.Saddas[k]);
                continue;
            }
            std::vector<int>& ald = kinds[k].ald;
            const std::vector<int>& from = source.Saddas[k].ald;
            // Starts behind the stored coefficients: an ald of {7, 8} keeps both and receives
            // from[2] onward.
            for (std::size_t j = ald.size(); j < std::min<std::size_t>(kCoefficients, from.size()); ++j)
                ald.push_back(from[j]);
        }
    }
    for (std::size_t j = record.maxValues.size();
         j < std::min<std::size_t>(kUpgradeKinds, defaults.maxValues.size()); ++j)
        record.maxValues.push_back(defaults.maxValues[j]);
    // Comes after the list has been filled, because index 0 needs an entry to point at.
    if (record.SelectedPlane < 0 ||
        static_cast<std::size_t>(record.SelectedPlane) >= record.AllUpgrades.size())
        record.SelectedPlane = 0;
}

std::string ProgressRecord::backupPath(const std::string& path) {
    return path + ".bak";
}

toSave ProgressRecord::load(const std::string& path, const toSave& defaults) {
    const auto text = sr::Files::readText(path);
    if (!text && !sr::Files::exists(path)) return defaults;  // first run: nothing to repair

    if (text) {
        if (auto record = parse(*text)) {
            if (isComplete(*record)) return *record;
            // Most likely a record from a build with fewer upgrade kinds: keep the player's
            // numbers and complete them, so every reader of this battle sees the same record.
            fillFrom(*record, defaults);
            // The copy comes before the rewrite, and && skips the rewrite when no copy could be
            // kept. The completed record then exists in memory alone.
            const auto aside = sr::Files::keepAside(path, "damaged");
            if (aside && writeRecord(path, *record))
                std::fprintf(stderr,
                             "skyrain: progress record %s lacked entries; filled them from the "
                             "default record (original kept as %s)\n",
                             path.c_str(), aside->c_str());
            else
                std::fprintf(stderr,
                             "skyrain: progress record %s lacked entries; filled them from the "
                             "default record for this read only (could not rewrite the file)\n",
                             path.c_str());
            return *record;
        }
    }

    // Unreadable or not a record at all. Fall back to the previous good write if there is one.
    toSave recovered = defaults;
    // Used in the messages only; it has to change together with recovered.
    const char* source = "the default record";
    if (const auto bak = sr::Files::readText(backupPath(path))) {
        if (auto record = parse(*bak)) {
            fillFrom(*record, defaults);
            recovered = std::move(*record);
            source = "the backup";
        }
    }
    // Tested after the backup has been tried, so an unreadable main file can still yield the
    // backup's record.
    if (!text) {
        // Exists but cannot be read (permissions, I/O): nothing to set aside, nothing to rewrite.
        std::fprintf(stderr, "skyrain: cannot read progress record %s; using %s\n", path.c_str(),
                     source);
        return recovered;
    }
    // Replace the damaged file with what we recovered, so later reads in this run agree with
    // this one; but only once its bytes are safe elsewhere.
    const auto aside = sr::Files::keepAside(path, "damaged");
    // aside also picks the wording below: when it is set, the rewrite was what failed; when it is
    // empty, the copy was.
    if (aside && writeRecord(path, recovered))
        std::fprintf(stderr, "skyrain: progress record %s is damaged; kept it as %s, using %s\n",
                     path.c_str(), aside->c_str(), source);
    else
        std::fprintf(stderr, "skyrain: progress record %s is damaged; using %s (could not %s)\n",
                     path.c_str(), source, aside ? "rewrite the file" : "keep a copy of it");
    return recovered;
}

// False means the new record was not written, either because a damaged old file could not be
// copied or because the write itself failed. A failed backup alone does not make the result false.
bool ProgressRecord::save(const std::string& path, const toSave& record) {
    if (const auto old = sr::Files::readText(path)) {
        // A record that parses is worth keeping even when incomplete: load() completes it.
        if (parse(*old)) {
            const std::string bak = backupPath(path);
            // A backup that already holds the same bytes is not written again.
            const auto current = sr::Files::readText(bak);
            // A failed backup must not cost the player the new progress: write on regardless.
            if ((!current || *current != *old) && !sr::Files::writeTextAtomic(bak, *old))
                std::fprintf(stderr, "skyrain: cannot write backup %s\n", bak.c_str());
        } else {
            // Damaged text never goes to the backup path, so the last parseable record there stays
            // available to load.
            const auto aside = sr::Files::keepAside(path, "damaged");
            if (!aside) {
                std::fprintf(stderr,
                             "skyrain: progress record %s is damaged and no copy of it could be "
                             "kept; not overwriting it\n",
                             path.c_str());
                return false;
            }
            std::fprintf(stderr, "skyrain: progress record %s was damaged; kept it as %s\n",
                         path.c_str(), aside->c_str());
        }
    }
    if (!writeRecord(path, record)) {
        std::fprintf(stderr, "skyrain: cannot write progress record %s\n", path.c_str());
        return false;
    }
    return true;
}
