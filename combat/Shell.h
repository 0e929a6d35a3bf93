#pragma once
// A short-lived projectile fired by a launcher: one push along its nose when it starts, one
// second of life, and damage to the player's aircraft, ground vehicles of either side and
// friendly ground targets it touches.
#include "core/Behaviour.h"

class Shell final : public sr::Behaviour {
public:
    float Damage = 5.0f;  ///< base damage of a hit (3 × the battle's level is added)

    /// Seconds of game time a bullet lives.
    static constexpr float kLifetime = 1.0f;
    /// Speed of a bullet at `level`, world units per second: (600 × level + 5000) × step.
    static float muzzleSpeed(int level, float fixedStep);

    void start() override;
    void onTriggerEnter(sr::Collider& other) override;
    /// Ends the bullet with its impact effect and sound.
    void DestroyShell();

private:
    bool gone_ = false;
};
