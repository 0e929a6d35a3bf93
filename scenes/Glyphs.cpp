/*
 * Chooses the wording afresh on each call, so a caller that refreshes its prompts every frame
 * follows a change of device.
 */
#include "scenes/Glyphs.h"

#include <cctype>

namespace sr::scenes {

bool padInUse(const Input& in) { return in.lastDevice == InputDevice::Pad; }

std::string glyph(const Input& in, std::string_view key, PadButton pad) {
    if (padInUse(in)) return padButtonName(pad);
    std::string k(key);
    for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return k;
}

}  // namespace sr::scenes
