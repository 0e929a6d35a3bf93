/*
 * Shows rewards as floating labels taken from a fixed pool that buildMoneyPopups creates once,
 * hidden. add only rewrites a slot's position, age and text; update then ages the slots in
 * unscaled time, projects each live point to the screen again and switches its label on or off.
 * Age is what marks a slot: kSeconds means free, less means showing.
 */
#include "scenes/MoneyPopups.h"

#include <algorithm>
#include <cstdlib>

#include "core/UI.h"
#include "scenes/ScreenPoint.h"
#include "scenes/UiBuild.h"

namespace sr::scenes {

std::string moneyText(int reward) {
    // Widened before abs, because the lowest int has no positive counterpart in an int.
    const std::string digits = std::to_string(std::abs(static_cast<long long>(reward)));
    std::string out(reward < 0 ? "-" : "+");
    // For 1250 there are four digits: at i = 1 three remain, so the comma lands before the 2 and
    // gives 1,250.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma before every group of three from the right.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

void MoneyPopups::add(const Vec3& at, int reward) {
    if (slots.empty()) return;
    // The slot that has shown longest makes way.
    Slot* slot = &*std::max_element(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.age < b.age; });
    slot->world = at;
    slot->age = 0.0f;
    if (UIText* t = slot->text.get()) t->text = moneyText(reward);
}

int MoneyPopups::showing() const {
    // Goes by age alone, so a pop-up whose point is out of view still counts.
    return static_cast<int>(std::count_if(slots.begin(), slots.end(), [](const Slot& s) { return s.age < kSeconds; }));
}

void MoneyPopups::update() {
    World& w = world();
    const float dt = w.clock().unscaledDeltaTime;
    View view;
    const bool haveView = View::of(w, view);
    const Vec2 half = referenceHalfSize(w.input().screenWidth(), w.input().screenHeight());
    for (Slot& s : slots) {
        GameObject* go = s.object.get();
        if (!go) continue;
        // Time runs on while the point is out of view. The cap leaves finished slots at equal age,
        // and add takes the first of them.
        s.age = std::min(s.age + dt, kSeconds);
        const ScreenPoint sp = haveView ? project(view, s.world) : ScreenPoint{};
        const bool on = s.age < kSeconds && sp.inView;
        go->setActive(on);
        if (!on) continue;
        const float f = s.age / kSeconds;
        // The offset grows from 30 to 100 reference pixels as f goes from 0 to 1.
        if (UIRect* r = s.rect.get()) r->anchoredPosition = toReference(sp.ndc, half) - Vec2(0.0f, 30.0f + kRise * f);
        if (UIText* t = s.text.get()) {
            // Pops in a little large, settles, and fades over its last third.
            t->fontSize = 30.0f + 10.0f * std::max(0.0f, 1.0f - f * 6.0f);
            t->color.w = std::clamp((1.0f - f) * 3.0f, 0.0f, 1.0f);
        }
    }
}

MoneyPopups* buildMoneyPopups(World& w, GameObject& parent) {
    GameObject* root = fullScreen(w, &parent, "MoneyPopups");
    auto* popups = root->addComponent<MoneyPopups>();
    for (int i = 0; i < MoneyPopups::kSlots; ++i) {
        GameObject* go = centred(w, root, "MoneyPopups " + std::to_string(i), Vec2(0.0f), Vec2(200.0f, 44.0f));
        UIText* t = addText(go, "", 30.0f, TextAlign::Center, Vec4(1.0f, 0.86f, 0.3f, 1.0f));
        go->setActive(false);
        popups->slots.push_back({go, go->getComponent<UIRect>(), t});
    }
    return popups;
}

}  // namespace sr::scenes
