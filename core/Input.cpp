/*
 * Turns raw device reports into per-frame queries. beginFrame() must run before a frame's reports,
 * since it clears the press and release edges and the mouse movement but leaves held keys, held
 * buttons and the pointer position. The setters then record changes, and the getters read them
 * without altering anything. getAxis() and getButton() merge the devices into one virtual stick
 * and button, with the autopilot overriding the rest.
 */
#include "core/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace sr {

namespace {

// Key names are lower case by contract; folding here as well means a caller asking for
// "F" or a platform reporting "Left Shift" still meets the same entry.
std::string keyName(std::string_view key) {
    std::string s(key);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool validButton(int b) { return b >= 0 && b < 3; }

// NaN and infinity read as centred; std::clamp alone would let NaN through.
float clampAxis(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

Vec2 clampStick(const Vec2& v) { return {clampAxis(v.x), clampAxis(v.y)}; }

}  // namespace

void Input::beginFrame() {
    pressed_.clear();
    released_.clear();
    mousePressed_.fill(false);
    mouseReleased_.fill(false);
    mouseDelta_ = Vec2(0.0f);
}

void Input::setKey(std::string_view key, bool down) {
    std::string k = keyName(key);
    if (k.empty()) return;
    if (down) {
        // Auto-repeat sends "down" again while held: only the first one is a press.
        if (held_.insert(k).second) pressed_.insert(std::move(k));
    } else if (held_.erase(k) > 0) {
        // Only a held key can be released, so a stray "up" is ignored. A tap within one frame
        // leaves the key in both pressed_ and released_.
        released_.insert(std::move(k));
    }
}

void Input::setMouseButton(int button, bool down) {
    if (!validButton(button)) return;
    const auto b = static_cast<std::size_t>(button);
    if (down && !mouseHeld_[b]) mousePressed_[b] = true;
    if (!down && mouseHeld_[b]) mouseReleased_[b] = true;
    mouseHeld_[b] = down;
}

void Input::setMousePosition(const Vec2& pixels) {
    // The first position ever reported says where the pointer is, not that it moved.
    if (mouseKnown_) mouseDelta_ += pixels - mouse_;
    mouseKnown_ = true;
    mouse_ = pixels;
}

void Input::setScreenSize(int width, int height, float dpi) {
    // At least 1 each, because getAxis() divides by them.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    dpi_ = dpi > 1.0f ? dpi : 96.0f;
}

bool Input::getKey(std::string_view key) const { return held_.count(keyName(key)) > 0; }
bool Input::getKeyDown(std::string_view key) const { return pressed_.count(keyName(key)) > 0; }
bool Input::getKeyUp(std::string_view key) const { return released_.count(keyName(key)) > 0; }

bool Input::getMouseButton(int button) const { return validButton(button) && mouseHeld_[static_cast<std::size_t>(button)]; }
bool Input::getMouseButtonDown(int button) const {
    return validButton(button) && mousePressed_[static_cast<std::size_t>(button)];
}
bool Input::getMouseButtonUp(int button) const {
    return validButton(button) && mouseReleased_[static_cast<std::size_t>(button)];
}

float Input::getAxis(std::string_view name) const {
    if (name == "Mouse X") return mouseDelta_.x / static_cast<float>(width_);
    // Pixels grow downwards, hence the minus: moving 72 pixels up on a screen 720 high gives 0.1.
    if (name == "Mouse Y") return -mouseDelta_.y / static_cast<float>(height_);
    if (name == "Horizontal") return virtualStick().x;
    if (name == "Vertical") return virtualStick().y;
    return 0.0f;
}

Input::KeyBindings& Input::keyBindings() {
    static KeyBindings bindings;
    return bindings;
}

bool Input::getButton(std::string_view name) const {
    if (name != "B0") return false;
    if (autopilotActive) return autopilotB0;
    return screenB0 || controllerB0 || getKey(keyBindings().bomb) || getKey("space");
}

Vec2 Input::virtualStick() const {
    if (autopilotActive) return clampStick(autopilotStick);
    const Vec2 screen = clampStick(screenStick);
    // The first source off centre supplies both axes: a screen stick at (0.2, 0) hides a
    // controller at (0, 1).
    if (screen != Vec2(0.0f)) return screen;
    const Vec2 pad = clampStick(controllerStick);
    if (pad != Vec2(0.0f)) return pad;
    Vec2 keys{0.0f};
    const KeyBindings& k = keyBindings();
    // Opposite keys cancel to 0, while up and right together give (1, 1), which is not scaled to
    // unit length.
    if (getKey(k.left) || getKey("left")) keys.x -= 1.0f;
    if (getKey(k.right) || getKey("right")) keys.x += 1.0f;
    if (getKey(k.up) || getKey("up")) keys.y += 1.0f;
    if (getKey(k.down) || getKey("down")) keys.y -= 1.0f;
    return keys;
}

}  // namespace sr
