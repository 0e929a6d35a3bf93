#include "combat/PowerUps.h"

#include "battle/GameManager_S.h"
#include "core/GameObject.h"
#include "core/World.h"

void PowerUps::start() {
    invoke([this] { DestroyPowerUp(); }, destroyIn);
}

void PowerUps::DestroyPowerUp() {
    if (GameManager_S* gm = GameManager_S::thisgam.get(); gm && gm->PowerUpSD)
        world().instantiate(*gm->PowerUpSD, transform().position(), sr::identityQuat());
    world().destroy(&gameObject());
}

// Placeholder: collecting a pickup comes with the power-up work.
void PowerUps::onTriggerEnter(sr::Collider& /*other*/) {}
