#pragma once
// A pickup left by a destroyed target: it waits `destroyIn` seconds of game time and then
// vanishes; flown through by the player's aircraft it grants its kind ("WhoAmI"): one of
// three timed power-ups (only one at a time) or one more of four special-item stocks.
#include <string>
#include <string_view>
#include <vector>

#include "core/Behaviour.h"
#include "core/Template.h"

class Pickup final : public sr::Behaviour {
public:
    std::string WhoAmI;                         ///< the kind, compared exactly
    sr::TemplateRef PowerUpParticle = nullptr;  ///< effect on the aircraft while a timed kind lasts (tag "PowerUpEffect")
    float destroyIn = 10.0f;                    ///< seconds of game time before it vanishes

    void onEnable() override;
    void onDisable() override;
    void start() override;
    /// Every pickup waiting in `world` (live and enabled), in no particular order.
    static const std::vector<Pickup*>& waiting(sr::World& world);
    void onTriggerEnter(sr::Collider& other) override;
    /// Lets an uncollected pickup vanish with the PowerUpSD effect.
    void DestroyPowerUp();

    /// The timed code of a kind (1 "Electric", 2 "ForceField", 3 "Speed"), or 0.
    static int timedCode(std::string_view kind);
    /// The special-item button of a stock kind (1 "NuclearBomb", 2 "SplitBomb", 3 "Flares",
    /// 4 "Health"), or 0.
    static int stockButton(std::string_view kind);

private:
    bool taken_ = false;
};
