#pragma once
// An enemy aircraft: dormant until the player comes near, then chases the player; damaged
// only by blasts; loses control when its health runs out and explodes where the wreck
// touches the terrain.
#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Physics.h"

class EnemyAircraft final : public sr::Behaviour {
public:
    // The bar turns to the camera after the chase camera has moved (it runs at 100).
    EnemyAircraft() { executionOrder = 200; }

    float speed = 100.0f;     ///< world units per second (a level bonus is added)
    float turnSpeed = 20.0f;  ///< largest turn per frame, degrees
    float Health = 200.0f;    ///< current health; the template sets the starting value
    float maxH = 0.0f;        ///< set at start
    sr::Ref<sr::RigidBody> m_rb;
    sr::ObjectRef pl;         ///< the target: the object tagged "Player" at start
    sr::ObjectRef myHp;       ///< this aircraft's health bar (a child)
    sr::ObjectRef ca;         ///< the camera the bar faces
    bool engaged = false;       ///< set once the target came within 200 units
    bool alive = true;        ///< cleared when health reaches 0

    /// Distance at which a dormant aircraft wakes, and within which it hovers facing the player.
    static constexpr float kWakeDistance = 200.0f;
    static constexpr float kHoverDistance = 100.0f;
    /// Fixed reward of a downed aircraft and the radius of its crash crater.
    static constexpr int kReward = 700;
    static constexpr int kCraterRadius = 18;

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onTriggerEnter(sr::Collider& other) override;

    void TakeDamage(float damage);

private:
    void takeStartingHealth();
    bool healthTaken_ = false;
    bool crashed_ = false;
    /// What a wreck lies on (a building, a vehicle, the water); when it goes, the wreck falls on.
    sr::ObjectRef restingOn_;
};
