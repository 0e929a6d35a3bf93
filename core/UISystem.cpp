// Pointer handling for the UI widgets, shared by the desktop and the headless platform.
//
// Every pointer (each touch, or the mouse while no touch exists) is followed from the frame
// it goes down to the frame it comes up. What it pressed is remembered by pointer id, so a
// button clicks only when the same pointer is released over the same button, a slider keeps
// following the finger that grabbed it, and a touch keeps its "began over UI" flag for its
// whole life even when the platform rebuilds the touch list every frame.
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GameObject.h"
#include "core/UI.h"
#include "core/World.h"

namespace sr {

namespace {

constexpr int kMousePointer = -1;
constexpr int kNoPointer = -2;

enum class Part { None, Blocker, Button, Slider, Toggle, DropdownHeader, DropdownRow, Joystick, Hold };

struct Hit {
    GameObject* go = nullptr;
    Part part = Part::None;
    int row = -1;
};

struct Capture {
    ObjectId id;
    Part part = Part::None;
    int row = -1;
};

struct UIPointerState {
    std::unordered_map<int, Capture> captures;  // pointer id → what it went down on
    std::unordered_map<int, bool> overUI;       // finger id → began over UI
    bool mouseDown = false;                     // the primary button was seen going down
    // Keyboard and controller focus.
    ObjectId focus;
    bool focusShown = false;
    ObjectId focusScope;     // the modal panel the focus was last kept in
    Vec2 stickWas{0.0f};     // controller stick, for one step per push
    bool aWas = false;
    bool aArmed = false;     // A held from before (a bomb run) must be let go first
};

// The state belongs to one world. It is found through a token in the world's own registry,
// so a new world that happens to reuse a dead world's address starts with a clean state.
UIPointerState& stateFor(World& world) {
    static std::unordered_map<const World*, std::unique_ptr<UIPointerState>> states;
    auto& token = world.registry<UIPointerState>();
    if (!token.empty()) return *token.front();
    auto& slot = states[&world];
    slot = std::make_unique<UIPointerState>();
    token.push_back(slot.get());
    return *slot;
}

template <class T>
T* live(GameObject* go) {
    if (!go) return nullptr;
    T* c = go->getComponent<T>();
    return c && c->isActiveAndEnabled() ? c : nullptr;
}

struct Screen {
    int w = 0, h = 0;
};

Rect rectOf(const GameObject& go, Screen s) { return go.getComponent<UIRect>()->screenRect(s.w, s.h); }

// The expanded list of a drop-down: one row per option, each as tall as the closed control,
// directly below it (the UI renderer draws it there, over everything else).
Rect dropdownRow(const Rect& header, int row) {
    return {header.x, header.y + header.h * static_cast<float>(row + 1), header.w, header.h};
}

Hit hitAt(const std::vector<GameObject*>& order, const Vec2& p, Screen s) {
    // Open lists draw on top of every widget, so they are tested first.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* dd = live<UIDropdown>(*it);
        if (!dd || !dd->expanded) continue;
        const Rect header = rectOf(**it, s);
        for (int i = 0; i < static_cast<int>(dd->options.size()); ++i)
            if (dropdownRow(header, i).contains(p)) return {*it, Part::DropdownRow, i};
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        GameObject* go = *it;
        if (!rectOf(*go, s).contains(p)) continue;
        if (live<UIJoystick>(go)) return {go, Part::Joystick};
        if (live<UIHoldButton>(go)) return {go, Part::Hold};
        if (live<UISlider>(go)) return {go, Part::Slider};
        if (live<UIToggle>(go)) return {go, Part::Toggle};
        if (live<UIDropdown>(go)) return {go, Part::DropdownHeader};
        if (live<UIButton>(go)) return {go, Part::Button};
        if (live<UIPanel>(go)) return {go, Part::Blocker};
        if (auto* img = live<UIImage>(go); img && img->raycastTarget) return {go, Part::Blocker};
    }
    return {};
}

void releaseJoystick(UIJoystick& js) {
    js.fingerId = kNoPointer;
    js.stick = Vec2(0.0f);
}

void releaseHold(UIHoldButton& hb) {
    hb.fingerId = kNoPointer;
    hb.held = false;
}

// Ends what a pointer holds without clicking anything: the pointer vanished, or the widget did.
void cancel(World& world, int pointer, const Capture& c) {
    GameObject* go = world.get(c.id);
    if (!go) return;
    if (c.part == Part::Joystick)
        if (auto* js = go->getComponent<UIJoystick>(); js && js->fingerId == pointer) releaseJoystick(*js);
    if (c.part == Part::Hold)
        if (auto* hb = go->getComponent<UIHoldButton>(); hb && hb->fingerId == pointer) releaseHold(*hb);
}

void dragSlider(GameObject& go, UISlider& sl, const Vec2& p, Screen s) {
    const Rect r = rectOf(go, s);
    const float f = r.w > 0.0f ? std::clamp((p.x - r.x) / r.w, 0.0f, 1.0f) : 0.0f;
    sl.set(sl.minValue + f * (sl.maxValue - sl.minValue));
}

void dragJoystick(UIJoystick& js, const Vec2& p, Screen s) {
    const float reach = js.radius * UIRect::scaleFor(s.w, s.h);
    if (reach <= 0.0f) return;
    Vec2 v = (p - js.knobCenter) / reach;
    v.y = -v.y;  // screen y runs down, the stick's up
    const float len = glm::length(v);
    js.stick = len > 1.0f ? v / len : v;
}

bool closeOpenDropdowns(const std::vector<GameObject*>& order) {
    bool closed = false;
    for (GameObject* go : order)
        if (auto* dd = live<UIDropdown>(go); dd && dd->expanded) {
            dd->expanded = false;
            closed = true;
        }
    return closed;
}

struct Pointer {
    int id = kMousePointer;
    Vec2 pos{0.0f};
    bool began = false;
    bool ended = false;
    Touch* touch = nullptr;
};

// ---- keyboard and controller navigation -------------------------------------------------------

bool focusable(GameObject* go) {
    if (auto* b = live<UIButton>(go)) return b->interactable;
    if (auto* s = live<UISlider>(go)) return s->interactable;
    return live<UIToggle>(go) || live<UIDropdown>(go);
}

// The root of the topmost full-screen panel that is open (it takes every touch), or null.
GameObject* modalRoot(const std::vector<GameObject*>& order) {
    GameObject* top = nullptr;
    for (GameObject* go : order) {
        auto* p = live<UIPanel>(go);
        auto* r = go->getComponent<UIRect>();
        if (p && r && r->anchorMin == Vec2(0.0f) && r->anchorMax == Vec2(1.0f) && r->sizeDelta == Vec2(0.0f))
            top = &go->transform().root().gameObject();
    }
    return top;
}

bool inside(GameObject* go, GameObject* root) { return !root || &go->transform().root().gameObject() == root; }

// The nearest control whose centre lies in the direction `dir` (screen axes, y down) from
// `from`, weighing sideways offset twice as much as distance along the way.
GameObject* neighbour(const std::vector<GameObject*>& candidates, const Rect& from, Vec2 dir, Screen s) {
    const Vec2 c0{from.x + from.w * 0.5f, from.y + from.h * 0.5f};
    GameObject* best = nullptr;
    float bestScore = 1e30f;
    for (GameObject* go : candidates) {
        const Rect r = rectOf(*go, s);
        const Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
        const Vec2 d = c - c0;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1.0f) continue;
        const float side = std::abs(d.x * dir.y - d.y * dir.x);
        const float score = along + 2.0f * side;
        if (score < bestScore) {
            bestScore = score;
            best = go;
        }
    }
    return best;
}

void navigate(World& world, UIPointerState& st, const std::vector<GameObject*>& order, Screen screen) {
    Input& in = world.input();
    // One step per push of the stick or d-pad, like a key press.
    auto edge = [](float now, float was) { return (now > 0.5f && was <= 0.5f) ? 1 : (now < -0.5f && was >= -0.5f) ? -1 : 0; };
    const int stickX = edge(in.controllerStick.x, st.stickWas.x), stickY = edge(in.controllerStick.y, st.stickWas.y);
    st.stickWas = in.controllerStick;
    const bool aPressed = in.controllerB0 && !st.aWas && st.aArmed;
    if (!in.controllerB0) st.aArmed = true;
    st.aWas = in.controllerB0;

    bool suspended = false;
    for (UINavigation* n : world.registry<UINavigation>()) suspended = suspended || n->suspended;
    if (suspended) return;

    const int dx = (in.getKeyDown("right") ? 1 : 0) - (in.getKeyDown("left") ? 1 : 0) + stickX;
    const int dy = (in.getKeyDown("down") ? 1 : 0) - (in.getKeyDown("up") ? 1 : 0) - stickY;
    const bool press = in.getKeyDown("return") || in.getKeyDown("keypad enter") || aPressed;
    // The pointer takes over: the focus hides until a key is used again.
    if (in.getMouseButtonDown(0) || !in.touches().empty()) st.focusShown = false;

    GameObject* scope = modalRoot(order);
    std::vector<GameObject*> candidates;
    for (GameObject* go : order)
        if (focusable(go) && inside(go, scope)) candidates.push_back(go);
    GameObject* current = world.get(st.focus);
    if (current && (!focusable(current) || !inside(current, scope))) current = nullptr;
    if (scope ? scope->id() != st.focusScope : static_cast<bool>(st.focusScope)) {
        // A panel opened or closed: the focus starts on its first control.
        st.focusScope = scope ? scope->id() : ObjectId{};
        current = nullptr;
    }
    if (!current) {
        current = candidates.empty() ? nullptr : candidates.front();
        st.focus = current ? current->id() : ObjectId{};
    }
    if (!current || (dx == 0 && dy == 0 && !press)) return;
    if (!st.focusShown) {
        // The first key only shows where the focus is.
        st.focusShown = true;
        return;
    }

    if (auto* dd = live<UIDropdown>(current); dd && dd->expanded) {
        // An open list: up and down walk its rows, Enter closes it on the chosen one.
        if (dy != 0) dd->set(std::clamp(dd->value + dy, 0, std::max(static_cast<int>(dd->options.size()) - 1, 0)));
        if (press) dd->expanded = false;
        return;
    }
    if (auto* sl = live<UISlider>(current); sl && dx != 0) {
        sl->set(sl->value + static_cast<float>(dx) * (sl->maxValue - sl->minValue) * 0.05f);
        return;
    }
    if (press) {
        if (auto* b = live<UIButton>(current)) b->click();
        else if (auto* t = live<UIToggle>(current)) t->set(!t->isOn);
        else if (auto* d = live<UIDropdown>(current)) d->expanded = true;
        return;
    }
    const Vec2 dir = dy != 0 ? Vec2(0.0f, static_cast<float>(dy > 0 ? 1 : -1)) : Vec2(static_cast<float>(dx > 0 ? 1 : -1), 0.0f);
    if (GameObject* next = neighbour(candidates, rectOf(*current, screen), dir, screen)) st.focus = next->id();
}

}  // namespace

GameObject* UISystem::focused(World& world) {
    UIPointerState& st = stateFor(world);
    if (!st.focusShown) return nullptr;
    GameObject* go = world.get(st.focus);
    return go && go->activeInHierarchy() && focusable(go) ? go : nullptr;
}

void UISystem::setFocus(World& world, GameObject* go) {
    UIPointerState& st = stateFor(world);
    st.focus = go ? go->id() : ObjectId{};
    st.focusShown = go != nullptr;
}

std::vector<GameObject*> UISystem::drawOrder(World& world) {
    // Only the hierarchies holding a live rect are walked: the scene's thousands of trees
    // and chunks never are, and this runs twice a frame (pointers, then drawing).
    std::vector<GameObject*> roots;
    for (UIRect* r : world.registry<UIRect>()) roots.push_back(&r->transform().root().gameObject());
    std::sort(roots.begin(), roots.end(),
              [](const GameObject* a, const GameObject* b) { return a->creationOrder() < b->creationOrder(); });
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());

    std::vector<GameObject*> out;
    std::vector<GameObject*> stack;
    for (GameObject* rootPtr : roots) {
        GameObject& root = *rootPtr;
        if (!root.activeSelf()) continue;
        stack.assign(1, &root);
        while (!stack.empty()) {
            GameObject* go = stack.back();
            stack.pop_back();
            if (go->getComponent<UIRect>()) out.push_back(go);
            const auto& kids = go->transform().children();
            // Reversed onto the stack so that siblings come out in their own order.
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                if ((*it)->gameObject().activeSelf()) stack.push_back(&(*it)->gameObject());
        }
    }
    return out;
}

std::string UISystem::describe(World& world) {
    const Input& in = world.input();
    const int w = in.screenWidth(), h = in.screenHeight();
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (GameObject* go : drawOrder(world)) {
        const UIRect* rect = go->getComponent<UIRect>();
        const Rect r = rect->screenRect(w, h);
        const float s = rect->scale(w, h);
        nlohmann::ordered_json e;
        e["name"] = go->name();
        float font = 0.0f;
        std::string caption;
        if (const auto* b = live<UIButton>(go)) {
            e["kind"] = "button";
            font = b->fontSize;
            caption = b->label;
        } else if (const auto* t = live<UIToggle>(go)) {
            e["kind"] = "toggle";
            e["on"] = t->isOn;
            caption = t->label;
        } else if (live<UISlider>(go)) {
            e["kind"] = "slider";
        } else if (live<UIDropdown>(go)) {
            e["kind"] = "dropdown";
        } else if (live<UIJoystick>(go)) {
            e["kind"] = "stick";
        } else if (const auto* hb = live<UIHoldButton>(go)) {
            e["kind"] = "hold";
            caption = hb->label;
        } else if (const auto* t = live<UIText>(go); t && !t->text.empty()) {
            e["kind"] = "text";
            font = t->fontSize;
            caption = t->text;
        } else {
            continue;
        }
        auto tenth = [](float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; };
        e["x"] = tenth(r.x);
        e["y"] = tenth(r.y);
        e["w"] = tenth(r.w);
        e["h"] = tenth(r.h);
        if (font > 0.0f) e["font"] = tenth(font * s);
        if (!caption.empty()) e["text"] = caption;
        out.push_back(std::move(e));
    }
    // Captions are the game's own: never invalid UTF-8, but a dump must not throw over one.
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

GameObject* UISystem::hit(World& world, const Vec2& point) {
    const Input& in = world.input();
    return hitAt(drawOrder(world), point, {in.screenWidth(), in.screenHeight()}).go;
}

bool UISystem::click(World& world, const std::string& objectName) {
    UIButton* target = nullptr;
    world.forEachObject([&](GameObject& go) {
        if (target || go.name() != objectName || !go.activeInHierarchy()) return;
        if (auto* b = live<UIButton>(&go); b && b->interactable) target = b;
    });
    if (!target) return false;
    target->click();
    return true;
}

namespace {

// The pass over the live joysticks and hold buttons that the draw order would meet, taken
// from their registries instead of from the laid-out screen: each one lets go on its own, the
// button's state is an "any", and the stick is the first one pushed in draw order, which only
// matters when two are pushed. False, with nothing changed, when the answer needs the draw
// order after all (two sticks pushed, or a control whose rect is switched off, whose place in
// the order the registries cannot tell).
template <class Holds>
bool sticksAndButtons(World& world, const Holds& holds, Vec2& stick, bool& b0) {
    auto listed = [](GameObject& go, bool& unsure) {
        // The draw order walks the active hierarchies of live rects and takes each object
        // holding a rect; a live control's object is active, so it is met when its rect is
        // live. The first component of its type is the one looked at.
        const UIRect* rect = go.getComponent<UIRect>();
        if (!rect) return false;
        if (!rect->isActiveAndEnabled()) unsure = true;
        return true;
    };
    std::vector<UIJoystick*> sticks;
    std::vector<UIHoldButton*> buttons;
    bool unsure = false;
    for (UIJoystick* js : world.registry<UIJoystick>()) {
        GameObject& go = js->gameObject();
        if (go.getComponent<UIJoystick>() != js || !listed(go, unsure)) continue;
        sticks.push_back(js);
    }
    for (UIHoldButton* hb : world.registry<UIHoldButton>()) {
        GameObject& go = hb->gameObject();
        if (go.getComponent<UIHoldButton>() != hb || !listed(go, unsure)) continue;
        buttons.push_back(hb);
    }
    if (unsure) return false;
    // The order's loop keeps the first stick that is not zero, and takes each zero one until
    // then: with every stick a plain zero but one, which is pushed, any order gives that one.
    auto plainZero = [](const Vec2& v) { return v.x == 0.0f && v.y == 0.0f && !std::signbit(v.x) && !std::signbit(v.y); };
    const UIJoystick* odd = nullptr;
    for (UIJoystick* js : sticks) {
        const bool keeps = js->fingerId == kNoPointer || holds(js->fingerId, &js->gameObject(), Part::Joystick);
        if (!keeps || plainZero(js->stick)) continue;  // a stick let go reads as a plain zero
        if (odd || js->stick == Vec2(0.0f)) return false;
        odd = js;
    }
    for (UIJoystick* js : sticks)
        if (js->fingerId != kNoPointer && !holds(js->fingerId, &js->gameObject(), Part::Joystick)) releaseJoystick(*js);
    if (odd) stick = odd->stick;
    for (UIHoldButton* hb : buttons) {
        if (hb->fingerId != kNoPointer && !holds(hb->fingerId, &hb->gameObject(), Part::Hold)) releaseHold(*hb);
        b0 = b0 || hb->held;
    }
    return true;
}

}  // namespace

void UISystem::process(World& world) {
    Input& in = world.input();
    UIPointerState& st = stateFor(world);
    const Screen screen{in.screenWidth(), in.screenHeight()};
    // Laid out at its first use: a frame without pointers (every headless one) may not need
    // it at all. Nothing before that first use switches objects on or off.
    std::vector<GameObject*> order;
    bool ordered = false;
    auto drawn = [&]() -> const std::vector<GameObject*>& {
        if (!ordered) {
            order = drawOrder(world);
            ordered = true;
        }
        return order;
    };

    // This frame's pointers. SDL also reports touches as mouse events; those are filtered
    // on the platform side, and the mouse is ignored altogether while fingers are down.
    std::vector<Pointer> pointers;
    if (!in.touches().empty()) {
        for (Touch& t : in.touches()) {
            Pointer p;
            p.id = t.fingerId;
            p.pos = t.position;
            // A finger first seen after its Began frame is taken as beginning now.
            p.began = t.phase == TouchPhase::Began || !st.overUI.count(t.fingerId);
            p.ended = t.phase == TouchPhase::Ended;
            p.touch = &t;
            pointers.push_back(p);
        }
        st.mouseDown = false;
    } else {
        const bool down = in.getMouseButtonDown(0), up = in.getMouseButtonUp(0), held = in.getMouseButton(0);
        if (down || up || held) {
            Pointer p;
            p.pos = in.mousePosition();
            // Pressed and released within one frame is a click too.
            p.began = down || !st.mouseDown;
            p.ended = !held;
            pointers.push_back(p);
        }
        st.mouseDown = held;
    }

    // Pointers that vanished without coming up let go of what they held, with no click.
    auto present = [&](int id) {
        return std::any_of(pointers.begin(), pointers.end(), [id](const Pointer& p) { return p.id == id; });
    };
    for (auto it = st.captures.begin(); it != st.captures.end();) {
        if (present(it->first)) { ++it; continue; }
        cancel(world, it->first, it->second);
        it = st.captures.erase(it);
    }
    for (auto it = st.overUI.begin(); it != st.overUI.end();)
        it = present(it->first) && !in.touches().empty() ? std::next(it) : st.overUI.erase(it);

    for (Pointer& p : pointers) {
        if (p.began) {
            if (auto old = st.captures.find(p.id); old != st.captures.end()) {
                cancel(world, p.id, old->second);
                st.captures.erase(old);
            }
            Hit h = hitAt(drawn(), p.pos, screen);
            // An open list takes the next press: one elsewhere only closes it, so that a
            // stray tap beside a drop-down never presses what lies under it.
            const bool onOpenList = h.part == Part::DropdownRow ||
                                    (h.part == Part::DropdownHeader && live<UIDropdown>(h.go)->expanded);
            if (!onOpenList && closeOpenDropdowns(drawn())) {
                h.part = Part::Blocker;
                h.row = -1;
            }
            Capture c{h.go ? h.go->id() : ObjectId{}, h.part, h.row};
            if (h.part == Part::Joystick) {
                auto* js = live<UIJoystick>(h.go);
                if (js->fingerId == kNoPointer) {
                    js->fingerId = p.id;
                    js->knobCenter = p.pos;
                    js->stick = Vec2(0.0f);
                } else {
                    c.part = Part::Blocker;  // another pointer already steers it
                }
            } else if (h.part == Part::Hold) {
                auto* hb = live<UIHoldButton>(h.go);
                if (hb->fingerId == kNoPointer) {
                    hb->fingerId = p.id;
                    hb->held = true;
                } else {
                    c.part = Part::Blocker;
                }
            } else if (h.part == Part::Slider && !live<UISlider>(h.go)->interactable) {
                c.part = Part::Blocker;
            }
            if (h.part != Part::None) st.captures[p.id] = c;
            if (p.touch) st.overUI[p.id] = h.part != Part::None;
        }
        if (p.touch) p.touch->beganOverUI = st.overUI[p.id];

        auto cap = st.captures.find(p.id);
        if (cap == st.captures.end()) continue;
        const Capture c = cap->second;
        GameObject* go = world.get(c.id);
        if (c.part == Part::Slider)
            if (auto* sl = live<UISlider>(go); sl && sl->interactable) dragSlider(*go, *sl, p.pos, screen);
        if (c.part == Part::Joystick)
            if (auto* js = live<UIJoystick>(go); js && js->fingerId == p.id) dragJoystick(*js, p.pos, screen);
        if (!p.ended) continue;

        st.captures.erase(cap);
        cancel(world, p.id, c);  // joystick and hold button let go
        const Hit h = hitAt(drawn(), p.pos, screen);
        if (!go || h.go != go || h.part != c.part || h.row != c.row) continue;
        bool changed = false;
        if (c.part == Part::Button) {
            if (auto* b = live<UIButton>(go); b && b->interactable) {
                b->click();
                changed = true;
            }
        } else if (c.part == Part::Toggle) {
            if (auto* tg = live<UIToggle>(go)) {
                tg->set(!tg->isOn);
                changed = true;
            }
        } else if (c.part == Part::DropdownHeader) {
            if (auto* dd = live<UIDropdown>(go)) dd->expanded = !dd->expanded;
        } else if (c.part == Part::DropdownRow) {
            if (auto* dd = live<UIDropdown>(go)) {
                dd->expanded = false;
                dd->set(c.row);
                changed = true;
            }
        }
        // A click may switch panels on and off: later pointers see the screen as it is now.
        if (changed) {
            order = drawOrder(world);
            ordered = true;
        }
    }

    // Widgets switched off while held let go; nothing else may keep them held.
    for (auto it = st.captures.begin(); it != st.captures.end();) {
        const Capture& c = it->second;
        GameObject* go = world.get(c.id);
        const bool gone = (c.part == Part::Joystick && !live<UIJoystick>(go)) || (c.part == Part::Hold && !live<UIHoldButton>(go));
        if (!gone) { ++it; continue; }
        cancel(world, it->first, c);
        it = st.captures.erase(it);
    }
    auto holds = [&](int pointer, const GameObject* go, Part part) {
        auto it = st.captures.find(pointer);
        return it != st.captures.end() && it->second.part == part && world.get(it->second.id) == go;
    };

    Vec2 stick{0.0f};
    bool b0 = false;
    if (!ordered && sticksAndButtons(world, holds, stick, b0)) {
        in.screenStick = stick;
        in.screenB0 = b0;
        if (!world.registry<UINavigation>().empty()) navigate(world, st, drawOrder(world), screen);
        return;
    }
    for (GameObject* go : drawn()) {
        if (auto* js = live<UIJoystick>(go)) {
            if (js->fingerId != kNoPointer && !holds(js->fingerId, go, Part::Joystick)) releaseJoystick(*js);
            if (stick == Vec2(0.0f)) stick = js->stick;
        }
        if (auto* hb = live<UIHoldButton>(go)) {
            if (hb->fingerId != kNoPointer && !holds(hb->fingerId, go, Part::Hold)) releaseHold(*hb);
            b0 = b0 || hb->held;
        }
    }
    in.screenStick = stick;
    in.screenB0 = b0;

    if (!world.registry<UINavigation>().empty()) navigate(world, st, drawOrder(world), screen);
}

}  // namespace sr
