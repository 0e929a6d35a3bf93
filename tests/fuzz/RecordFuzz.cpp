// Fuzz target for the progress record loader: the bytes become the record file (and, after
// the first NUL byte, its backup); then load -> save -> load must give the first load back,
// every load must be something the game can index, and a save into a writable directory must
// succeed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "progress/ProgressRecord.h"
#include "tests/fuzz/FuzzDir.h"

namespace {

// Two aircraft, as a stand with more than one: entries the file lacks come from here.
ProgressData makeDefaults() {
    ProgressData r;
    for (int i = 0; i < 2; ++i) {
        AircraftData plane;
        plane.price = 2000 * i;
        for (int k = 0; k < ProgressRecord::kUpgradeKinds; ++k) plane.upgrades.push_back({{k + 1, 10 * k + 50, 500, 250}, 0});
        r.aircraft.push_back(plane);
    }
    r.maxValues = {100, 40, 250, 300, 15, 300, 30};
    r.TotalMoney = 500;
    return r;
}

void checkUsable(const ProgressData& r, const ProgressData& defaults) {
    using sr::fuzz::fail;
    if (!ProgressRecord::isComplete(r)) fail("load gave an incomplete record", ProgressRecord::toJson(r));
    for (const auto& plane : r.aircraft)
        for (const auto& d : plane.upgrades)
            if (d.level < 0 || d.level > ProgressRecord::kMaxLevel) fail("level out of range", ProgressRecord::toJson(r));
    if (r.SelectedPlane < 0 || static_cast<std::size_t>(r.SelectedPlane) >= r.aircraft.size())
        fail("selected aircraft out of range", ProgressRecord::toJson(r));
    const auto known = std::max(r.aircraft.size(), defaults.aircraft.size());
    if (r.totalPlanesUnlocked < 0 || static_cast<std::size_t>(r.totalPlanesUnlocked) >= known)
        fail("unlocked aircraft out of range", ProgressRecord::toJson(r));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using sr::fuzz::fail;
    const auto& dir = sr::fuzz::FuzzDir::get();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto nul = bytes.find('\0');
    const std::string path = dir.file("fileData.json");

    dir.clear();
    dir.put("fileData.json", bytes.substr(0, nul));
    if (nul != std::string_view::npos) dir.put("fileData.json.bak", bytes.substr(nul + 1));

    static const ProgressData defaults = makeDefaults();
    const ProgressData first = ProgressRecord::load(path, defaults);
    checkUsable(first, defaults);
    if (!ProgressRecord::save(path, first)) fail("save failed", ProgressRecord::toJson(first));
    const ProgressData second = ProgressRecord::load(path, defaults);
    if (!(second == first)) fail("reload differs from the first load", ProgressRecord::toJson(first) + "\n" + ProgressRecord::toJson(second));
    const auto reparsed = ProgressRecord::parse(ProgressRecord::toJson(first));
    if (!reparsed || !(*reparsed == first)) fail("file form does not parse back");
    return 0;
}
