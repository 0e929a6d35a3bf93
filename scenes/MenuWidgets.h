#pragma once
// The start menu's building blocks: its screens, labels, buttons and modal panels in the
// menu's colours. Shared by the menu scene and the workshop's views.
#include <functional>
#include <string>

#include "scenes/UiBuild.h"

namespace sr::scenes {

inline const Vec4 kMenuBlue{0.15f, 0.45f, 0.85f, 0.92f};
inline const Vec4 kMenuGreen{0.2f, 0.62f, 0.32f, 0.95f};
inline const Vec4 kMenuRed{0.55f, 0.2f, 0.2f, 0.95f};
inline const Vec4 kMenuGrey{0.22f, 0.26f, 0.32f, 0.92f};
inline const Vec4 kMenuGold{1.0f, 0.86f, 0.3f, 1.0f};
inline const Vec4 kMenuPanel{0.05f, 0.08f, 0.12f, 0.82f};
/// A price the player can pay: the buy buttons' gold.
inline const Vec4 kMenuBuy{0.85f, 0.58f, 0.12f, 0.95f};
/// What cannot be done now: a button drawn dim (it still answers a press, with the reason).
inline const Vec4 kMenuDim{0.24f, 0.27f, 0.3f, 0.75f};
/// Small captions on the menu's panels.
inline const Vec4 kMenuCaption{0.8f, 0.86f, 0.96f, 1.0f};

/// A full-screen root of the menu: designed for the reference screen (a UI scale above 1
/// leaves it as it is) and laid out for a tall screen when the screen is tall.
GameObject* menuScreen(World& world, GameObject* parent, const std::string& name);
/// A text on a rect of its own, centred in the parent at `pos`.
UIText* label(World& world, GameObject* parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
              float fontSize, TextAlign align = TextAlign::Left, Vec4 color = Vec4(1.0f));
/// A button anchored at `anchor` of the parent, its `pivot` at `pos`.
UIButton* button(World& world, GameObject* parent, const std::string& name, const std::string& caption, Vec2 anchor,
                 Vec2 pivot, Vec2 pos, Vec2 size, Vec4 color, std::function<void()> onClick, float fontSize = 26.0f);
/// A button centred in the parent at `pos`.
UIButton* centredButton(World& world, GameObject* parent, const std::string& name, const std::string& caption, Vec2 pos,
                        Vec2 size, Vec4 color, std::function<void()> onClick, float fontSize = 26.0f);
/// A modal panel: the screen dimmed, a box of `size` in the middle (of `tallSize` on a tall
/// screen; 0 for the same) with `title` at its top. The box is boxOf(root).
GameObject* modal(World& world, const std::string& name, Vec2 size, const std::string& title, Vec2 tallSize = Vec2(0.0f));
GameObject* boxOf(GameObject* modalRoot);

}  // namespace sr::scenes
