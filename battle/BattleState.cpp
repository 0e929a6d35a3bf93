#include "battle/BattleState.h"

#include <string>

#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/UI.h"

void BattleState::setChildLabel(const sr::ObjectRef& ref, const std::string& text) {
    sr::GameObject* go = ref.get();
    if (!go) return;
    for (sr::Transform* child : go->transform().children())
        if (auto* t = child->gameObject().getComponentInChildren<sr::UIText>(true)) {
            t->text = text;
            return;
        }
}

void BattleState::requestReplacement() {
    if (replacement) replacement();
}

std::size_t BattleState::planeIndexFor(const ProgressData& record) const { return planeIndex(record, &Planes); }

std::size_t BattleState::planeIndex(const ProgressData& record, const std::vector<sr::TemplateRef>* planes) {
    // A record from a build with more aircraft than this scene has templates (or a hand-
    // edited one) must still fly: anything either side lacks falls back to the first aircraft.
    const int selected = record.SelectedPlane;
    if (selected < 0) return 0;
    const auto index = static_cast<std::size_t>(selected);
    if (index >= record.aircraft.size()) return 0;
    if (planes && (index >= planes->size() || !(*planes)[index])) return 0;
    return index;
}

void BattleState::UpdateMoney(int fValue) {
    progress.TotalMoney += fValue;
    if (MoneyIndicator) MoneyIndicator->text = std::to_string(progress.TotalMoney);
}

void BattleState::setItemLabel(int k, int count) {
    if (k >= 1 && static_cast<std::size_t>(k) < itemButtons.size())
        setChildLabel(itemButtons[static_cast<std::size_t>(k)], std::to_string(count) + "x");
}

float BattleState::maxPlaneHealth() const {
    const std::size_t index = planeIndexFor(progress);
    if (index >= progress.aircraft.size() || progress.aircraft[index].upgrades.size() <= 3) return 100.0f;
    return static_cast<float>(ProgressRecord::statValue(progress.aircraft[index].upgrades[3]));
}

void BattleState::playSlot(int slot) {
    if (slot >= 0 && static_cast<std::size_t>(slot) < AllSounds.size() && AllSounds[static_cast<std::size_t>(slot)])
        AllSounds[static_cast<std::size_t>(slot)]->play();
}
