#pragma once
// How a hit shows on the HUD: the damage image drawn as a red vignette at the screen's edges
// (its opacity still follows the health lost, as the aircraft sets it), leaving the middle
// of the view clear, and the health bar blinking for a moment after each hit.
#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/Texture.h"

namespace sr::scenes {

/// The damage image's shape: white, clear in the middle and opaque towards the edges and
/// corners. `width` × `height` texels; alpha 0..255 by the distance from the centre.
TexturePtr damageVignette(int width = 128, int height = 72);

/// Blinks the UIFillBar on its object when the aircraft's health drops: the fill flashes
/// white a few times, then takes its own colour back.
class HealthBlink final : public Behaviour {
public:
    static constexpr float kSeconds = 0.7f;  ///< real seconds of blinking after a hit
    static constexpr float kRate = 8.0f;     ///< flashes a second
    /// The colour the bar blinks to.
    Vec4 flash{1.0f, 1.0f, 1.0f, 1.0f};

    void update() override;
    bool blinking() const { return left_ > 0.0f; }

private:
    float lastHealth_ = 0.0f;
    bool seen_ = false;
    float left_ = 0.0f;
    Vec4 rest_{0.0f};
};

}  // namespace sr::scenes
