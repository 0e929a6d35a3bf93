#include "core/Prefs.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/Files.h"

namespace sr {

namespace {

using Value = std::variant<int, float>;

struct Store {
    bool loaded = false;
    bool dirty = false;
    bool reportedWriteFailure = false;
    std::string path;  // where the values came from, so a flush never lands in another directory
    std::map<std::string, Value, std::less<>> values;
};

Store& store() {
    static Store s;
    return s;
}

void loadFrom(Store& s, const std::string& path) {
    s.values.clear();
    s.dirty = false;
    s.path = path;
    const auto text = Files::readText(path);
    if (!text) {
        if (Files::exists(path))
            std::fprintf(stderr, "skyrain: cannot read preferences %s; using defaults\n", path.c_str());
        return;
    }
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        // Keep the bytes for whoever wants to look at them, then start from defaults; removing
        // the damaged file stops every later start from complaining again.
        const auto aside = Files::keepAside(path, "damaged");
        if (aside) Files::remove(path);
        std::fprintf(stderr, "skyrain: preferences file %s is damaged; %s%s, using defaults\n",
                     path.c_str(), aside ? "kept it as " : "could not keep a copy",
                     aside ? aside->c_str() : "");
        return;
    }
    for (const auto& [key, v] : doc.items()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                s.values.emplace(key, static_cast<int>(u));
        } else if (v.is_number_integer()) {
            const auto i = v.get<std::int64_t>();
            if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
                s.values.emplace(key, static_cast<int>(i));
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

} // namespace

int Prefs::getInt(std::string_view key, int def) {
    const Store& s = loaded();
    const auto it = s.values.find(key);
    if (it == s.values.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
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
    return v ? *v : def;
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

bool Prefs::flush() {
    Store& s = store();
    if (!s.loaded || !s.dirty) return true;
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, v] : s.values) {
        if (const int* i = std::get_if<int>(&v))
            doc[key] = *i;
        else
            doc[key] = persistable(std::get<float>(v));
    }
    std::error_code ec;  // the directory may have vanished since start-up
    std::filesystem::create_directories(std::filesystem::path(s.path).parent_path(), ec);
    if (!Files::writeTextAtomic(s.path, doc.dump(2) + "\n")) {
        // Called every frame: say it once, not sixty times a second.
        if (!s.reportedWriteFailure)
            std::fprintf(stderr, "skyrain: cannot write preferences %s; will retry\n", s.path.c_str());
        s.reportedWriteFailure = true;
        return false;
    }
    s.dirty = false;
    s.reportedWriteFailure = false;
    return true;
}

void Prefs::reload() {
    Store& s = store();
    s.loaded = false;
    s.dirty = false;
    s.values.clear();
}

} // namespace sr
