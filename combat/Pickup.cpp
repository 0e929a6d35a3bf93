/*
 * Runs a pickup from its appearance to its one end, either collected or expired. start() schedules
 * DestroyPowerUp(), while a touch by the player cancels that timer and grants the kind; taken_
 * lets only the first of the two act. The kind's name is looked up among the timed power-ups
 * first, then among the stocks, and the result changes the shared counters in BattleState.
 */
#include "combat/Pickup.h"

#include <utility>

#include "battle/BattleState.h"
#include "combat/PlayerAircraft.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/World.h"

namespace {

constexpr std::pair<std::string_view, int> kTimed[] = {{"Electric", 1}, {"ForceField", 2}, {"Speed", 3}};
// These numbers choose both the counter in stockCounter() and the label in setItemLabel(), so all
// three must agree.
constexpr std::pair<std::string_view, int> kStock[] = {{"NuclearBomb", 1}, {"SplitBomb", 2}, {"Flares", 3}, {"Health", 4}};

int& stockCounter(int button) {
    switch (button) {
        case 1: return BattleState::nuclearBombs;
        case 2: return BattleState::splitBombs;
        case 3: return BattleState::flareSalvos;
        default: return BattleState::repairKits;
    }
}

}  // namespace

int Pickup::timedCode(std::string_view kind) {
    for (const auto& [name, code] : kTimed)
        if (kind == name) return code;
    return 0;
}

int Pickup::stockButton(std::string_view kind) {
    for (const auto& [name, button] : kStock)
        if (kind == name) return button;
    return 0;
}

void Pickup::onEnable() { world().registerLive(this); }
void Pickup::onDisable() { world().unregisterLive(this); }

const std::vector<Pickup*>& Pickup::waiting(sr::World& world) { return world.registry<Pickup>(); }

void Pickup::start() {
    // Counted on appearance, so flares that expire uncollected are included.
    if (WhoAmI == "Flares") ++BattleStats::flaresOffered;
    invoke([this] { DestroyPowerUp(); }, destroyIn);
}

void Pickup::DestroyPowerUp() {
    if (taken_) return;
    taken_ = true;
    if (BattleState* gm = BattleState::current.get(); gm && gm->PowerUpSD)
        world().instantiate(*gm->PowerUpSD, transform().position(), sr::identityQuat());
    world().destroy(&gameObject());
}

void Pickup::onTriggerEnter(sr::Collider& other) {
    sr::GameObject& toucher = other.gameObject();
    // Several colliders of the aircraft may touch in one step: one grant per pickup.
    if (taken_ || !toucher.compareTag("Player")) return;
    taken_ = true;
    cancelInvokes();

    BattleState* gm = BattleState::current.get();
    if (gm && gm->PowerUpTaken) world().instantiate(*gm->PowerUpTaken, transform().position(), sr::identityQuat());
    if (gm) gm->playSlot(9);

    // A kind found in neither table gives 0 twice: the pickup is still used up, with sound and
    // effect, but grants nothing.
    if (const int code = timedCode(WhoAmI)) {
        // One timed power-up at a time: a second one is used up without effect.
        if (BattleState::currentPowerUp == 0) {
            // Set before startPowerDown(), which starts the countdown for whichever power-up the
            // battle state holds at that moment.
            BattleState::currentPowerUp = code;
            if (PowerUpParticle)
                world().instantiate(*PowerUpParticle, toucher.transform().position(), sr::identityQuat(), &toucher);
            if (sr::GameObject* plane = world().findWithTag("Player"))
                if (auto* aircraft = plane->getComponent<PlayerAircraft>()) aircraft->startPowerDown();
        }
    } else if (const int button = stockButton(WhoAmI)) {
        int& count = stockCounter(button);
        ++count;
        if (gm) gm->setItemLabel(button, count);
    }
    world().destroy(&gameObject());
}
