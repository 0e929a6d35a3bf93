#include "menu/StartMenuWorkshop.h"

#include <utility>

#include "core/Files.h"

namespace {

// Enough to fly and to fill gaps before the content layer registers the real record: one
// aircraft, every kind at level 0, bar scales at about the level-10 values.
toSave builtInRecord() {
    toSave r;
    convToArray plane;
    plane.MyPrice = 0;
    plane.Saddas = {
        {{4, 60, 100, 50}, 0},    // speed
        {{2, 20, 100, 50}, 0},    // handling
        {{10, 150, 100, 50}, 0},  // altitude
        {{20, 100, 150, 75}, 0},  // maximum health
        {{1, 5, 150, 75}, 0},     // blast radius
        {{20, 100, 100, 50}, 0},  // maximum fuel
        {{2, 10, 150, 75}, 0},    // bomb-bay capacity
    };
    r.AllUpgrades.push_back(std::move(plane));
    r.maxValues = {100, 40, 250, 300, 15, 300, 30};
    return r;
}

toSave& registered() {
    static toSave record = builtInRecord();
    return record;
}

} // namespace

toSave StartMenuWorkshop::ReadFromJSON() {
    return ProgressRecord::load(recordPath(), defaultRecord());
}

void StartMenuWorkshop::SaveIntoJson(const toSave& md) {
    ProgressRecord::save(recordPath(), md);
}

void StartMenuWorkshop::setDefaultRecord(toSave record) {
    ProgressRecord::fillFrom(record, builtInRecord());
    registered() = std::move(record);
}

const toSave& StartMenuWorkshop::defaultRecord() {
    return registered();
}

std::string StartMenuWorkshop::recordPath() {
    return sr::Files::dataDir() + "/fileData.json";
}
