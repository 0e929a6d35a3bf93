#pragma once
// UI widgets as components. Layout follows anchors: a widget's rectangle is placed inside
// its parent's (the screen for a root) by anchorMin/anchorMax (fractions of the parent,
// 0,0 = top-left, 1,1 = bottom-right), then offset by anchoredPosition and grown by
// sizeDelta, in reference pixels of a 1280 × 720 screen. The reference screen is scaled by
// the tighter of width and height, so that the whole reference layout fits any shape (4:3,
// 21:9, portrait), times the player's UI-scale setting (which grows it only into spare height).
// On a screen taller than wide, a rect that has a tall placement (or sits under one) lays out
// by that placement instead, in reference pixels of a 720 × 1280 screen: a layout made for
// holding the screen upright, whose text then reads at the size it was designed for.
// An object's widgets are visible while the object is active in the hierarchy; children
// draw over parents, later siblings over earlier ones.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/Component.h"
#include "core/Math.h"
#include "core/Texture.h"

namespace sr {

class World;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  ///< pixels, top-left origin
    bool contains(const Vec2& p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

class UIRect final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};           ///< point of the rect placed at the anchored position
    Vec2 anchoredPosition{0.0f};      ///< reference pixels from the anchor point (y down)
    Vec2 sizeDelta{100.0f, 40.0f};    ///< reference pixels added to the anchored span

    /// Anchors, pivot, position and size together: the rect's place in its parent.
    struct Placement {
        Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, anchoredPosition{0.0f}, sizeDelta{100.0f, 40.0f};
    };
    /// Where the rect goes on a screen taller than wide; empty: the placement above, and the
    /// tall reference only when an ancestor has a tall placement.
    std::optional<Placement> tall;
    /// Sets the tall placement with this rect's anchors and pivot, at `pos` with `size`.
    UIRect& tallAt(Vec2 pos, Vec2 size);
    /// Sets the tall placement in full.
    UIRect& tallAt(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size);
    /// The placement that applies on a screen of this size (the tall one, or the fields above
    /// as a copy: write through placePivotAt or the fields themselves).
    Placement placement(int screenW, int screenH) const;
    /// True when this rect lays out by the tall reference on a screen of this size: the
    /// screen is taller than wide and this rect or an ancestor has a tall placement.
    bool usesTallLayout(int screenW, int screenH) const;
    /// Moves the placement that applies so that the rect's pivot lands on a screen point.
    void placePivotAt(Vec2 screenPoint, int screenW, int screenH);
    /// Texts on this rect and under it that stand off their background (UIText::shadow) do so
    /// with a dark outline instead of a drop shadow: labels over the 3D view, which may be
    /// bright sky, dark water or anything between.
    bool outlinesText = false;
    /// True when this rect or an ancestor outlinesText.
    bool textOutlined() const;
    /// This rect and everything under it keep the designed size when the UI scale is above 1,
    /// so that full panels (menus, settings) always fit the screen; smaller scales still apply.
    bool keepsDesignScale = false;
    /// The rectangle in screen pixels for the given screen size.
    Rect screenRect(int screenW, int screenH) const;
    /// Screen pixels per reference pixel for this rect: scaleFor(), or without the part of the
    /// UI scale above 1 when it or an ancestor keepsDesignScale.
    float scale(int screenW, int screenH) const;
    /// Screen pixels per reference pixel: min(w / 1280, h / 720) times the user scale; a user
    /// scale above 1 grows it at most to h / 720 (it uses spare height only).
    static float scaleFor(int screenW, int screenH);
    /// The same for the tall reference: min(w / 720, h / 1280) times the user scale.
    static float tallScaleFor(int screenW, int screenH);
    /// A screen taller than wide, where tall placements apply.
    static bool tallScreen(int screenW, int screenH) { return screenH > screenW && screenW > 0; }
    static constexpr float kReferenceWidth = 1280.0f;
    static constexpr float kReferenceHeight = 720.0f;
    static constexpr float kTallReferenceWidth = 720.0f;
    static constexpr float kTallReferenceHeight = 1280.0f;
    /// The player's UI-scale factor (1 = as designed), program-wide; kept within 0.5..2.
    static void setUserScale(float s);
    static float userScale();
    /// The screen's margins (pixels) that notches and rounded corners take, program-wide:
    /// rects placed on the screen, or on one that spans it, lay out inside what is left;
    /// rects that span the screen themselves still do. Zero (the default) changes nothing.
    static void setSafeArea(float left, float top, float right, float bottom);

    /// Convenience setters.
    UIRect& anchors(Vec2 mn, Vec2 mx) { anchorMin = mn; anchorMax = mx; return *this; }
    UIRect& at(Vec2 pos, Vec2 size) { anchoredPosition = pos; sizeDelta = size; return *this; }

protected:
    // Live rects are listed in the world's registry, so the UI is found without walking
    // every object of the scene.
    void onActivated() override;
    void onDeactivated() override;
};

enum class TextAlign { Left, Center, Right };

class UIText final : public Component {
public:
    std::string text;
    float fontSize = 28.0f;  ///< reference pixels
    Vec4 color{1.0f};
    TextAlign align = TextAlign::Center;
    bool shadow = true;  ///< stands off its background (a drop shadow, or an outline: UIRect)
    /// One line that shrinks to the rect's width instead of wrapping (names of any length).
    bool fitWidth = false;
    /// Reference pixels of the rect kept clear of the text at its left and its right (for
    /// an icon or a neighbour drawn there).
    Vec2 inset{0.0f};
};

/// A coloured (optionally textured) rectangle; `fillAmount` < 1 shows only its left part.
class UIImage final : public Component {
public:
    Vec4 color{1.0f};
    float fillAmount = 1.0f;
    float cornerRadius = 0.0f;  ///< reference pixels
    TexturePtr texture;
    /// Takes touches and clicks, so that they count as "over UI".
    bool raycastTarget = false;
};

/// A bar showing a 0..1 fraction, moving to a new value smoothly or at once, with an
/// optional number caption.
class UIFillBar final : public Behaviour {
public:
    Vec4 fillColor{0.3f, 0.85f, 0.35f, 1.0f};
    Vec4 backColor{0.0f, 0.0f, 0.0f, 0.45f};
    float animationSpeed = 2.0f;  ///< fractions per real second
    /// Sets the fraction to show (values above 1 are kept; the bar draws at most full).
    void setFraction(float f, bool instantly = false);
    float target() const { return target_; }
    /// The fraction drawn now (animates toward target()).
    float shown() const { return shown_; }
    /// Caption number drawn on the bar, or none.
    void setCaption(float value) { caption_ = value; hasCaption_ = true; }
    void clearCaption() { hasCaption_ = false; }
    bool hasCaption() const { return hasCaption_; }
    float caption() const { return caption_; }
    void update() override;

private:
    float target_ = 1.0f;
    float shown_ = 1.0f;
    float caption_ = 0.0f;
    bool hasCaption_ = false;
};

class UISlider final : public Component {
public:
    float value = 0.0f;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool interactable = true;
    std::function<void(float)> onValueChanged;
    /// Sets the value (clamped), calling onValueChanged when it changed and `notify`.
    void set(float v, bool notify = true);
};

class UIToggle final : public Component {
public:
    bool isOn = false;
    std::string label;
    std::function<void(bool)> onValueChanged;
    void set(bool on, bool notify = true);
};

class UIDropdown final : public Component {
public:
    std::vector<std::string> options;
    int value = 0;
    bool expanded = false;
    std::function<void(int)> onValueChanged;
    void set(int index, bool notify = true);
};

/// A button bound to one call, typically a game operation with a string or int argument.
class UIButton final : public Component {
public:
    std::string label;
    Vec4 color{0.15f, 0.45f, 0.85f, 0.92f};
    Vec4 textColor{1.0f};
    float fontSize = 28.0f;
    bool interactable = true;
    std::function<void()> onClick;
    /// Binds `call(argument)`; keeps the argument for display in tests and logs.
    void bind(std::function<void(const std::string&)> call, std::string argument);
    void bind(std::function<void(int)> call, int argument);
    std::string argument;  ///< the bound argument as text
    /// Runs the bound call (what a click does).
    void click();
};

/// A background panel; nothing more than a styled rectangle that blocks touches.
class UIPanel final : public Component {
public:
    Vec4 color{0.05f, 0.08f, 0.12f, 0.75f};
    float cornerRadius = 12.0f;
};

/// A drawn shape inside the rect, for markers that text and rectangles cannot show: an
/// arrowhead turned to any angle, corner brackets around a rect, a ring. A dark outline
/// keeps it readable on a bright sky or on snow.
class UIShape final : public Component {
public:
    enum class Kind {
        Arrow,     ///< an arrowhead filling the rect's smaller side, tip towards `angle`
        Brackets,  ///< the four corners of the rect, each leg `corner` of the smaller side
        Ring,      ///< a circle inside the rect
    };
    Kind kind = Kind::Arrow;
    Vec4 color{1.0f};
    Vec4 outline{0.0f, 0.0f, 0.0f, 0.6f};
    /// Degrees, counter-clockwise from pointing right (90 points up the screen).
    float angle = 0.0f;
    /// Line width of brackets and rings, reference pixels.
    float thickness = 3.0f;
    /// Bracket legs as a fraction of the rect's smaller side.
    float corner = 0.3f;
};

/// Named triggers for canned UI animations (e.g. "fadeTransition": a black fade over 1 s).
class UIAnimator final : public Behaviour {
public:
    void setTrigger(const std::string& name);
    const std::string& state() const { return state_; }
    /// Real seconds since the current state began.
    float stateTime() const { return stateTime_; }
    void update() override;

private:
    std::string state_;
    float stateTime_ = 0.0f;
};

/// The on-screen joystick: a drag area; dragging from its centre sets the virtual stick.
class UIJoystick final : public Component {
public:
    float radius = 90.0f;  ///< reference pixels of full deflection
    Vec2 stick{0.0f};      ///< current value, -1..1, y up
    Vec2 knobCenter{0.0f}; ///< where the drag began, screen pixels
    int fingerId = -2;     ///< finger holding it; -1 the mouse; -2 none

protected:
    // Live ones are listed in the world's registry, so that each frame's pass over the
    // sticks and buttons need not lay out the whole screen to find them.
    void onActivated() override;
    void onDeactivated() override;
};

/// The on-screen "B0" button: held while a finger or the mouse presses it.
class UIHoldButton final : public Component {
public:
    std::string label = "BOMB";
    bool held = false;
    int fingerId = -2;

protected:
    void onActivated() override;  // listed like the joystick's
    void onDeactivated() override;
};

/// Keyboard and controller navigation of the screen it is on: the arrow keys (or a controller's
/// stick and d-pad) move the focus to the nearest control in that direction, Enter (or the
/// controller's A) presses it, and left/right move a focused slider. When a full-screen panel
/// is open, the focus stays inside the topmost one. Put one in a scene that wants it.
class UINavigation final : public Component {
public:
    /// While set, keys are left to someone else (e.g. a key-binding button waiting for a key).
    bool suspended = false;

protected:
    void onActivated() override;
    void onDeactivated() override;
};

/// Pointer handling shared by every platform: hit tests, clicks, drags, the on-screen
/// joystick and B0, and each touch's "began over UI" flag. Runs at the input phase.
class UISystem {
public:
    /// Updates widgets from this frame's input (mouse and touches) and writes the
    /// on-screen stick and B0 into the input. Called once per frame before World::frame.
    static void process(World& world);
    /// The interactive widget object under a screen point, or nullptr.
    static GameObject* hit(World& world, const Vec2& point);
    /// Clicks the active button on the object with this name; false when there is none.
    static bool click(World& world, const std::string& objectName);
    /// Every active object with a UIRect, in draw order (parents before children).
    static std::vector<GameObject*> drawOrder(World& world);
    /// What is on screen now, as a JSON array: for every visible control (button, toggle,
    /// slider, drop-down, stick, hold button) and text, its object name, kind, rectangle and
    /// text size in screen pixels, its caption, and a toggle's state. For checks from outside
    /// the program (the browser check), which cannot see the widgets.
    static std::string describe(World& world);
    /// The control the keyboard or controller focus is on, or nullptr (none, or the pointer
    /// was used last, which hides the focus).
    static GameObject* focused(World& world);
    /// Moves the focus to a control (nullptr clears it) and shows it.
    static void setFocus(World& world, GameObject* go);
};

}  // namespace sr
