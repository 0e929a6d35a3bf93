#pragma once
// The battle scene's hub. Exactly one lives on the battle scene's manager object, which also
// carries every battle sound emitter. It loads the progress record and places the chosen
// aircraft when the scene starts, holds the battle state every other battle class reads
// (class-level, so it outlives the scene), owns the battle's templates, HUD objects and
// sound slots, switches between the four play modes and resets the HUD for each battle.
// It also decides how a battle ends (the victory check), moves the game on (next level,
// restart in place, back to the start menu), runs the HUD's commands and keeps the run's
// list of battles for the report.
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Template.h"
#include "progress/ProgressRecord.h"

namespace sr {
class SoundEmitter;
class UIAnimator;
class UIFillBar;
class UIText;
}  // namespace sr

class BattleManager : public sr::Behaviour {
public:
    // ---- class-level battle state: lives for the program run, untouched by scene loads ----
    static inline float waterLevelHeight = 0.0f;
    /// 0 playing, 1 paused, 2 defeat, 3 victory; written only by ChangePlayMode.
    static inline int CurrentPlayMode = 0;
    /// 0 none, 1 electric, 2 force field, 3 speed.
    static inline int currentPowerUp = 0;
    /// The one manager of the battle scene; absent outside a battle.
    static inline sr::Ref<BattleManager> instance;
    static inline int nuclearBombs = 0;
    static inline int splitBombs = 0;
    static inline int flareSalvos = 0;
    static inline int repairKits = 0;
    static inline int Money = 0;
    static inline int retries = 3;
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
    std::vector<sr::TemplateRef> pickups;
    /// Sound slots 0..9: the emitters on this object, in their order (filled at start-up).
    std::vector<sr::SoundEmitter*> AllSounds;
    sr::Ref<sr::UIFillBar> HealthIndicator;
    sr::Ref<sr::UIFillBar> EnemyIndicator;
    sr::Ref<sr::UIFillBar> FuelIndicator;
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
    sr::ObjectRef TargetIndicator;
    sr::ObjectRef AskForAdPanel;
    /// Special-item buttons, each with a child text: 1 nuclear, 2 split, 3 flares, 4 repair.
    std::vector<sr::ObjectRef> itemButtons;
    /// The battle's copy of the progress record (filled at start-up).
    ProgressData progress;
    std::vector<std::string> loadingTips;
    /// Aircraft templates, indexed like the record's aircraft list.
    std::vector<sr::TemplateRef> Planes;
    /// The aircraft copied into the scene at start-up.
    sr::ObjectRef ActivePlane;
    /// When false the victory check only counts (the tutorial's script ends its battle instead).
    bool endsByVictoryCheck = true;

    void awake() override;
    void onEnable() override;
    void onDestroy() override;

    void resetAll();
    void UnlockControls();
    void UpdateMoney(int fValue);
    void ChangePlayMode(int mode);
    /// The victory check; started each time control is handed over. Every 3 s of game time
    /// it updates the enemy bar and ends the battle by the battle kind ("Playmode").
    sr::Sequence CheckEnemyInScene();
    /// "Level" + 1, a new start tip, then the restart in place.
    void LoadNextLevel();
    /// Picks the start message for the next level from loadingTips.
    void StartingTexts();
    /// 0: fade and load the start menu (scene 0); any other value: clear the buildings and
    /// vehicles still standing, rebuild the terrain and restart the aircraft in place,
    /// recreating it first when it was lost.
    sr::Sequence transitionAnim(int SceneIndex);
    /// HUD command words, matched exactly; every word clicks (sound slot 8).
    void runCommand(const std::string& but);
    /// Special-bomb buttons: 1 nuclear, 2 split.
    void bombButton(int index);
    /// The repair: +1 health every 0.1 s of game time up to the aircraft's maximum.
    sr::Sequence IncreasePlaneHealth();

    /// Writes `count` followed by "x" on the label of itemButtons[k] (1..4).
    void setItemLabel(int k, int count);
    /// The aircraft's maximum health: upgrade stat 3 of the selected entry of progress.
    float maxPlaneHealth() const;
    /// "Exit" was pressed: the scene is fading out and takes no more commands.
    bool leaving() const { return leaving_; }

    /// Plays sound slot `slot` from its start; nothing when the slot does not exist.
    void playSlot(int slot);
    /// The template index the aircraft of this record is copied from (see planeIndex).
    std::size_t planeIndexFor(const ProgressData& record) const;
    /// The one rule for which aircraft flies, shared by the manager (template) and the
    /// aircraft (stats), so a model never flies with another's stats: SelectedPlane when it
    /// names an entry of the record's aircraft and a template in `planes`, else 0.
    /// Without a template list (no manager, nullptr) only the record's range counts.
    static std::size_t planeIndex(const ProgressData& record, const std::vector<sr::TemplateRef>* planes);

    /// Keeps the current battle's entry of the run's list up to date.
    void update() override;

private:
    /// Copies the selected aircraft's template into the scene as start-up does.
    void placeAircraft();
    /// Sends the buildings and vehicles still standing (either side) back to their pools
    /// before a restart in place repopulates the ground.
    void clearTargets();
    /// Opens a new entry of the run's battle list (the per-battle counters start over).
    void openBattle();
    /// Gives the current battle its outcome; a later outcome replaces an earlier one (an
    /// aircraft lost after a victory turns it into a defeat).
    void endBattle(const char* outcome, const std::string& cause);
    /// Closes the current battle when it is left; one that is still running gets `outcome`.
    void closeBattle(const char* outcome);

    bool startedUp_ = false;
    bool leaving_ = false;
    // The current entry of BattleStats::battles, and where it started.
    int battleIndex_ = -1;
    double battleStart_ = 0.0;
    int battleMoney_ = 0;
    bool battleEnded_ = false;
};
