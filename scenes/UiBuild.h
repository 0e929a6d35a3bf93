#pragma once
// Small builders for the scenes' UI: a rect object placed by anchors, pivot, position and
// size, and a text on it. Shared by the HUD, the menus and the demo scenes.
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/UI.h"
#include "core/World.h"

namespace sr::scenes {

/// A new object with a UIRect: under `parent` (or at the root when null), anchored between
/// `anchorMin` and `anchorMax`, its `pivot` placed at `pos`, `size` in reference pixels.
GameObject* uiObject(World& world, GameObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                     Vec2 pivot, Vec2 pos, Vec2 size);
/// uiObject anchored and pivoted at the middle of its parent.
GameObject* centred(World& world, GameObject* parent, const std::string& name, Vec2 pos, Vec2 size);
/// uiObject stretched over the whole of its parent (or of the screen).
GameObject* fullScreen(World& world, GameObject* parent, const std::string& name);
/// Adds a text to `go`.
UIText* addText(GameObject* go, const std::string& text, float size, TextAlign align = TextAlign::Center,
                Vec4 color = Vec4(1.0f));
/// Gives `go` a tall placement: the same anchors and pivot at `pos` with `size`. Returns `go`.
GameObject* tall(GameObject* go, Vec2 pos, Vec2 size);
/// Gives `go` a tall placement in full. Returns `go`.
GameObject* tall(GameObject* go, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size);
/// Lays `go` and everything under it out by the tall reference on a tall screen, in the
/// place it has on a wide one (a full-screen root whose children place themselves).
GameObject* tallAsIs(GameObject* go);
/// A gold coin with a "$" on it, `diameter` reference pixels across: what marks money.
GameObject* moneyIcon(World& world, GameObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                      float diameter);

/// Two layouts of some of a scene's widgets: as designed, and for a touch screen on which no
/// key has been pressed (Input::touchFirst), where every control is a fingertip wide (44 CSS
/// px on a phone held sideways is 81 reference pixels), text stays readable, and what only a
/// keyboard or a desktop window uses (key hints, key bindings, vertical sync) is left out.
/// Collected while a scene is built; TouchLayout switches between them.
class TouchVariants {
public:
    /// On a touch screen `go` moves to `pos` and takes `size` (reference pixels); its text or
    /// button caption takes `font` when above 0. What it has now is the designed layout.
    void adjust(GameObject* go, Vec2 pos, Vec2 size, float font = 0.0f);
    /// Only the text or caption size changes.
    void font(GameObject* go, float font);
    /// On a touch screen `go` moves by `by` from wherever the touch layout has it.
    void shift(GameObject* go, Vec2 by);
    /// `go` is hidden on a touch screen.
    void hide(GameObject* go);
    /// `go` names a key or a pad button: hidden on a touch screen unless a pad is what the
    /// player used last (its captions then name the pad's buttons).
    void hint(GameObject* go);
    /// Lays out for a touch screen or as designed, and shows or hides the hints.
    void apply(bool touch, bool hints);

private:
    struct Entry {
        ObjectRef object;
        Vec2 pos, size, touchPos, touchSize;
        float font = 0.0f, touchFont = 0.0f;  // 0: not known yet, not changed
        bool moves = false, hides = false, names = false;
    };
    std::vector<Entry> entries_;
    Entry& entryFor(GameObject* go);
};

/// Applies its TouchVariants whenever Input::touchFirst changes: the first key pressed on a
/// touch screen brings the designed layout back. The hints follow the device used last as
/// well: a pad taken up on a touch screen shows them. Put it on an object that stays active
/// for the scene's life.
class TouchLayout final : public Behaviour {
public:
    TouchVariants variants;
    /// True while the touch layout is applied.
    bool touch() const { return touch_; }
    void update() override;

private:
    bool touch_ = false;
    bool hints_ = true;
};

}  // namespace sr::scenes
