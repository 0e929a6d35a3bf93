#pragma once
// The cloud layer over the battle: sized by the level when it is first enabled, so the
// clouds cover the ground the aircraft works over. Works on its own object's particle
// emitter.
#include "core/Behaviour.h"

class Clouds final : public sr::Behaviour {
public:
    /// First enable: S = (4 × L + 50) × 10, L the battle's level (BattleLevel::fought); moves to (S / 2, 150, S / 2) and sets the
    /// emitter's shape scale to (S − 20, 50, S − 20).
    void onEnable() override;

private:
    bool laidOut_ = false;
};
