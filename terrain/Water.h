#pragma once
// The water surface: scrolls its own copy of its material's main texture with game time, so
// the waves stop when the game is paused.
#include "core/Behaviour.h"

namespace sr {
class Material;
}

class Water final : public sr::Behaviour {
public:
    float xOffset = 0.05f;        ///< texture widths per second along u
    float yOffset = 0.05f;        ///< along v
    sr::Material* mat = nullptr;  ///< this surface's own material copy, taken when first enabled

    void onEnable() override;
    void update() override;
};
