#pragma once
// A ground target (a building): tagged "Enemy" for one the player must destroy or "Friendly"
// for one to protect. Carries a floating health bar that faces the camera, catches fire when
// badly hurt and, when destroyed, explodes, pays its reward, leaves a pickup, asks the
// mission population for a replacement and goes back to the object pool. Pooled.
#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Template.h"

class GroundTarget final : public sr::Behaviour {
public:
    // Health bars turn to the camera after the chase camera has moved (it runs at 100).
    GroundTarget() { executionOrder = 200; }

    /// Fire effect, copied at the target's position on each hit that leaves it burning. (A
    /// template rather than a live child: the engine copies templates.)
    sr::TemplateRef fireParticle = nullptr;
    float Health = 100.0f;   ///< current health; the template sets the starting value
    float MyReward = 0.0f;   ///< set at start: 2 × starting health
    float maxH = 0.0f;       ///< set at start: starting health
    sr::ObjectRef myHp;      ///< this target's health bar (a child)
    sr::ObjectRef ca;        ///< the camera the bar faces

    void start() override;
    void lateUpdate() override;

    /// Applies damage and updates the bar (or, on a friendly target, the image
    /// "ThisImageOfficr"); burns below 80 and is destroyed below 0 (exactly 0 survives).
    void DoDamage(float dam);

    /// True once the destroying hit has landed (the target is on its way back to the pool).
    bool destroyed() const { return destroyed_; }

private:
    void takeStartingHealth();
    bool destroyed_ = false;
    bool healthTaken_ = false;
};
