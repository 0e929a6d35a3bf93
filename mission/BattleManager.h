#pragma once
// The battle scene's hub. Exactly one lives on the battle scene's manager object, which also
// carries every battle sound emitter. It loads the progress record and places the chosen
// aircraft when the scene starts and resets the HUD for each battle. It decides how a battle
// ends (the victory check), moves the game on (next level, restart in place, back to the start
// menu) and runs the HUD's commands. The state entities share, the play modes and the run's
// list of battles live in its base, BattleState; the manager stands above the entities it
// creates and drives.
#include <string>
#include <vector>

#include "battle/BattleState.h"
#include "core/Handle.h"
#include "core/Template.h"

namespace sr {
class UIAnimator;
class UIFillBar;
class UIText;
}  // namespace sr

class BattleManager final : public BattleState {
public:
    // ---- class-level: lives for the program run, untouched by scene loads ----------------
    /// The one manager of the battle scene; absent outside a battle.
    static inline sr::Ref<BattleManager> instance;
    static inline int retries = 3;
    static inline std::string startingText = "Amazing Performance!";
    static inline bool AlreadyRevived = false;

    // ---- set by the scene --------------------------------------------------------------
    sr::Ref<sr::UIAnimator> TransitionAnim;
    sr::Ref<sr::UIFillBar> EnemyIndicator;
    sr::Ref<sr::UIText> LevelIndicator;
    /// An object whose child text shows the retries left.
    sr::ObjectRef chanceIndicator;
    sr::ObjectRef AskForAdPanel;
    std::vector<std::string> loadingTips;
    /// When false the victory check only counts (the tutorial's script ends its battle instead).
    bool endsByVictoryCheck = true;
    /// In a practice flight, the scene a restart fades out to and loads (the tutorial starts
    /// over); -1 restarts in place.
    int restartScene = -1;

    void awake() override;
    void onEnable() override;
    void onDestroy() override;

    void resetAll();
    void UnlockControls();
    /// The victory check; started each time control is handed over. Every 3 s of game time
    /// it updates the enemy bar and ends the battle by the battle kind ("Playmode").
    sr::Sequence CheckEnemyInScene();
    /// "Level" + 1, a new start tip, then the restart in place. Nothing once leaving().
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

    /// Between battles (on the end panel, or before the hand-over): takes the stored record,
    /// which the workshop may have changed, as the battle's copy and fits the aircraft to it:
    /// the upgrade levels bought, or the newly selected aircraft in place of the old one.
    void refitFromRecord();

    /// "Exit" was pressed (or a practice restart): the scene is fading out and takes no more
    /// commands.
    bool leaving() const { return leaving_; }

private:
    /// Closes the battle with `outcome`, fades out for 1 s of real time and loads `scene`;
    /// from its first step on the manager is leaving().
    sr::Sequence fadeOutTo(int scene, const char* outcome);
    /// Copies the selected aircraft's template into the scene as start-up does.
    void placeAircraft();
    /// Sends the buildings and vehicles still standing (either side) back to their pools
    /// before a restart in place repopulates the ground.
    void clearTargets();

    bool startedUp_ = false;
    int suspendHandler_ = 0;  ///< App::addSuspendHandler id
    bool leaving_ = false;
    /// A restart in place (or the next level) has begun and control is not handed back
    /// yet: the panel it was pressed on still shows, and another press must not restart
    /// again (a second retry spent, a level skipped).
    bool handingOver_ = false;
    /// The restart's new battle is still waiting for control (and has not been lost
    /// meanwhile, which shows a new panel to press).
    bool restartPending() const { return handingOver_ && !battleEnded(); }
};
