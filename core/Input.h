#pragma once
// Input state of one frame, filled by the platform (or a test, or the autopilot) before the
// frame runs. Pixel coordinates have their origin at the top-left corner, y downwards.
//
// The virtual input layer: the axes "Horizontal" and "Vertical" (each -1..1) and the button
// "B0" combine every source a player can use: the on-screen joystick and button, a game
// controller, the keyboard (WASD / arrow keys for the stick, F and Space for B0) and an
// autopilot. The first source that is off centre wins, in that order of priority:
// autopilot, on-screen joystick, controller, keyboard.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/Math.h"

namespace sr {

enum class TouchPhase { Began, Moved, Stationary, Ended };

/// Game-controller buttons by their place on a standard pad (A at the bottom of the four).
enum class PadButton : std::uint8_t {
    A, B, X, Y, Back, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, LeftTrigger, RightTrigger,
};
constexpr int kPadButtons = 16;
/// The bit of a button in Input::padButtons.
constexpr std::uint32_t padBit(PadButton b) { return 1u << static_cast<unsigned>(b); }
/// Short name printed on a pad's button: "A", "LB", "RT", "START"...
const char* padButtonName(PadButton b);

/// The kind of device the player used last; the HUD shows that device's buttons.
enum class InputDevice : std::uint8_t { Keyboard, Mouse, Touch, Pad };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};       ///< pixels
    Vec2 deltaPosition{0.0f};  ///< pixels moved this frame
    TouchPhase phase = TouchPhase::Began;
    bool beganOverUI = false;  ///< the touch started on an interactive UI element
    bool operator==(const Touch&) const = default;
    /// Movement this frame in inches of screen (pixels / dpi): the swipe unit of the camera.
    Vec2 scaledDelta(float dpi) const { return deltaPosition / (dpi > 1.0f ? dpi : 96.0f); }
};

class Input {
public:
    // ---- raw state, written by the platform ------------------------------------------
    /// Starts a new frame: keys pressed/released this frame are forgotten, deltas zeroed.
    void beginFrame();
    /// Key names are lower case: "a".."z", "0".."9", "space", "escape", "return", "up",
    /// "down", "left", "right", "f11", "left shift", "tab"...
    void setKey(std::string_view key, bool down);
    void setMouseButton(int button, bool down);  ///< 0 primary, 1 secondary, 2 middle
    void setMousePosition(const Vec2& pixels);   ///< also accumulates the frame's movement
    void setScreenSize(int width, int height, float dpi = 96.0f);
    std::vector<Touch>& touches() { return touches_; }
    /// Controller left stick (-1..1, y up) and buttons.
    Vec2 controllerStick{0.0f};
    /// The pad's bomb button (its binding, or the right trigger); on panels it presses too.
    bool controllerB0 = false;
    bool controllerPause = false;
    /// The controller's B (back) button.
    bool controllerBack = false;
    /// Every pad button held now (padBit), and as it stood the frame before: a button is
    /// pressed this frame when it is in the first and not in the second.
    std::uint32_t padButtons = 0;
    std::uint32_t padButtonsBefore = 0;
    /// Game controllers plugged in now.
    int padsConnected = 0;
    /// What the player touched last (written by the platform as events come in).
    InputDevice lastDevice = InputDevice::Keyboard;
    /// On-screen joystick (-1..1, y up) and on-screen B0, written by the UI system.
    Vec2 screenStick{0.0f};
    bool screenB0 = false;
    /// The window has the keyboard focus / is minimised (written by the window platform):
    /// a battle pauses when either changes for the worse.
    bool windowFocused = true;
    bool windowMinimised = false;
    /// A touch screen on which no key has been pressed yet (written by the window platform):
    /// key hints and settings that only a keyboard or a desktop window use are left out.
    bool touchFirst = false;
    /// Autopilot: when `autopilotActive`, its stick and button win over every other source.
    bool autopilotActive = false;
    Vec2 autopilotStick{0.0f};
    bool autopilotB0 = false;

    /// Keys of the stick and of B0 (lower-case names, chosen in the settings); the arrow keys
    /// and Space always work beside them. Then the keys of the battle's item commands (flares,
    /// repair kit, nuclear and split bomb), which the HUD reads. One set for the program run.
    struct KeyBindings {
        std::string up = "w", down = "s", left = "a", right = "d", bomb = "f";
        std::string flares = "g", repair = "r", nuke = "1", split = "2";
    };
    static KeyBindings& keyBindings();
    /// Pad buttons of the battle's commands (chosen in the settings); the right trigger always
    /// bombs beside the bomb button, B always goes back on panels. One set for the program run.
    struct PadBindings {
        PadButton bomb = PadButton::A, nuke = PadButton::Y, split = PadButton::X, flares = PadButton::LeftShoulder,
                  repair = PadButton::RightShoulder, pause = PadButton::Start;
    };
    static PadBindings& padBindings();

    // ---- rumble, read by the platform ------------------------------------------------
    /// Asks the pad to rumble at `strength` (0..1) for `seconds`; the strongest request of a
    /// frame wins. Does nothing while rumbleEnabled is off (the player's setting).
    void rumble(float strength, float seconds);
    /// This frame's request (strength 0 for none), cleared by the read.
    struct RumbleRequest {
        float strength = 0.0f;
        float seconds = 0.0f;
    };
    RumbleRequest takeRumble();
    /// The player's rumble setting, program-wide.
    static inline bool rumbleEnabled = true;

    // ---- the raw state, for replays ----------------------------------------------------
    /// Everything the platform writes in a frame, as it stands before the UI reads it.
    /// Copying one back gives the UI and the game exactly the input they had.
    struct Raw {
        std::vector<std::string> held, pressed, released;  ///< sorted key names
        std::uint8_t mouseHeld = 0, mousePressed = 0, mouseReleased = 0;  ///< bit per button
        Vec2 mouse{0.0f};
        Vec2 mouseDelta{0.0f};
        bool mouseKnown = false;
        std::vector<Touch> touches;
        Vec2 controllerStick{0.0f};
        bool controllerB0 = false, controllerPause = false, controllerBack = false;
        std::uint32_t padButtons = 0, padButtonsBefore = 0;
        int padsConnected = 0;
        InputDevice lastDevice = InputDevice::Keyboard;
        bool windowFocused = true, windowMinimised = false;
        bool touchFirst = false;  ///< the HUD's touch layout, which decides what a touch lands on
        int width = 1280, height = 720;
        float dpi = 96.0f;
        bool operator==(const Raw&) const;
    };
    Raw raw() const;
    void setRaw(const Raw& r);
    /// Forgets every key, button and touch held (the input went elsewhere for a while: a
    /// replay was watched), so that nothing reads as stuck down.
    void releaseAll();

    // ---- queries, for game code ------------------------------------------------------
    bool getKey(std::string_view key) const;
    bool getKeyDown(std::string_view key) const;
    bool getKeyUp(std::string_view key) const;
    /// Every key pressed this frame (for key rebinding), in no particular order.
    std::vector<std::string> keysPressed() const { return {pressed_.begin(), pressed_.end()}; }
    bool getMouseButton(int button) const;
    bool getMouseButtonDown(int button) const;
    bool getMouseButtonUp(int button) const;
    Vec2 mousePosition() const { return mouse_; }
    /// "Mouse X" / "Mouse Y": the pointer's movement this frame as a fraction of the screen
    /// width / height (y up); "Horizontal" / "Vertical": the virtual stick. Others give 0.
    float getAxis(std::string_view name) const;
    /// "B0": the virtual bomb button from any source.
    bool getButton(std::string_view name) const;
    bool getPadButton(PadButton b) const { return (padButtons & padBit(b)) != 0; }
    /// Pressed this frame (held now, not the frame before).
    bool getPadButtonDown(PadButton b) const { return getPadButton(b) && !(padButtonsBefore & padBit(b)); }
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    float screenDpi() const { return dpi_; }
    /// The virtual stick after combining sources, each axis -1..1.
    Vec2 virtualStick() const;

private:
    std::unordered_set<std::string> held_, pressed_, released_;
    std::array<bool, 3> mouseHeld_{}, mousePressed_{}, mouseReleased_{};
    Vec2 mouse_{0.0f};
    Vec2 mouseDelta_{0.0f};
    bool mouseKnown_ = false;
    std::vector<Touch> touches_;
    int width_ = 1280;
    int height_ = 720;
    float dpi_ = 96.0f;
    RumbleRequest rumble_;
};

}  // namespace sr
