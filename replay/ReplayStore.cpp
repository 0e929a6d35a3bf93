/*
 * Keeps replays on disk in two groups: automatic ones in the replay folder, which trim() thins
 * out, and ones saved under a chosen name in its "saved" subfolder, which it leaves alone.
 * RecordingKeeper takes the recorder's repeated keeps and writes them over one file per recording,
 * off the game's thread where there are threads. At most one write is pending, held in a future,
 * and each call waits for the one before. Trimming comes after the final write of a recording.
 */
#include "replay/ReplayStore.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/Files.h"

namespace sr::replay {

namespace {

constexpr const char* kPrefix = "battle-";
constexpr const char* kSuffix = ".skyreplay";

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Only names with both prefix and suffix count as automatic recordings, so trim() never removes
// other files in the folder.
bool isKept(const std::string& name) { return name.rfind(kPrefix, 0) == 0 && endsWith(name, kSuffix); }

// Local time, largest unit first and zero-padded, so that sorting the names as text sorts them by
// time.
std::string stamp(std::int64_t t) {
    const std::time_t when = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&when, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

void trim() {
    const std::string folder = ReplayStore::dir();
    std::vector<Files::Entry> entries = Files::list(folder);
    std::erase_if(entries, [](const Files::Entry& e) { return e.directory || !isKept(e.name); });
    // The names carry the start time: newest first by name.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name > b.name; });
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Files being removed are added in too, so once the total passes kKeptBytes every older
        // file goes as well, even a small one.
        bytes += entries[i].size;
        // The newest always stays, however large.
        if (i > 0 && (i >= ReplayStore::kKept || bytes > ReplayStore::kKeptBytes))
            Files::remove(folder + "/" + entries[i].name);
    }
}

}  // namespace

std::string ReplayStore::dir() { return Files::dataPath("replays"); }

std::string ReplayStore::pathOf(const std::string& name) { return dir() + "/" + name; }

// Recordings begun in the same second get "-2", "-3" and so on up to "-999". The name is only
// found free, not reserved: it is taken once a file is written under it.
std::string ReplayStore::newName(std::int64_t recordedAt) {
    const std::string base = kPrefix + stamp(recordedAt);
    for (int n = 1; n < 1000; ++n) {
        std::string name = base;
        if (n > 1) {
            name += '-';
            name += std::to_string(n);
        }
        name += kSuffix;
        if (!Files::exists(pathOf(name))) return name;
    }
    return base + "-" + std::to_string(std::time(nullptr)) + kSuffix;
}

bool ReplayStore::keep(const Replay& replay, const std::string& name, std::string* error) {
    const std::string folder = dir();
    // The folder is made first, and a failure there skips the write. An existing file of this name
    // is written over, which save() refuses to do.
    if (!Files::makePrivateDirs(folder) || !Files::writeTextAtomic(pathOf(name), encodeReplay(replay))) {
        if (error) *error = Files::lastError();
        return false;
    }
    Files::sweepTemporaries(folder);
    trim();
    return true;
}

std::vector<std::string> ReplayStore::kept() {
    std::vector<std::string> names;
    for (const Files::Entry& e : Files::list(dir()))
        if (!e.directory && isKept(e.name)) names.push_back(e.name);
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

// Allowing only these characters leaves out '/' and '.', so savedPath() cannot lead out of the
// saved folder. The test for empty comes first because name[0] and back() need a character.
bool ReplayStore::validName(const std::string& name) {
    if (name.empty() || name.size() > kMostNameBytes || name[0] == ' ' || name[0] == '.' || name.back() == ' ')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
               c == '_';
    });
}

std::string ReplayStore::savedPath(const std::string& name) { return dir() + "/saved/" + name + kSuffix; }

bool ReplayStore::save(const Replay& replay, const std::string& name, std::string* error) {
    if (!validName(name)) {
        if (error) *error = "a name is 1 to 40 letters, digits, spaces, '-' or '_'";
        return false;
    }
    const std::string path = savedPath(name);
    if (Files::exists(path)) {
        if (error) *error = "a replay named \"" + name + "\" is saved already";
        return false;
    }
    if (!Files::makePrivateDirs(dir() + "/saved") || !Files::writeTextAtomic(path, encodeReplay(replay))) {
        if (error) *error = Files::lastError();
        return false;
    }
    return true;
}

// A file whose stem validName() would refuse is left out, so each name returned can be passed to
// savedPath().
std::vector<std::string> ReplayStore::saved() {
    std::vector<std::string> names;
    const std::string suffix = kSuffix;
    for (const Files::Entry& e : Files::list(dir() + "/saved"))
        if (!e.directory && endsWith(e.name, suffix)) {
            std::string name = e.name.substr(0, e.name.size() - suffix.size());
            if (validName(name)) names.push_back(std::move(name));
        }
    std::sort(names.begin(), names.end());
    return names;
}

RecordingKeeper::~RecordingKeeper() { finishWriting(); }

// get() waits for the write and empties the future, so a second call returns at once.
void RecordingKeeper::finishWriting() {
    if (!writing_.valid()) return;
    const std::string error = writing_.get();
    if (!error.empty() && !reported_) {
        // Said once per recording: a full disk must not fill the log again and again.
        std::fprintf(stderr, "skyrain: could not keep the replay in %s: %s\n", ReplayStore::dir().c_str(),
                     error.c_str());
        reported_ = true;
    }
}

void RecordingKeeper::operator()(const Replay& replay, bool done) {
    // This must precede the change of name below: a late error belongs to the previous recording
    // and is counted against its reported_ flag.
    finishWriting();  // one write at a time, in order
    // A new recording, or the first keep of this one: a name of its own.
    if (replay.recordedAt != recordedAt_ || replay.frameCount < frames_ || name_.empty()) {
        // A lower frame count gives away a new recording begun in the same second, such as 30
        // frames after 900. Otherwise the name stays and the file is replaced by the longer
        // recording.
        name_ = ReplayStore::newName(replay.recordedAt);
        recordedAt_ = replay.recordedAt;
        reported_ = false;
    }
    frames_ = replay.frameCount;
    path_ = ReplayStore::pathOf(name_);
    // The folder is resolved here, on the game's thread: the data directory is its to change.
    const std::string folder = ReplayStore::dir();
    // The replay, name and folder are captured by copy, as the worker may still be running after
    // the caller's replay is gone.
    auto task = [replay, name = name_, folder]() -> std::string {
        std::string error;
        if (!Files::makePrivateDirs(folder) || !Files::writeTextAtomic(folder + "/" + name, encodeReplay(replay)))
            return Files::lastError();
        Files::sweepTemporaries(folder);
        return error;
    };
#ifdef __EMSCRIPTEN__
    // A page has no worker threads, and its files live in memory: written at once.
    std::promise<std::string> now;
    // The result goes into a future already fulfilled, so finishWriting() works the same way in
    // both builds.
    now.set_value(task());
    writing_ = now.get_future();
#else
    // The last write is deferred: it runs on this thread inside the finishWriting() below, which
    // would have to wait for it anyway. Earlier ones run on a worker while the game goes on.
    writing_ = std::async(done ? std::launch::deferred : std::launch::async, std::move(task));
#endif
    if (done) {
        finishWriting();
        // With no name left, the next call takes a new one even if its start time and frame count
        // would pass for the same recording.
        name_.clear();
    }
    // The oldest go once the newest is safe.
    if (done) trim();
}

}  // namespace sr::replay
