#pragma once
// The replays/ folder of the data directory. Every battle's recording is kept there as
// "battle-<start time>.skyreplay"; only the newest ten stay, within a size bound, and the
// oldest go. A replay the player saves under a name of their own goes to "saved/" and stays.
// Writes are atomic (a crash leaves the old file or the new one), and nothing here takes a
// path from a replay or lets a name leave the folder.
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "replay/Replay.h"

namespace sr::replay {

class ReplayStore {
public:
    static constexpr std::size_t kKept = 10;
    static constexpr std::uint64_t kKeptBytes = 64u << 20;
    static constexpr std::size_t kMostNameBytes = 40;

    /// The folder, inside the data directory as it resolves now.
    static std::string dir();
    /// A fresh file name for a recording that started at `recordedAt` (wall-clock seconds).
    static std::string newName(std::int64_t recordedAt);
    /// Writes a recording under `name` (from newName), replacing an earlier state of the same
    /// recording, then drops the oldest beyond the bounds. False, with the reason in *error,
    /// when it could not be written.
    static bool keep(const Replay& replay, const std::string& name, std::string* error = nullptr);
    /// The kept recordings, newest first.
    static std::vector<std::string> kept();
    /// The path of a kept recording by name.
    static std::string pathOf(const std::string& name);

    /// A name the player may save a replay under: 1..40 letters, digits, spaces, '-' or '_',
    /// not starting with a space or a dot.
    static bool validName(const std::string& name);
    /// Saves a replay under the player's name; false with the reason in *error (a name
    /// that is not valid or already taken, a failed write).
    static bool save(const Replay& replay, const std::string& name, std::string* error = nullptr);
    /// The names saved so far, in alphabetical order.
    static std::vector<std::string> saved();
    static std::string savedPath(const std::string& name);
};

/// Keeps one recording after another in the store, each under its own name: the recorder's
/// hand-over (Recorder::Config::keep) for the game's runs. A recording in progress is written
/// on a worker, so that a battle in a window never waits for the disk; a finished one is
/// written before the call returns (the run may be about to end).
class RecordingKeeper {
public:
    ~RecordingKeeper();
    void operator()(const Replay& replay, bool done);
    /// The file the last recording went to ("" before any).
    const std::string& lastPath() const { return path_; }

private:
    void write(const Replay& replay, const std::string& name);
    void finishWriting();

    std::string name_;
    std::string path_;
    std::int64_t recordedAt_ = -1;
    std::uint32_t frames_ = 0;
    bool reported_ = false;
    std::future<std::string> writing_;  // the error of a write in progress ("" for none)
};

}  // namespace sr::replay
