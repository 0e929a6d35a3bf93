#pragma once
// The battle's shared state: what the aircraft, its weapons, the targets and the pickups read
// and write while a battle runs. The class-level part (play mode, power-up, item stocks)
// outlives scene loads; the rest lives on the battle scene's manager object, which the scene
// wires (effect templates, the HUD pieces entities update, the play-mode panels, the sound
// slots, the aircraft templates) and which carries the battle's copy of the progress record.
// It switches the play mode (with the panels, time scale and sound that go with it) and keeps
// the battle's entry of the run's list up to date. The battle manager derives from it and
// drives the battle; entities see only this header (with the report's counters, BattleStats),
// never the manager.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/BattleStats.h"
#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Math.h"
#include "core/Template.h"
#include "progress/ProgressRecord.h"

namespace sr {
class GameObject;
class SoundEmitter;
class UIFillBar;
class UIText;
}  // namespace sr

class BattleState : public sr::Behaviour {
public:
    // ---- class-level: lives for the program run, untouched by scene loads ----------------
    /// 0 playing, 1 paused, 2 defeat, 3 victory; written only by ChangePlayMode.
    static inline int CurrentPlayMode = 0;
    /// 0 none, 1 electric, 2 force field, 3 speed.
    static inline int currentPowerUp = 0;
    /// The state of the running battle (its manager); absent outside a battle.
    static inline sr::Ref<BattleState> current;
    /// Special-item stocks, shown on the item buttons.
    static inline int nuclearBombs = 0;
    static inline int splitBombs = 0;
    static inline int flareSalvos = 0;
    static inline int repairKits = 0;
    /// The money shown at the battle's start; the tutorial's rings add to it.
    static inline int Money = 0;
    /// Set by the mission population while it lives: places a replacement after a target is
    /// destroyed. Entities call requestReplacement, which does nothing without one.
    static inline std::function<void()> replacement;

    /// Something the player should see go up. Only the presentation listens (a window's
    /// effects, pop-ups and crash camera); without a listener nothing is even measured, so a
    /// headless battle plays out the same with or without one.
    struct Spectacle {
        enum class Kind {
            BuildingDestroyed,
            VehicleDestroyed,
            AircraftDowned,  ///< an enemy aircraft's wreck hit the ground
            BombBurst,
            PlayerLost,      ///< the player's aircraft, with its cause
        };
        Kind kind = Kind::BuildingDestroyed;
        sr::Vec3 position{0.0f};
        /// World units across what blew up; a bomb's blast radius.
        float size = 1.0f;
        /// Money it paid (0 for a burst or the aircraft).
        int reward = 0;
        /// An "Enemy" target; false for a friendly one lost.
        bool enemy = true;
        /// The aircraft's cause of loss ("terrain", "water", "missile", "bullet", "fuel", ...).
        std::string cause;
        /// The aircraft's velocity as it was lost.
        sr::Vec3 velocity{0.0f};
    };
    static inline std::function<void(const Spectacle&)> spectacleListener;
    /// A building, vehicle or enemy aircraft gone: `what` is measured for the listener.
    static void showDestroyed(Spectacle::Kind kind, const sr::GameObject& what, int reward);
    /// A bomb's burst of `radius` at `position`.
    static void showBurst(const sr::Vec3& position, float radius);
    /// The player's aircraft lost.
    static void showLost(const sr::GameObject& aircraft, const std::string& cause, const sr::Vec3& velocity);
    /// World units across the meshes drawn under `go` (their bounds' widest extent), at least 1.
    static float drawnSize(const sr::GameObject& go);

    // ---- set by the scene --------------------------------------------------------------
    /// In-play HUD, pause panel, defeat panel, victory panel (further entries stay hidden).
    std::vector<sr::ObjectRef> PlayModeUI;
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
    std::vector<sr::TemplateRef> pickups;
    /// Sound slots 0..9: the emitters on this object, in their order (filled at start-up).
    std::vector<sr::SoundEmitter*> AllSounds;
    sr::Ref<sr::UIFillBar> HealthIndicator;
    sr::Ref<sr::UIFillBar> FuelIndicator;
    sr::Ref<sr::UIFillBar> bomb0Indicator;
    sr::Ref<sr::UIText> MoneyIndicator;
    sr::ObjectRef PowerUpIndicator;
    /// Full-screen image whose opacity shows lost health.
    sr::ObjectRef DamageHud;
    sr::TemplateRef healthBar = nullptr;
    /// Bomb-impact predictor; its child carries the target marker.
    sr::ObjectRef TargetIndicator;
    /// Special-item buttons, each with a child text: 1 nuclear, 2 split, 3 flares, 4 repair.
    std::vector<sr::ObjectRef> itemButtons;
    /// The battle's copy of the progress record (filled at start-up).
    ProgressData progress;
    /// Aircraft templates, indexed like the record's aircraft list.
    std::vector<sr::TemplateRef> Planes;
    /// The aircraft copied into the scene at start-up.
    sr::ObjectRef ActivePlane;
    /// A practice flight (the tutorial's lessons): hits cost no money, a restart spends no
    /// retry, and the aircraft is never lost. Where it would be, it starts over from the
    /// level's start point, whole, and onPracticeCrash (when set) is told the cause.
    bool practice = false;
    std::function<void(std::string_view cause)> onPracticeCrash;
    /// Whether the battles count in the player's records (the tutorial's flight does not):
    /// taken, as the manager is made, from countNextInRecords.
    bool countsForRecords = countNextInRecords;
    static inline bool countNextInRecords = true;

    /// Adds fValue to the record's money and shows the new total.
    void UpdateMoney(int fValue);
    /// Plays sound slot `slot` from its start; nothing when the slot does not exist.
    void playSlot(int slot);
    /// Writes `count` followed by "x" on the label of itemButtons[k] (1..4).
    void setItemLabel(int k, int count);
    /// The aircraft's maximum health: upgrade stat 3 of the selected entry of progress.
    float maxPlaneHealth() const;
    /// Switches the play mode: shows PlayModeUI[mode] alone; 0 plays at full speed, 1 pauses
    /// and mutes, 2 and 3 end the battle in defeat or victory, in slow motion, with their sound.
    void ChangePlayMode(int mode);
    /// Asks the mission population for a replacement of a destroyed target.
    static void requestReplacement();

    /// The template index the aircraft of this record is copied from (see planeIndex).
    std::size_t planeIndexFor(const ProgressData& record) const;
    /// The one rule for which aircraft flies, shared by the manager (template) and the
    /// aircraft (stats), so a model never flies with another's stats: SelectedPlane when it
    /// names an entry of the record's aircraft and a template in `planes`, else 0.
    /// Without a template list (no manager, nullptr) only the record's range counts.
    static std::size_t planeIndex(const ProgressData& record, const std::vector<sr::TemplateRef>* planes);

    /// Keeps the current battle's entry of the run's list up to date.
    void update() override;

protected:
    /// The main camera's far clip.
    static void setViewDistance(float distance);
    /// Opens a new entry of the run's battle list (the per-battle counters start over).
    void openBattle();
    /// Gives the current battle its outcome; a later outcome replaces an earlier one (an
    /// aircraft lost after a victory turns it into a defeat).
    void endBattle(const char* outcome, const std::string& cause);
    /// Closes the current battle when it is left; one that is still running gets `outcome`.
    void closeBattle(const char* outcome);
    /// Writes `text` on the first text below `ref` (never its own: a button or a counter may
    /// carry a caption of its own beside the number).
    static void setChildLabel(const sr::ObjectRef& ref, const std::string& text);
    /// The battle copy's money changed outside the battle (the workshop, before the
    /// hand-over): a running battle's money change counts from the new total.
    void restartMoneyCount();
    /// True once the current battle has an outcome (victory or defeat).
    bool battleEnded() const { return battleEnded_; }

private:
    // The current entry of BattleStats::battles, and where it started.
    int battleIndex_ = -1;
    double battleStart_ = 0.0;
    int battleMoney_ = 0;
    bool battleEnded_ = false;
    // How the player's records have this battle so far: 0 not ended, 1 won, 2 lost.
    int recordedOutcome_ = 0;
    /// Puts a battle's end (or its leaving) into the player's records and writes them.
    void recordEnd(const BattleStats::Battle& b, int outcome);
};
