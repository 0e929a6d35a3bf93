/*
 * Keeps the player's settings in the Prefs store and copies those the engine needs into live
 * state: the UI scale, the camera shake and rumble flags, the key and pad bindings in Input, and
 * the world's quality level. load() fills that state from the store, and the setters then update
 * both sides together. The window settings have no live copy here, so display() reads them from
 * the store on each call. Binding queries read Input rather than the store, so load() must run
 * before they can show what the player saved. Numbers are checked on reading as well as on
 * writing, so a bad stored value falls back or is clamped.
 */
#include "core/Settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/Input.h"
#include "core/Prefs.h"
#include "core/Quality.h"
#include "core/Render.h"
#include "core/UI.h"
#include "core/World.h"

namespace sr {

namespace {

// Preference keys of the settings (the game's own keys are listed with the record).
constexpr const char* kFullscreen = "Fullscreen";
constexpr const char* kVsync = "VSync";
constexpr const char* kFrameCap = "FrameCap";
constexpr const char* kRenderScale = "RenderScale";
constexpr const char* kUiScale = "UIScale";
constexpr const char* kCameraShake = "CameraShake";
constexpr const char* kQuality = "QualityLevel";
// Indexed by the numeric value of Action, like the default keys and labels below, so all three
// must keep the enum's order.
constexpr const char* kKeyPrefs[Settings::kActions] = {"KeyPitchUp", "KeyPitchDown", "KeyBankLeft", "KeyBankRight",
                                                       "KeyBomb",    "KeyFlares",    "KeyRepair",   "KeyNuke",
                                                       "KeySplit"};
constexpr const char* kDefaultKeys[Settings::kActions] = {"w", "s", "a", "d", "f", "g", "r", "1", "2"};
constexpr const char* kLabels[Settings::kActions] = {"Pitch up",   "Pitch down", "Bank left",    "Bank right", "Drop bombs",
                                                     "Fire flares", "Repair",    "Nuclear bomb", "Split bomb"};
constexpr const char* kRumble = "Rumble";
// Indexed by PadAction, as are the pad labels and kDefaultPad; a new pad action needs an entry at
// the same place in each.
constexpr const char* kPadPrefs[Settings::kPadActions] = {"PadBomb", "PadNuke", "PadSplit", "PadFlares", "PadRepair",
                                                          "PadPause"};
constexpr const char* kPadLabels[Settings::kPadActions] = {"Drop bombs", "Nuclear bomb", "Split bomb", "Flares",
                                                           "Repair kit", "Pause"};

// Keys are stored by their place in this list, since the store holds numbers only. New names
// go at the end: the stored numbers must keep meaning the same key.
const std::vector<std::string>& bindableNames() {
    // Built once, on first use. Letters take 0 to 25, digits 26 to 35, "space" is 36, and the
    // keypad digits close the list at 67 to 76, so a new name belongs after the keypad loop.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (char c = 'a'; c <= 'z'; ++c) n.emplace_back(1, c);
        for (char c = '0'; c <= '9'; ++c) n.emplace_back(1, c);
        for (const char* k : {"space", "tab", "return", "backspace", "left shift", "right shift", "left ctrl",
                              "right ctrl", "left alt", "right alt", "up", "down", "left", "right", "insert",
                              "delete", "home", "end", "pageup", "pagedown", ",", ".", "/", ";", "'", "[", "]",
                              "-", "=", "`", "\\"})
            n.emplace_back(k);
        for (int d = 0; d <= 9; ++d) n.push_back("keypad " + std::to_string(d));
        return n;
    }();
    return names;
}

// Gives the number to store for a key, or -1 when the name is not in the list. The match is exact,
// so "w" gives 22 but "W" gives -1.
int keyIndex(std::string_view name) {
    const auto& names = bindableNames();
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// Points straight at the live binding in Input, so writing through the result rebinds the action
// at once, without touching the store.
std::string* slot(Settings::Action a) {
    Input::KeyBindings& b = Input::keyBindings();
    switch (a) {
        case Settings::Action::PitchUp: return &b.up;
        case Settings::Action::PitchDown: return &b.down;
        case Settings::Action::BankLeft: return &b.left;
        case Settings::Action::BankRight: return &b.right;
        case Settings::Action::Bomb: return &b.bomb;
        case Settings::Action::Flares: return &b.flares;
        case Settings::Action::Repair: return &b.repair;
        case Settings::Action::NuclearBomb: return &b.nuke;
        case Settings::Action::SplitBomb: return &b.split;
    }
    // Reached only by a value outside the enum. Callers dereference the result unchecked, so there
    // must be a real address to return.
    return &b.bomb;
}

PadButton* padSlot(Settings::PadAction a) {
    Input::PadBindings& b = Input::padBindings();
    switch (a) {
        case Settings::PadAction::Bomb: return &b.bomb;
        case Settings::PadAction::Nuke: return &b.nuke;
        case Settings::PadAction::Split: return &b.split;
        case Settings::PadAction::Flares: return &b.flares;
        case Settings::PadAction::Repair: return &b.repair;
        case Settings::PadAction::Pause: return &b.pause;
    }
    return &b.bomb;
}

int padIndex(Settings::PadAction a) { return std::clamp(static_cast<int>(a), 0, Settings::kPadActions - 1); }

constexpr PadButton kDefaultPad[Settings::kPadActions] = {PadButton::A, PadButton::Y, PadButton::X,
                                                          PadButton::LeftShoulder, PadButton::RightShoulder,
                                                          PadButton::Start};

// The clamp keeps a value outside the enum from reading past the ends of the tables.
int index(Settings::Action a) { return std::clamp(static_cast<int>(a), 0, Settings::kActions - 1); }

// 0 passes too, because "no cap" is one of the listed values.
bool validCap(int fps) { return std::find(Settings::kFrameCaps.begin(), Settings::kFrameCaps.end(), fps) != Settings::kFrameCaps.end(); }

// NaN has to be caught first, since clamp's comparisons are false for it and would let it through.
// Infinities also become 1 rather than the nearest limit.
float clampRenderScale(float s) { return std::isfinite(s) ? std::clamp(s, 0.5f, 1.0f) : 1.0f; }
// Above 1.25 the battle HUD's top clusters would run into each other on a 16:9 screen.
float clampUiScale(float s) { return std::isfinite(s) ? std::clamp(s, 0.75f, 1.25f) : 1.0f; }

}  // namespace

void Settings::load(World& world) {
    UIRect::setUserScale(uiScale());
    CameraShake::enabled = cameraShake();
    for (int i = 0; i < kActions; ++i) {
        const auto a = static_cast<Action>(i);
        // -1 can't be a place in the list, so it marks an action with nothing stored. A stored 5
        // gives "f"; -1 or 500 gives the action's default key.
        const int k = Prefs::getInt(kKeyPrefs[i], -1);
        const auto& names = bindableNames();
        *slot(a) = k >= 0 && k < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(k)] : kDefaultKeys[i];
    }
    for (int i = 0; i < kPadActions; ++i) {
        const int b = Prefs::getInt(kPadPrefs[i], -1);
        // The cast comes before the range check, but the button is used only once b is known to
        // lie between 0 and kPadButtons - 1. A stored button that may not be bound also gives way
        // to the default.
        const auto button = static_cast<PadButton>(b);
        *padSlot(static_cast<PadAction>(i)) = b >= 0 && b < kPadButtons && padBindable(button) ? button : kDefaultPad[i];
    }
    Input::rumbleEnabled = rumble() && cameraShake();
    world.qualityLevel = qualityLevel();
}

DisplaySettings Settings::display() {
    DisplaySettings d;
    d.fullscreen = Prefs::getInt(kFullscreen, 0) != 0;
    d.vsync = Prefs::getInt(kVsync, 1) != 0;
    const int cap = Prefs::getInt(kFrameCap, 60);
    // A stored cap outside the offered list, such as 45, is shown as 60.
    d.frameCap = validCap(cap) ? cap : 60;
    d.renderScale = clampRenderScale(Prefs::getFloat(kRenderScale, 1.0f));
    return d;
}

void Settings::setFullscreen(bool on) { Prefs::setInt(kFullscreen, on ? 1 : 0); }
void Settings::setVsync(bool on) { Prefs::setInt(kVsync, on ? 1 : 0); }
void Settings::setFrameCap(int fps) { Prefs::setInt(kFrameCap, validCap(fps) ? fps : 60); }
void Settings::setRenderScale(float scale) { Prefs::setFloat(kRenderScale, clampRenderScale(scale)); }

float Settings::uiScale() { return clampUiScale(Prefs::getFloat(kUiScale, 1.0f)); }
void Settings::setUiScale(float scale) {
    Prefs::setFloat(kUiScale, clampUiScale(scale));
    // Applies the value read back from the store, so the live scale has been through the same
    // clamp as at start-up.
    UIRect::setUserScale(uiScale());
}

bool Settings::cameraShake() { return Prefs::getInt(kCameraShake, 1) != 0; }
void Settings::setCameraShake(bool on) {
    Prefs::setInt(kCameraShake, on ? 1 : 0);
    CameraShake::enabled = on;
    // Rumble needs both switches, so each setter combines its new value with the other stored one.
    // The rumble preference itself is left alone: turning shake off and on again brings rumble
    // back if it was on.
    Input::rumbleEnabled = on && rumble();
}

bool Settings::rumble() { return Prefs::getInt(kRumble, 1) != 0; }
void Settings::setRumble(bool on) {
    Prefs::setInt(kRumble, on ? 1 : 0);
    Input::rumbleEnabled = on && cameraShake();
}

namespace {
int maxQuality() { return static_cast<int>(kQualityLevels.size()) - 1; }
}  // namespace

// Clamped on reading too, because the stored level is used as an index and may lie beyond the end
// of the table.
int Settings::qualityLevel() { return std::clamp(Prefs::getInt(kQuality, kDefaultQualityLevel), 0, maxQuality()); }
void Settings::setQualityLevel(World& world, int level) {
    level = std::clamp(level, 0, maxQuality());
    Prefs::setInt(kQuality, level);
    world.qualityLevel = level;
}

const std::vector<std::string>& Settings::qualityNames() {
    // Names keep the order of the quality table, so a place in this list is also the level to pass
    // to setQualityLevel.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const QualityLevel& q : kQualityLevels) n.emplace_back(q.name);
        return n;
    }();
    return names;
}

const std::vector<std::string>& Settings::qualityDescriptions() {
    // Said from the renderer's own table, so the panel never promises what a level lacks.
    static const std::vector<std::string> text = [] {
        std::vector<std::string> out;
        for (const QualityLevel& q : kQualityLevels) {
            // Rounds to the nearest percent: a scale of 0.667 reads as 67%, where a plain cast
            // would give 66%.
            std::string d = std::to_string(static_cast<int>(std::lround(q.renderScale * 100.0f))) + "% resolution";
            d += q.clouds ? ", clouds" : ", no clouds";
            if (q.detailedShading) d += ", detailed shading";
            if (q.waterReflections) d += ", water reflections";
            // A larger distance factor means less detail: 1 or below is full, 1.5 is medium, and 2
            // or above is low.
            d += q.detailDistance <= 1.0f ? ", full detail" : q.detailDistance < 2.0f ? ", medium detail" : ", low detail";
            out.push_back(std::move(d));
        }
        return out;
    }();
    return text;
}

std::string Settings::key(Action a) { return *slot(a); }
std::string Settings::keyCaption(Action a) {
    std::string k = *slot(a);
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char first. Digits and punctuation come out unchanged.
    for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return k;
}
std::string Settings::defaultKey(Action a) { return kDefaultKeys[index(a)]; }
const char* Settings::actionLabel(Action a) { return kLabels[index(a)]; }
// Looks at the name alone. Whether a key suits a given action is decided in bindKey, which still
// refuses Space and the arrows for item commands.
bool Settings::bindable(std::string_view keyName) { return keyIndex(keyName) >= 0; }

// Binds by swapping. With Bomb on "f" and Flares on "g", binding Bomb to "g" hands "f" to Flares,
// and the store gets 6 for Bomb and 5 for Flares. Both refusals come before the first write, which
// is why false means nothing has changed.
bool Settings::bindKey(Action a, std::string_view keyName) {
    const int k = keyIndex(keyName);
    if (k < 0) return false;
    // The arrow keys and Space always steer and bomb: an item on one of them would go off
    // with every turn or every bomb.
    auto steersOrBombs = [](std::string_view key) {
        return key == "space" || key == "up" || key == "down" || key == "left" || key == "right";
    };
    // Relies on the item commands being the last values of Action: an action added after Flares
    // would count as an item too.
    auto isItem = [](Action action) { return index(action) >= static_cast<int>(Action::Flares); };
    if (isItem(a) && steersOrBombs(keyName)) return false;
    const std::string old = *slot(a);
    for (int i = 0; i < kActions; ++i) {
        const auto other = static_cast<Action>(i);
        if (other != a && *slot(other) == keyName) {
            // It takes this one's old key, unless that is one an item must not have.
            const std::string given = isItem(other) && steersOrBombs(old) ? std::string(kDefaultKeys[i]) : old;
            *slot(other) = given;
            // The other action's new key is saved as well, or the next load() would bring its
            // former one back.
            Prefs::setInt(kKeyPrefs[i], keyIndex(given));
        }
    }
    *slot(a) = std::string(keyName);
    Prefs::setInt(kKeyPrefs[index(a)], k);
    return true;
}

void Settings::resetKeys() {
    for (int i = 0; i < kActions; ++i) {
        *slot(static_cast<Action>(i)) = kDefaultKeys[i];
        // Deleting the entry is enough, since load() then finds -1 and picks the default. The live
        // binding still has to be set above, because nothing reloads it here.
        Prefs::deleteKey(kKeyPrefs[i]);
    }
}

}  // namespace sr

namespace sr {

PadButton Settings::padButton(PadAction a) { return *padSlot(a); }
PadButton Settings::defaultPadButton(PadAction a) { return kDefaultPad[padIndex(a)]; }
const char* Settings::padActionLabel(PadAction a) { return kPadLabels[padIndex(a)]; }

bool Settings::padBindable(PadButton b) {
    switch (b) {
        case PadButton::B:
        case PadButton::RightTrigger:
        case PadButton::DpadUp:
        case PadButton::DpadDown:
        case PadButton::DpadLeft:
        case PadButton::DpadRight: return false;
        // Everything not listed above can be bound, provided its number is below the button count.
        default: return static_cast<int>(b) < kPadButtons;
    }
}

// Swaps as bindKey does: with Bomb on A and Nuke on Y, binding Bomb to Y moves Nuke to A. The rule
// for buttons is the same for every action, so the old button can be handed over without a further
// check.
bool Settings::bindPad(PadAction a, PadButton b) {
    if (!padBindable(b)) return false;
    const PadButton old = *padSlot(a);
    for (int i = 0; i < kPadActions; ++i) {
        const auto other = static_cast<PadAction>(i);
        if (other != a && *padSlot(other) == b) {
            *padSlot(other) = old;
            Prefs::setInt(kPadPrefs[i], static_cast<int>(old));
        }
    }
    *padSlot(a) = b;
    Prefs::setInt(kPadPrefs[padIndex(a)], static_cast<int>(b));
    return true;
}

void Settings::resetPad() {
    for (int i = 0; i < kPadActions; ++i) {
        *padSlot(static_cast<PadAction>(i)) = kDefaultPad[i];
        // As with the keys, a missing entry makes load() choose the default button.
        Prefs::deleteKey(kPadPrefs[i]);
    }
}

}  // namespace sr
