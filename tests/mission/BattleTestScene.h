#pragma once
// A small battle scene for tests: the camera rig with the main camera, the predictor, the
// HUD objects the manager writes, ten sound slots and the manager with two aircraft
// templates. Faster and easier to read than the full content scene, and built the same way
// (the manager is wired while its object is off). Class-level battle state is reset first.
#include <string>
#include <vector>

#include "aircraft/PlaneController.h"
#include "battle/BattleStats.h"
#include "camera/ChaseCamera.h"
#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Render.h"
#include "core/Time.h"
#include "core/UI.h"
#include "core/World.h"
#include "mission/BattleManager.h"
#include "mission/MissionPopulation.h"

namespace sr::test {

/// Aircraft templates "PlaneA" and "PlaneB": a root tagged "Player" with a body, an engine
/// sound, a smoke emitter and the controller, as the content templates have.
inline const Template& testPlane(int i) {
    static const std::vector<Template> planes = [] {
        std::vector<Template> v(2);
        for (int k = 0; k < 2; ++k) {
            v[static_cast<std::size_t>(k)].name = k == 0 ? "PlaneA" : "PlaneB";
            v[static_cast<std::size_t>(k)].tag = "Player";
            v[static_cast<std::size_t>(k)].build = [](GameObject& go) {
                go.addComponent<RigidBody>();
                auto* col = go.addComponent<SphereCollider>();
                col->setTrigger(true);
                go.addComponent<SoundEmitter>();
                go.addComponent<ParticleEmitter>()->playOnAwake = false;
                go.addComponent<PlaneController>();
            };
        }
        return v;
    }();
    return planes[static_cast<std::size_t>(i)];
}

/// Puts the class-level battle state back to its program-start values.
inline void resetBattleState() {
    MissionPopulation::waterLevelHeight = 0.0f;
    BattleManager::CurrentPlayMode = 0;
    BattleManager::currentPowerUp = 0;
    BattleManager::nuclearBombs = 0;
    BattleManager::splitBombs = 0;
    BattleManager::flareSalvos = 0;
    BattleManager::repairKits = 0;
    BattleManager::Money = 0;
    BattleManager::retries = 3;
    BattleManager::startingText = "Amazing Performance!";
    PlaneController::Health = 100.0f;
    BattleStats::resetScene();
    BattleStats::battles.clear();
}

struct BattleTestScene {
    BattleManager* gm = nullptr;
    ChaseCamera* rig = nullptr;
    GameObject* holder = nullptr;
    GameObject* cam = nullptr;
    GameObject* predictor = nullptr;
    std::vector<GameObject*> panels;
    std::vector<SoundEmitter*> slots;
    std::vector<UIText*> luckyLabels;  ///< labels of itemButtons[0..4]
    UIText* chanceLabel = nullptr;
    UIText* startMessage = nullptr;
    GameObject* askForAd = nullptr;
    GameObject* powerUp = nullptr;     ///< PowerUpIndicator: a name label and a slider
    UIText* powerUpName = nullptr;
    UISlider* powerUpTime = nullptr;
    UIImage* damage = nullptr;         ///< the DamageHud image
    UIAnimator* fade = nullptr;        ///< TransitionAnim
    /// A friendly base: a defend battle (the default kind) is lost once no friendly is left,
    /// so without it every test battle would end at the first victory check.
    GameObject* base = nullptr;

    /// The text the manager shows on itemButtons[k].
    std::string lucky(int k) const { return luckyLabels[static_cast<std::size_t>(k)]->text; }
    PlaneController* plane() const {
        GameObject* p = gm->ActivePlane.get();
        return p ? p->getComponent<PlaneController>() : nullptr;
    }
    SoundEmitter* slot(int i) const { return slots[static_cast<std::size_t>(i)]; }
};

/// Builds the scene into `world`. `planes` become BattleManager::Planes (nullptr allowed).
inline BattleTestScene buildBattleTestScene(World& world, std::vector<TemplateRef> planes = {&testPlane(0),
                                                                                             &testPlane(1)}) {
    BattleTestScene s;
    s.holder = world.create("cameraHolder");
    s.cam = world.createChild(*s.holder, "Main Camera");
    s.cam->setTag("MainCamera");
    s.cam->transform().setLocalPosition(Vec3(0.0f, 15.0f, -50.0f));
    s.cam->transform().setLocalEulerAngles(Vec3(18.0f, 0.0f, 0.0f));
    s.cam->addComponent<Camera>()->fieldOfView = 40.0f;
    s.cam->addComponent<CameraShake>();
    s.rig = s.holder->addComponent<ChaseCamera>();
    s.rig->ca = s.cam;

    s.predictor = world.create("TargerIndicator");

    auto text = [&](GameObject* parent, const std::string& name) {
        GameObject* go = parent ? world.createChild(*parent, name) : world.create(name);
        return go->addComponent<UIText>();
    };
    for (int i = 0; i < 4; ++i) s.panels.push_back(world.create("Panel" + std::to_string(i)));
    for (int i = 1; i < 4; ++i) s.panels[static_cast<std::size_t>(i)]->setActive(false);
    GameObject* hud = s.panels[0];
    std::vector<GameObject*> lucky;
    for (int k = 0; k < 5; ++k) {
        GameObject* button = world.createChild(*hud, "Lucky" + std::to_string(k));
        button->addComponent<UIButton>();
        s.luckyLabels.push_back(text(button, "Count"));
        lucky.push_back(button);
    }
    GameObject* retries = world.createChild(*hud, "chanceIndicator");
    s.chanceLabel = text(retries, "Count");
    // Outside the in-play panel, as in the game: a restart from a panel must find it.
    s.startMessage = text(nullptr, "CustomizableText");
    s.askForAd = world.createChild(*hud, "AskForAdPanel");
    s.powerUp = world.createChild(*hud, "PowerUpIndicator");
    s.powerUpName = text(s.powerUp, "Name");
    s.powerUpTime = world.createChild(*s.powerUp, "Time")->addComponent<UISlider>();
    s.powerUp->setActive(false);
    GameObject* damage = world.createChild(*hud, "DamageHud");
    s.damage = damage->addComponent<UIImage>();
    s.damage->color = Vec4(1.0f, 0.0f, 0.0f, 0.0f);
    s.fade = world.create("TransitionAnim")->addComponent<UIAnimator>();

    s.base = world.create("Base");
    s.base->setTag("Friendly");

    GameObject* managerObject = world.create("GameManager");
    managerObject->setActive(false);
    for (int i = 0; i < 10; ++i) s.slots.push_back(managerObject->addComponent<SoundEmitter>());
    s.gm = managerObject->addComponent<BattleManager>();
    for (GameObject* p : s.panels) s.gm->PlayModeUI.push_back(p);
    auto bar = [&](const std::string& name) { return world.createChild(*hud, name)->addComponent<UIFillBar>(); };
    s.gm->HealthIndicator = bar("HealthIndicator");
    s.gm->EnemyIndicator = bar("EnemyIndicator");
    s.gm->FuelIndicator = bar("FuelIndiicator");
    s.gm->bomb0Indicator = bar("bomb0Indicator");
    s.gm->LevelIndicator = text(hud, "LevelIndicator");
    s.gm->MoneyIndicator = text(hud, "MoneyIndicator");
    s.gm->chanceIndicator = retries;
    s.gm->TargetIndicator = s.predictor;
    s.gm->AskForAdPanel = s.askForAd;
    s.gm->PowerUpIndicator = s.powerUp;
    s.gm->DamageHud = damage;
    s.gm->TransitionAnim = s.fade;
    for (GameObject* b : lucky) s.gm->itemButtons.push_back(b);
    s.gm->Planes = std::move(planes);
    managerObject->setActive(true);
    return s;
}

}  // namespace sr::test
