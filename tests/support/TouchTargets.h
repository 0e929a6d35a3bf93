#pragma once
// What a fingertip and an eye meet on a touch screen, in the page's (CSS) pixels: every control
// on screen at least 44 on its short side, every text at least 12 high, and no key hint. The
// browser check asks the same of the page; this asks it of a world built here.
#include <algorithm>
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/UI.h"
#include "core/World.h"

namespace sr::test {

inline std::vector<std::string> touchFaults(World& w, int screenW, int screenH) {
    std::vector<std::string> out;
    for (GameObject* go : UISystem::drawOrder(w)) {
        const UIRect* r = go->getComponent<UIRect>();
        const Rect rect = r->screenRect(screenW, screenH);
        const bool control = go->getComponent<UIButton>() || go->getComponent<UIToggle>() ||
                             go->getComponent<UISlider>() || go->getComponent<UIDropdown>() ||
                             go->getComponent<UIJoystick>() || go->getComponent<UIHoldButton>();
        if (control && std::min(rect.w, rect.h) < 43.5f)
            out.push_back(go->name() + " " + std::to_string(static_cast<int>(rect.w)) + "x" +
                          std::to_string(static_cast<int>(rect.h)));
        float size = 0.0f;
        if (const auto* t = go->getComponent<UIText>(); t && !t->text.empty()) size = t->fontSize;
        else if (const auto* b = go->getComponent<UIButton>(); b && !b->label.empty()) size = b->fontSize;
        if (size > 0.0f && size * r->scale(screenW, screenH) < 11.95f) out.push_back(go->name() + " text");
        const std::string& n = go->name();
        if (n.size() > 4 && n.compare(n.size() - 4, 4, " Key") == 0) out.push_back(n + " (a key hint)");
    }
    return out;
}

}  // namespace sr::test
