/*
 * Turns SDL events and game controller state into the game's Input. Keys, mouse and touches are
 * applied event by event in handleEvent, while pads are read as a whole in pollControllers, which
 * overwrites the previous pad state. beginFrame has to run before a frame's events, because it
 * drops the touches that ended in the last frame and clears the movement of the others. Two maps
 * outlive the frame: fingers_ gives each SDL finger a small slot number, and controllers_ holds
 * the open pads by instance id, which polling and rumble both walk.
 */
#include "platform/sdl/SdlInput.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace sr {

namespace {

constexpr float kStickDeadZone = 0.15f;
constexpr float kTriggerPressed = 0.3f;
// A stick or trigger moved this far counts as using the pad (a resting stick drifts a little).
constexpr int kPadUseAxis = 16000;

struct ButtonMap {
    SDL_GameControllerButton sdl;
    PadButton pad;
};
// Triggers are missing here because SDL reports them as axes; pollControllers turns them into
// button bits once they pass kTriggerPressed.
constexpr ButtonMap kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, PadButton::A},
    {SDL_CONTROLLER_BUTTON_B, PadButton::B},
    {SDL_CONTROLLER_BUTTON_X, PadButton::X},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadButton::LeftStick},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadButton::RightStick},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
};

// Lower-cases SDL's name for the key, so "Left Shift" becomes "left shift". A key without a name
// gives an empty string, which handleEvent skips. The cast to unsigned char matters because names
// can hold non-ASCII bytes, and tolower is undefined for negative values.
std::string keyName(SDL_Keycode sym) {
    std::string name = SDL_GetKeyName(sym);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Mouse events come in window coordinates; the game measures in the pixels it was given
// (the drawable on high-DPI screens), so scale by the ratio between the two.
Vec2 mousePixels(Uint32 windowId, int x, int y, int windowW, int windowH) {
    // The scale stays 1 when the window is gone or reports no size, which also avoids a division
    // by zero. With 2560 pixels across a window 1280 units wide, x = 100 becomes 200.
    float sx = 1.0f, sy = 1.0f;
    if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w, &ww, &wh);
        if (ww > 0 && wh > 0) {
            sx = static_cast<float>(windowW) / static_cast<float>(ww);
            sy = static_cast<float>(windowH) / static_cast<float>(wh);
        }
    }
    return {static_cast<float>(x) * sx, static_cast<float>(y) * sy};
}

float axis(SDL_GameController* gc, SDL_GameControllerAxis a) {
    // SDL axes run from -32768 to 32767, so full negative deflection would come out just below -1
    // without the clamp.
    return std::max(-1.0f, static_cast<float>(SDL_GameControllerGetAxis(gc, a)) / 32767.0f);
}

// Radial dead zone, rescaled so that the stick still reaches full deflection smoothly.
Vec2 deadZoned(Vec2 v) {
    const float len = glm::length(v);
    if (len <= kStickDeadZone) return Vec2(0.0f);
    // A length of 0.575 gives (0.575 - 0.15) / 0.85 = 0.5. A stick pushed into a corner can be
    // longer than 1 and is cut to 1, keeping its direction. The early return above also keeps a
    // zero length out of the division.
    const float scaled = std::min((len - kStickDeadZone) / (1.0f - kStickDeadZone), 1.0f);
    return v * (scaled / len);
}

int mouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        // Other buttons, such as the side ones, give -1; handleEvent then still takes the pointer
        // position but sets no button.
        default: return -1;
    }
}

}  // namespace

// Returns the finger's slot, or gives a new finger the lowest free one: with slots 0 and 2 taken,
// the next finger gets 1. Slots are freed in beginFrame rather than on lift, so a different finger
// landing in the same frame cannot take over a touch that has just ended.
int SdlInput::fingerSlot(SDL_FingerID finger) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    int id = 0;
    auto used = [&](int n) {
        return std::any_of(fingers_.begin(), fingers_.end(), [n](const auto& f) { return f.second == n; });
    };
    while (used(id)) ++id;
    fingers_[finger] = id;
    return id;
}

void SdlInput::beginFrame(Input& input) {
    auto& touches = input.touches();
    for (auto it = touches.begin(); it != touches.end();) {
        // An ended touch stays listed for the rest of its frame so that the game can see it, and
        // goes here together with its slot.
        if (it->phase == TouchPhase::Ended) {
            const int id = it->fingerId;
            std::erase_if(fingers_, [id](const auto& f) { return f.second == id; });
            it = touches.erase(it);
            continue;
        }
        // SDL sends no event for a finger that rests, so each remaining touch is assumed still
        // until a motion event says otherwise.
        it->phase = TouchPhase::Stationary;
        it->deltaPosition = Vec2(0.0f);
        ++it;
    }
    input.beginFrame();
}

void SdlInput::handleEvent(const SDL_Event& e, Input& input, int windowW, int windowH) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const std::string name = keyName(e.key.keysym.sym);
            if (!name.empty()) input.setKey(name, e.type == SDL_KEYDOWN);
            // Only a press marks the keyboard as the device in use; letting go of a key does not.
            if (e.type == SDL_KEYDOWN) input.lastDevice = InputDevice::Keyboard;
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger, reported as touch too
            input.setMousePosition(mousePixels(e.motion.windowID, e.motion.x, e.motion.y, windowW, windowH));
            input.lastDevice = InputDevice::Mouse;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            input.lastDevice = InputDevice::Mouse;
            // The position is set before the button, so the click lands where the press happened
            // even if no motion event came first.
            input.setMousePosition(mousePixels(e.button.windowID, e.button.x, e.button.y, windowW, windowH));
            const int b = mouseButton(e.button.button);
            if (b >= 0) input.setMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // the mouse, reported as touch too
            // SDL gives finger positions as fractions of the window, so 0.5 on a width of 1280 is
            // pixel 640.
            const Vec2 pos{e.tfinger.x * static_cast<float>(windowW), e.tfinger.y * static_cast<float>(windowH)};
            const int id = fingerSlot(e.tfinger.fingerId);
            auto& touches = input.touches();
            auto it = std::find_if(touches.begin(), touches.end(), [id](const Touch& t) { return t.fingerId == id; });
            if (e.type == SDL_FINGERDOWN || it == touches.end()) {
                if (it == touches.end()) it = touches.insert(touches.end(), Touch{});
                *it = Touch{};
                it->fingerId = id;
                it->position = pos;
                it->phase = TouchPhase::Began;
            } else {
                // Several motion events can arrive in one frame, so their steps add up: from 10 to
                // 14 to 20 leaves a delta of 10.
                it->deltaPosition += pos - it->position;
                it->position = pos;
                // A finger that went down this frame stays "Began" until the next frame.
                if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
            }
            // Set last, over whatever phase the branches above chose, so the lift also carries the
            // final position.
            if (e.type == SDL_FINGERUP) it->phase = TouchPhase::Ended;
            input.lastDevice = InputDevice::Touch;
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN: input.lastDevice = InputDevice::Pad; break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.value > kPadUseAxis || e.caxis.value < -kPadUseAxis) input.lastDevice = InputDevice::Pad;
            break;
        case SDL_CONTROLLERDEVICEADDED: {
            // For an added device, `which` is a device index, valid only for opening; the removal
            // event carries the instance id instead, so the map is keyed by that.
            SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
            if (!gc) break;
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
            // SDL reports controllers present at start-up once more; keep one reference.
            if (controllers_.count(id)) SDL_GameControllerClose(gc);
            else controllers_[id] = gc;
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
            }
            break;
        default: break;
    }
}

// Merges all open pads into one: buttons held on any of them are combined, while the stick comes
// from a single pad. Everything is rebuilt from zero, so a pad that was unplugged leaves no button
// held.
void SdlInput::pollControllers(Input& input) {
    Vec2 stick{0.0f};
    std::uint32_t held = 0;
    for (const auto& [id, gc] : controllers_) {
        for (const ButtonMap& b : kButtons)
            if (SDL_GameControllerGetButton(gc, b.sdl)) held |= padBit(b.pad);
        if (axis(gc, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kTriggerPressed) held |= padBit(PadButton::LeftTrigger);
        if (axis(gc, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kTriggerPressed) held |= padBit(PadButton::RightTrigger);
        // SDL's vertical axis grows downwards; negating it makes up positive, as in the d-pad
        // fallback below.
        Vec2 v = deadZoned({axis(gc, SDL_CONTROLLER_AXIS_LEFTX), -axis(gc, SDL_CONTROLLER_AXIS_LEFTY)});
        if (v == Vec2(0.0f)) {
            // The d-pad steers too, for pads whose stick is worn or missing.
            v.x = static_cast<float>(SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) -
                                     SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
            v.y = static_cast<float>(SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_DPAD_UP) -
                                     SDL_GameControllerGetButton(gc, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
        }
        // The first pad found with a deflection steers; later ones are ignored rather than added.
        if (stick == Vec2(0.0f)) stick = v;
    }
    const Input::PadBindings& bound = Input::padBindings();
    input.controllerStick = stick;
    input.padButtons = held;
    input.padsConnected = static_cast<int>(controllers_.size());
    // The right trigger bombs whatever button is bound to it, just as B below goes back regardless
    // of the bindings.
    input.controllerB0 = (held & (padBit(bound.bomb) | padBit(PadButton::RightTrigger))) != 0;
    input.controllerPause = (held & padBit(bound.pause)) != 0;
    input.controllerBack = (held & padBit(PadButton::B)) != 0;
}

void SdlInput::rumble(float strength, float seconds) {
    // Clamping comes before the cast because converting an out-of-range float to an integer is
    // undefined. A strength of 0.5 gives 32767 for the heavy motor and 24575 for the light one;
    // the duration is capped at 2000 ms.
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
    const auto ms = static_cast<Uint32>(std::clamp(seconds, 0.0f, 2.0f) * 1000.0f);
    // The heavy motor carries the blow, the light one a little less: a hit feels like a thud.
    for (const auto& [id, gc] : controllers_) SDL_GameControllerRumble(gc, level, static_cast<Uint16>(level * 3 / 4), ms);
}

}  // namespace sr
