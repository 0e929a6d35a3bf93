#pragma once
// A recorded battle: what it started from, every frame's input, a state hash every second
// of real time, and where each battle of the session began. Stored as one file:
//
//   "SKYRPLAY" · u32 format version · u32 flags · u64 body length · u32 CRC-32 of the body · body
//
// The body is a row of sections (u8 tag, varint length, bytes); a reader skips tags it does
// not know. Everything is little-endian. decodeReplay() takes any bytes at all: a file
// that is empty, cut short, foreign, damaged, of a newer format or beyond the size bounds
// gives a message saying which, never a crash and never a replay that would play wrong.
// A replay names no path: its files are a fixed set, by name, of the data directory's.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Random.h"

namespace sr::replay {

/// 2: a frame's yes/no fields may hold the touch layout's (Input::touchFirst); a build that
/// reads 1 only would take such a frame for damage.
inline constexpr std::uint32_t kFormatVersion = 2;
/// The largest replay file read or written; a recording stops growing before it.
inline constexpr std::size_t kMaxFileBytes = 16u << 20;
/// A day of frames at 60 a second.
inline constexpr std::uint32_t kMaxFrames = 60u * 60u * 60u * 24u;

/// The state hash at the start of `frame` (before it ran).
struct Checkpoint {
    std::uint32_t frame = 0;
    std::uint64_t hash = 0;
    bool operator==(const Checkpoint&) const = default;
};

/// A battle of the session: where it began, its level, its kind ("Playmode") and how it ended.
struct Chapter {
    std::uint32_t frame = 0;
    int level = 0;
    int kind = 0;
    std::string outcome;
    bool operator==(const Chapter&) const = default;
};

/// What a battle starts from, taken as its scene was about to be built.
struct StartState {
    int seed = 0;  ///< the run's seed (for the report)
    Random::State random{};
    double time = 0.0, realtime = 0.0;
    long long frameCount = 0;
    float deltaTime = 0.0f, unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f, fixedDeltaTime = 0.02f, maximumDeltaTime = 0.1f;
    int qualityLevel = 2;
    /// The battle was built for a player at a window (World::presented): it holds more then.
    bool presented = false;
    int scene = 1;
    /// Files of the data directory the battle reads, by name (only names of startFileNames()).
    std::map<std::string, std::string> files;
    /// Program-wide game state, one entry per registered part (see GameState.h).
    std::vector<std::pair<std::string, std::string>> parts;
    bool operator==(const StartState&) const = default;
};

struct Replay {
    std::string build;            ///< the program that recorded it ("skyrain 0.1.0 ...")
    std::int64_t recordedAt = 0;  ///< wall-clock seconds at its start, for lists
    bool cutShort = false;        ///< the size bound ended the recording before the battle did
    StartState start;
    std::uint32_t frameCount = 0;
    std::string frames;  ///< FrameEncoder stream of frameCount frames
    double seconds = 0.0;  ///< real seconds the frames stood for
    std::vector<Checkpoint> checkpoints;
    std::vector<Chapter> chapters;
    bool operator==(const Replay&) const = default;
};

/// The data-directory files a replay may carry.
const std::vector<std::string>& startFileNames();

std::string encodeReplay(const Replay& r);

struct ReadResult {
    std::optional<Replay> replay;
    std::string error;  ///< what is wrong with it, when there is no replay ("is cut short ...")
};
/// Reads a replay from bytes, checking all of it (frames included) before it is handed out.
ReadResult decodeReplay(std::string_view bytes);
/// The same from a file, with a missing, unreadable or oversized file said as such.
ReadResult readReplayFile(const std::string& path);

/// "m:ss" (or "h:mm:ss") of seconds to the nearest second: the timeline, messages, the end
/// panels' figures and the records, which all read the same figure the same way.
std::string clockText(double seconds);

}  // namespace sr::replay
