/*
 * A pickup ends either by its timer or by the player's touch, and the shared taken_ flag lets just
 * one of them act. A touch first looks its kind up among the timed power-ups, then among the
 * stocks. Timed kinds set the manager's current code and start a sequence on the aircraft, while
 * stock kinds raise a counter and refresh its label. A kind found in neither table grants nothing,
 * but the pickup is still used up.
 */
#include "combat/PowerUps.h"

#include <utility>

#include "aircraft/PlaneController.h"
#include "battle/GameManager_S.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/World.h"

namespace {

constexpr std::pair<std::string_view, int> kTimed[] = {{"Electric", 1}, {"ForceField", 2}, {"Speed", 3}};
constexpr std::pair<std::string_view, int> kStock[] = {{"NuclearBomb", 1}, {"SplitBomb", 2}, {"Flares", 3}, {"Health", 4}};

// Returns a reference so the caller's increment changes the manager's own counter. Button 4 takes
// the default branch, so pass only 1 to 4.
int& stockCounter(int button) {
    switch (button) {
        case 1: return GameManager_S::bomb1Num;
        case 2: return GameManager_S::bomb2Num;
        case 3: return GameManager_S::flareNum;
        default: return GameManager_S::HealthNum;
    }
}

}  // namespace

int PowerUps::timedCode(std::string_view kind) {
    for (const auto& [name, code] : kTimed)
        if (kind == name) return code;
    return 0;
}

int PowerUps::stockButton(std::string_view kind) {
    for (const auto& [name, button] : kStock)
        if (kind == name) return button;
    return 0;
}

void PowerUps::start() {
    invoke([this] { DestroyPowerUp(); }, destroyIn);
}

void PowerUps::DestroyPowerUp() {
    if (taken_) return;
    taken_ = true;
    if (GameManager_S* gm = GameManager_S::thisgam.get(); gm && gm->PowerUpSD)
        world().instantiate(*gm->PowerUpSD, transform().position(), sr::identityQuat());
    world().destroy(&gameObject());
}

void PowerUps::onTriggerEnter(sr::Collider& other) {
    sr::GameObject& toucher = other.gameObject();
    // Several colliders of the aircraft may touch in one step: one grant per pickup.
    if (taken_ || !toucher.compareTag("Player")) return;
    taken_ = true;
    // Stops the pending vanish timer, since this pickup now ends here with the taken effect
    // instead.
    cancelInvokes();

    GameManager_S* gm = GameManager_S::thisgam.get();
    if (gm && gm->PowerUpTaken) world().instantiate(*gm->PowerUpTaken, transform().position(), sr::identityQuat());
    if (gm) gm->playSlot(9);

    if (const int code = timedCode(WhoAmI)) {
        // One timed power-up at a time: a second one is used up without effect.
        if (GameManager_S::currentPowerUp == 0) {
            GameManager_S::currentPowerUp = code;
            if (PowerUpParticle)
                world().instantiate(*PowerUpParticle, toucher.transform().position(), sr::identityQuat(), &toucher);
            // The sequence is started on the aircraft's controller, not on this pickup, which is
            // removed below.
            if (sr::GameObject* plane = world().findWithTag("Player"))
                if (auto* pc = plane->getComponent<PlaneController>()) pc->startSequence(pc->PowerDown());
        }
    } else if (const int button = stockButton(WhoAmI)) {
        // For "Flares" the button is 3, so a flareNum of 2 becomes 3 and label 3 shows it.
        int& count = stockCounter(button);
        ++count;
        if (gm) gm->setLuckyLabel(button, count);
    }
    world().destroy(&gameObject());
}
