#pragma once
// Small builders for the scenes' UI: a rect object placed by anchors, pivot, position and
// size, and a text on it. Shared by the HUD, the menus and the demo scenes.
#include <string>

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

}  // namespace sr::scenes
