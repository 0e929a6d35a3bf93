#pragma once
// The player's data directory and the few whole-file operations the game needs on it.
// The directory is, in order of precedence: the one given to setDataDir() (the app's
// --data-dir), $SKYRAIN_DATA_DIR, $XDG_DATA_HOME/skyrain (absolute values only), and
// ~/.local/share/skyrain. Writes go to a temporary file in the same directory that is fsync'd
// and renamed over the target, so a crash leaves the old or the new content, never a torn file.
// Main thread only; nothing here throws.
#include <optional>
#include <string>
#include <string_view>

namespace sr {

class Files {
public:
    /// Absolute data directory without trailing '/', resolved now by the precedence above and created if missing.
    static std::string dataDir();
    /// Overrides the data directory (made absolute against the current directory now); "" removes the override.
    static void setDataDir(const std::string& path);
    /// dataDir() + "/" + name.
    static std::string dataPath(std::string_view name);

    /// The whole file's bytes; nullopt when it is missing, not a regular file, or cannot be read.
    static std::optional<std::string> readText(const std::string& path);
    /// Atomically replaces path's content (temp file, fsync, rename, directory fsync); on false the old file is untouched.
    static bool writeTextAtomic(const std::string& path, std::string_view text);
    /// True when a file or directory exists at path.
    static bool exists(const std::string& path);
    /// Deletes the file; true when it is gone afterwards, including when it never existed.
    static bool remove(const std::string& path);
    /// Renames from over to (atomic within one file system); false and nothing changed on failure.
    static bool rename(const std::string& from, const std::string& to);
    /// Copies from's content over to with writeTextAtomic; false on any failure, to untouched.
    static bool copy(const std::string& from, const std::string& to);
    /// Copies the file to a fresh "<path>.<tag>-<YYYYmmdd-HHMMSS>[-n]" that never replaces an existing file; the original stays; returns the copy's path, nullopt if none was made.
    static std::optional<std::string> keepAside(const std::string& path, std::string_view tag);
};

} // namespace sr
