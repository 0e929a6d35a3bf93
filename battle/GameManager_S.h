#pragma once
// The battle scene's hub. Exactly one lives on the battle scene's manager object, which also
// carries every battle sound emitter. It loads the progress record and places the chosen
// aircraft when the scene starts, holds the battle state every other battle class reads
// (class-level, so it outlives the scene), owns the battle's templates, HUD objects and
// sound slots, switches between the four play modes and resets the HUD for each battle.
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Template.h"
#include "menu/ProgressRecord.h"

namespace sr {
class SoundEmitter;
class UIAnimator;
class UIFillBar;
class UIText;
}  // namespace sr

class GameManager_S : public sr::Behaviour {
public:
    // ---- class-level battle state: lives for the program run, untouched by scene loads ----
    static inline float waterLevelHeight = 0.0f;
    /// 0 playing, 1 paused, 2 defeat, 3 victory; written only by ChangePlayMode.
    static inline int CurrentPlayMode = 0;
    /// 0 none, 1 electric, 2 force field, 3 speed.
    static inline int currentPowerUp = 0;
    /// The one manager of the battle scene; absent outside a battle.
    static inline sr::Ref<GameManager_S> thisgam;
    static inline int bomb1Num = 0;
    static inline int bomb2Num = 0;
    static inline int flareNum = 0;
    static inline int HealthNum = 0;
    static inline int Money = 0;
    static inline int chance = 3;
    static inline std::string startingText = "Amazing Performance!";
    static inline bool AlreadyRevived = false;

    // ---- set by the scene --------------------------------------------------------------
    sr::TemplateRef tempBulletExplodeParticle = nullptr;
    sr::TemplateRef tempTreeDestParticle = nullptr;
    sr::TemplateRef tempBombExplode = nullptr;
    sr::TemplateRef tempMissileBlast = nullptr;
    sr::TemplateRef tempBuildingExplode = nullptr;
    sr::TemplateRef tempVehicleExplode = nullptr;
    sr::TemplateRef flares = nullptr;
    sr::TemplateRef nuclearBlast = nullptr;
    sr::TemplateRef ElectricParticleEff = nullptr;
    sr::TemplateRef PowerUpTaken = nullptr;
    sr::TemplateRef PowerUpEnd = nullptr;
    sr::TemplateRef PowerUpSD = nullptr;
    /// In-play HUD, pause panel, defeat panel, victory panel (further entries stay hidden).
    std::vector<sr::ObjectRef> PlayModeUI;
    sr::Ref<sr::UIAnimator> TransitionAnim;
    std::vector<sr::TemplateRef> PowerUps;
    /// Sound slots 0..9: the emitters on this object, in their order (filled at start-up).
    std::vector<sr::SoundEmitter*> AllSounds;
    sr::Ref<sr::UIFillBar> HealthIndicator;
    sr::Ref<sr::UIFillBar> EnemyIndicator;
    sr::Ref<sr::UIFillBar> FuelIndiicator;
    sr::Ref<sr::UIFillBar> bomb0Indicator;
    sr::Ref<sr::UIText> LevelIndicator;
    sr::Ref<sr::UIText> MoneyIndicator;
    /// An object whose child text shows the retries left.
    sr::ObjectRef chanceIndicator;
    sr::ObjectRef PowerUpIndicator;
    /// Full-screen image whose opacity shows lost health.
    sr::ObjectRef DamageHud;
    sr::TemplateRef healthBar = nullptr;
    /// Bomb-impact predictor; its child carries the target marker.
    sr::ObjectRef TargerIndicator;
    sr::ObjectRef AskForAdPanel;
    /// Special-item buttons, each with a child text: 1 nuclear, 2 split, 3 flares, 4 repair.
    std::vector<sr::ObjectRef> someLuckyButtons;
    /// The battle's copy of the progress record (filled at start-up).
    toSave myDetails;
    std::vector<std::string> loadingTips;
    /// Aircraft templates, indexed like the record's aircraft list.
    std::vector<sr::TemplateRef> Planes;
    /// The aircraft copied into the scene at start-up.
    sr::ObjectRef ActivePlane;

    void awake() override;
    void onEnable() override;
    void onDestroy() override;

    void resetAll();
    void UnlockControls();
    void UpdateMoney(int fValue);
    void ChangePlayMode(int mode);
    /// The victory check; started each time control is handed over.
    sr::Sequence CheckEnemyInScene();
    /// HUD command words.
    void Buttons(const std::string& but);
    /// Special-bomb buttons: 1 nuclear, 2 split.
    void bombButton(int index);

    /// Plays sound slot `slot` from its start; nothing when the slot does not exist.
    void playSlot(int slot);
    /// The template index the aircraft of this record is copied from: SelectedPlane when
    /// Planes has a template there, else 0.
    std::size_t planeIndexFor(const toSave& record) const;

private:
    bool startedUp_ = false;
};
