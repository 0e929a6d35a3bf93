#include "scenes/StartMenuScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include "content/MeshBuilder.h"
#include "content/ModelLibrary.h"
#include "content/SoundLibrary.h"
#include "core/App.h"
#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/Input.h"
#include "core/Prefs.h"
#include "core/Render.h"
#include "core/Settings.h"
#include "core/UI.h"
#include "menu/BackgroundMusic.h"
#include "menu/StartMenuWorkshop.h"
#include "progress/ProgressStore.h"
#include "replay/Replay.h"
#include "scenes/MenuWidgets.h"
#include "scenes/UiBuild.h"
#include "scenes/WorkshopView.h"
#include "stats/PlayerStats.h"

namespace sr::scenes {

using namespace sr::content;

namespace {

constexpr float kStandSpacing = 100.0f;  // the stand camera's step per aircraft
constexpr float kModelRadius = 7.0f;     // every aircraft is scaled to fit this sphere
const Vec3 kStandOffset{0.0f, 3.0f, 31.0f};  // pedestal centre, from the camera's resting spot
constexpr float kPedestalRadius = 8.6f;     // the pedestal's outer rim
constexpr float kPedestalFoot = -1.6f;      // and its foot, below the stand's centre
// Where the camera looks, for the stand at the origin: a little left of and above the pedestal.
const Vec3 kAimPoint = kStandOffset + Vec3(-4.5f, 5.5f, 0.0f);


// ---- small scene behaviours ------------------------------------------------------------------

// The sounds take a quarter of a second to synthesise (the music above all). The menu draws its
// first frames without waiting for them: they are built on a worker, and the menu's emitters
// take their clips as soon as they are ready. The library is self-contained (its own random
// generators), and whoever needs it on the main thread meanwhile just waits for the worker.
#ifdef __EMSCRIPTEN__
// A page has no worker threads (libc++ would wait forever for one). Its library makes each
// clip when first asked for (SoundLibrary::Mode::OnDemand), and LateClips asks for them once
// the menu's first frames are on screen: made before, the sounds were a third of a phone's
// start (0.6 s of 2.7 on a 4x slower CPU).
const std::shared_future<void>& soundsBuilt() {
    static const std::shared_future<void> ready = [] {
        (void)SoundLibrary::shared();
        std::promise<void> done;
        done.set_value();
        return done.get_future().share();
    }();
    return ready;
}
#else
const std::shared_future<void>& soundsBuilt() {
    static const std::shared_future<void> ready =
        std::async(std::launch::async, [] { (void)SoundLibrary::shared(); }).share();
    return ready;
}
#endif

// A wait of zero seconds asks without blocking. The call also starts the job if nothing has
// started it yet.
bool soundsReady() { return soundsBuilt().wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

// Hands the emitters their clips once the library exists; music starts then.
class LateClips final : public Behaviour {
public:
    struct Clip {
        Ref<SoundEmitter> emitter;
        std::string name;
        bool start = false;  ///< plays it once it has its clip
    };
    std::vector<Clip> clips;
    void update() override {
#ifdef __EMSCRIPTEN__
        // The first frames go on screen first; then one clip a frame (see soundsBuilt).
        if (++framesWaited_ <= 2) return;
        if (give(1)) return;
#else
        if (!soundsReady()) return;
        give();
#endif
        setEnabled(false);
    }
    /// Hands out clips, at most `most` of them; true when some emitter still waits for one.
    bool give(int most = 1 << 30) {
        for (Clip& c : clips)
            if (SoundEmitter* e = c.emitter.get(); e && !e->clip && !e->gameObject().destroyPending()) {
                if (most-- == 0) return true;
                e->clip = SoundLibrary::shared().clip(c.name);
                if (c.start && e->playCount() == 0) e->play();
            }
        return false;
    }

private:
    [[maybe_unused]] int framesWaited_ = 0;
};

// Turns the aircraft on its stand from real time, so that it keeps turning whatever the time
// scale a battle left behind.
class StandTurntable final : public Behaviour {
public:
    float degreesPerSecond = 22.0f;
    float angle = 200.0f;
    void update() override {
        // Wrapped at 360 so that the sum does not grow and lose precision over a long stay in the
        // menu. One turn takes about 16.4 seconds.
        angle = std::fmod(angle + degreesPerSecond * world().clock().unscaledDeltaTime, 360.0f);
        transform().setLocalRotation(angleAxis(angle, vec3::up));
    }
};

// Keeps the stand in view on any screen shape: narrower than 16:9, the camera first widens
// its view (up to a limit that does not distort) and then backs away along its line of sight.
// Held upright there are no buttons beside the stand: the camera looks straight at it and
// keeps only the stand's own width in view, so the aircraft is not lost in the distance.
class StandFraming final : public Behaviour {
public:
    float baseFov = 42.0f;
    float maxFov = 64.0f;
    float standDistance = 32.0f;
    /// Half-width (as a tangent) kept in view on a tall screen: the pedestal and a margin.
    float tallHalfWidth = 0.42f;
    /// On a tall screen the camera looks this much further down (degrees), which lifts the
    /// stand above the main buttons at the bottom, and more again for the upgrade view.
    float tallTilt = 11.0f;
    /// 0..1: how far the view has stepped aside for the upgrade view.
    float aside = 0.0f;
    /// The menu whose browsed aircraft the camera keeps its eye on while the rig glides.
    Ref<StartMenuWorkshop> menu;
    void lateUpdate() override {
        auto* cam = gameObject().getComponent<Camera>();
        const Input& in = world().input();
        if (!cam || in.screenHeight() <= 0) return;
        const bool upright = UIRect::tallScreen(in.screenWidth(), in.screenHeight());
        if (StartMenuWorkshop* m = menu.get(); m && transform().parent()) {
            // The rig's glide arcs up between two stands; the camera looks at the aircraft
            // it is heading for all the way, and at rest it looks exactly as it was set up.
            const Vec3 aimAt = upright ? kStandOffset + Vec3(0.0f, kAimPoint.y - kStandOffset.y, 0.0f) : kAimPoint;
            const Vec3 aim = Vec3(kStandSpacing * static_cast<float>(m->browsed()), 0.0f, 0.0f) + aimAt;
            const Vec3 to = aim - transform().parent()->position();
            const float tilt = upright ? tallTilt * (1.0f + 1.8f * smoothStep(0.0f, 1.0f, aside)) : 0.0f;
            if (glm::length(to) > 0.01f)
                transform().setLocalRotation(lookRotation(glm::normalize(to)) * euler(tilt, 0.0f, 0.0f));
        }
        const float aspect = static_cast<float>(in.screenWidth()) / static_cast<float>(in.screenHeight());
        // The half-width to keep in view, as a tangent.
        const float want = upright ? tallHalfWidth : std::tan(baseFov * 0.5f * kDeg2Rad) * (16.0f / 9.0f);
        float halfTan = std::tan(baseFov * 0.5f * kDeg2Rad);
        if (aspect * halfTan < want) halfTan = std::min(want / aspect, std::tan(maxFov * 0.5f * kDeg2Rad));
        cam->fieldOfView = 2.0f * std::atan(halfTan) * kRad2Deg;
        const float back = std::max(want / (aspect * halfTan), 1.0f);
        const Quat r = transform().localRotation();
        const float step = smoothStep(0.0f, 1.0f, aside);
        const Vec3 stepAside = upright ? Vec3(0.0f) : (r * vec3::right) * (7.0f * step);
        transform().setLocalPosition(-(r * vec3::forward) * (standDistance * (back - 1.0f)) + stepAside);
    }
};

// Opens and closes the upgrade view on the triggers of its animator: it slides in from the
// right edge. Held upright it covers the main buttons, which step out of the way meanwhile
// (the keyboard's focus must not wander onto them under it).
class UpgradeMenuView final : public Behaviour {
public:
    Ref<UIAnimator> animator;
    ObjectRef view;
    ObjectRef mainButtons;
    Ref<StandFraming> framing;  // steps the stand camera aside while the view is open
    float shownX = -24.0f;
    float hiddenX = 480.0f;
    float tallShownX = 0.0f;
    float tallHiddenX = 760.0f;
    void update() override {
        UIAnimator* a = animator.get();
        GameObject* v = view.get();
        if (!a || !v) return;
        const bool open = a->state() == "ShowUpgradeMenu";
        if (open && !v->activeSelf()) v->setActive(true);
        auto* rect = v->getComponent<UIRect>();
        if (!rect) return;
        const float t = std::clamp(a->stateTime() / 0.25f, 0.0f, 1.0f);
        const float e = smoothStep(0.0f, 1.0f, t);
        // Never opened yet, it is simply away: no slide out (and no camera step) at start-up.
        const bool closing = a->state() == "HideUpgradeMenu";
        const float in = open ? e : closing ? 1.0f - e : 0.0f;
        rect->anchoredPosition.x = hiddenX + (shownX - hiddenX) * in;
        if (rect->tall) rect->tall->anchoredPosition.x = tallHiddenX + (tallShownX - tallHiddenX) * in;
        if (StandFraming* f = framing.get()) f->aside = in;
        if (!open && t >= 1.0f && v->activeSelf()) v->setActive(false);
        const Input& input = world().input();
        if (GameObject* buttons = mainButtons.get()) {
            const bool hide = v->activeSelf() && in > 0.5f && UIRect::tallScreen(input.screenWidth(), input.screenHeight());
            if (buttons->activeSelf() == hide) buttons->setActive(!hide);
        }
    }
};

// Keeps the aircraft's name, the arrows and its button centred under the stand on screen,
// whatever the screen's shape and wherever the camera has stepped: from the pedestal's rim
// as the camera sees it. On a wide screen the stand reaches the bottom, and the browser
// stays on screen over the pedestal's foot instead.
class StandCaption final : public Behaviour {
public:
    Ref<StartMenuWorkshop> menu;
    Ref<Camera> camera;
    ObjectRef avoid;   ///< the main buttons: the browser moves right of them rather than onto them
    float gap = 6.0f;  ///< reference pixels between the pedestal and the name
    void lateUpdate() override {
        const StartMenuWorkshop* m = menu.get();
        const Camera* cam = camera.get();
        auto* rect = gameObject().getComponent<UIRect>();
        const Input& in = world().input();
        const int w = in.screenWidth(), h = in.screenHeight();
        if (!m || !cam || !rect || w <= 0 || h <= 0) return;
        const float aspect = static_cast<float>(w) / static_cast<float>(h);
        const Vec3 centre = Vec3(kStandSpacing * static_cast<float>(m->browsed()), 0.0f, 0.0f) + kStandOffset;
        float left = 1e9f, right = -1e9f, bottom = -1e9f;
        for (int i = 0; i < 24; ++i) {
            const float a = static_cast<float>(i) * (6.2831853f / 24.0f);
            const Vec3 rim = centre + Vec3(std::cos(a) * kPedestalRadius, kPedestalFoot, std::sin(a) * kPedestalRadius);
            const Vec3 v = cam->viewportPoint(rim, aspect);
            if (v.z <= 0.0f) continue;
            const float x = (v.x + 1.0f) * 0.5f * static_cast<float>(w), y = (1.0f - v.y) * 0.5f * static_cast<float>(h);
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
        if (right < left) return;  // the stand is behind the camera: leave the browser be
        const float s = rect->scale(w, h);
        const Rect r = rect->screenRect(w, h);
        const float margin = 8.0f * s;
        float x = (left + right) * 0.5f;
        float y = std::min(bottom + gap * s, static_cast<float>(h) - r.h - margin);
        if (const GameObject* a = avoid.get(); a && a->activeInHierarchy())
            if (const auto* ar = a->getComponent<UIRect>()) {
                const Rect keepOut = ar->screenRect(w, h);
                const bool across = y < keepOut.y + keepOut.h && y + r.h > keepOut.y;
                if (across && x - r.w * 0.5f < keepOut.x + keepOut.w + margin && x + r.w * 0.5f > keepOut.x) {
                    // Right of the buttons where there is room; over them where they span the
                    // screen (upright, with the records page's button a row taller).
                    const float beside = keepOut.x + keepOut.w + margin + r.w * 0.5f;
                    if (beside + r.w * 0.5f + margin <= static_cast<float>(w)) x = beside;
                    else y = std::max(margin, keepOut.y - r.h - margin);
                }
            }
        x = std::clamp(x, r.w * 0.5f + margin, static_cast<float>(w) - r.w * 0.5f - margin);
        rect->placePivotAt(Vec2(x, y), w, h);
    }
};

// Shows a slider's value next to it.
class SliderValue final : public Behaviour {
public:
    Ref<UISlider> slider;
    std::function<std::string(float)> format;
    // Reads the slider on each update instead of relying on its change handler, so a value
    // assigned by code shows up as well.
    void update() override {
        auto* text = gameObject().getComponent<UIText>();
        UISlider* s = slider.get();
        if (text && s && format) text->text = format(s->value);
    }
};

// A key-binding button: pressed, it waits for the next key and binds it (Escape cancels).
class KeyRebinder final : public Behaviour {
public:
    Settings::Action action = Settings::Action::Bomb;
    bool waiting = false;
    Ref<UINavigation> navigation;  // left alone while a key is awaited
    // Called by the button's click. Suspending the navigation keeps it from acting on the awaited
    // key, and it also tells MenuBack to ignore Escape for now.
    void listen() {
        waiting = true;
        armed_ = false;
        if (UINavigation* n = navigation.get()) n->suspended = true;
    }
    void update() override {
        auto* button = gameObject().getComponent<UIButton>();
        if (!button) return;
        // Not the key that pressed the button (Enter): buttons are pressed before the frame's
        // updates, so the first update after the press still sees that key.
        if (waiting && !armed_) {
            armed_ = true;
        } else if (waiting) {
            const Input& in = world().input();
            // The first key that is accepted ends the wait. Escape is tested first and never
            // reaches bindKey, and a key that bindKey turns down leaves the button waiting for
            // another.
            for (const std::string& k : in.keysPressed())
                if (k == "escape" || Settings::bindKey(action, k)) {
                    waiting = false;
                    break;
                }
            if (!waiting)
                if (UINavigation* n = navigation.get()) n->suspended = false;
        }
        // Rebuilt on each update, so a key changed elsewhere, as by the reset button, appears
        // without any notice to this button.
        button->label = std::string(Settings::actionLabel(action)) + ":  " +
                        (waiting ? std::string("press a key") : upper(Settings::key(action)));
    }
    static std::string upper(std::string s) {
        // toupper is undefined for negative values, which a plain char can hold, hence the cast to
        // unsigned char first.
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    }

private:
    bool armed_ = false;
};

// A pad-binding button: pressed, it waits for the next pad button and binds it (B, Escape
// or a button that cannot be bound cancels).
class PadRebinder final : public Behaviour {
public:
    Settings::PadAction action = Settings::PadAction::Bomb;
    bool waiting = false;
    Ref<UINavigation> navigation;  // left alone while a button is awaited
    void listen() {
        waiting = true;
        armed_ = false;
        if (UINavigation* n = navigation.get()) n->suspended = true;
    }
    void update() override {
        auto* button = gameObject().getComponent<UIButton>();
        if (!button) return;
        // Not the press that started the wait (A on the pad, or Enter).
        if (waiting && !armed_) {
            armed_ = true;
        } else if (waiting) {
            const Input& in = world().input();
            const std::uint32_t pressed = in.padButtons & ~in.padButtonsBefore;
            if (in.getKeyDown("escape")) waiting = false;
            for (int b = 0; b < kPadButtons && waiting; ++b)
                if (pressed & padBit(static_cast<PadButton>(b))) {
                    Settings::bindPad(action, static_cast<PadButton>(b));
                    waiting = false;
                }
            if (!waiting)
                if (UINavigation* n = navigation.get()) n->suspended = false;
        }
        button->label = std::string(Settings::padActionLabel(action)) + ":  " +
                        (waiting ? std::string("press a pad button") : std::string(padButtonName(Settings::padButton(action))));
    }

private:
    bool armed_ = false;
};

// The player's records, read afresh while the page is open.
class RecordsPage final : public Behaviour {
public:
    struct Row {
        Ref<UIText> value;
        std::function<std::string(const PlayerStats&)> show;
    };
    std::vector<Row> rows;
    void update() override {
        const PlayerStats& s = StatsBook::current();
        for (Row& r : rows)
            if (UIText* t = r.value.get()) {
                std::string text = r.show(s);
                if (t->text != text) t->text = std::move(text);
            }
    }
};

// A battle-kind or difficulty button shows whether it is the one chosen by its own fill as
// well as by its frame (which the workshop colours red for the choice): chosen is a full red
// button, the others grey. The keyboard's focus is a cyan ring further out, so the two never
// read as one.
class ChoiceLook final : public Behaviour {
public:
    Ref<UIButton> button;
    void update() override {
        auto* frame = gameObject().getComponent<UIImage>();
        UIButton* b = button.get();
        if (!frame || !b) return;
        const bool chosen = frame->color.x > 0.9f && frame->color.y < 0.1f && frame->color.z < 0.1f;
        b->color = chosen ? Vec4(0.78f, 0.16f, 0.14f, 0.98f) : kMenuGrey;
        b->textColor = chosen ? Vec4(1.0f) : Vec4(0.85f, 0.88f, 0.92f, 1.0f);
    }
};

// The line under the quality drop-down: what the chosen level changes.
class QualityNote final : public Behaviour {
public:
    Ref<UIDropdown> dd;
    // An index outside the list of descriptions leaves the previous text in place.
    void update() override {
        auto* t = gameObject().getComponent<UIText>();
        const auto& d = Settings::qualityDescriptions();
        if (UIDropdown* q = dd.get(); t && q && q->value >= 0 && q->value < static_cast<int>(d.size()))
            t->text = d[static_cast<std::size_t>(q->value)];
    }
};

// The fullscreen switch follows the display: F11 flips it on the desktop, and in a page the
// browser may refuse a request or leave fullscreen by itself.
class FullscreenSwitch final : public Behaviour {
public:
    void update() override {
        auto* t = gameObject().getComponent<UIToggle>();
        const bool on = Settings::display().fullscreen;
        if (t && t->isOn != on) t->isOn = on;
    }
};

// Opens a scene after the fade, like the launch does for the battle.
class SceneLauncher final : public Behaviour {
public:
    Ref<UIAnimator> fade;
    bool launching = false;
    // Runs over several frames: starts the fade, waits for it to cover the screen time set by the
    // menu, then loads the scene. `launching` is not reset, so a second press during the fade ends
    // at once instead of loading twice.
    Sequence launch(int scene) {
        if (launching) co_return;
        launching = true;
        if (auto* f = fade.get()) f->setTrigger("fadeTransition");
        co_await WaitForSeconds{StartMenuWorkshop::kFadeSeconds};
        world().loadScene(scene);
    }
};

// Escape (or B on a controller, which the platform reports as "escape") closes the topmost
// open panel, in the order they cover each other.
class MenuBack final : public Behaviour {
public:
    std::vector<std::function<bool()>> closers;  // each closes its panel when open; true if it did
    Ref<UINavigation> navigation;
    // Before the key-binding buttons: an Escape that cancels a binding closes nothing else.
    MenuBack() { executionOrder = -10; }
    void update() override {
        const Input& in = world().input();
        // `controllerBack` tells whether the button is down, so it is compared with its value on
        // the last update; holding it counts as one press.
        const bool back = in.controllerBack && !backWas_;
        // Stored before the early returns below. Otherwise a button held while a key was being
        // bound would look newly pressed afterwards.
        backWas_ = in.controllerBack;
        if (!in.getKeyDown("escape") && !back) return;
        if (UINavigation* n = navigation.get(); n && n->suspended) return;
        // Stops at the first panel that closes, so one press closes one panel and the order of the
        // list decides which.
        for (auto& close : closers)
            if (close()) return;
    }

private:
    bool backWas_ = false;
};

// ---- the stand --------------------------------------------------------------------------------

struct StandAssets {
    MeshPtr pedestal, floor;
    MaterialPtr material;
    StandAssets() {
        MeshBuilder p;
        p.color(rgb(44, 52, 66));
        p.cylinder(Vec3(0.0f, kPedestalFoot, 0.0f), kPedestalRadius, 1.2f, 40);
        p.color(rgb(230, 150, 40));
        p.cylinder(Vec3(0.0f, -0.45f, 0.0f), 7.9f, 0.25f, 40);
        p.color(rgb(86, 98, 120));
        p.cylinder(Vec3(0.0f, -0.2f, 0.0f), 7.5f, 0.2f, 40);
        pedestal = p.build("workshop_pedestal");

        MeshBuilder f;
        f.color(rgb(84, 104, 96));
        f.cylinder(Vec3(0.0f, -0.5f, 0.0f), 900.0f, 0.5f, 64);
        floor = f.build("workshop_floor");

        material = std::make_shared<Material>();
        material->name = "workshop";
        material->shader = ShaderKind::Lit;
    }
};

// Built on first use and kept for the rest of the program, so the stands share one set of meshes
// and a later visit to the menu does not build them again.
const StandAssets& standAssets() {
    static const StandAssets a;
    return a;
}

// Nests pedestal, turntable and aircraft, so only the aircraft turns. If the model has no mesh,
// the pedestal is left empty and nothing else fails.
void buildStand(World& world, GameObject& holder, int k, const std::string& model) {
    const StandAssets& a = standAssets();
    const ModelLibrary& models = ModelLibrary::shared();
    GameObject* stand = world.createChild(holder, "Stand " + std::to_string(k));
    // Stand k lies k spacings along x. The rig's starting position and StandFraming's aim use the
    // same rule, so all three have to change together.
    stand->transform().setLocalPosition(Vec3(kStandSpacing * static_cast<float>(k), 0.0f, 0.0f) + kStandOffset);
    auto* base = stand->addComponent<MeshRenderer>();
    base->mesh = a.pedestal;
    base->sharedMaterial = a.material;

    GameObject* turn = world.createChild(*stand, "Turntable");
    turn->addComponent<StandTurntable>()->angle = 200.0f + 47.0f * static_cast<float>(k);
    const MeshPtr& mesh = models.mesh(model);
    if (!mesh) return;
    const float radius = std::max(glm::length(mesh->bounds.extents), 0.01f);
    // Scales the half-diagonal of the bounding box to kModelRadius, so large and small aircraft
    // fill the stand alike.
    const float s = kModelRadius / radius;
    GameObject* plane = world.createChild(*turn, model);
    plane->transform().setLocalScale(Vec3(s));
    const Vec3 c = mesh->bounds.center;
    // Puts the bottom of the scaled box 2.2 units above the stand's origin, whatever the model's
    // height or centre; the slight pitch applied below comes on top of that.
    const float lift = mesh->bounds.extents.y * s + 2.2f;
    plane->transform().setLocalPosition(Vec3(-c.x * s, lift - c.y * s, -c.z * s));
    plane->transform().setLocalRotation(euler(-6.0f, 0.0f, 0.0f));
    auto* r = plane->addComponent<MeshRenderer>();
    r->mesh = mesh;
    r->sharedMaterial = a.material;
}

// ---- settings rows ----------------------------------------------------------------------------

// Where the next row of a settings column goes, on a wide screen and on a tall one: upright,
// two wide columns stack into one, so their tall cursor is shared.
struct Cursor {
    float x;      // centre of the column in the box
    float width;
    float y;      // next row's top
};

struct Column {
    GameObject* box;
    Cursor wide;
    Cursor* upright;
    void advance(float dy) {
        wide.y += dy;
        upright->y += dy;
    }
};

// One part of a row: `place` gives its centre and size from a column's cursor, for each shape.
template <class Place>
GameObject* rowPart(World& world, Column& col, const std::string& name, Place place) {
    const auto [pos, size] = place(col.wide);
    GameObject* go = centred(world, col.box, name, pos, size);
    const auto [tallPos, tallSize] = place(*col.upright);
    return tall(go, tallPos, tallSize);
}

using Spot = std::pair<Vec2, Vec2>;

// Where a settings row goes on a touch screen (see TouchVariants), and what records it: each
// row builder places its widgets in the touch column too. Rows there are a fingertip high,
// in three columns of their own (the keys' column is left out there).
struct TouchRow {
    Cursor& col;
    TouchVariants& touch;
};

GameObject* headRow(World& world, Column& col, const std::string& text, float below) {
    GameObject* head = rowPart(world, col, "Head " + text, [](const Cursor& c) { return Spot{{c.x, c.y}, {c.width, 30}}; });
    addText(head, text, 22.0f, TextAlign::Left, Vec4(1.0f, 0.8f, 0.45f, 1.0f));
    col.advance(below);
    return head;
}

UISlider* sliderRow(World& world, Column& col, TouchRow t, const std::string& name, const std::string& caption, float lo,
                    float hi, std::function<std::string(float)> format, std::function<void(float)> onChange) {
    const Cursor& tc = t.col;
    GameObject* text = rowPart(world, col, name + " Label",
                               [](const Cursor& c) { return Spot{{c.x - c.width * 0.15f, c.y + 12}, {c.width * 0.7f, 26}}; });
    addText(text, caption, 20.0f, TextAlign::Left);
    t.touch.adjust(text, {tc.x - tc.width * 0.15f, tc.y + 14}, {tc.width * 0.7f, 30}, 23.0f);
    GameObject* value = rowPart(world, col, name + " Value", [](const Cursor& c) {
        return Spot{{c.x + c.width * 0.35f, c.y + 12}, {c.width * 0.3f, 26}};
    });
    addText(value, "", 20.0f, TextAlign::Right, Vec4(0.75f, 0.85f, 1.0f, 1.0f));
    t.touch.adjust(value, {tc.x + tc.width * 0.35f, tc.y + 14}, {tc.width * 0.3f, 30}, 23.0f);
    GameObject* go = rowPart(world, col, name, [](const Cursor& c) { return Spot{{c.x, c.y + 44}, {c.width - 24, 30}}; });
    t.touch.adjust(go, {tc.x, tc.y + 74}, {tc.width - 24, 84});
    t.col.y += 120.0f;
    auto* s = go->addComponent<UISlider>();
    s->minValue = lo;
    s->maxValue = hi;
    s->value = lo;
    s->onValueChanged = std::move(onChange);
    auto* shown = value->addComponent<SliderValue>();
    shown->slider = s;
    shown->format = std::move(format);
    col.advance(74.0f);
    return s;
}

UIToggle* toggleRow(World& world, Column& col, TouchRow t, const std::string& name, const std::string& caption,
                    std::function<void(bool)> onChange) {
    GameObject* go = rowPart(world, col, name, [](const Cursor& c) { return Spot{{c.x, c.y + 22}, {c.width, 40}}; });
    t.touch.adjust(go, {t.col.x, t.col.y + 42}, {t.col.width, 84});
    t.col.y += 88.0f;
    auto* toggle = go->addComponent<UIToggle>();
    toggle->label = caption;
    toggle->onValueChanged = std::move(onChange);
    col.advance(54.0f);
    return toggle;
}

UIDropdown* dropdownRow(World& world, Column& col, TouchRow t, const std::string& name, const std::string& caption,
                        std::vector<std::string> options, std::function<void(int)> onChange) {
    const Cursor& tc = t.col;
    GameObject* text = rowPart(world, col, name + " Label",
                               [](const Cursor& c) { return Spot{{c.x - c.width * 0.25f, c.y + 22}, {c.width * 0.5f, 30}}; });
    addText(text, caption, 20.0f, TextAlign::Left);
    t.touch.adjust(text, {tc.x - tc.width * 0.25f, tc.y + 42}, {tc.width * 0.5f, 30}, 23.0f);
    GameObject* go = rowPart(world, col, name, [](const Cursor& c) {
        return Spot{{c.x + c.width * 0.22f, c.y + 22}, {c.width * 0.54f, 40}};
    });
    t.touch.adjust(go, {tc.x + tc.width * 0.22f, tc.y + 42}, {tc.width * 0.54f, 84});
    t.col.y += 88.0f;
    auto* d = go->addComponent<UIDropdown>();
    d->options = std::move(options);
    d->onValueChanged = std::move(onChange);
    col.advance(54.0f);
    return d;
}

// Rounds to the nearest whole number: 0.456 shows as 46 %, where a plain cast would give 45.
std::string percent(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + " %"; }

std::string oneDecimal(float v) {
    char buf[16];
    // The buffer is ample for the slider's range, and snprintf would shorten a longer number
    // rather than write past the end.
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

}  // namespace

// Listed in the order of the aircraft record. The scene builder falls back to the model's name for
// an aircraft beyond the end of this list.
const std::vector<std::string>& aircraftDisplayNames() {
    static const std::vector<std::string> names{"Sparrow", "Twin Hawk", "Swift Jet", "Thunder Bear"};
    return names;
}

void buildStartMenuScene(World& world) {
    const ProgressData& defaults = ProgressStore::defaultRecord();
    const auto& aircraft = ModelLibrary::playerAircraft();
    const std::size_t count = std::max<std::size_t>(defaults.aircraft.size(), 1);

    // ---- the stand -----------------------------------------------------------------------
    GameObject* sun = world.create("Sun");
    sun->transform().setRotation(lookRotation(glm::normalize(Vec3(-0.35f, -0.7f, 0.62f))));
    auto* light = sun->addComponent<Light>();
    light->intensity = 1.1f;
    light->ambientSky = Vec3(0.62f, 0.68f, 0.8f);

    GameObject* floor = world.create("Workshop Floor");
    floor->transform().setPosition(Vec3(150.0f, 0.0f, 200.0f));
    auto* floorRenderer = floor->addComponent<MeshRenderer>();
    floorRenderer->mesh = standAssets().floor;
    floorRenderer->sharedMaterial = standAssets().material;
    floorRenderer->castShadows = false;

    GameObject* holder = world.create("PlaneHolder");
    for (std::size_t k = 0; k < count; ++k)
        buildStand(world, *holder, static_cast<int>(k), aircraft[k % aircraft.size()]);

    GameObject* rig = world.create("cameraHolder");
    GameObject* cam = world.createChild(*rig, "Main Camera");
    cam->setTag("MainCamera");
    // Looks a little down at the aircraft, which stands right of the menu's buttons.
    cam->transform().setLocalRotation(lookRotation(glm::normalize(kAimPoint - Vec3(0, 15, 0))));
    auto* camera = cam->addComponent<Camera>();
    camera->fieldOfView = 42.0f;
    camera->nearClip = 1.0f;
    camera->farClip = 1400.0f;
    camera->skyTop = Vec4(0.24f, 0.44f, 0.78f, 1.0f);
    camera->skyHorizon = Vec4(0.86f, 0.8f, 0.72f, 1.0f);
    Ref<StandFraming> framing = cam->addComponent<StandFraming>();

    // ---- the music (kept across scenes; a later copy removes itself) ----------------------
    GameObject* musicObject = world.create("BackgroundMusicAllScene");
    musicObject->setActive(false);
    auto* music = musicObject->addComponent<SoundEmitter>();
    music->loop = true;
    music->playOnAwake = false;  // it starts when its clip is ready (see LateClips)
    music->volume = 0.0f;
    musicObject->addComponent<BackgroundMusic>();
    musicObject->setActive(true);

    // ---- the menu --------------------------------------------------------------------------
    GameObject* menuObject = world.create("StartMenu");
    menuObject->setActive(false);
    auto* purchase = menuObject->addComponent<SoundEmitter>();
    purchase->volume = 0.9f;
    soundsBuilt();  // starts the worker, if nothing has yet
    auto* late = world.create("MenuSounds")->addComponent<LateClips>();
    late->clips = {{music, "music", true}, {purchase, "purchase", false}};
    // Ready already (a later visit, or a test that built them): no frame goes without.
#ifndef __EMSCRIPTEN__  // a page makes them after its first frames (see LateClips)
    if (soundsReady()) late->give();
#endif
    auto* m = menuObject->addComponent<StartMenuWorkshop>();
    Ref<StartMenuWorkshop> menu = m;
    // Every menu button goes through here. Once START has begun the fade to the battle,
    // none acts any more: the battle kind or difficulty must not change under a launch.
    auto call = [menu](auto f) {
        return [menu, f] {
            if (StartMenuWorkshop* w = menu.get(); w && !w->launching()) f(*w);
        };
    };
    auto command = [call](const std::string& word) {
        return call([word](StartMenuWorkshop& w) { w.StartMenuButton(word); });
    };
    m->PlaneHolder = holder;
    m->cameraHolder = rig;
    m->ts = defaults;
    for (std::size_t k = 0; k < count; ++k)
        m->planeNames.push_back(k < aircraftDisplayNames().size() ? aircraftDisplayNames()[k] : aircraft[k % aircraft.size()]);
    // The rig starts where the glide would end, so the first frame shows the selected aircraft.
    const int selected = std::clamp(ProgressStore::read().SelectedPlane, 0, static_cast<int>(count) - 1);
    rig->transform().setPosition(Vec3(kStandSpacing * static_cast<float>(selected), 15.0f, 0.0f));

    GameObject* root = menuScreen(world, nullptr, "MenuUI");
    Ref<UINavigation> navigation = root->addComponent<UINavigation>();
    // The touch layout (see TouchVariants): on a phone held sideways the designed buttons were
    // 37 CSS px high and the smallest captions 10 px.
    TouchVariants touch;

    // Title, top left.
    addText(tall(uiObject(world, root, "Title", {0, 0}, {0, 0}, {0, 0}, {44, 26}, {520, 90}), {30, 22}, {400, 90}),
            "SKYRAIN", 80.0f, TextAlign::Left, Vec4(1.0f, 0.97f, 0.9f, 1.0f));
    GameObject* subtitle =
        tall(uiObject(world, root, "Subtitle", {0, 0}, {0, 0}, {0, 0}, {50, 112}, {520, 30}), {36, 106}, {400, 30});
    addText(subtitle, "BOMBER COMMAND WORKSHOP", 20.0f, TextAlign::Left, Vec4(1.0f, 0.8f, 0.45f, 1.0f));
    touch.adjust(subtitle, {50, 112}, {600, 32}, 23.0f);

    // Money, top right, by its coin.
    GameObject* moneyBox = uiObject(world, root, "MoneyBox", {1, 0}, {1, 0}, {1, 0}, {-24, 24}, {260, 64});
    touch.adjust(moneyBox, {-488, 24}, {260, 64});  // clear of the taller upgrade view there
    moneyBox->addComponent<UIPanel>()->color = kMenuPanel;
    touch.adjust(moneyIcon(world, moneyBox, "MoneyIcon", {0, 0.5f}, {32, 0}, 34.0f), {32, 0}, {40, 40}, 26.0f);
    GameObject* moneyCaption = uiObject(world, moneyBox, "MoneyCaption", {0, 0}, {0, 1}, {0, 0.5f}, {58, 0}, {90, 0});
    addText(moneyCaption, "MONEY", 18.0f, TextAlign::Left, Vec4(0.8f, 0.85f, 0.95f, 1.0f));
    touch.adjust(moneyCaption, {60, 0}, {104, 0}, 23.0f);
    m->moneyText = addText(uiObject(world, moneyBox, "monney", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-16, 0}, {-32, 0}), "0",
                        34.0f, TextAlign::Right, kMenuGold);
    // What a purchase took, falling away under the money.
    UIText* spent = addText(uiObject(world, moneyBox, "MoneySpent", {1, 1}, {1, 1}, {1, 0}, {-16, 4}, {200, 30}), "",
                            24.0f, TextAlign::Right, Vec4(1.0f, 0.5f, 0.4f, 0.0f));

    // Main buttons, down the left; held upright, in a block at the bottom. A player at a
    // window also has the records page (STATS), under SETTINGS: one row more upright.
    const bool player = world.presented;
    GameObject* column = uiObject(world, root, "MainButtons", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {44, 40}, {300, 420});
    tall(column, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -28}, {672, player ? 320.0f : 236.0f});
    // On a touch screen the buttons are a fingertip high, down the screen's whole height.
    touch.adjust(column, {44, 62}, {300, 564});
    struct Main {
        const char* name;
        const char* caption;
        Vec4 color;
    };
    std::vector<Main> mains = {{"Play", "PLAY", kMenuGreen},
                               {"Upgrade", "WORKSHOP", kMenuBlue},
                               {"Tutorial", "TUTORIAL", kMenuBlue},
                               {"Settings", "SETTINGS", kMenuBlue},
                               {"Quit", "QUIT", kMenuRed}};
    if (player) mains.insert(mains.begin() + 4, Main{"Stats", "STATS", kMenuBlue});
    Ref<SceneLauncher> launcher = root->addComponent<SceneLauncher>();
    UIButton* statsButton = nullptr;  // opens the records page, made further down
    const float step = player ? 74.0f : 84.0f;
    for (std::size_t i = 0; i < mains.size(); ++i) {
        const Main& b = mains[i];
        std::function<void()> click = command(b.name);
        if (std::string(b.name) == "Tutorial")
            click = [launcher] {
                if (SceneLauncher* l = launcher.get()) l->startSequence(l->launch(kTutorialScene));
            };
        UIButton* made = button(world, column, std::string("Menu ") + b.name, b.caption, {0, 0}, {0, 0},
                                {0, step * static_cast<float>(i)}, {i == 0 ? 300.0f : 270.0f, player ? 62.0f : 68.0f},
                                b.color, click, i == 0 ? 32.0f : 26.0f);
        if (std::string(b.name) == "Stats") statsButton = made;
        touch.adjust(&made->gameObject(), {0, 30.0f + 90.0f * static_cast<float>(i)}, {i == 0 ? 300.0f : 270.0f, 84});
        // Upright: PLAY across the top of the block, the others two by two under it.
        const float col = i == 0 ? 0.0f : static_cast<float>((i - 1) % 2);
        const float rowY = i == 0 ? 0.0f : 84.0f * static_cast<float>(1 + (i - 1) / 2);
        tall(&made->gameObject(), {344.0f * col, rowY}, {i == 0 ? 672.0f : 328.0f, 68});
    }

    // The aircraft browser, centred under the stand (StandCaption keeps it there).
    GameObject* browser = uiObject(world, root, "Browser", {0, 0}, {0, 0}, {0.5f, 0}, {640, 530}, {500, 186});
    m->planeName = addText(uiObject(world, browser, "planeName", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 8}, {336, 56}), "",
                           44.0f, TextAlign::Center, Vec4(1.0f));
    m->planeName->fitWidth = true;
    touch.adjust(&button(world, browser, "Browse Up", "<", {0, 0}, {0, 0}, {0, 0}, {72, 72}, kMenuGrey,
                         call([](StartMenuWorkshop& w) { w.PlaneSelector("up"); }), 36.0f)
                      ->gameObject(),
                 {-10, -8}, {84, 84});
    touch.adjust(&button(world, browser, "Browse Down", ">", {1, 0}, {1, 0}, {0, 0}, {72, 72}, kMenuGrey,
                         call([](StartMenuWorkshop& w) { w.PlaneSelector("down"); }), 36.0f)
                      ->gameObject(),
                 {10, -8}, {84, 84});
    UIButton* choose = button(world, browser, "ChooseThePlane", "", {0.5f, 0}, {0.5f, 0}, {0, 84}, {300, 70}, kMenuGreen,
                              [] {});
    touch.adjust(&choose->gameObject(), {0, 82}, {300, 84});
    m->PlanePrice = addText(uiObject(world, &choose->gameObject(), "PlanePrice", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -2},
                                     {0, 0}),
                            "", 30.0f, TextAlign::Center, Vec4(1.0f));
    UIText* statusHint = addText(uiObject(world, browser, "PlanePrice Hint", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 158},
                                          {400, 26}),
                                 "", 18.0f, TextAlign::Center, Vec4(1.0f, 0.62f, 0.45f, 1.0f));
    touch.adjust(&statusHint->gameObject(), {0, 170}, {400, 30}, 23.0f);
    touch.adjust(browser, {640, 530}, {500, 206});
    auto* caption = browser->addComponent<StandCaption>();
    caption->menu = menu;
    caption->camera = camera;
    caption->executionOrder = 20;  // after the framing has set the view
    caption->avoid = column;

    // The workshop's display: the upgrade view, the question before a purchase, the effects.
    auto* shop = root->addComponent<WorkshopDisplay>();
    shop->menu = menu;
    shop->status = choose;
    shop->statusHint = statusHint;
    shop->spent = spent;
    shop->holder = holder;
    shop->sound = purchase;
    Ref<WorkshopDisplay> shopRef = shop;
    choose->onClick = [shopRef] {
        if (WorkshopDisplay* d = shopRef.get()) d->pressStatus();
    };
    m->onPurchase = [shopRef](int kind) {
        if (WorkshopDisplay* d = shopRef.get()) d->purchased(kind);
    };
    GameObject* bought = uiObject(world, root, "PurchaseBanner", {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 190}, {760, 70});
    tall(bought, {0, 230}, {680, 70});
    bought->getComponent<UIRect>()->outlinesText = true;
    addText(bought, "", 48.0f, TextAlign::Center, kMenuGold)->fitWidth = true;
    bought->setActive(false);
    shop->banner = bought;

    // The upgrade view, sliding in at the right (across the bottom when upright).
    GameObject* upgrades = buildUpgradeView(world, root, *shop, &touch);
    UIButton* upgradeClose = button(world, upgrades, "UpgradeClose", "X", {1, 0}, {1, 0}, {-14, 14}, {48, 44}, kMenuGrey,
                                    [] {}, 24.0f);
    touch.adjust(&upgradeClose->gameObject(), {-6, 6}, {84, 84});
    Ref<UIAnimator> upgradeAnim = root->addComponent<UIAnimator>();
    m->upgradeMenuAnimation = upgradeAnim;
    auto* view = root->addComponent<UpgradeMenuView>();
    view->animator = upgradeAnim;
    view->view = upgrades;
    view->framing = framing;
    view->mainButtons = column;
    framing->menu = menu;
    upgradeClose->onClick = [upgradeAnim] {
        if (UIAnimator* a = upgradeAnim.get()) a->setTrigger("HideUpgradeMenu");
    };

    // ---- the battle-kind panel ---------------------------------------------------------------
    GameObject* play = modal(world, "playmodeselect", {700, 470}, "CHOOSE YOUR BATTLE");
    GameObject* playBox = boxOf(play);
    touch.adjust(&label(world, playBox, "Kind Caption", "BATTLE", {0, -130}, {600, 30}, 20.0f, TextAlign::Center,
                        Vec4(0.8f, 0.86f, 0.96f, 1.0f))
                      ->gameObject(),
                 {0, -152}, {600, 30}, 23.0f);
    touch.adjust(&label(world, playBox, "Difficulty Caption", "DIFFICULTY", {0, -10}, {600, 30}, 20.0f,
                        TextAlign::Center, Vec4(0.8f, 0.86f, 0.96f, 1.0f))
                      ->gameObject(),
                 {0, -18}, {600, 30}, 23.0f);
    auto selector = [&](const std::string& name, const std::string& caption, Vec2 pos, Vec2 size,
                        std::function<void()> click) {
        GameObject* frame = centred(world, playBox, name, pos, size + Vec2(10, 10));
        auto* img = frame->addComponent<UIImage>();
        img->cornerRadius = 16.0f;
        img->color = Vec4(1.0f);
        GameObject* inner = centred(world, frame, name + " Button", {0, 0}, size);
        touch.adjust(frame, pos + Vec2(0, pos.y < 0 ? -8.0f : 12.0f), {size.x + 10, 94});
        touch.adjust(inner, {0, 0}, {size.x, 84});
        auto* b = inner->addComponent<UIButton>();
        b->label = caption;
        b->color = kMenuGrey;
        b->fontSize = 24.0f;
        b->onClick = std::move(click);
        frame->addComponent<ChoiceLook>()->button = b;
        return frame;
    };
    const char* kinds[] = {"DEFEND", "ATTACK"};
    for (int i = 0; i < 2; ++i)
        m->playmodeSelectors.push_back(selector(std::string("Playmode ") + kinds[i], kinds[i],
                                                {-130.0f + 260.0f * i, -80}, {230, 60},
                                                call([i](StartMenuWorkshop& w) { w.PlaymodeSelector(i); })));
    const char* levels[] = {"EASY", "NORMAL", "HARD"};
    for (int i = 0; i < 3; ++i)
        m->difficultyselectors.push_back(selector(std::string("Difficulty ") + levels[i], levels[i],
                                                  {-210.0f + 210.0f * i, 40}, {190, 60},
                                                  call([i](StartMenuWorkshop& w) { w.LevelSelector(i); })));
    // As the start-up leaves both choices: index 1.
    for (std::size_t i = 0; i < m->playmodeSelectors.size(); ++i)
        m->playmodeSelectors[i]->getComponent<UIImage>()->color = i == 1 ? Vec4(1, 0, 0, 1) : Vec4(1.0f);
    for (std::size_t i = 0; i < m->difficultyselectors.size(); ++i)
        m->difficultyselectors[i]->getComponent<UIImage>()->color = i == 1 ? Vec4(1, 0, 0, 1) : Vec4(1.0f);
    touch.adjust(&centredButton(world, playBox, "StartGame", "START", {110, 160}, {260, 74}, kMenuGreen,
                                call([](StartMenuWorkshop& w) { w.startSequence(w.StartGame()); }), 32.0f)
                      ->gameObject(),
                 {110, 172}, {260, 84});
    touch.adjust(&centredButton(world, playBox, "close", "BACK", {-150, 160}, {180, 74}, kMenuGrey, command("close"))
                      ->gameObject(),
                 {-150, 172}, {180, 84});
    m->playmodeselect = play;

    // ---- the settings panel --------------------------------------------------------------------
    GameObject* settings = modal(world, "settingsUi", {1220, 676}, "SETTINGS", {700, 1240});
    GameObject* sBox = boxOf(settings);
    // Three columns side by side; upright, the first two stack on the left, the keys beside.
    Cursor left{-175.0f, 330.0f, -530.0f}, right{175.0f, 330.0f, -530.0f};
    Column game{sBox, {-410.0f, 360.0f, -250.0f}, &left};
    Column display{sBox, {-10.0f, 380.0f, -250.0f}, &left};
    Column keys{sBox, {400.0f, 360.0f, -250.0f}, &right};
    // On a touch screen the key bindings and vertical sync, which only a keyboard or a desktop
    // window use, are left out, and the other rows, a fingertip high, fill three columns.
    Cursor touchA{-410.0f, 360.0f, -222.0f}, touchB{-10.0f, 380.0f, -222.0f}, touchC{400.0f, 360.0f, -222.0f};
    touch.adjust(headRow(world, game, "GAME", 24.0f), {touchA.x, -250.0f}, {360.0f, 30}, 23.0f);
    auto settingsCall = [menu](auto f) {
        return [menu, f](auto v) {
            if (StartMenuWorkshop* w = menu.get()) f(*w, v);
        };
    };
    UISlider* sensitivity = sliderRow(world, game, {touchA, touch}, "Sensitivity", "Look sensitivity", 0.2f, 3.0f, oneDecimal,
                                      settingsCall([](StartMenuWorkshop& w, float v) { w.setSensitivity(v); }));
    UISlider* musicSlider = sliderRow(world, game, {touchA, touch}, "MusicVolume", "Music", 0.0f, 1.0f, percent,
                                      settingsCall([](StartMenuWorkshop& w, float v) { w.SetMusic(v); }));
    UISlider* sfx = sliderRow(world, game, {touchA, touch}, "SFXVolume", "Sound effects", 0.0f, 1.0f, percent,
                              settingsCall([](StartMenuWorkshop& w, float v) { w.SetSFX(v); }));
    UISlider* distance = sliderRow(
        world, game, {touchB, touch}, "RenderDistance", "View distance", 300.0f, 1500.0f,
        [](float v) { return std::to_string(static_cast<int>(std::lround(v))) + " m"; },
        settingsCall([](StartMenuWorkshop& w, float v) { w.SetRenderDistance(v); }));
    UIToggle* invert = toggleRow(world, game, {touchB, touch}, "InvertPitch", "Invert pitch",
                                 settingsCall([](StartMenuWorkshop& w, bool on) { w.invertYAxis(on); }));
    UIToggle* shake = toggleRow(world, game, {touchB, touch}, "CameraShake", "Camera shake",
                                [](bool on) { Settings::setCameraShake(on); });
    shake->isOn = Settings::cameraShake();
    if (player) {
        // The pad's rumble: its own switch, and camera shake off stills it too.
        UIToggle* rumble =
            toggleRow(world, game, {touchA, touch}, "Rumble", "Pad rumble", [](bool on) { Settings::setRumble(on); });
        rumble->isOn = Settings::rumble();
    }

    left.y += 22.0f;  // upright, a gap before the display settings under the game's
    // The display settings stand in the last column there.
    touch.adjust(headRow(world, display, "DISPLAY", 24.0f), {touchC.x, -250.0f}, {380.0f, 30}, 23.0f);
    UIDropdown* quality = dropdownRow(world, display, {touchC, touch}, "Quality", "Quality", Settings::qualityNames(),
                                      settingsCall([](StartMenuWorkshop& w, int i) { w.SetQuality(i); }));
    GameObject* qualityNote = rowPart(world, display, "Quality Note",
                                      [](const Cursor& c) { return Spot{{c.x, c.y - 6}, {c.width, 24}}; });
    addText(qualityNote, "", 15.0f, TextAlign::Left, Vec4(0.7f, 0.78f, 0.9f, 1.0f));
    touch.hide(qualityNote);
    display.advance(26.0f);
    qualityNote->addComponent<QualityNote>()->dd = quality;
    const DisplaySettings now = Settings::display();
    UIToggle* fullscreen = toggleRow(world, display, {touchB, touch}, "Fullscreen", "Fullscreen",
                                     [](bool on) { Settings::setFullscreen(on); });
    fullscreen->isOn = now.fullscreen;
    // The switch shows what the window (or the page) is, which may change without it: F11,
    // the browser leaving fullscreen, a request the browser refused.
    fullscreen->gameObject().addComponent<FullscreenSwitch>();
    Cursor unused = touchC;  // vertical sync has no row on a touch screen
    UIToggle* vsync = toggleRow(world, display, {unused, touch}, "VSync", "Vertical sync", [](bool on) { Settings::setVsync(on); });
    vsync->isOn = now.vsync;
    touch.hide(&vsync->gameObject());
    UIDropdown* cap = dropdownRow(world, display, {touchC, touch}, "FrameCap", "Frame cap", {"30", "60", "120", "Off"},
                                  [](int i) { Settings::setFrameCap(Settings::kFrameCaps[static_cast<std::size_t>(std::clamp(i, 0, 3))]); });
    for (std::size_t i = 0; i < Settings::kFrameCaps.size(); ++i)
        if (Settings::kFrameCaps[i] == now.frameCap) cap->value = static_cast<int>(i);
    UISlider* renderScale = sliderRow(world, display, {touchC, touch}, "RenderScale", "Render scale", 0.5f, 1.0f, percent,
                                      [](float v) { Settings::setRenderScale(v); });
    renderScale->value = now.renderScale;
    UISlider* uiScale = sliderRow(world, display, {touchC, touch}, "UIScale", "UI scale (battle)", 0.75f, 1.25f, percent,
                                  [](float v) { Settings::setUiScale(v); });
    uiScale->value = Settings::uiScale();

    // Every command's key, one compact row each; the reset sits in the column's head.
    UIButton* reset = centredButton(world, sBox, "Keys Reset", "RESET", {keys.wide.x + 120, keys.wide.y}, {120, 32},
                                    kMenuRed, [] { Settings::resetKeys(); }, 16.0f);
    tall(&reset->gameObject(), {right.x + 105, right.y}, {120, 32});
    touch.hide(&reset->gameObject());
    // The head's place, for the pad's button beside RESET further down.
    const Cursor keysHead = keys.wide, keysHeadTall = right;
    touch.hide(headRow(world, keys, "KEYS", 30.0f));
    for (int i = 0; i < Settings::kActions; ++i) {
        GameObject* go = rowPart(world, keys, "Key " + std::to_string(i),
                                 [](const Cursor& c) { return Spot{{c.x, c.y + 22}, {c.width, 44}}; });
        touch.hide(go);
        auto* b = go->addComponent<UIButton>();
        b->color = kMenuGrey;
        b->fontSize = 18.0f;
        auto* rebind = go->addComponent<KeyRebinder>();
        rebind->action = static_cast<Settings::Action>(i);
        rebind->navigation = navigation;
        Ref<KeyRebinder> r = rebind;
        b->onClick = [r] {
            if (KeyRebinder* k = r.get()) k->listen();
        };
        keys.advance(50.0f);
    }
    GameObject* keysNote =
        rowPart(world, keys, "Keys Note", [](const Cursor& c) { return Spot{{c.x, c.y + 10}, {c.width, 24}}; });
    addText(keysNote, "Arrow keys and Space always work too.", 15.0f, TextAlign::Left, Vec4(0.7f, 0.78f, 0.9f, 1.0f));
    touch.hide(keysNote);

    // The pad's buttons, on a panel of their own over the settings (a player at a window).
    GameObject* pad = nullptr;
    if (player) {
        pad = modal(world, "padUi", {640, 640}, "CONTROLLER");
        GameObject* pBox = boxOf(pad);
        // On a touch screen (a pad may be paired with a phone) the rows are a fingertip high,
        // in two columns of a wider box.
        touch.adjust(pBox, pBox->getComponent<UIRect>()->anchoredPosition, {900, 700});
        float y = -220.0f;
        for (int i = 0; i < Settings::kPadActions; ++i) {
            GameObject* go = centred(world, pBox, "Pad " + std::to_string(i), {0, y}, {480, 52});
            const float half = static_cast<float>((Settings::kPadActions + 1) / 2);
            touch.adjust(go, {i < half ? -215.0f : 215.0f, -220.0f + 92.0f * std::fmod(static_cast<float>(i), half)},
                         {410, 84}, 23.0f);
            auto* b = go->addComponent<UIButton>();
            b->color = kMenuGrey;
            b->fontSize = 20.0f;
            auto* rebind = go->addComponent<PadRebinder>();
            rebind->action = static_cast<Settings::PadAction>(i);
            rebind->navigation = navigation;
            Ref<PadRebinder> r = rebind;
            b->onClick = [r] {
                if (PadRebinder* k = r.get()) k->listen();
            };
            y += 62.0f;
        }
        touch.adjust(&label(world, pBox, "Pad Note",
                            "The left stick and the d-pad steer, the right trigger drops bombs too, B goes back.",
                            {0, y + 4}, {560, 24}, 15.0f, TextAlign::Center, Vec4(0.7f, 0.78f, 0.9f, 1.0f))
                          ->gameObject(),
                     {0, 90}, {840, 64}, 23.0f);
        ObjectRef padRef = pad;
        touch.adjust(&centredButton(world, pBox, "Pad Reset", "RESET PAD", {-130, 262}, {220, 62}, kMenuRed,
                                    [] { Settings::resetPad(); }, 20.0f)
                          ->gameObject(),
                     {-130, 270}, {220, 84}, 23.0f);
        touch.adjust(&centredButton(world, pBox, "PadClose", "DONE", {130, 262}, {220, 62}, kMenuGreen,
                                    [padRef] {
                                        if (GameObject* p = padRef.get()) p->setActive(false);
                                    })
                          ->gameObject(),
                     {130, 270}, {220, 84});
        // In the keys' head, left of RESET: the bottom row belongs to the panel's own buttons.
        UIButton* padButton = centredButton(world, sBox, "Keys Pad", "CONTROLLER", {keysHead.x - 22, keysHead.y},
                                            {140, 32}, kMenuBlue,
                                            [padRef] {
                                                if (GameObject* p = padRef.get()) p->setActive(true);
                                            },
                                            16.0f);
        tall(&padButton->gameObject(), {keysHeadTall.x - 33, keysHeadTall.y}, {130, 32});
        // The keys' column is left out on a touch screen: the button joins the bottom row.
        touch.adjust(&padButton->gameObject(), {232, 282}, {200, 84}, 23.0f);
        pad->setActive(false);
    }

    // The records page (a player at a window).
    GameObject* records = nullptr;
    if (player) {
        records = modal(world, "recordsUi", {900, 620}, "STATS");
        GameObject* rBox = boxOf(records);
        auto* page = records->addComponent<RecordsPage>();
        using Show = std::function<std::string(const PlayerStats&)>;
        auto count = [](auto field) { return Show([field](const PlayerStats& s) { return std::to_string(s.*field); }); };
        const std::vector<std::pair<const char*, Show>> rows = {
            {"Battles", count(&PlayerStats::battles)},
            {"Won", count(&PlayerStats::wins)},
            {"Lost", count(&PlayerStats::defeats)},
            {"Buildings destroyed", count(&PlayerStats::buildingsDestroyed)},
            {"Vehicles destroyed", count(&PlayerStats::vehiclesDestroyed)},
            {"Aircraft shot down", count(&PlayerStats::aircraftDestroyed)},
            {"Bombs dropped", count(&PlayerStats::bombsDropped)},
            {"Bombs on target",
             [](const PlayerStats& s) {
                 return std::to_string(static_cast<int>(std::lround(100.0 * s.accuracy()))) + " %";
             }},
            {"Missiles dodged", count(&PlayerStats::missilesDodged)},
            {"Flares used", count(&PlayerStats::flaresUsed)},
            {"Money earned", count(&PlayerStats::moneyEarned)},
            {"Money spent", count(&PlayerStats::moneySpent)},
            {"Best level, defend", count(&PlayerStats::bestDefendLevel)},
            {"Best level, attack", count(&PlayerStats::bestAttackLevel)},
            {"Longest defend battle", [](const PlayerStats& s) { return replay::clockText(s.longestDefendSeconds); }},
            {"Time flown", [](const PlayerStats& s) { return replay::clockText(s.secondsFlown); }},
        };
        const std::size_t half = (rows.size() + 1) / 2;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const float x = i < half ? -220.0f : 220.0f;
            const float y = -190.0f + 50.0f * static_cast<float>(i % half);
            touch.font(&label(world, rBox, std::string("Stat ") + rows[i].first, rows[i].first, {x - 40, y}, {300, 30},
                              20.0f, TextAlign::Left, Vec4(0.8f, 0.86f, 0.96f, 1.0f))
                            ->gameObject(),
                       23.0f);
            UIText* value = label(world, rBox, std::string("Stat ") + rows[i].first + " Value", "", {x + 150, y},
                                  {120, 30}, 22.0f, TextAlign::Right, kMenuGold);
            touch.font(&value->gameObject(), 23.0f);
            page->rows.push_back({value, rows[i].second});
        }
        ObjectRef recordsRef = records;
        touch.adjust(&centredButton(world, rBox, "RecordsClose", "BACK", {0, 250}, {220, 62}, kMenuGreen,
                                    [recordsRef] {
                                        if (GameObject* p = recordsRef.get()) p->setActive(false);
                                    })
                          ->gameObject(),
                     {0, 254}, {220, 84});
        if (statsButton)
            statsButton->onClick = [recordsRef] {
                if (GameObject* p = recordsRef.get()) p->setActive(true);
            };
        records->setActive(false);
    }

    const char* links[] = {"Reddit", "Rate", "Discord", "Twitter"};
    for (int i = 0; i < 4; ++i) {
        UIButton* link = centredButton(world, sBox, std::string("Link ") + links[i], links[i], {-470.0f + 170.0f * i, 282},
                                       {150, 56}, kMenuGrey, command(links[i]), 20.0f);
        tall(&link->gameObject(), {-255.0f + 170.0f * i, 482}, {150, 56});
        touch.adjust(&link->gameObject(), {-470.0f + 170.0f * i, 282}, {150, 84}, 23.0f);
    }
    UIButton* done = centredButton(world, sBox, "SettingsClose", "DONE", {460, 282}, {220, 62}, kMenuGreen,
                                   command("SettingsClose"), 26.0f);
    tall(&done->gameObject(), {0, 566}, {320, 66});
    touch.adjust(&done->gameObject(), {460, 282}, {220, 84});

    m->SettingsSlider = {&sensitivity->gameObject(), &musicSlider->gameObject(), &sfx->gameObject(),
                         &quality->gameObject(),     &invert->gameObject(),      &distance->gameObject()};
    m->settingsUi = settings;

    // ---- the first-run tutorial offer --------------------------------------------------------------
    GameObject* offer = modal(world, "TutorialOffer", {640, 330}, "FIRST FLIGHT?");
    GameObject* offerBox = boxOf(offer);
    touch.font(&label(world, offerBox, "TutorialOffer Text",
                      "A short guided flight: steering, bombing, dodging a missile and reading the gauges.", {0, -20},
                      {560, 90}, 22.0f, TextAlign::Center)
                    ->gameObject(),
               23.0f);
    ObjectRef offerRef = offer;
    touch.adjust(&centredButton(world, offerBox, "TutorialOffer Yes", "FLY THE TUTORIAL", {120, 100}, {300, 70},
                                kMenuGreen,
                                [launcher, offerRef] {
                                    Prefs::setInt("TutorialOffered", 1);
                                    if (GameObject* o = offerRef.get()) o->setActive(false);
                                    if (SceneLauncher* l = launcher.get()) l->startSequence(l->launch(kTutorialScene));
                                })
                      ->gameObject(),
                 {120, 104}, {300, 84});
    touch.adjust(&centredButton(world, offerBox, "TutorialOffer No", "NOT NOW", {-170, 100}, {200, 70}, kMenuGrey,
                                [offerRef] {
                                    Prefs::setInt("TutorialOffered", 1);
                                    if (GameObject* o = offerRef.get()) o->setActive(false);
                                })
                      ->gameObject(),
                 {-170, 104}, {200, 84});
    offer->setActive(!Prefs::hasKey("TutorialDone") && !Prefs::hasKey("TutorialOffered"));

    // ---- the question before an aircraft is bought ------------------------------------------------
    GameObject* confirm = buildPurchaseConfirm(world, *shop, &touch);

    // ---- the fade, over everything --------------------------------------------------------------
    GameObject* fade = menuScreen(world, nullptr, "TransitionAnim");
    m->TransitionAnimation = fade->addComponent<UIAnimator>();
    launcher->fade = m->TransitionAnimation;

    auto* back = world.create("MenuBack")->addComponent<MenuBack>();
    back->navigation = navigation;
    auto closeIfOpen = [](ObjectRef panel, std::function<void()> close) {
        return [panel, close] {
            GameObject* p = panel.get();
            if (!p || !p->activeSelf()) return false;
            close();
            return true;
        };
    };
    back->closers.push_back(closeIfOpen(confirm, [shopRef] {
        if (WorkshopDisplay* d = shopRef.get()) d->cancelPurchase();
    }));
    back->closers.push_back(closeIfOpen(offer, [offerRef] {
        Prefs::setInt("TutorialOffered", 1);
        if (GameObject* o = offerRef.get()) o->setActive(false);
    }));
    if (pad) back->closers.push_back(closeIfOpen(pad, [padRef = ObjectRef(pad)] {
        if (GameObject* p = padRef.get()) p->setActive(false);
    }));
    if (records) back->closers.push_back(closeIfOpen(records, [recordsRef = ObjectRef(records)] {
        if (GameObject* p = recordsRef.get()) p->setActive(false);
    }));
    back->closers.push_back(closeIfOpen(settings, command("SettingsClose")));
    back->closers.push_back(closeIfOpen(play, command("close")));
    back->closers.push_back(closeIfOpen(upgrades, [upgradeAnim] {
        if (UIAnimator* a = upgradeAnim.get()) a->setTrigger("HideUpgradeMenu");
    }));

    menuObject->addComponent<TouchLayout>()->variants = std::move(touch);
    // Last: its start-up finds every control and panel wired.
    menuObject->setActive(true);
}

}  // namespace sr::scenes
