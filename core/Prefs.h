#pragma once
// The persistent preferences store: small named ints and floats (settings, battle kind, level
// number, flags) kept as "prefs.json" in the data directory. Values live in memory and sets
// only mark the store dirty; flush() writes the file atomically, so per-frame sets cost nothing.
// The file is read lazily on first access after start-up or reload(). A damaged file (or one
// above 1 MB) is kept aside as prefs.json.damaged-<time>, reported in one stderr line, and
// defaults are used. One that is there but cannot be read (its mode, a FIFO) gives defaults
// too, and is never replaced unread: the first write sets it aside as
// prefs.json.unreadable-<time> (or, when it cannot, does not write). A write that fails is
// retried with a growing pause (up to a minute), not on every frame.
//
// The game's own keys read back within the ranges the game can use ("Level" 0..kMaxLevel,
// volumes 0..1, a positive view distance and sensitivity, a pitch factor of -1..1), and an
// integer beyond the int range as the int nearest it; the stored value itself stays as the
// player left it until the game sets the key again.
//
// Keys share one namespace: a key holds either an int or a float, whichever was set last, and
// reading it as the other type returns the caller's default, as for an absent key.
// Main thread only.
#include <cstddef>
#include <string>
#include <string_view>

namespace sr {

class Prefs {
public:
    /// The highest level number the game plays; levels beyond it read as it.
    static constexpr int kMaxLevel = 100000;
    /// Largest preferences file read; anything bigger is damaged.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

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
    /// Writes prefs.json if anything changed since the last write; false if that write failed
    /// or a retry is not due yet (stays dirty). After a failure the next attempt waits 0.5 s,
    /// doubling to a minute; force (the last flush before exit) tries regardless.
    static bool flush(bool force = false);
    /// The store as the file would hold it (keys sorted, raw stored values); for checks.
    static std::string serialized();
    /// Drops the values in memory, unsaved changes included; the next access reads the then-current data directory.
    static void reload();

    /// The store as it stands: its values, whether they are written yet and where they
    /// belong. restore() puts exactly that back (a replay plays on a copy of the player's
    /// settings and hands the real ones back untouched, unsaved changes included).
    struct Saved {
        std::string text;
        std::string path;
        bool loaded = false;
        bool dirty = false;
        std::string unreadable;  ///< why the file could not be read, when it could not
    };
    static Saved save();
    static void restore(const Saved& saved);
};

} // namespace sr
