/*
 * Shows damage in two ways: a texture whose opacity grows towards the screen's borders, and a
 * health bar that blinks when health falls. The blink compares health between updates and keeps
 * the bar's resting colour to restore afterwards.
 */
#include "scenes/DamageFeedback.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "aircraft/PlaneController.h"
#include "core/GameObject.h"
#include "core/UI.h"
#include "core/World.h"

namespace sr::scenes {

TexturePtr damageVignette(int width, int height) {
    auto t = std::make_shared<Texture>("damage vignette", width, height);
    t->repeat = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // -1..1 across; a squarish ellipse so the red hugs the sides and the corners.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f;
            // Near the middle of a side r is about 1, giving a = 0.9 and an eased opacity of about
            // 0.97; in the centre r is near 0 and the texel is clear.
            const float r = std::pow(std::pow(std::abs(u), 3.0f) + std::pow(std::abs(v), 3.0f), 1.0f / 3.0f);
            const float a = std::clamp((r - 0.55f) / 0.5f, 0.0f, 1.0f);
            const float eased = a * a * (3.0f - 2.0f * a);
            t->set(x, y, 255, 255, 255, static_cast<std::uint8_t>(std::lround(eased * 255.0f)));
        }
    return t;
}

void HealthBlink::update() {
    auto* bar = gameObject().getComponent<UIFillBar>();
    if (!bar) return;
    const float health = PlaneController::Health;
    // The first update only takes a baseline, so the starting health never reads as a loss.
    if (!seen_) {
        seen_ = true;
        lastHealth_ = health;
        rest_ = bar->fillColor;
    }
    if (health < lastHealth_) {
        // A hit during a blink restarts the time but keeps the saved colour; the bar may be
        // showing the flash colour then.
        if (left_ <= 0.0f) rest_ = bar->fillColor;
        left_ = kSeconds;
    }
    lastHealth_ = health;
    if (left_ <= 0.0f) return;
    left_ -= world().clock().unscaledDeltaTime;
    if (left_ <= 0.0f) {
        bar->fillColor = rest_;
        return;
    }
    const bool lit = std::fmod((kSeconds - left_) * kRate, 1.0f) < 0.5f;
    bar->fillColor = lit ? flash : rest_;
}

}  // namespace sr::scenes
