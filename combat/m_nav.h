#pragma once
// A ground vehicle: drives over the terrain towards its current destination, hugging the
// ground and tilting with its slope, carries a floating health bar, smokes when badly hurt
// and, when destroyed, explodes, pays its reward, may drop a pickup and asks the grid for a
// replacement. Tagged "Enemy" (a target) or "Friendly" (the player's side). Pooled.
#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Math.h"
#include "core/Physics.h"
#include "core/Sequence.h"

class m_nav : public sr::Behaviour {
public:
    float MyHealth = 100.0f;  ///< current health; the template sets the starting value
    float speed = 5.0f;       ///< world units per second
    float myReward = 0.0f;    ///< set at start: 1.6 × starting health
    float maxH = 0.0f;        ///< set at start: starting health
    sr::ObjectRef myHp;       ///< this vehicle's health bar (a child)
    sr::ObjectRef ca;         ///< the camera the bar faces
    sr::Vec3 NextPos{0.0f};   ///< current destination
    sr::RaycastHit hot;       ///< latest ground probe

    /// Applies damage; destroyed when health reaches 0 or below.
    void decrementHealth(float damage);
    /// The destination loop; started once by the vehicle itself.
    sr::Sequence Wander();
};
