#include "progress/ProgressStore.h"

#include <utility>

#include "core/Files.h"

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

ProgressData& registered() {
    static ProgressData record = builtInRecord();
    return record;
}

}  // namespace

ProgressData ProgressStore::read() { return ProgressRecord::load(recordPath(), defaultRecord()); }

void ProgressStore::write(const ProgressData& record) { ProgressRecord::save(recordPath(), record); }

void ProgressStore::setDefaultRecord(ProgressData record) {
    ProgressRecord::fillFrom(record, builtInRecord());
    registered() = std::move(record);
}

const ProgressData& ProgressStore::defaultRecord() { return registered(); }

std::string ProgressStore::recordPath() { return sr::Files::dataDir() + "/fileData.json"; }
