/*
 * Small builders that create an object with a UIRect, or add text to one, so that scene code
 * places UI parts in a single call.
 */
#include "scenes/UiBuild.h"

namespace sr::scenes {

GameObject* uiObject(World& world, GameObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                     Vec2 pivot, Vec2 pos, Vec2 size) {
    // Without a parent the object is created directly in the world.
    GameObject* go = parent ? world.createChild(*parent, name) : world.create(name);
    auto* r = go->addComponent<UIRect>();
    r->anchors(anchorMin, anchorMax);
    r->pivot = pivot;
    r->at(pos, size);
    return go;
}

GameObject* centred(World& world, GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
    return uiObject(world, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
}

// Opposite corner anchors with zero size leave no inset, so the rectangle follows its parent's
// size.
GameObject* fullScreen(World& world, GameObject* parent, const std::string& name) {
    return uiObject(world, parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

UIText* addText(GameObject* go, const std::string& text, float size, TextAlign align, Vec4 color) {
    auto* t = go->addComponent<UIText>();
    t->text = text;
    t->fontSize = size;
    t->align = align;
    t->color = color;
    return t;
}

}  // namespace sr::scenes
