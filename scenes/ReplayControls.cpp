/*
 * Puts the replay's control bar on screen and joins it to the viewer. buildReplayControls lays out
 * the bar, timeline and buttons and hands their references to one ReplayKeys behaviour. Each frame
 * that behaviour reads keys, pad and drags, passes them to the viewer, then writes the viewer's
 * state back into the labels. The slider and most buttons call the viewer directly through a
 * captured reference, so it must outlive them. While a save name is being typed, key presses go to
 * the name and the shortcuts rest.
 */
#include "scenes/ReplayControls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/UI.h"
#include "replay/ReplayStore.h"
#include "scenes/Glyphs.h"
#include "scenes/UiBuild.h"

namespace sr::scenes {

namespace {

constexpr Vec4 kBar{0.03f, 0.05f, 0.08f, 0.82f};
constexpr Vec4 kCaption{0.85f, 0.92f, 1.0f, 0.85f};
constexpr Vec4 kMark{1.0f, 0.85f, 0.35f, 0.95f};
constexpr float kSeekStep = 5.0f;

// Below 1 two significant digits are kept, so 0.25 reads "0.25x"; from 1 up the speed is rounded
// to a whole number, so 4 reads "4x".
std::string speedText(float s) {
    char buf[16];
    if (s < 1.0f) std::snprintf(buf, sizeof buf, "%.2gx", static_cast<double>(s));
    else std::snprintf(buf, sizeof buf, "%.0fx", static_cast<double>(s));
    return buf;
}

// Keys and pad buttons, the labels kept up to date, the saving line, the orbit drag.
class ReplayKeys final : public Behaviour {
public:
    replay::Viewer* viewer = nullptr;  // owns this world: lives as long as this behaviour
    Ref<UIText> time, speed, message, nameLine;
    Ref<UIButton> pause, view;
    Ref<UISlider> timeline;
    // The caption under a button. Its text is rewritten every frame from key and pad, so it
    // follows the device in use.
    struct Cap {
        Ref<UIText> text;
        std::string key;
        PadButton pad;
    };
    std::vector<Cap> caps;
    bool seeking = false;  // the timeline is being dragged: it shows the drag, not the replay

    void update() override {
        replay::Viewer& v = *viewer;
        const Input& in = world().input();
        // One or the other in a frame: while naming, S and space are part of the name and must not
        // act as shortcuts. The S that opens naming is not typed either, since typeName first runs
        // on the next frame.
        if (naming_) typeName(in);
        else keys(in);
        orbitDrag(in);
        // The window went to the background: the replay waits, as a battle would.
        const bool away = !in.windowFocused || in.windowMinimised;
        // Acts only on the frame the window goes away. Coming back does not resume the replay, and
        // one resumed while the window is still away is not paused again.
        if (away && !wasAway_ && !v.paused()) v.togglePause();
        wasAway_ = away;

        if (UIText* t = time.get()) t->text = replay::clockText(v.position()) + " / " + replay::clockText(v.length());
        if (UIText* t = speed.get()) t->text = speedText(v.speed());
        if (UIButton* b = view.get()) b->label = replay::Viewer::viewName(v.view());
        // The end counts as stopped, so the button offers PLAY there even if the viewer is not
        // paused.
        if (UIButton* b = pause.get()) b->label = v.paused() || v.atEnd() ? "PLAY" : "PAUSE";
        if (UIText* t = message.get()) t->text = v.message();
        if (UIText* t = nameLine.get())
            t->text = naming_ ? "SAVE AS: " + name_ + "_   (" + glyph(in, "return", PadButton::X) + " saves, " +
                                    glyph(in, "esc", PadButton::B) + " cancels)"
                              : "";
        // The slider's callback raises seeking; it drops here once neither the mouse button nor a
        // finger is down. This comes before the slider is written, so on the frame of release it
        // already shows the replay's position again.
        const bool held = in.getMouseButton(0) || in.touchCount() > 0;
        if (!held) seeking = false;
        if (UISlider* s = timeline.get(); s && !seeking)
            s->set(v.length() > 0.0 ? static_cast<float>(v.position() / v.length()) : 0.0f, false);
        for (Cap& c : caps)
            if (UIText* t = c.text.get()) t->text = glyph(in, c.key, c.pad);
    }

    // The SAVE button uses this for both steps: the first press opens naming with the suggested
    // name, a second one saves what stands there. The S key and the pad's X reach only the first
    // step, because keys does not run while naming; typeName handles the second.
    void startSaving() {
        if (naming_) return finishSaving();
        naming_ = true;
        name_ = viewer->suggestedName();
    }

private:
    // Naming ends before the save is asked for, so the shortcuts are back on the next frame
    // whatever comes of it. An empty name is passed on as it is.
    void finishSaving() {
        naming_ = false;
        viewer->save(name_);
    }

    // Alternatives within one test act once even if pressed together, while separate tests all
    // run, so left and right in the same frame both seek. The stick's turn is scaled by unscaled
    // time, which makes it 90 a second at full tilt whatever the frame rate.
    void keys(const Input& in) {
        replay::Viewer& v = *viewer;
        auto pad = [&](PadButton b) { return in.getPadButtonDown(b); };
        if (in.getKeyDown("escape") || pad(PadButton::B)) v.exit();
        if (in.getKeyDown("space") || pad(PadButton::A) || pad(PadButton::Start)) v.togglePause();
        if (in.getKeyDown("left") || pad(PadButton::DpadLeft)) v.seekBy(-kSeekStep);
        if (in.getKeyDown("right") || pad(PadButton::DpadRight)) v.seekBy(kSeekStep);
        // "=" counts as well, since on many keyboards plus is that key with shift.
        if (in.getKeyDown("up") || in.getKeyDown("=") || in.getKeyDown("+") || pad(PadButton::RightShoulder)) v.faster();
        if (in.getKeyDown("down") || in.getKeyDown("-") || pad(PadButton::LeftShoulder)) v.slower();
        if (in.getKeyDown("home")) v.seek(0.0);
        if (in.getKeyDown("end")) v.seek(v.length());
        if (in.getKeyDown("c") || pad(PadButton::Y)) v.nextView();
        if (in.getKeyDown("s") || pad(PadButton::X)) startSaving();
        // The stick turns the orbiting camera.
        if (v.view() == replay::Viewer::View::Orbit && in.controllerStick != Vec2(0.0f))
            v.orbit(Vec2(-in.controllerStick.x, in.controllerStick.y) * (90.0f * world().clock().unscaledDeltaTime));
    }

    void typeName(const Input& in) {
        // Cancelling is tested first, so it wins over a save pressed in the same frame. The
        // abandoned text needs no clearing: startSaving overwrites it.
        if (in.getKeyDown("escape") || in.getPadButtonDown(PadButton::B)) {
            naming_ = false;
            return;
        }
        if (in.getKeyDown("return") || in.getKeyDown("keypad enter") || in.getPadButtonDown(PadButton::X) ||
            in.getPadButtonDown(PadButton::A))
            return finishSaving();
        if (in.getKeyDown("backspace") && !name_.empty()) name_.pop_back();
        for (const std::string& k : in.keysPressed()) {
            // Tested before each key, and a key adds one byte at most, so typing cannot take the
            // name past the limit; further keys of the frame are dropped.
            if (name_.size() >= replay::ReplayStore::kMostNameBytes) break;
            // The length test keeps out keys with longer names, such as "home". The cast is needed
            // because isalnum is undefined for negative char values. Space arrives by name and is
            // refused as the first character.
            if (k.size() == 1 && (std::isalnum(static_cast<unsigned char>(k[0])) || k[0] == '-')) name_ += k;
            else if (k == "space" && !name_.empty()) name_ += ' ';
        }
    }

    void orbitDrag(const Input& in) {
        replay::Viewer& v = *viewer;
        if (v.view() != replay::Viewer::View::Orbit) return;
        // A drag that began on the open screen (not on a control) turns the camera.
        const bool began = in.getMouseButtonDown(0);
        // Decided once at the press and kept until release, so a drag that starts on the timeline
        // never turns the camera, even when the pointer leaves the bar.
        if (began) dragging_ = !UISystem::hit(world(), in.mousePosition());
        if (!in.getMouseButton(0)) dragging_ = false;
        if (dragging_) {
            const Vec2 d(in.getAxis("Mouse X"), in.getAxis("Mouse Y"));
            v.orbit(Vec2(-d.x * 300.0f, -d.y * 150.0f));
        }
        // A touch carries its own note of where it began, so no flag is kept here. Each moving
        // finger adds its own turn.
        for (const Touch& t : in.touches())
            if (!t.beganOverUI && t.phase == TouchPhase::Moved)
                v.orbit(Vec2(-t.deltaPosition.x * 0.3f, t.deltaPosition.y * 0.2f));
    }

    bool naming_ = false;
    std::string name_;
    bool dragging_ = false;
    bool wasAway_ = false;
};

// pos runs from the parent's bottom centre to the button's centre, so a negative y lifts it into
// the bar.
UIButton* button(World& world, GameObject* parent, const std::string& name, const std::string& label, Vec2 pos,
                 Vec2 size, std::function<void()> onClick, Vec4 color = Vec4(0.15f, 0.45f, 0.85f, 0.92f)) {
    GameObject* go = uiObject(world, parent, name, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 0.5f}, pos, size);
    auto* b = go->addComponent<UIButton>();
    b->label = label;
    b->fontSize = 22.0f;
    b->color = color;
    b->onClick = std::move(onClick);
    return b;
}

}  // namespace

void buildReplayControls(World& world, replay::Viewer& viewer) {
    // The slider and the SAVE button capture this plain pointer, so the behaviour must live as
    // long as their callbacks can fire.
    auto* keys = world.create("ReplayKeys")->addComponent<ReplayKeys>();
    keys->viewer = &viewer;
    // The touch layout (see TouchVariants): a taller bar of fingertip-sized buttons.
    TouchVariants touch;

    // Along the bottom, clear of the battle's own HUD at the top: the bar, with the title,
    // the messages and the saving line above the timeline.
    GameObject* bar = uiObject(world, nullptr, "ReplayBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 184});
    auto* panel = bar->addComponent<UIPanel>();
    panel->color = kBar;
    panel->cornerRadius = 0.0f;
    touch.adjust(bar, {0, 0}, {0, 250});
    addText(uiObject(world, bar, "ReplayTitle", {0, 0}, {0, 0}, {0, 0}, {24, 8}, {160, 32}), "REPLAY", 24.0f,
            TextAlign::Left, kMark);
    keys->message = addText(uiObject(world, bar, "ReplayMessage", {0, 0}, {1, 0}, {0, 0}, {150, 10}, {-400, 30}), "",
                            18.0f, TextAlign::Left);
    touch.adjust(&keys->message->gameObject(), {150, 8}, {-400, 32}, 23.0f);
    // Has no parent, so it stands outside the bar, 12 above its top edge: 196 against a height of
    // 184, and 262 against 250 on touch.
    keys->nameLine = addText(uiObject(world, nullptr, "ReplayName", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -196}, {1100, 38}),
                             "", 22.0f, TextAlign::Center, Vec4(1.0f, 0.95f, 0.7f, 1.0f));
    touch.adjust(&keys->nameLine->gameObject(), {0, -262}, {1100, 38}, 23.0f);

    // The timeline, with a mark where each battle of the replay begins.
    GameObject* line = uiObject(world, bar, "ReplayTimeline", {0, 0}, {1, 0}, {0.5f, 0}, {-110, 52}, {-268, 30});
    touch.adjust(line, {-110, 46}, {-268, 84});
    auto* slider = line->addComponent<UISlider>();
    // Raising seeking stops update from moving the handle during the drag. The value is a fraction
    // of the length: 0.5 in a replay of 120 seconds seeks to 60.
    slider->onValueChanged = [keys, &viewer](float f) {
        keys->seeking = true;
        viewer.seek(static_cast<double>(f) * viewer.length());
    };
    keys->timeline = slider;
    // The floor avoids a division by zero for a replay without length.
    const double length = std::max(viewer.length(), 1e-6);
    for (std::size_t i = 0; i < viewer.chapterStarts().size(); ++i) {
        // Used as the mark's anchor, so it stays in place at any timeline width: a battle starting
        // at 30 of 120 seconds stands at 0.25.
        const float at = static_cast<float>(viewer.chapterStarts()[i] / length);
        GameObject* mark = uiObject(world, line, "ReplayChapter " + std::to_string(i), {at, 0}, {at, 0}, {0.5f, 1},
                                    {0, -2}, {4, 14});
        mark->addComponent<UIImage>()->color = kMark;
    }
    keys->time = addText(uiObject(world, bar, "ReplayTime", {1, 0}, {1, 0}, {1, 0}, {-24, 50}, {200, 34}), "", 22.0f,
                         TextAlign::Right);
    touch.adjust(&keys->time->gameObject(), {-24, 70}, {200, 34}, 23.0f);

    // The buttons, each with what presses it underneath.
    struct Entry {
        const char* name;
        const char* label;
        // Only the name shown in the caption; the key that acts is tested in ReplayKeys::keys,
        // where "esc" is "escape".
        const char* key;
        PadButton pad;
        std::function<void()> click;
        float width;
    };
    const Entry entries[] = {
        {"ReplayPause", "PAUSE", "space", PadButton::A, [&viewer] { viewer.togglePause(); }, 150},
        {"ReplaySlower", "-", "down", PadButton::LeftShoulder, [&viewer] { viewer.slower(); }, 64},
        {"ReplayFaster", "+", "up", PadButton::RightShoulder, [&viewer] { viewer.faster(); }, 64},
        {"ReplayView", "CAMERA", "c", PadButton::Y, [&viewer] { viewer.nextView(); }, 190},
        {"ReplaySave", "SAVE", "s", PadButton::X, [keys] { keys->startSaving(); }, 130},
        {"ReplayExit", "EXIT", "esc", PadButton::B, [&viewer] { viewer.exit(); }, 130},
    };
    // The left edge of the next button, while button wants the centre, hence x + w * 0.5. The
    // first, 150 wide, is centred at -395, and the next starts at -304 after a gap of 16.
    float x = -470.0f;
    float tx = -470.0f;  // the same on a touch screen, where no button is narrower than a fingertip
    for (const Entry& e : entries) {
        const float w = e.width;
        const float tw = std::max(w, 84.0f);
        if (std::string_view(e.name) == "ReplayFaster") {
            // The speed stands between its two buttons.
            keys->speed = addText(uiObject(world, bar, "ReplaySpeed", {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f},
                                           {x + 20, -64}, {80, 40}),
                                  "1x", 24.0f);
            touch.adjust(&keys->speed->gameObject(), {tx + 24, -58}, {80, 40});
            // Makes room for the speed: "-" ends at -240 and "+" now starts at -144 instead of
            // -224.
            x += 80.0f;
            tx += 80.0f;
        }
        UIButton* b = button(world, bar, e.name, e.label, {x + w * 0.5f, -64}, {w, 54}, e.click,
                             std::string_view(e.name) == "ReplayExit" ? Vec4(0.5f, 0.2f, 0.2f, 0.95f)
                                                                      : Vec4(0.15f, 0.45f, 0.85f, 0.92f));
        touch.adjust(&b->gameObject(), {tx + tw * 0.5f, -58}, {tw, 84}, 23.0f);
        auto* cap = addText(uiObject(world, bar, std::string(e.name) + " Key", {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f},
                                     {x + w * 0.5f, -24}, {w, 22}),
                            "", 15.0f, TextAlign::Center, kCaption);
        // No keys on a touch screen; a pad's buttons under its own, if one is in use.
        touch.hint(&cap->gameObject());
        touch.adjust(&cap->gameObject(), {tx + tw * 0.5f, -4}, {tw, 28}, 23.0f);
        keys->caps.push_back({cap, e.key, e.pad});
        // Only these two buttons are kept, because update changes their labels.
        if (std::string_view(e.name) == "ReplayPause") keys->pause = b;
        if (std::string_view(e.name) == "ReplayView") keys->view = b;
        x += w + 16.0f;
        tx += tw + 16.0f;
    }
    // Comes last: the variants are moved out of touch, so every adjust and hint must be recorded
    // before this.
    keys->gameObject().addComponent<TouchLayout>()->variants = std::move(touch);
}

}  // namespace sr::scenes
