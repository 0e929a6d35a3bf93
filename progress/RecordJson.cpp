#include "progress/RecordJson.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// Keys of an aircraft and of an upgrade kind, as bits like RecordJson::Keys.
enum : unsigned { kUpgrades = 1, kPrice = 2 };
enum : unsigned { kCoefficients = 1, kLevel = 2 };

// Reads the record as nlohmann's parser reports each token. Every open object or array is a
// frame on a stack; a value is put where the frame on top says, and a value that does not
// belong there marks its key (in an object) or its array as unusable, which in the end makes
// the whole record unusable. A later occurrence of a key starts that key afresh, so that of
// a key given twice the last one counts, as with any JSON reader.
class Reader {
public:
    ProgressData out;
    unsigned keys = 0;

    bool usable() const { return !rootBad_; }

    bool null() { return scalar(std::nullopt); }
    bool boolean(bool) { return scalar(std::nullopt); }
    bool number_integer(std::int64_t v) {
        return scalar(static_cast<int>(v < kIntMin ? kIntMin : v > kIntMax ? kIntMax : v));
    }
    // Integers beyond the int range (a hand-edited fortune) read as the nearest int: the
    // record is still the player's, and losing it to the backup for one big number would be
    // worse.
    bool number_unsigned(std::uint64_t v) {
        return scalar(v > static_cast<std::uint64_t>(kIntMax) ? kIntMax : static_cast<int>(v));
    }
    bool number_float(double, const std::string&) { return scalar(std::nullopt); }  // integers only
    bool string(std::string&) { return scalar(std::nullopt); }
    bool binary(nlohmann::json::binary_t&) { return scalar(std::nullopt); }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(std::string& name) {
        Frame& f = stack_.back();
        switch (f.kind) {
            case Kind::Record:
                f.key = name == "AllUpgrades"           ? RecordJson::kHasAircraft
                        : name == "maxValues"           ? RecordJson::kHasMaxValues
                        : name == "TotalMoney"          ? RecordJson::kHasMoney
                        : name == "totalPlanesUnlocked" ? RecordJson::kHasUnlocked
                        : name == "SelectedPlane"       ? RecordJson::kHasSelected
                                                        : 0u;
                keys |= f.key;
                break;
            case Kind::Aircraft: f.key = name == "Saddas" ? kUpgrades : name == "MyPrice" ? kPrice : 0u; break;
            case Kind::Upgrade: f.key = name == "ald" ? kCoefficients : name == "level" ? kLevel : 0u; break;
            default: break;
        }
        f.bad &= ~f.key;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    enum class Kind { Skip, Record, AircraftList, Aircraft, UpgradeList, Upgrade, MaxValues, Coefficients };
    struct Frame {
        Kind kind;
        unsigned key = 0;      // objects: the key whose value comes next (0 for one the record lacks)
        unsigned bad = 0;      // objects: keys whose last value is unusable
        bool invalid = false;  // arrays: an element is unusable
        int depth = 0;         // Skip: containers opened inside the skipped value
    };

    AircraftData& aircraft() { return out.aircraft.back(); }
    UpgradeData& upgrade() { return aircraft().upgrades.back(); }

    // The value for the key of an object frame is unusable; an array frame's element is.
    static void spoil(Frame& f) {
        if (f.kind == Kind::Record || f.kind == Kind::Aircraft || f.kind == Kind::Upgrade) f.bad |= f.key;
        else if (f.kind != Kind::Skip) f.invalid = true;
    }

    bool scalar(std::optional<int> v) {
        if (stack_.empty()) {  // a lone number or string is no record
            rootBad_ = true;
            return true;
        }
        Frame& f = stack_.back();
        int* into = nullptr;
        switch (f.kind) {
            case Kind::Skip: return true;
            case Kind::Record:
                if (f.key == RecordJson::kHasMoney) into = &out.TotalMoney;
                if (f.key == RecordJson::kHasUnlocked) into = &out.totalPlanesUnlocked;
                if (f.key == RecordJson::kHasSelected) into = &out.SelectedPlane;
                break;
            case Kind::Aircraft:
                if (f.key == kPrice) into = &aircraft().price;
                break;
            case Kind::Upgrade:
                if (f.key == kLevel) into = &upgrade().level;
                break;
            case Kind::MaxValues:
                if (v) out.maxValues.push_back(*v);
                else f.invalid = true;
                return true;
            case Kind::Coefficients:
                if (v) upgrade().coefficients.push_back(*v);
                else f.invalid = true;
                return true;
            case Kind::AircraftList:
            case Kind::UpgradeList: f.invalid = true; return true;
        }
        if (into && v) *into = *v;
        else if (f.key != 0) f.bad |= f.key;  // a key the record knows, with the wrong kind of value
        return true;
    }

    bool open(bool object) {
        if (stack_.empty()) {
            if (!object) rootBad_ = true;
            stack_.push_back({object ? Kind::Record : Kind::Skip});
            return true;
        }
        Frame& f = stack_.back();
        Kind next = Kind::Skip;
        switch (f.kind) {
            case Kind::Skip: ++f.depth; return true;
            case Kind::Record:
                if (!object && f.key == RecordJson::kHasAircraft) {
                    out.aircraft.clear();
                    next = Kind::AircraftList;
                } else if (!object && f.key == RecordJson::kHasMaxValues) {
                    out.maxValues.clear();
                    next = Kind::MaxValues;
                }
                break;
            case Kind::AircraftList:
                if (object) {
                    out.aircraft.emplace_back();
                    next = Kind::Aircraft;
                }
                break;
            case Kind::Aircraft:
                if (!object && f.key == kUpgrades) {
                    aircraft().upgrades.clear();
                    next = Kind::UpgradeList;
                }
                break;
            case Kind::UpgradeList:
                if (object) {
                    aircraft().upgrades.emplace_back();
                    next = Kind::Upgrade;
                }
                break;
            case Kind::Upgrade:
                if (!object && f.key == kCoefficients) {
                    upgrade().coefficients.clear();
                    next = Kind::Coefficients;
                }
                break;
            case Kind::MaxValues:
            case Kind::Coefficients: break;
        }
        // Skipped: an unknown key's value (harmless), or one of the wrong kind (unusable).
        const bool unknownKey = (f.kind == Kind::Record || f.kind == Kind::Aircraft || f.kind == Kind::Upgrade) && f.key == 0;
        if (next == Kind::Skip && !unknownKey) spoil(f);
        stack_.push_back({next});
        return true;
    }

    bool close() {
        Frame& f = stack_.back();
        if (f.kind == Kind::Skip && f.depth > 0) {
            --f.depth;
            return true;
        }
        const bool bad = f.bad != 0 || f.invalid;
        stack_.pop_back();
        if (stack_.empty()) {
            if (bad) rootBad_ = true;
        } else if (bad) {
            spoil(stack_.back());
        }
        return true;
    }

    std::vector<Frame> stack_;
    bool rootBad_ = false;
};

void putInt(std::string& out, int v) {
    char buf[16];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, end);
}

void putInts(std::string& out, const std::vector<int>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ',';
        putInt(out, values[i]);
    }
    out += ']';
}

}  // namespace

std::string RecordJson::write(const ProgressData& record) {
    std::string out;
    out.reserve(128 + record.aircraft.size() * (32 + ProgressRecord::kUpgradeKinds * 48));
    out += "{\"AllUpgrades\":[";
    for (std::size_t i = 0; i < record.aircraft.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"Saddas\":[";
        const auto& kinds = record.aircraft[i].upgrades;
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            if (k > 0) out += ',';
            out += "{\"ald\":";
            putInts(out, kinds[k].coefficients);
            out += ",\"level\":";
            putInt(out, kinds[k].level);
            out += '}';
        }
        out += "],\"MyPrice\":";
        putInt(out, record.aircraft[i].price);
        out += '}';
    }
    out += "],\"maxValues\":";
    putInts(out, record.maxValues);
    out += ",\"TotalMoney\":";
    putInt(out, record.TotalMoney);
    out += ",\"totalPlanesUnlocked\":";
    putInt(out, record.totalPlanesUnlocked);
    out += ",\"SelectedPlane\":";
    putInt(out, record.SelectedPlane);
    out += '}';
    return out;
}

std::optional<ProgressData> RecordJson::read(std::string_view json, unsigned* keys) {
    Reader reader;
    if (!nlohmann::json::sax_parse(json.begin(), json.end(), &reader) || !reader.usable()) return std::nullopt;
    if (keys) *keys = reader.keys;
    return std::move(reader.out);
}
