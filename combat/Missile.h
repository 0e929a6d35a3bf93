#pragma once
// A homing anti-aircraft missile: flies at a constant speed along its nose, turns towards the
// player's aircraft by a limited angle each physics step, and explodes on the aircraft, a
// friendly ground target, the terrain or a flare, when its fuel runs out, or as soon as the
// battle leaves the playing state. Its blast damages enemy objects like a small bomb.
#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Physics.h"

#include <vector>

namespace sr {
class World;
}

class Missile final : public sr::Behaviour {
public:
    float speed = 100.0f;      ///< replaced at start: speed upgrade of aircraft 0 + 1300
    float turnSpeed = 20.0f;   ///< largest turn per physics step, degrees
    float Damage = 20.0f;      ///< base damage of a hit (3 × the battle's level is added)
    sr::Ref<sr::RigidBody> m_rb;
    /// Fuel time in seconds, read at start. The same at every level: a missile that lives
    /// longer at high levels could circle back forever and could not be outrun.
    float timeOfFlight = 10.0f;

    /// Radius of the missile's blast.
    static constexpr float kBlastRadius = 15.0f;

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void fixedUpdate() override;
    void onTriggerEnter(sr::Collider& other) override;

    /// Explodes the missile: children detached, effect, sound slot 1, blast, removed.
    void boom();
    /// Scheduled at start, timeOfFlight seconds of game time later.
    void FuelOver();

    /// True once it has exploded (it is removed at the end of the frame).
    bool exploded() const { return gone_; }
    /// True once it has hit the player's aircraft.
    bool hitPlayer() const { return hitPlayer_; }

    /// Every missile in flight in `world` (live and enabled), in no particular order: the
    /// warning display and the autopilot look here instead of walking every object.
    static const std::vector<Missile*>& inFlight(sr::World& world);

    /// The flight speed factor from a record: speed upgrade of its first aircraft + 1300.
    static float speedFromRecord(const struct ProgressData& record);

private:
    sr::GameObject* player();
    sr::ObjectRef player_;  // the object tagged "Player", found again whenever it is gone
    bool gone_ = false;
    bool hitPlayer_ = false;
};
