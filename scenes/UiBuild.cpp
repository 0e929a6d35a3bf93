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

TouchVariants::Entry& TouchVariants::entryFor(GameObject* go) {
    for (Entry& e : entries_)
        if (e.object.get() == go) return e;
    Entry e;
    e.object = go;
    const auto* r = go->getComponent<UIRect>();
    e.pos = e.touchPos = r ? r->anchoredPosition : Vec2(0.0f);
    e.size = e.touchSize = r ? r->sizeDelta : Vec2(0.0f);
    if (const auto* t = go->getComponent<UIText>()) e.font = t->fontSize;
    else if (const auto* b = go->getComponent<UIButton>()) e.font = b->fontSize;
    e.touchFont = e.font;
    entries_.push_back(e);
    return entries_.back();
}

void TouchVariants::adjust(GameObject* go, Vec2 pos, Vec2 size, float font) {
    if (!go) return;
    Entry& e = entryFor(go);
    e.moves = true;
    e.touchPos = pos;
    e.touchSize = size;
    if (font > 0.0f) e.touchFont = font;
}

void TouchVariants::font(GameObject* go, float size) {
    if (!go) return;
    Entry& e = entryFor(go);
    e.moves = true;
    e.touchFont = size;
}

void TouchVariants::hide(GameObject* go) {
    if (go) entryFor(go).hides = true;
}

void TouchVariants::apply(bool touch) const {
    for (const Entry& e : entries_) {
        GameObject* go = e.object.get();
        if (!go) continue;
        if (e.hides) go->setActive(!touch);
        if (!e.moves) continue;
        if (auto* r = go->getComponent<UIRect>()) r->at(touch ? e.touchPos : e.pos, touch ? e.touchSize : e.size);
        const float f = touch ? e.touchFont : e.font;
        if (auto* t = go->getComponent<UIText>()) t->fontSize = f;
        else if (auto* b = go->getComponent<UIButton>()) b->fontSize = f;
    }
}

void TouchLayout::update() {
    const bool want = world().input().touchFirst;
    if (want == touch_) return;
    touch_ = want;
    variants.apply(want);
}

}  // namespace sr::scenes
