#pragma once
// The player's data directory and the few whole-file operations the game needs on it.
// The directory is, in order of precedence: the one given to setDataDir() (the app's
// --data-dir), $SKYRAIN_DATA_DIR, $XDG_DATA_HOME/skyrain (absolute values only), and
// ~/.local/share/skyrain; directories it creates are private (0700). Writes go to a temporary
// file in the same directory that is fsync'd and renamed over the target, so a crash leaves the
// old or the new content, never a torn file. Every file written is 0600, whatever the mode of
// the one it replaces, and a symbolic link in the target's place is replaced, never written
// through: the player's files are never left open to other users (nor kept unreadable to the
// game by a mode it could not read). Nothing here opens anything but a regular file for
// reading, so a FIFO or device in the place of a file never blocks. Main thread only; nothing
// here throws.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

class Files {
public:
    /// Why readText gave nothing.
    enum class ReadFailure { None, Missing, NotRegular, TooLarge, Unreadable };
    static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

    /// Absolute data directory without trailing '/', resolved now by the precedence above and created if missing.
    static std::string dataDir();
    /// Overrides the data directory (made absolute against the current directory now); "" removes the override.
    static void setDataDir(const std::string& path);
    /// The override setDataDir() holds, "" for none.
    static std::string dataDirOverride();
    /// dataDir() + "/" + name.
    static std::string dataPath(std::string_view name);
    /// Creates dir and any missing parents with mode 0700; true when it is a directory afterwards.
    static bool makePrivateDirs(const std::string& dir);

    /// The whole file's bytes; nullopt when it is missing, not a regular file, larger than
    /// maxBytes, or cannot be read, with the reason in *why when given.
    static std::optional<std::string> readText(const std::string& path, std::size_t maxBytes = kNoLimit,
                                               ReadFailure* why = nullptr);
    /// Atomically replaces path's content (temp file, fsync, rename, directory fsync); on false the old file is untouched.
    static bool writeTextAtomic(const std::string& path, std::string_view text);
    /// Writes text to path in place (created or truncated), checking every write and the close:
    /// for outputs the player names (reports, screenshots), which may be devices or pipes.
    static bool writeWhole(const std::string& path, std::string_view text);
    /// The system's text for the last failed read or write on this thread, e.g. "No space left on device".
    static std::string lastError();
    /// The errno of that failure.
    static int lastErrno();
    /// True when a file or directory exists at path.
    static bool exists(const std::string& path);
    /// Deletes the file; true when it is gone afterwards, including when it never existed.
    static bool remove(const std::string& path);
    /// Renames from over to (atomic within one file system); false and nothing changed on failure.
    static bool rename(const std::string& from, const std::string& to);
    /// Copies from's content over to with writeTextAtomic; false on any failure, to untouched.
    static bool copy(const std::string& from, const std::string& to);
    /// Makes to a second name of from's bytes (a hard link, so it costs no space) by way of a
    /// temporary and a rename, replacing to atomically. Only for a regular file of this user
    /// that no one else may read or write: false (nothing changed) when links are not possible
    /// or from is anything else (a symbolic link, a file open to others), so that the caller
    /// writes a private copy instead.
    static bool linkOver(const std::string& from, const std::string& to);
    /// Copies the file to a fresh "<path>.<tag>-<YYYYmmdd-HHMMSS>[-n]" that never replaces an
    /// existing file; the original stays. A private regular file of this user becomes a second
    /// name of its bytes, anything else readable a 0600 copy of them (a symbolic link: of what
    /// it points at). Returns the copy's path, nullopt if none was made (nothing there, or it
    /// cannot be read or linked).
    static std::optional<std::string> keepAside(const std::string& path, std::string_view tag);
    /// Renames path to a fresh name as keepAside would give it, never replacing a file there:
    /// for what cannot be copied (a file the game may not read, a FIFO, a directory) but must
    /// not be replaced either. Returns the new path, nullopt when it could not be moved.
    static std::optional<std::string> moveAside(const std::string& path, std::string_view tag);
    /// One entry of a directory listing.
    struct Entry {
        std::string name;
        std::uint64_t size = 0;
        std::int64_t modified = 0;  ///< seconds since the epoch
        bool directory = false;
    };
    /// The regular files and directories directly inside dir, in no particular order; empty
    /// when dir cannot be read. Symbolic links and special files are left out.
    static std::vector<Entry> list(const std::string& dir);

    /// While a sandbox is open, every operation on a path inside the data directory (as it
    /// resolved at the open) acts on in-memory files instead, named relative to it: nothing
    /// on disk there is read or written. A replay plays on a copy of the player's record and
    /// settings this way. Paths outside the directory, and what writeWhole writes (the
    /// outputs the player names: a report, a screenshot), reach the disk as usual, and so does
    /// every thread but the one that opened it (a worker keeping a replay). Opening one while
    /// another is open replaces it.
    static void openSandbox(std::map<std::string, std::string> files);
    /// Ends the sandbox; whatever was written into it is dropped.
    static void closeSandbox();
    static bool sandboxed();
    /// The sandbox's files now, name to bytes (empty when none is open).
    static std::map<std::string, std::string> sandboxFiles();

    /// Removes the temporaries ("<name>.tmp-<pid>-<n>") that writers killed mid-write left in
    /// dir: those of processes that no longer run, of this process (nothing of ours is in
    /// flight when this is called), and any older than an hour. Returns how many went.
    static int sweepTemporaries(const std::string& dir);
};

} // namespace sr
