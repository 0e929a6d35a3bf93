#pragma once
// The player's display and control settings beyond the game's own preference keys: window or
// fullscreen, vsync, the frame-rate cap, render scale, UI scale, camera shake, quality level and
// the key and pad bindings and rumble. They live in the preferences store and take effect at once: setters store
// the value and update the engine state they drive (UI scale, camera shake, key bindings,
// quality), and the window platform reads the rest every frame. Main thread only.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/Input.h"

namespace sr {

class World;

/// What the window platform applies each frame.
struct DisplaySettings {
    bool fullscreen = false;
    bool vsync = true;
    int frameCap = 60;        ///< frames per second; 0 = no cap
    float renderScale = 1.0f; ///< 3D scene resolution, 0.5..1 of the window's
};

class Settings {
public:
    /// Rebindable actions; the arrow keys and Space keep working beside the bound keys of the
    /// stick and the bombs. The last four are the battle's item commands.
    enum class Action { PitchUp, PitchDown, BankLeft, BankRight, Bomb, Flares, Repair, NuclearBomb, SplitBomb };
    static constexpr int kActions = 9;
    /// Frame caps offered (0 = off).
    static constexpr std::array<int, 4> kFrameCaps{30, 60, 120, 0};

    /// Reads every setting from the preferences store into the engine (UI scale, camera shake,
    /// key bindings) and into `world` (quality level). Call at start-up and after Prefs::reload.
    static void load(World& world);
    /// The values the platform should show now.
    static DisplaySettings display();

    static void setFullscreen(bool on);
    static void setVsync(bool on);
    /// 30, 60, 120 or 0 (off); any other value is stored as 60.
    static void setFrameCap(int fps);
    /// Clamped to 0.5..1.
    static void setRenderScale(float scale);
    /// Clamped to 0.75..1.25; applies to every UI rect at once (menus do not grow past their design).
    static float uiScale();
    static void setUiScale(float scale);
    static bool cameraShake();
    static void setCameraShake(bool on);
    /// The pad's rumble. It runs only while camera shake is on too: either switch stills it.
    static bool rumble();
    static void setRumble(bool on);
    /// An index of the renderer's quality table (core/Quality.h), clamped. Stored and applied to `world`.
    static void setQualityLevel(World& world, int level);
    static int qualityLevel();
    /// Names of the quality levels and what each changes, for the settings panel.
    static const std::vector<std::string>& qualityNames();
    static const std::vector<std::string>& qualityDescriptions();

    /// The key bound to an action (lower-case key name).
    static std::string key(Action a);
    /// The same in capitals, as key hints show it ("SPACE", "G").
    static std::string keyCaption(Action a);
    /// Binds a key; false (nothing changes) for a key that cannot be bound (Escape, F11,
    /// unnamed keys, and for an item command the arrow keys and Space, which always steer and
    /// bomb). A key bound to another action moves: that action gets this one's old key.
    static bool bindKey(Action a, std::string_view keyName);
    /// The default bindings: W, S, A, D, F, then G, R, 1 and 2.
    static void resetKeys();
    static std::string defaultKey(Action a);
    static const char* actionLabel(Action a);
    /// True for a key name that bindKey accepts.
    static bool bindable(std::string_view keyName);

    /// Battle commands a pad button can be bound to. The right trigger always drops bombs
    /// too, B always goes back and the d-pad steers, so those three are never bound.
    enum class PadAction { Bomb, Nuke, Split, Flares, Repair, Pause };
    static constexpr int kPadActions = 6;
    static PadButton padButton(PadAction a);
    /// Binds a button; false (nothing changes) for one that cannot be bound. A button bound
    /// to another action moves: that action gets this one's old button.
    static bool bindPad(PadAction a, PadButton b);
    /// The default pad: A bombs, Y nuke, X split, LB flares, RB repair, Start pauses.
    static void resetPad();
    static PadButton defaultPadButton(PadAction a);
    static const char* padActionLabel(PadAction a);
    static bool padBindable(PadButton b);
};

}  // namespace sr
