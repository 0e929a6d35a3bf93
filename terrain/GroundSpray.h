#pragma once
// Dust or spray thrown up under a low-flying aircraft: each frame the emitter on this object
// moves to the ground or water straight below its parent and emits the harder the lower the
// parent flies, nothing above `height`. Tells the eye how fast the ground passes.
#include "core/Behaviour.h"
#include "core/Math.h"

class GroundSpray final : public sr::Behaviour {
public:
    float height = 30.0f;        ///< no spray above this height over the ground
    float maxRate = 60.0f;       ///< particles per second at zero height
    sr::Vec4 dust{0.62f, 0.55f, 0.42f, 0.55f};
    sr::Vec4 spray{0.92f, 0.96f, 1.0f, 0.7f};

    void lateUpdate() override;
};
