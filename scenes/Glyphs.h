#pragma once
// The words a control shows for what presses it, in the terms of the device the player
// used last: its key while the keyboard, the mouse or the touch screen was, its pad button
// ("A", "LB", "RT") while a game controller was.
#include <string>
#include <string_view>

#include "core/Input.h"

namespace sr::scenes {

bool padInUse(const Input& in);
/// `key` as shown (upper case) or the pad button's name.
std::string glyph(const Input& in, std::string_view key, PadButton pad);

}  // namespace sr::scenes
