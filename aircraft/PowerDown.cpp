// The countdown of a timed power-up. It runs on real time, so pausing the battle or the
// slow motion after it ends neither stretches nor shortens a power-up.
#include "aircraft/PlaneController.h"
#include "battle/BattleState.h"
#include "core/GameObject.h"
#include "core/UI.h"
#include "core/World.h"

namespace {

const char* powerUpName(int kind) {
    switch (kind) {
        case 0: return "Malfunction";
        case 1: return "Super Charged";
        case 2: return "Invincible";
        case 3: return "I AM SPEED...";
        default: return nullptr;
    }
}

sr::GameObject* indicator() {
    BattleState* gm = BattleState::current.get();
    return gm ? gm->PowerUpIndicator.get() : nullptr;
}

sr::UISlider* sliderOf(sr::GameObject* panel) {
    return panel ? panel->getComponentInChildren<sr::UISlider>(true) : nullptr;
}

}  // namespace

sr::Sequence PlaneController::PowerDown() {
    if (sr::GameObject* panel = indicator()) {
        panel->setActive(true);
        if (const char* name = powerUpName(BattleState::currentPowerUp))
            if (auto* label = panel->getComponentInChildren<sr::UIText>(true)) label->text = name;
    }
    for (int j = 100; j > 0; --j) {
        // Looked up at every step: the HUD may be rebuilt or gone by now.
        if (sr::UISlider* slider = sliderOf(indicator())) slider->set(static_cast<float>(j) / 100.0f);
        co_await sr::WaitForSecondsRealtime{0.1f};
    }

    if (sr::GameObject* panel = indicator()) panel->setActive(false);
    BattleState::currentPowerUp = 0;
    if (sr::GameObject* effect = world().findWithTag("PowerUpEffect")) world().destroy(effect);
    if (BattleState* gm = BattleState::current.get(); gm && gm->PowerUpEnd)
        world().instantiate(*gm->PowerUpEnd, transform().position(), sr::identityQuat());
}

void PlaneController::startPowerDown() { startSequence(PowerDown()); }
