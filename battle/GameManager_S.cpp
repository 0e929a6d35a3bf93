#include "battle/GameManager_S.h"

#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Render.h"
#include "core/Time.h"
#include "core/UI.h"
#include "core/World.h"
#include "menu/StartMenuWorkshop.h"

namespace {

// The text on an object itself, or else on its first descendant that has one.
sr::UIText* labelOf(sr::GameObject* go) {
    return go ? go->getComponentInChildren<sr::UIText>(true) : nullptr;
}

// The child text label of a HUD object: the first text below it, never its own (a button
// or a counter may carry a caption of its own beside the number).
sr::UIText* childLabelOf(sr::GameObject* go) {
    if (!go) return nullptr;
    for (sr::Transform* child : go->transform().children())
        if (auto* t = child->gameObject().getComponentInChildren<sr::UIText>(true)) return t;
    return nullptr;
}

void setChildLabel(const sr::ObjectRef& ref, const std::string& text) {
    if (sr::UIText* t = childLabelOf(ref.get())) t->text = text;
}

void setViewDistance(float distance) {
    if (sr::Camera* cam = sr::Camera::main()) cam->farClip = distance;
}

}  // namespace

void GameManager_S::awake() { thisgam = this; }

void GameManager_S::onDestroy() {
    // Compared as handles: resolving would look in whichever world is current, which need
    // not be the one being taken down.
    if (thisgam == sr::Ref<GameManager_S>(this)) thisgam.reset();
}

void GameManager_S::onEnable() {
    if (startedUp_) return;
    startedUp_ = true;

    myDetails = StartMenuWorkshop::ReadFromJSON();

    const std::size_t index = planeIndexFor(myDetails);
    if (index < Planes.size() && Planes[index])
        ActivePlane = world().instantiate(*Planes[index], sr::Vec3(20.0f, 100.0f, 20.0f), sr::identityQuat());

    AllSounds = gameObject().getComponents<sr::SoundEmitter>();
    currentPowerUp = 0;
    resetAll();
}

std::size_t GameManager_S::planeIndexFor(const toSave& record) const {
    // A record from a build with more aircraft than this scene has templates must still fly:
    // an aircraft without a template falls back to the first one.
    const int selected = record.SelectedPlane;
    if (selected >= 0 && static_cast<std::size_t>(selected) < Planes.size() && Planes[static_cast<std::size_t>(selected)])
        return static_cast<std::size_t>(selected);
    return 0;
}

void GameManager_S::resetAll() {
    invoke([this] { UnlockControls(); }, 2.3f);

    if (sr::Prefs::getInt("Level", 0) == 0) {
        chance = 3;
        HealthNum = 1;
    }
    const int counts[] = {bomb1Num, bomb2Num, flareNum, HealthNum};
    for (std::size_t k = 1; k <= 4 && k < someLuckyButtons.size(); ++k)
        setChildLabel(someLuckyButtons[k], std::to_string(counts[k - 1]) + "x");

    if (LevelIndicator) LevelIndicator->text = "Level - " + std::to_string(sr::Prefs::getInt("Level", 0));
    setChildLabel(chanceIndicator, std::to_string(chance) + "x");
    if (bomb0Indicator) bomb0Indicator->setFraction(1.0f);
    if (AskForAdPanel) AskForAdPanel->setActive(false);
    if (sr::UIText* t = labelOf(world().find("CustomizableText"))) t->text = startingText;

    Money = myDetails.TotalMoney;
    UpdateMoney(0);
}

void GameManager_S::UnlockControls() {
    ChangePlayMode(0);
    startSequence(CheckEnemyInScene());
    setViewDistance(sr::Prefs::getFloat("RenderDistance", 650.0f));
}

void GameManager_S::UpdateMoney(int fValue) {
    myDetails.TotalMoney += fValue;
    if (MoneyIndicator) MoneyIndicator->text = std::to_string(myDetails.TotalMoney);
}

void GameManager_S::ChangePlayMode(int mode) {
    CurrentPlayMode = mode;
    for (std::size_t i = 0; i < PlayModeUI.size(); ++i)
        if (sr::GameObject* panel = PlayModeUI[i].get()) panel->setActive(static_cast<int>(i) == mode);

    sr::World& w = world();
    w.masterVolume = sr::Prefs::getFloat("SFX", 1.0f);
    switch (mode) {
        case 0:
            sr::Time::setTimeScale(1.0f);
            setViewDistance(sr::Prefs::getFloat("RenderDistance", 850.0f));
            break;
        case 1:
            w.masterVolume = 0.0f;
            sr::Time::setTimeScale(0.0f);
            setViewDistance(2000.0f);
            break;
        case 2:
            playSlot(7);
            sr::Time::setTimeScale(0.2f);
            setViewDistance(2000.0f);
            break;
        case 3:
            playSlot(6);
            sr::Time::setTimeScale(0.2f);
            setViewDistance(2000.0f);
            break;
        default:
            break;
    }
}

sr::Sequence GameManager_S::CheckEnemyInScene() {
    // Stub: the victory check (count "Enemy"/"Friendly" every 3 s, victory or defeat, write
    // the record) lands with the level-progression work. It ends at once for now.
    co_return;
}

void GameManager_S::Buttons(const std::string& but) {
    // The seed of the in-battle command table: every word clicks, and only the pause pair
    // acts so far. "Restart", "Exit", "NextLevel", "fixPlane" and "DeployFlares" join it with
    // the command work.
    playSlot(8);
    if (but == "Pause") ChangePlayMode(1);
    else if (but == "Continue") ChangePlayMode(0);
}

void GameManager_S::bombButton(int /*index*/) {
    // Stub: dropping the held nuclear and split bombs lands with the command work.
}

void GameManager_S::playSlot(int slot) {
    if (slot >= 0 && static_cast<std::size_t>(slot) < AllSounds.size() && AllSounds[static_cast<std::size_t>(slot)])
        AllSounds[static_cast<std::size_t>(slot)]->play();
}
