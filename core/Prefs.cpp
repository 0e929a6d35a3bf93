#include "core/Prefs.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/App.h"
#include "core/Files.h"

namespace sr {

namespace {

// An integer beyond the int range (a hand-edited level of a hundred billion): read as the int
// nearest it, and written back exactly as it was until the game sets the key.
struct WideInt {
    nlohmann::json stored;
    int nearest = 0;
};

using Value = std::variant<int, float, WideInt>;

struct Store {
    bool loaded = false;
    bool dirty = false;
    bool reportedWriteFailure = false;
    // The file was there but could not be read (permissions, a FIFO, an I/O error): it is set
    // aside before the first write, never replaced unread. Holds the system's reason.
    std::string unreadable;
    int failedWrites = 0;  // in a row; sets the pause before the next attempt
    std::chrono::steady_clock::time_point nextAttempt{};
    std::string path;  // where the values came from, so a flush never lands in another directory
    std::map<std::string, Value, std::less<>> values;
};

Store& store() {
    static Store s;
    return s;
}

void readValues(Store& s, const nlohmann::json& doc);

void loadFrom(Store& s, const std::string& path) {
    s.values.clear();
    s.dirty = false;
    s.path = path;
    s.unreadable.clear();
    Files::ReadFailure why{};
    const auto text = Files::readText(path, Prefs::kMaxFileBytes, &why);
    if (!text && why != Files::ReadFailure::TooLarge) {
        if (why != Files::ReadFailure::Missing) {
            s.unreadable = Files::lastError();
            std::fprintf(stderr, "skyrain: cannot read preferences %s: %s; using defaults\n", path.c_str(),
                         s.unreadable.c_str());
        }
        return;
    }
    const nlohmann::json doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!text || doc.is_discarded() || !doc.is_object()) {
        // Keep the bytes for whoever wants to look at them, then start from defaults; removing
        // the damaged file stops every later start from complaining again.
        const auto aside = Files::keepAside(path, "damaged");
        if (aside) Files::remove(path);
        std::fprintf(stderr, "skyrain: preferences file %s is damaged; %s%s, using defaults\n",
                     path.c_str(), aside ? "kept it as " : "could not keep a copy",
                     aside ? aside->c_str() : "");
        return;
    }
    readValues(s, doc);
}

void readValues(Store& s, const nlohmann::json& doc) {
    constexpr auto kIntMax = std::numeric_limits<int>::max();
    constexpr auto kIntMin = std::numeric_limits<int>::min();
    for (const auto& [key, v] : doc.items()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(kIntMax))
                s.values.emplace(key, static_cast<int>(u));
            else
                s.values.emplace(key, WideInt{v, kIntMax});
        } else if (v.is_number_integer()) {
            const auto i = v.get<std::int64_t>();
            if (i >= kIntMin && i <= kIntMax)
                s.values.emplace(key, static_cast<int>(i));
            else
                s.values.emplace(key, WideInt{v, i < 0 ? kIntMin : kIntMax});
        } else if (v.is_number_float()) {
            const float f = static_cast<float>(v.get<double>());
            if (std::isfinite(f)) s.values.emplace(key, f);
        }
        // Anything else cannot have been written by us; it is dropped at the next write.
    }
}

Store& loaded() {
    Store& s = store();
    if (!s.loaded) {
        loadFrom(s, Files::dataPath("prefs.json"));
        s.loaded = true;
    }
    return s;
}

// The double whose shortest decimal form is the float's own shortest form, so the file
// says 0.6 rather than 0.6000000238418579 and still reads back to the identical float.
double persistable(float f) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    const double d = std::strtod(buf, nullptr);
    return static_cast<float>(d) == f ? d : static_cast<double>(f);
}

// What the game's own keys may hold for the game to work with them: a hand-edited -1e9 view
// distance would draw no world, a level of two billion overflows the start point.
struct Range {
    std::string_view key;
    double lo, hi;
};
constexpr Range kRanges[] = {
    {"Level", 0, Prefs::kMaxLevel},
    {"StartDifficulty", 0, 2},
    {"Music", 0, 1},
    {"SFX", 0, 1},
    {"RenderDistance", 50, 20000},
    {"Senstivity", 0.01, 100},
    {"yAxisInverted", -1, 1},
};

const Range* rangeOf(std::string_view key) {
    for (const Range& r : kRanges)
        if (r.key == key) return &r;
    return nullptr;
}

} // namespace

int Prefs::getInt(std::string_view key, int def) {
    const Store& s = loaded();
    const auto it = s.values.find(key);
    if (it == s.values.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    if (const WideInt* w = std::get_if<WideInt>(&it->second)) v = &w->nearest;
    if (!v) return def;
    if (const Range* r = rangeOf(key))
        return std::clamp(*v, static_cast<int>(r->lo), static_cast<int>(r->hi));
    return *v;
}

void Prefs::setInt(std::string_view key, int value) {
    Store& s = loaded();
    const auto it = s.values.find(key);
    if (it != s.values.end()) {
        if (const int* v = std::get_if<int>(&it->second); v && *v == value) return;
        it->second = value;
    } else {
        s.values.emplace(std::string(key), value);
    }
    s.dirty = true;
}

float Prefs::getFloat(std::string_view key, float def) {
    const Store& s = loaded();
    const auto it = s.values.find(key);
    if (it == s.values.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    if (!v) return def;
    if (const Range* r = rangeOf(key))
        return std::clamp(*v, static_cast<float>(r->lo), static_cast<float>(r->hi));
    return *v;
}

void Prefs::setFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) return;
    Store& s = loaded();
    const auto it = s.values.find(key);
    if (it != s.values.end()) {
        if (const float* v = std::get_if<float>(&it->second); v && *v == value) return;
        it->second = value;
    } else {
        s.values.emplace(std::string(key), value);
    }
    s.dirty = true;
}

bool Prefs::hasKey(std::string_view key) {
    const Store& s = loaded();
    return s.values.find(key) != s.values.end();
}

void Prefs::deleteKey(std::string_view key) {
    Store& s = loaded();
    const auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    s.dirty = true;
}

void Prefs::deleteAll() {
    Store& s = loaded();
    s.values.clear();
    s.dirty = true;
}

namespace {

nlohmann::json toDocument(const Store& s) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, v] : s.values) {
        if (const int* i = std::get_if<int>(&v))
            doc[key] = *i;
        else if (const WideInt* w = std::get_if<WideInt>(&v))
            doc[key] = w->stored;
        else
            doc[key] = persistable(std::get<float>(v));
    }
    return doc;
}

// What could not be read may still hold the player's settings: before anything takes its name
// it goes aside, untouched. False, with the reason in why, while it is still in the way.
bool setAsideUnreadable(Store& s, std::string& why) {
    if (s.unreadable.empty()) return true;
    if (Files::exists(s.path)) {
        auto aside = Files::keepAside(s.path, "unreadable");
        if (!aside) aside = Files::moveAside(s.path, "unreadable");
        if (!aside) {
            why = "the file there could not be read (" + s.unreadable + ") nor set aside (" + Files::lastError() +
                  "), and is not replaced";
            return false;
        }
        std::fprintf(stderr, "skyrain: preferences %s could not be read (%s); kept it as %s and wrote the settings anew\n",
                     s.path.c_str(), s.unreadable.c_str(), aside->c_str());
    }
    s.unreadable.clear();
    return true;
}

} // namespace

bool Prefs::flush(bool force) {
    Store& s = store();
    if (!s.loaded || !s.dirty) return true;
    const auto now = std::chrono::steady_clock::now();
    // Called every frame: a file that cannot be replaced (a directory in its place, a full
    // disk) must not cost an fsync per frame, so failures space the attempts out.
    if (!force && s.failedWrites > 0 && now < s.nextAttempt) return false;
    // The directory may have vanished since start-up.
    const std::string dir = std::filesystem::path(s.path).parent_path().string();
    if (!dir.empty()) Files::makePrivateDirs(dir);
    std::string why;
    const bool written = setAsideUnreadable(s, why) && Files::writeTextAtomic(s.path, toDocument(s).dump(2) + "\n");
    App::noteSave("settings", written);
    if (!written) {
        if (why.empty()) why = Files::lastError();
        if (!s.reportedWriteFailure)
            std::fprintf(stderr, "skyrain: cannot write preferences %s: %s; will retry\n", s.path.c_str(), why.c_str());
        s.reportedWriteFailure = true;
        s.failedWrites = std::min(s.failedWrites + 1, 30);
        const auto pause = std::chrono::milliseconds(std::min<long long>(60000, 500LL << std::min(s.failedWrites - 1, 7)));
        s.nextAttempt = now + pause;
        return false;
    }
    s.dirty = false;
    s.reportedWriteFailure = false;
    s.failedWrites = 0;
    return true;
}

std::string Prefs::serialized() {
    return toDocument(loaded()).dump();
}

Prefs::Saved Prefs::save() {
    const Store& s = store();
    Saved saved;
    saved.loaded = s.loaded;
    saved.dirty = s.dirty;
    saved.path = s.path;
    saved.unreadable = s.unreadable;
    if (s.loaded) saved.text = toDocument(s).dump();
    return saved;
}

void Prefs::restore(const Saved& saved) {
    reload();
    Store& s = store();
    if (!saved.loaded) return;
    const nlohmann::json doc = nlohmann::json::parse(saved.text, nullptr, false);
    if (doc.is_object()) readValues(s, doc);
    s.path = saved.path;
    s.unreadable = saved.unreadable;
    s.loaded = true;
    s.dirty = saved.dirty;
}

void Prefs::reload() {
    Store& s = store();
    s.loaded = false;
    s.dirty = false;
    s.failedWrites = 0;
    s.reportedWriteFailure = false;
    s.values.clear();
}

} // namespace sr
