/*
 * Creates the scenes' UI objects and keeps, for chosen widgets, a second layout for touch screens.
 * The object builders all end in uiObject, which gives the object its UIRect; addText and the tall
 * functions then work on that object. While a scene is built, TouchVariants records a widget's
 * present place as the designed one, so that place must be set before the first call for it.
 * TouchLayout watches the input each frame and applies the variants only when the choice changes.
 */
#include "scenes/UiBuild.h"

#include "scenes/Glyphs.h"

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

// The object must already have a UIRect, as uiObject gives it: the component is used without a
// test.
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
    // Rounded by at most half its side when drawn: a disc whatever size a layout gives it.
    disc->cornerRadius = diameter;
    UIText* mark = addText(coin, "$", diameter * 0.66f, TextAlign::Center, Vec4(0.45f, 0.27f, 0.02f, 1.0f));
    mark->shadow = false;
    return coin;
}

TouchVariants::Entry& TouchVariants::entryFor(GameObject* go) {
    for (Entry& e : entries_)
        if (e.object.get() == go) return e;
    // Both layouts start equal, so a widget recorded only for its font, or only to be hidden,
    // keeps its place. The returned reference holds only until the next entry is added, since the
    // vector may move its elements.
    Entry e;
    e.object = go;
    const auto* r = go->getComponent<UIRect>();
    e.pos = e.touchPos = r ? r->anchoredPosition : Vec2(0.0f);
    e.size = e.touchSize = r ? r->sizeDelta : Vec2(0.0f);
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

// Shifts add up, but adjust overwrites them: adjust to x 10 and then shift by 5 gives 15, the
// other order gives 10.
void TouchVariants::shift(GameObject* go, Vec2 by) {
    if (!go) return;
    Entry& e = entryFor(go);
    e.moves = true;
    e.touchPos += by;
}

void TouchVariants::hide(GameObject* go) {
    if (go) entryFor(go).hides = true;
}

void TouchVariants::hint(GameObject* go) {
    if (go) entryFor(go).names = true;
}

namespace {
float* fontOf(GameObject* go) {
    if (auto* t = go->getComponent<UIText>()) return &t->fontSize;
    if (auto* b = go->getComponent<UIButton>()) return &b->fontSize;
    return nullptr;
}
}  // namespace

void TouchVariants::apply(bool touch, bool hints) {
    for (Entry& e : entries_) {
        GameObject* go = e.object.get();
        if (!go) continue;
        if (e.hides) go->setActive(!touch);
        // Runs after the hide test, so for a widget marked both ways the hint rule decides.
        if (e.names) go->setActive(hints);
        if (!e.moves) continue;
        if (auto* r = go->getComponent<UIRect>()) r->at(touch ? e.touchPos : e.pos, touch ? e.touchSize : e.size);
        // The designed size is the one the text has when the touch layout first replaces it:
        // a caption may be given its text (and size) after its place was recorded.
        if (float* f = fontOf(go); f && e.touchFont > 0.0f) {
            // With a designed size of 18 and a touch size of 23, the first touch pass stores 18
            // and writes 23, and leaving touch writes 18 back. Later touch passes keep the stored
            // 18.
            if (touch && e.font <= 0.0f) e.font = *f;
            if (e.font > 0.0f) *f = touch ? e.touchFont : e.font;
        }
    }
}

void TouchLayout::update() {
    const Input& in = world().input();
    const bool want = in.touchFirst;
    const bool hints = !want || padInUse(in);
    // The fields start as "designed, hints shown", the state a scene is built in, so nothing is
    // applied until the input first differs.
    if (want == touch_ && hints == hints_) return;
    touch_ = want;
    hints_ = hints;
    variants.apply(want, hints);
}

}  // namespace sr::scenes
