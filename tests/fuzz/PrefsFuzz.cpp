// Fuzz target for the preferences loader: the bytes become prefs.json; the store read from
// them, written out again and reread must be the same store, and every game key must read
// within its range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/Files.h"
#include "core/Prefs.h"
#include "tests/fuzz/FuzzDir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using sr::Prefs;
    using sr::fuzz::fail;
    const auto& dir = sr::fuzz::FuzzDir::get();
    dir.clear();
    dir.put("prefs.json", std::string_view(reinterpret_cast<const char*>(data), size));
    sr::Files::setDataDir(dir.path());
    Prefs::reload();

    const std::string first = Prefs::serialized();
    const int level = Prefs::getInt("Level", 0);
    if (level < 0 || level > Prefs::kMaxLevel) fail("Level out of range");
    for (const char* key : {"Music", "SFX"}) {
        const float v = Prefs::getFloat(key, 0.5f);
        if (!(v >= 0.0f && v <= 1.0f)) fail("volume out of range", key);
    }
    const float distance = Prefs::getFloat("RenderDistance", 850.0f);
    if (!(distance > 0.0f) || !std::isfinite(distance)) fail("view distance not positive");

    // Mark the store changed without changing it, so that flush writes it out.
    Prefs::setInt("\x01roundtrip", 1);
    Prefs::deleteKey("\x01roundtrip");
    if (!Prefs::flush(/*force=*/true)) fail("flush failed");
    Prefs::reload();
    const std::string second = Prefs::serialized();
    if (first != second) fail("reload differs from the first load", first + "\n" + second);
    return 0;
}
