#pragma once
// A pickup left by a destroyed target: it waits `destroyIn` seconds of game time and then
// vanishes; flown through by the player's aircraft it grants its kind ("WhoAmI").
#include <string>

#include "core/Behaviour.h"
#include "core/Template.h"

class PowerUps : public sr::Behaviour {
public:
    std::string WhoAmI;                         ///< the kind, compared exactly
    sr::TemplateRef PowerUpParticle = nullptr;  ///< effect on the aircraft while a timed kind lasts
    float destroyIn = 10.0f;                    ///< seconds of game time before it vanishes

    void start() override;
    void onTriggerEnter(sr::Collider& other) override;
    /// Lets an uncollected pickup vanish with the PowerUpSD effect.
    void DestroyPowerUp();
};
