#pragma once
// The persistent preferences store: small named ints and floats (settings, battle kind, level
// number, flags) kept as "prefs.json" in the data directory. Values live in memory and sets
// only mark the store dirty; flush() writes the file atomically, so per-frame sets cost nothing.
// The file is read lazily on first access after start-up or reload(). A damaged file is kept
// aside as prefs.json.damaged-<time>, reported in one stderr line, and defaults are used.
//
// Keys share one namespace: a key holds either an int or a float, whichever was set last, and
// reading it as the other type returns the caller's default, as for an absent key.
// Main thread only.
#include <string_view>

namespace sr {

class Prefs {
public:
    /// The int stored under key, or def when the key is absent or holds a float.
    static int getInt(std::string_view key, int def = 0);
    /// Stores an int under key, replacing a float there; marks the store dirty.
    static void setInt(std::string_view key, int value);
    /// The float stored under key, or def when the key is absent or holds an int.
    static float getFloat(std::string_view key, float def = 0.0f);
    /// Stores a float under key, replacing an int there; NaN and infinities are ignored (cannot be persisted).
    static void setFloat(std::string_view key, float value);
    /// True when key holds a value of either type.
    static bool hasKey(std::string_view key);
    /// Removes one key; marks the store dirty when it existed.
    static void deleteKey(std::string_view key);
    /// Removes every key (tests, settings reset); marks the store dirty.
    static void deleteAll();
    /// Writes prefs.json if anything changed since the last write; false if that write failed (stays dirty, retried next call).
    static bool flush();
    /// Drops the values in memory, unsaved changes included; the next access reads the then-current data directory.
    static void reload();
};

} // namespace sr
