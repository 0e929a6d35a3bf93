#pragma once
// The split bomb's carrier: two seconds of game time after its release it breaks up with a
// flash into NoOfBomb sub-bombs sprayed around it, and is gone.
#include "core/Behaviour.h"
#include "core/Template.h"

class CarpetBomb final : public sr::Behaviour {
public:
    sr::TemplateRef bombToSpawn = nullptr;  ///< one sub-bomb (carries `Bomb`)
    int NoOfBomb = 7;

    void start() override;
    /// The break-up: the flash, the sub-bombs with their spray, then the carrier goes.
    void spawns();
};
