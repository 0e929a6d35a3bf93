#include "progress/ProgressStore.h"

#include <utility>

#include <sys/stat.h>

#include "core/Files.h"
#include "core/Prefs.h"
#include "core/Saturating.h"

namespace {

// Enough to fly and to fill gaps before the content layer registers the real record: one
// aircraft, every kind at level 0, bar scales at about the level-10 values.
ProgressData builtInRecord() {
    ProgressData r;
    AircraftData plane;
    plane.price = 0;
    plane.upgrades = {
        {{4, 60, 100, 50}, 0},    // speed
        {{2, 20, 100, 50}, 0},    // handling
        {{10, 150, 100, 50}, 0},  // altitude
        {{20, 100, 150, 75}, 0},  // maximum health
        {{1, 5, 150, 75}, 0},     // blast radius
        {{20, 100, 100, 50}, 0},  // maximum fuel
        {{2, 10, 150, 75}, 0},    // bomb-bay capacity
    };
    r.aircraft.push_back(std::move(plane));
    r.maxValues = {100, 40, 250, 300, 15, 300, 30};
    return r;
}

// The preference that holds a running battle's money beyond the record file.
constexpr const char* kInFlight = "UnsavedBattleMoney";

ProgressData& registered() {
    static ProgressData record = builtInRecord();
    return record;
}

// The last record read, and the file it came from as the file system described it then: a
// replaced file (every write is a rename) has another inode, an edited one another size or
// modification time, a chmod another change time.
struct LastRead {
    bool valid = false;
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    ProgressData record;
};

LastRead& lastRead() {
    static LastRead last;
    return last;
}

int& readCount() {
    static int n = 0;
    return n;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

ProgressData ProgressStore::read() {
    const std::string path = recordPath();
    LastRead& last = lastRead();
    // A replay reads the record from its in-memory copy, which the file system knows nothing
    // of: read every time then, and keep nothing for the player's own file to be mistaken for.
    if (sr::Files::sandboxed()) {
        last.valid = false;
        ++readCount();
        return ProgressRecord::load(path, defaultRecord());
    }
    // Taken before the read: should the read repair the file, the next one sees the change
    // and reads the repaired file once more, never the other way round.
    struct stat st{};
    const bool there = ::stat(path.c_str(), &st) == 0;
    if (there && last.valid && last.path == path && last.dev == st.st_dev && last.ino == st.st_ino &&
        last.size == st.st_size && sameTime(last.mtime, st.st_mtim) && sameTime(last.ctime, st.st_ctim))
        return last.record;
    ++readCount();
    ProgressData record = ProgressRecord::load(path, defaultRecord());
    last.valid = there;
    if (there) {
        last.path = path;
        last.dev = st.st_dev;
        last.ino = st.st_ino;
        last.size = st.st_size;
        last.mtime = st.st_mtim;
        last.ctime = st.st_ctim;
        last.record = record;
    }
    return record;
}

void ProgressStore::write(const ProgressData& record) {
    lastRead().valid = false;
    ProgressRecord::save(recordPath(), record);
    dropInFlight();
}

void ProgressStore::createIfMissing(const ProgressData& first) {
    if (sr::Files::exists(recordPath())) return;
    (void)read();
    if (!sr::Files::exists(recordPath())) write(first);
}

int ProgressStore::fileReads() { return readCount(); }

// The figure belongs to the player's own record: a replay, which plays on its copies of the
// files and settings (Files::openSandbox), neither holds, gives up nor settles one.
void ProgressStore::holdInFlight(int money) {
    if (sr::Files::sandboxed()) return;
    if (money == 0) sr::Prefs::deleteKey(kInFlight);
    else sr::Prefs::setInt(kInFlight, money);
}

void ProgressStore::holdBattleMoney(int battleMoney) {
    if (sr::Files::sandboxed()) return;
    holdInFlight(sr::saturatingSub(battleMoney, read().TotalMoney));
}

void ProgressStore::dropInFlight() {
    if (!sr::Files::sandboxed()) sr::Prefs::deleteKey(kInFlight);
}

bool ProgressStore::settleInFlight() {
    if (sr::Files::sandboxed() || !sr::Prefs::hasKey(kInFlight)) return false;
    const int money = sr::Prefs::getInt(kInFlight, 0);
    ProgressData record = read();
    record.TotalMoney = sr::saturatingAdd(record.TotalMoney, money);
    write(record);
    // At once: a figure left in the preferences beside a record that holds it already
    // would be counted again at the next start.
    sr::Prefs::flush(/*force=*/true);
    return true;
}

void ProgressStore::setDefaultRecord(ProgressData record) {
    ProgressRecord::fillFrom(record, builtInRecord());
    registered() = std::move(record);
    lastRead().valid = false;
}

const ProgressData& ProgressStore::defaultRecord() { return registered(); }

std::string ProgressStore::recordPath() { return sr::Files::dataDir() + "/fileData.json"; }
