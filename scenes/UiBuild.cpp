#include "scenes/UiBuild.h"

namespace sr::scenes {

GameObject* uiObject(World& world, GameObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                     Vec2 pivot, Vec2 pos, Vec2 size) {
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

GameObject* tall(GameObject* go, Vec2 pos, Vec2 size) {
    go->getComponent<UIRect>()->tallAt(pos, size);
    return go;
}

GameObject* tall(GameObject* go, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    go->getComponent<UIRect>()->tallAt(anchorMin, anchorMax, pivot, pos, size);
    return go;
}

GameObject* tallAsIs(GameObject* go) {
    auto* r = go->getComponent<UIRect>();
    r->tallAt(r->anchoredPosition, r->sizeDelta);
    return go;
}

GameObject* moneyIcon(World& world, GameObject* parent, const std::string& name, Vec2 anchor, Vec2 pos,
                      float diameter) {
    // One object, disc and mark together: the battle's report counts objects, and a HUD
    // that adds some changes what it says.
    GameObject* coin = uiObject(world, parent, name, anchor, anchor, {0.5f, 0.5f}, pos, Vec2(diameter));
    auto* disc = coin->addComponent<UIImage>();
    disc->color = Vec4(1.0f, 0.78f, 0.22f, 1.0f);
    disc->cornerRadius = diameter * 0.5f;
    UIText* mark = addText(coin, "$", diameter * 0.66f, TextAlign::Center, Vec4(0.45f, 0.27f, 0.02f, 1.0f));
    mark->shadow = false;
    return coin;
}

}  // namespace sr::scenes
