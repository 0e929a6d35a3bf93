/*
 * Turns a Replay into the bytes of a file and back. encodeReplay() fills one writer per section,
 * joins them into a body and puts a header with length and checksum in front. decodeReplay() goes
 * the other way in stages: header, checksum, a first pass over the sections, a second pass for the
 * lists that depend on the frame count, and last a trial decoding of the frames. The read helpers
 * fill parts of one Replay and answer only yes or no; decodeReplay() words the message. Writer and
 * readers share no description of the fields, so their order must be changed in both together.
 */
#include "replay/Replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/Files.h"
#include "replay/Bytes.h"
#include "replay/FrameInput.h"

namespace sr::replay {

namespace {

constexpr std::string_view kMagic = "SKYRPLAY";
// Magic, version, flags, body length and checksum: 28 bytes, after which the body starts.
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 8 + 4;
constexpr std::uint32_t kCutShort = 1u;
constexpr std::uint32_t kKnownFlags = kCutShort;

// These values are stored in the file, so they stay fixed. The seen array and the loops over 1 to
// 5 in decodeReplay() depend on the range as well.
enum Section : std::uint8_t { kInfo = 1, kStart = 2, kFrames = 3, kCheckpoints = 4, kChapters = 5 };

// Recorder::start() reads the carried files with the same 2 MB bound; raising it there alone would
// record replays that readStart() refuses.
constexpr std::size_t kMostFileBytes = 2u << 20;  // one carried file (the record is at most 1 MB)
constexpr std::size_t kMostParts = 64;
constexpr std::size_t kMostPartBytes = 1u << 20;
constexpr std::size_t kMostBuildBytes = 200;
constexpr std::size_t kMostChapters = 1u << 20;

// The length goes in front of the content, which is what lets a reader step over a tag it does not
// know.
void section(ByteWriter& body, Section tag, const ByteWriter& content) {
    body.u8(tag);
    body.bytes(content.data());
}

// Printable ASCII only. Bytes from 0x80 up fail whether char is signed (they are negative, below
// 0x20) or unsigned (they are above 0x7e). Empty text passes.
bool plausibleText(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

}  // namespace

// Used on both sides: the recorder carries these files and readStart() refuses other names. A
// replay carrying a newly added name is therefore refused by a build whose list lacks it.
const std::vector<std::string>& startFileNames() {
    static const std::vector<std::string> names{"fileData.json", "fileData.json.bak", "prefs.json"};
    return names;
}

// Nothing is checked against the reading bounds here. The fields have no tags of their own, so
// each section must be written in exactly the order its reader takes them.
std::string encodeReplay(const Replay& r) {
    ByteWriter info;
    info.bytes(r.build);
    info.zigzag(r.recordedAt);
    info.f64(r.seconds);

    ByteWriter start;
    const StartState& s = r.start;
    start.zigzag(s.seed);
    for (std::uint32_t w : s.random) start.u32(w);
    start.f64(s.time);
    start.f64(s.realtime);
    start.zigzag(s.frameCount);
    start.f32(s.deltaTime);
    start.f32(s.unscaledDeltaTime);
    start.f32(s.timeScale);
    start.f32(s.fixedDeltaTime);
    start.f32(s.maximumDeltaTime);
    start.zigzag(s.qualityLevel);
    start.u8(s.presented ? 1 : 0);
    start.zigzag(s.scene);
    start.varint(s.files.size());
    for (const auto& [name, bytes] : s.files) {
        start.bytes(name);
        start.bytes(bytes);
    }
    start.varint(s.parts.size());
    for (const auto& [name, bytes] : s.parts) {
        start.bytes(name);
        start.bytes(bytes);
    }

    ByteWriter frames;
    frames.varint(r.frameCount);
    // The stream needs no length of its own: it is whatever remains of the section after the
    // count.
    frames.raw(r.frames);

    ByteWriter checks;
    checks.varint(r.checkpoints.size());
    std::uint32_t last = 0;
    for (const Checkpoint& c : r.checkpoints) {
        // Frames are stored as steps from the one before, which keeps them small: 0, 60, 121 is
        // written as 0, 60, 61. The list must be in ascending order, since the subtraction is
        // unsigned and would wrap.
        checks.varint(c.frame - last);
        checks.u64(c.hash);
        last = c.frame;
    }

    ByteWriter chapters;
    chapters.varint(r.chapters.size());
    // The chapters count their steps from frame 0 again, not from the last checkpoint.
    last = 0;
    for (const Chapter& c : r.chapters) {
        chapters.varint(c.frame - last);
        chapters.zigzag(c.level);
        chapters.zigzag(c.kind);
        chapters.bytes(c.outcome);
        last = c.frame;
    }

    ByteWriter body;
    section(body, kInfo, info);
    section(body, kStart, start);
    section(body, kFrames, frames);
    section(body, kCheckpoints, checks);
    // All five sections are written even when a list is empty, because decodeReplay() takes an
    // absent one for damage.
    section(body, kChapters, chapters);

    ByteWriter file;
    file.raw(kMagic);
    file.u32(kFormatVersion);
    file.u32(r.cutShort ? kCutShort : 0u);
    file.u64(body.size());
    // The checksum covers the body alone; version and flags lie outside it and are checked by
    // value.
    file.u32(crc32(body.data()));
    file.raw(body.data());
    return file.take();
}

namespace {

// The reads run straight through and failed() is asked once at the end, before any value is
// accepted.
bool readInfo(std::string_view data, Replay& r) {
    ByteReader in(data);
    r.build = in.bytes(kMostBuildBytes);
    r.recordedAt = in.zigzag();
    r.seconds = in.f64();
    return !in.failed() && plausibleText(r.build) && std::isfinite(r.seconds) && r.seconds >= 0.0;
}

bool readStart(std::string_view data, StartState& s) {
    ByteReader in(data);
    const std::int64_t seed = in.zigzag();
    for (auto& w : s.random) w = in.u32();
    s.time = in.f64();
    s.realtime = in.f64();
    s.frameCount = in.zigzag();
    s.deltaTime = in.f32();
    s.unscaledDeltaTime = in.f32();
    s.timeScale = in.f32();
    s.fixedDeltaTime = in.f32();
    s.maximumDeltaTime = in.f32();
    const std::int64_t quality = in.zigzag();
    const std::uint8_t presented = in.u8();
    const std::int64_t scene = in.zigzag();
    // The ranges are tested while the values are still 64 bits wide. Narrowing first could turn an
    // absurd number into a plausible int.
    if (in.failed() || seed < INT32_MIN || seed > INT32_MAX || quality < 0 || quality > 16 || scene < 0 || scene > 64)
        return false;
    s.seed = static_cast<int>(seed);
    s.qualityLevel = static_cast<int>(quality);
    if (presented > 1) return false;
    s.presented = presented == 1;
    s.scene = static_cast<int>(scene);
    // The two step lengths are tested as "not within range" so that NaN, for which every
    // comparison is false, is refused too.
    if (!std::isfinite(s.time) || !std::isfinite(s.realtime) || s.time < 0.0 || s.realtime < 0.0 || s.frameCount < 0 ||
        !std::isfinite(s.deltaTime) || !std::isfinite(s.unscaledDeltaTime) ||
        !std::isfinite(s.timeScale) || s.timeScale < 0.0f || !(s.fixedDeltaTime > 0.0f && s.fixedDeltaTime <= 1.0f) ||
        !(s.maximumDeltaTime >= 0.0f && s.maximumDeltaTime <= 10.0f))
        return false;
    if ((s.random[0] | s.random[1] | s.random[2] | s.random[3]) == 0) return false;
    const std::uint64_t nFiles = in.count(startFileNames().size());
    s.files.clear();
    for (std::uint64_t i = 0; i < nFiles && !in.failed(); ++i) {
        std::string name = in.bytes(64);
        const auto& allowed = startFileNames();
        // A name must be on the list and may come once; a second copy would otherwise silently
        // replace the first in the map.
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end() || s.files.count(name)) return false;
        s.files[std::move(name)] = in.bytes(kMostFileBytes);
    }
    const std::uint64_t nParts = in.count(kMostParts);
    s.parts.clear();
    for (std::uint64_t i = 0; i < nParts && !in.failed(); ++i) {
        std::string name = in.bytes(FrameLimits::kNameBytes);
        if (!plausibleName(name)) return false;
        std::string bytes = in.bytes(kMostPartBytes);
        s.parts.emplace_back(std::move(name), std::move(bytes));
    }
    return !in.failed();
}

bool readCheckpoints(std::string_view data, std::uint32_t frameCount, std::vector<Checkpoint>& out) {
    ByteReader in(data);
    // A checkpoint may stand at any frame from 0 to frameCount inclusive, hence one more than the
    // frames. The sum is made in 64 bits so it cannot wrap to 0.
    const std::uint64_t n = in.count(static_cast<std::uint64_t>(frameCount) + 1);
    std::uint64_t frame = 0;
    for (std::uint64_t i = 0; i < n && !in.failed(); ++i) {
        const std::uint64_t step = in.varint();
        if (i > 0 && step == 0) return false;  // one per frame at most, in order
        frame += step;
        if (frame > frameCount) return false;
        out.push_back({static_cast<std::uint32_t>(frame), in.u64()});
    }
    return !in.failed() && in.atEnd();
}

// Unlike checkpoints, two chapters may share a frame: the recorder adds several at once when the
// battle count jumps by more than one, so a step of 0 is accepted.
bool readChapters(std::string_view data, std::uint32_t frameCount, std::vector<Chapter>& out) {
    ByteReader in(data);
    const std::uint64_t n = in.count(kMostChapters);
    std::uint64_t frame = 0;
    for (std::uint64_t i = 0; i < n && !in.failed(); ++i) {
        frame += in.varint();
        if (frame > frameCount) return false;
        Chapter c;
        c.frame = static_cast<std::uint32_t>(frame);
        const std::int64_t level = in.zigzag();
        const std::int64_t kind = in.zigzag();
        if (level < 0 || level > INT32_MAX || kind < INT32_MIN || kind > INT32_MAX) return false;
        c.level = static_cast<int>(level);
        c.kind = static_cast<int>(kind);
        c.outcome = in.bytes(FrameLimits::kNameBytes);
        // An empty outcome is allowed, being what a Chapter holds by default.
        if (!c.outcome.empty() && !plausibleName(c.outcome)) return false;
        out.push_back(std::move(c));
    }
    return !in.failed() && in.atEnd();
}

// The texts are predicates without a subject, such as "is empty", so a caller can put the file's
// name in front.
ReadResult failure(std::string text) {
    ReadResult r;
    r.error = std::move(text);
    return r;
}

}  // namespace

ReadResult decodeReplay(std::string_view bytes) {
    if (bytes.empty()) return failure("is empty");
    if (bytes.size() > kMaxFileBytes) return failure("is too large for a replay (over 16 MB)");
    if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic) return failure("is not a skyrain replay");
    if (bytes.size() < kHeaderBytes) return failure("is cut short (its header is incomplete)");
    ByteReader head(bytes.substr(kMagic.size(), kHeaderBytes - kMagic.size()));
    const std::uint32_t version = head.u32();
    const std::uint32_t flags = head.u32();
    const std::uint64_t bodyBytes = head.u64();
    const std::uint32_t crc = head.u32();
    // The version is judged before length, checksum and flags, so a newer file is reported as
    // newer and not as damaged. Older versions from 1 up go on.
    if (version > kFormatVersion)
        return failure("was made by a newer skyrain (replay format " + std::to_string(version) + "; this one reads format " +
                       std::to_string(kFormatVersion) + ")");
    if (version == 0) return failure("is damaged (replay format 0 does not exist)");
    const std::string_view body = bytes.substr(kHeaderBytes);
    // A 1000-byte file whose header promises a body of 5000 gives "1000 of 5028 bytes", the
    // header's 28 included.
    if (bodyBytes > body.size())
        return failure("is cut short (" + std::to_string(bytes.size()) + " of " +
                       std::to_string(bodyBytes + kHeaderBytes) + " bytes)");
    if (bodyBytes < body.size()) return failure("is damaged (bytes follow its end)");
    if (crc32(body) != crc) return failure("is damaged (its checksum does not match)");
    if (flags & ~kKnownFlags) return failure("is damaged (unknown flags)");

    Replay r;
    r.cutShort = flags & kCutShort;
    ByteReader in(body);
    bool seen[6] = {};
    // The sections may come in any order, so this pass cannot rely on the frame count being known
    // when it meets the checkpoints or chapters.
    while (!in.atEnd()) {
        const std::uint8_t tag = in.u8();
        const std::uint64_t n = in.varint();
        // The length is compared with what is left before it is narrowed to size_t and used.
        if (in.failed() || n > in.left()) return failure("is damaged (a section runs past its end)");
        const std::string_view data = in.raw(static_cast<std::size_t>(n));
        if (tag >= 1 && tag <= 5) {
            if (seen[tag]) return failure("is damaged (a section appears twice)");
            seen[tag] = true;
        }
        bool ok = true;
        switch (tag) {
            case kInfo: ok = readInfo(data, r); break;
            case kStart: ok = readStart(data, r.start); break;
            case kFrames: {
                ByteReader f(data);
                const std::uint64_t count = f.count(kMaxFrames);
                ok = !f.failed();
                // The cast loses nothing, as a count beyond kMaxFrames has already failed.
                r.frameCount = static_cast<std::uint32_t>(count);
                r.frames = std::string(data.substr(f.position()));
                break;
            }
            case kCheckpoints: break;  // read once the frame count is known
            case kChapters: break;
            default: break;  // a later section of this format: not needed to play
        }
        if (!ok) return failure("is damaged (its " +
                                std::string(tag == kInfo ? "header" : tag == kStart ? "start state" : "frames") +
                                " cannot be read)");
    }
    for (int tag = 1; tag <= 5; ++tag)
        if (!seen[tag]) return failure("is damaged (a part of it is missing)");
    // Second pass for what needs the frame count.
    ByteReader again(body);
    // Lengths are not tested again here: the first pass walked the same bytes and found each
    // section within the body.
    while (!again.atEnd()) {
        const std::uint8_t tag = again.u8();
        const std::string_view data = again.raw(static_cast<std::size_t>(again.varint()));
        if (tag == kCheckpoints && !readCheckpoints(data, r.frameCount, r.checkpoints))
            return failure("is damaged (its state hashes cannot be read)");
        if (tag == kChapters && !readChapters(data, r.frameCount, r.chapters))
            return failure("is damaged (its list of battles cannot be read)");
    }
    // Every frame is read once now, so that playing it never meets a bad one half way.
    FrameDecoder frames(r.frames, r.frameCount);
    FrameInput f;
    double seconds = 0.0;
    while (frames.next(f)) seconds += f.seconds;
    if (!frames.finishedCleanly())
        return failure("is damaged (frame " + std::to_string(frames.read() + 1) + " cannot be read)");
    // The total summed from the frames replaces the one stored in the info section, so the length
    // shown agrees with what is played.
    r.seconds = seconds;
    ReadResult ok;
    ok.replay = std::move(r);
    return ok;
}

// The size bound is given to the read itself, so an oversized file is turned down there. The
// reason is looked at only when no bytes came back.
ReadResult readReplayFile(const std::string& path) {
    Files::ReadFailure why{};
    const auto bytes = Files::readText(path, kMaxFileBytes, &why);
    if (!bytes) {
        switch (why) {
            case Files::ReadFailure::Missing: return failure("does not exist");
            case Files::ReadFailure::NotRegular: return failure("is not a file");
            case Files::ReadFailure::TooLarge: return failure("is too large for a replay (over 16 MB)");
            default: return failure("cannot be read: " + Files::lastError());
        }
    }
    return decodeReplay(*bytes);
}

// Negative, infinite and NaN values show as "0:00". Rounding comes before the choice of form, so
// 59.6 gives "1:00", 3599.6 gives "1:00:00" and 3725 gives "1:02:05".
std::string clockText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    const long long total = std::llround(seconds);
    char buf[32];
    if (total >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", total / 60, total % 60);
    return buf;
}

}  // namespace sr::replay
