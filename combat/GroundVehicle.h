#pragma once
// A ground vehicle: drives over the terrain towards its current destination, hugging the
// ground and tilting with its slope, carries a floating health bar, smokes when badly hurt
// and, when destroyed, explodes, pays its reward, may drop a pickup and asks the mission population
// for a replacement. Tagged "Enemy" (a target) or "Friendly" (the player's side). Pooled.
#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Math.h"
#include "core/Physics.h"
#include "core/Sequence.h"

class GroundVehicle final : public sr::Behaviour {
public:
    // Ground following and the bar's turn come after the chase camera has moved (it runs
    // at 100), as for the ground targets.
    GroundVehicle() { executionOrder = 200; }

    float MyHealth = 100.0f;  ///< current health; the template sets the starting value
    float speed = 5.0f;       ///< world units per second
    float myReward = 0.0f;    ///< set at start: 1.6 × starting health
    float maxH = 0.0f;        ///< set at start: starting health
    sr::ObjectRef myHp;       ///< this vehicle's health bar (a child)
    sr::ObjectRef ca;         ///< the camera the bar faces
    sr::Vec3 NextPos{0.0f};   ///< current destination
    /// Latest ground probe. Its collider is read only in the frame of the probe.
    sr::RaycastHit hot;

    /// Vehicles within this distance of their destination stand still.
    static constexpr float kStopDistance = 30.0f;

    void start() override;
    void lateUpdate() override;

    /// Applies damage; destroyed when health reaches 0 or below.
    void decrementHealth(float damage);
    /// The destination loop; started once by the vehicle itself.
    sr::Sequence Wander();

    /// True once the destroying hit has landed (the vehicle is on its way back to the pool).
    bool destroyed() const { return destroyed_; }

private:
    void takeStartingHealth();
    bool destroyed_ = false;
    bool healthTaken_ = false;
};
