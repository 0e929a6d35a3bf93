#pragma once
// Spins its object at a constant rate about its own axes: pickups and decorations.
#include "core/Behaviour.h"
#include "core/Math.h"

class Spinner final : public sr::Behaviour {
public:
    /// Degrees per second about the object's own x, y and z axes (z applied first, then x, then y).
    sr::Vec3 speed{0.0f, 90.0f, 0.0f};

    void update() override;
};
