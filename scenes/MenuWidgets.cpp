/*
 * Builds menu objects in layers: a rect object is placed first, centred in its parent or anchored
 * to a point of it, and a text, button or panel component then goes onto it. modal starts from
 * menuScreen, dims the screen with a panel on that root and hangs the box beneath it, and boxOf
 * relies on that order to find the box again.
 */
#include "scenes/MenuWidgets.h"

namespace sr::scenes {

GameObject* menuScreen(World& world, GameObject* parent, const std::string& name) {
    GameObject* go = tallAsIs(fullScreen(world, parent, name));
    // The menu's screens are laid out to fill the reference screen: a UI scale above 1 would
    // push them off it, so only the battle HUD grows with it.
    go->getComponent<UIRect>()->keepsDesignScale = true;
    return go;
}

UIText* label(World& world, GameObject* parent, const std::string& name, const std::string& text, Vec2 pos, Vec2 size,
              float fontSize, TextAlign align, Vec4 color) {
    return addText(centred(world, parent, name, pos, size), text, fontSize, align, color);
}

UIButton* button(World& world, GameObject* parent, const std::string& name, const std::string& caption, Vec2 anchor,
                 Vec2 pivot, Vec2 pos, Vec2 size, Vec4 color, std::function<void()> onClick, float fontSize) {
    GameObject* go = uiObject(world, parent, name, anchor, anchor, pivot, pos, size);
    auto* b = go->addComponent<UIButton>();
    b->label = caption;
    b->color = color;
    b->fontSize = fontSize;
    b->onClick = std::move(onClick);
    return b;
}

UIButton* centredButton(World& world, GameObject* parent, const std::string& name, const std::string& caption, Vec2 pos,
                        Vec2 size, Vec4 color, std::function<void()> onClick, float fontSize) {
    return button(world, parent, name, caption, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size, color, std::move(onClick),
                  fontSize);
}

GameObject* modal(World& world, const std::string& name, Vec2 size, const std::string& title, Vec2 tallSize) {
    GameObject* root = menuScreen(world, nullptr, name);
    // The panel is a component of the root, not a child object, so the box made next is still
    // child 0.
    auto* dim = root->addComponent<UIPanel>();
    dim->color = Vec4(0.01f, 0.02f, 0.04f, 0.6f);
    dim->cornerRadius = 0.0f;
    GameObject* box = centred(world, root, name + " Box", {0, 0}, size);
    if (tallSize.x > 0.0f) tall(box, {0, 0}, tallSize);
    box->addComponent<UIPanel>()->color = Vec4(0.06f, 0.09f, 0.14f, 0.95f);
    // At the box's top edge whatever size the box takes.
    GameObject* head = uiObject(world, box, name + " Title", {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 40}, {size.x - 40, 56});
    // Keeps 20 units free at each side of the title: a tall box 600 wide gets a title 560 wide.
    if (tallSize.x > 0.0f) tall(head, {0, 40}, {tallSize.x - 40, 56});
    addText(head, title, 40.0f, TextAlign::Center, kMenuGold);
    return root;
}

// Holds only for a root laid out as modal does it: an object parented before the box would be
// returned in its place.
GameObject* boxOf(GameObject* modalRoot) { return &modalRoot->transform().child(0)->gameObject(); }

}  // namespace sr::scenes
