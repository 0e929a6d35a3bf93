/*
 * Turns platform events into per-frame input state and answers queries from it. The setters update
 * what is held and note the changes, which beginFrame wipes, so a frame's events have to arrive
 * after beginFrame and before the queries. The virtual stick and B0 are worked out anew at each
 * query from the sources' current values. State can be copied out with raw and put back with
 * setRaw, while rumble requests flow the other way, merging until takeRumble collects them.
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
    // The inner cast matters: tolower has undefined behaviour for a negative value, which a plain
    // char above 127 can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool validButton(int b) { return b >= 0 && b < 3; }

// NaN would pass straight through std::clamp, so it is caught first. A non-finite axis counts as
// centred.
float clampAxis(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }

Vec2 clampStick(const Vec2& v) { return {clampAxis(v.x), clampAxis(v.y)}; }

}  // namespace

// Held keys, held mouse buttons and touches survive; only the changes are dropped. The pad bits
// must be copied before the platform writes the new ones, or getPadButtonDown would find both
// words equal and miss the press.
void Input::beginFrame() {
    padButtonsBefore = padButtons;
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
        // A key that goes down and up within one frame is then in both pressed_ and released_, so
        // a quick tap is still seen although getKey is already false.
        released_.insert(std::move(k));
    }
}

void Input::setMouseButton(int button, bool down) {
    if (!validButton(button)) return;
    const auto b = static_cast<std::size_t>(button);
    // Both edge tests need the old mouseHeld_, so it is overwritten last. A repeated "down" makes
    // no second press.
    if (down && !mouseHeld_[b]) mousePressed_[b] = true;
    if (!down && mouseHeld_[b]) mouseReleased_[b] = true;
    mouseHeld_[b] = down;
}

// Several moves in one frame add up: from x = 100 to 104 and then 110 leaves a delta of 10.
void Input::setMousePosition(const Vec2& pixels) {
    // The first position ever reported says where the pointer is, not that it moved.
    if (mouseKnown_) mouseDelta_ += pixels - mouse_;
    mouseKnown_ = true;
    mouse_ = pixels;
}

void Input::setScreenSize(int width, int height, float dpi) {
    // Sizes stay at 1 or more because getAxis divides by them.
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
    // Pixels grow downwards but the axis grows upwards, hence the minus: 72 pixels up on a
    // 720-pixel-high screen gives 0.1.
    if (name == "Mouse Y") return -mouseDelta_.y / static_cast<float>(height_);
    if (name == "Horizontal") return virtualStick().x;
    if (name == "Vertical") return virtualStick().y;
    return 0.0f;
}

Input::KeyBindings& Input::keyBindings() {
    // Built on the first call and shared by all Input objects; a change through the returned
    // reference affects the next query.
    static KeyBindings bindings;
    return bindings;
}

Input::PadBindings& Input::padBindings() {
    static PadBindings bindings;
    return bindings;
}

const char* padButtonName(PadButton b) {
    // Indexed by the enumerator's value, so the order must match PadButton exactly.
    static constexpr const char* kNames[kPadButtons] = {"A",  "B",  "X",  "Y",    "BACK", "START", "L3", "R3",
                                                        "LB", "RB", "UP", "DOWN", "LEFT", "RIGHT", "LT", "RT"};
    const auto i = static_cast<std::size_t>(b);
    return i < kPadButtons ? kNames[i] : "?";
}

void Input::rumble(float strength, float seconds) {
    if (!rumbleEnabled || !std::isfinite(strength) || !std::isfinite(seconds) || strength <= 0.0f || seconds <= 0.0f)
        return;
    strength = std::min(strength, 1.0f);
    // Strength and duration are maximised separately: 0.3 for 1 s and 0.8 for 0.2 s merge into 0.8
    // for 1 s. Durations are capped at 2 s.
    if (strength > rumble_.strength) rumble_.strength = strength;
    rumble_.seconds = std::max(rumble_.seconds, std::min(seconds, 2.0f));
}

Input::RumbleRequest Input::takeRumble() {
    const RumbleRequest r = rumble_;
    rumble_ = RumbleRequest{};
    return r;
}

namespace {

// A hash set has no defined iteration order; sorting makes two snapshots with the same keys
// compare equal.
std::vector<std::string> sorted(const std::unordered_set<std::string>& keys) {
    std::vector<std::string> v(keys.begin(), keys.end());
    std::sort(v.begin(), v.end());
    return v;
}

// Button i becomes bit i: primary and middle held give 1 | 4 = 5, which unpack turns back into
// true, false, true.
std::uint8_t bits(const std::array<bool, 3>& b) {
    return static_cast<std::uint8_t>((b[0] ? 1 : 0) | (b[1] ? 2 : 0) | (b[2] ? 4 : 0));
}

void unpack(std::array<bool, 3>& b, std::uint8_t v) {
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = (v >> i) & 1u;
}

}  // namespace

bool Input::Raw::operator==(const Raw&) const = default;

// The on-screen stick and button, the autopilot fields and the pending rumble are not part of the
// snapshot, so setRaw leaves them as they are. A new raw field has to be added to Raw, here and in
// setRaw.
Input::Raw Input::raw() const {
    Raw r;
    r.held = sorted(held_);
    r.pressed = sorted(pressed_);
    r.released = sorted(released_);
    r.mouseHeld = bits(mouseHeld_);
    r.mousePressed = bits(mousePressed_);
    r.mouseReleased = bits(mouseReleased_);
    r.mouse = mouse_;
    r.mouseDelta = mouseDelta_;
    r.mouseKnown = mouseKnown_;
    r.touches = touches_;
    r.controllerStick = controllerStick;
    r.controllerB0 = controllerB0;
    r.controllerPause = controllerPause;
    r.controllerBack = controllerBack;
    r.padButtons = padButtons;
    r.padButtonsBefore = padButtonsBefore;
    r.padsConnected = padsConnected;
    r.lastDevice = lastDevice;
    r.windowFocused = windowFocused;
    r.windowMinimised = windowMinimised;
    r.touchFirst = touchFirst;
    r.width = width_;
    r.height = height_;
    r.dpi = dpi_;
    return r;
}

void Input::setRaw(const Raw& r) {
    held_ = {r.held.begin(), r.held.end()};
    pressed_ = {r.pressed.begin(), r.pressed.end()};
    released_ = {r.released.begin(), r.released.end()};
    unpack(mouseHeld_, r.mouseHeld);
    unpack(mousePressed_, r.mousePressed);
    unpack(mouseReleased_, r.mouseReleased);
    mouse_ = r.mouse;
    mouseDelta_ = r.mouseDelta;
    mouseKnown_ = r.mouseKnown;
    touches_ = r.touches;
    controllerStick = r.controllerStick;
    controllerB0 = r.controllerB0;
    controllerPause = r.controllerPause;
    controllerBack = r.controllerBack;
    padButtons = r.padButtons;
    padButtonsBefore = r.padButtonsBefore;
    padsConnected = r.padsConnected;
    lastDevice = r.lastDevice;
    windowFocused = r.windowFocused;
    windowMinimised = r.windowMinimised;
    touchFirst = r.touchFirst;
    // Goes through the setter so that a snapshot with a zero size or dpi still gets usable values.
    setScreenSize(r.width, r.height, r.dpi);
}

// The change sets are emptied too, so the dropped keys report no release. The pointer position
// stays known, and the next move is measured from it. Autopilot fields are untouched.
void Input::releaseAll() {
    held_.clear();
    pressed_.clear();
    released_.clear();
    mouseHeld_.fill(false);
    mousePressed_.fill(false);
    mouseReleased_.fill(false);
    mouseDelta_ = Vec2(0.0f);
    touches_.clear();
    controllerStick = Vec2(0.0f);
    controllerB0 = controllerPause = controllerBack = false;
    padButtons = padButtonsBefore = 0;
    screenStick = Vec2(0.0f);
    screenB0 = false;
}

bool Input::getButton(std::string_view name) const {
    if (name != "B0") return false;
    // While the autopilot is active its answer is final, even when it is false; a player's press
    // does not get through. Otherwise the sources are simply or-ed, with no priority among them.
    if (autopilotActive) return autopilotB0;
    return screenB0 || controllerB0 || getKey(keyBindings().bomb) || getKey("space");
}

Vec2 Input::virtualStick() const {
    if (autopilotActive) return clampStick(autopilotStick);
    const Vec2 screen = clampStick(screenStick);
    // There is no dead zone here: the slightest deflection on either axis hides the controller and
    // the keyboard completely. Clamping comes first, so a stick with only non-finite axes falls
    // through to the next source.
    if (screen != Vec2(0.0f)) return screen;
    const Vec2 pad = clampStick(controllerStick);
    if (pad != Vec2(0.0f)) return pad;
    Vec2 keys{0.0f};
    const KeyBindings& k = keyBindings();
    // A bound key and its arrow count once, so x stays within -1..1, and opposite keys cancel to
    // 0. Diagonals are not normalised: up and right give (1, 1).
    if (getKey(k.left) || getKey("left")) keys.x -= 1.0f;
    if (getKey(k.right) || getKey("right")) keys.x += 1.0f;
    if (getKey(k.up) || getKey("up")) keys.y += 1.0f;
    if (getKey(k.down) || getKey("down")) keys.y -= 1.0f;
    return keys;
}

}  // namespace sr
