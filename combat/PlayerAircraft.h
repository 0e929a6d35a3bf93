#pragma once
// The player's aircraft as enemy fire and pickups see it: what a shell, a missile or a pickup
// may do to it. The aircraft implements it, so combat needs nothing else of the aircraft, and
// the aircraft, which drops combat's bombs, stands above combat.
#include <string_view>

class PlayerAircraft {
public:
    /// Takes `damage` off the aircraft's health; `cause` names the loss if the hit ends the flight.
    virtual void DecrementHealth(float damage, std::string_view cause) = 0;
    /// Starts the countdown of the timed power-up the battle state holds now.
    virtual void startPowerDown() = 0;

protected:
    ~PlayerAircraft() = default;
};
