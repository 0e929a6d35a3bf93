#include "mission/BattleManager.h"

#include <array>
#include <string_view>
#include <utility>

#include "aircraft/PlaneController.h"
#include "battle/BattleStats.h"
#include "camera/ChaseCamera.h"
#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "core/App.h"
#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/Render.h"
#include "core/Time.h"
#include "core/UI.h"
#include "core/World.h"
#include "mission/MissionPopulation.h"
#include "progress/ProgressStore.h"
#include "terrain/ChunkGrid.h"

namespace {

// The text on an object itself, or else on its first descendant that has one.
sr::UIText* labelOf(sr::GameObject* go) {
    return go ? go->getComponentInChildren<sr::UIText>(true) : nullptr;
}

std::size_t countTagged(const sr::World& world, std::string_view tag) { return world.findAllWithTag(tag).size(); }

PlaneController* playerAircraft(const sr::World& world) {
    sr::GameObject* plane = world.findWithTag("Player");
    return plane ? plane->getComponent<PlaneController>() : nullptr;
}

}  // namespace

void BattleManager::awake() {
    instance = this;
    current = this;
    // The app may be ended without another frame (a page hidden on a phone): the money this
    // battle's copy holds beyond the file is kept beside the record, in case it never comes
    // back (see ProgressStore::holdInFlight).
    const sr::Ref<BattleManager> self(this);
    suspendHandler_ = sr::App::addSuspendHandler([self] {
        if (const BattleManager* gm = self.get()) ProgressStore::holdBattleMoney(gm->progress.TotalMoney);
    });
}

void BattleManager::onDestroy() {
    sr::App::removeSuspendHandler(suspendHandler_);
    // Left (the menu, another scene): what was held in flight is given up with the battle.
    ProgressStore::dropInFlight();
    // Compared as handles: resolving would look in whichever world is current, which need
    // not be the one being taken down.
    if (instance == sr::Ref<BattleManager>(this)) instance.reset();
    if (current == sr::Ref<BattleState>(this)) current.reset();
}

void BattleManager::onEnable() {
    if (startedUp_) return;
    startedUp_ = true;

    progress = ProgressStore::read();
    placeAircraft();
    AllSounds = gameObject().getComponents<sr::SoundEmitter>();
    currentPowerUp = 0;
    openBattle();
    resetAll();
}

void BattleManager::placeAircraft() {
    const std::size_t index = planeIndexFor(progress);
    if (index >= Planes.size() || !Planes[index]) return;
    ActivePlane = world().instantiate(*Planes[index], sr::Vec3(20.0f, 100.0f, 20.0f), sr::identityQuat());
    // The chase camera and the ground's detail follow the aircraft the battle flies.
    if (sr::GameObject* holder = world().find("cameraHolder"))
        if (auto* cam = holder->getComponent<ChaseCamera>()) cam->pl = ActivePlane;
    if (sr::GameObject* terrain = world().find("TerrainSystem"))
        if (auto* grid = terrain->getComponent<ChunkGrid>()) grid->focus = ActivePlane;
}



void BattleManager::resetAll() {
    invoke([this] { UnlockControls(); }, 2.3f);

    if (sr::Prefs::getInt("Level", 0) == 0) {
        retries = 3;
        repairKits = 1;
    }
    const int counts[] = {nuclearBombs, splitBombs, flareSalvos, repairKits};
    for (std::size_t k = 1; k <= 4 && k < itemButtons.size(); ++k)
        setChildLabel(itemButtons[k], std::to_string(counts[k - 1]) + "x");

    if (LevelIndicator) LevelIndicator->text = "Level - " + std::to_string(sr::Prefs::getInt("Level", 0));
    setChildLabel(chanceIndicator, std::to_string(retries) + "x");
    if (bomb0Indicator) bomb0Indicator->setFraction(1.0f);
    if (AskForAdPanel) AskForAdPanel->setActive(false);
    if (sr::UIText* t = labelOf(world().find("CustomizableText"))) t->text = startingText;

    Money = progress.TotalMoney;
    UpdateMoney(0);
}

void BattleManager::UnlockControls() {
    handingOver_ = false;
    // An aircraft lost between a restart and this hand-over switched to defeat already;
    // playing on without one would leave the player with no panel and nothing to fly.
    if (!world().findWithTag("Player") && !Planes.empty()) {
        if (CurrentPlayMode != 2) ChangePlayMode(2);
        return;
    }
    ChangePlayMode(0);
    startSequence(CheckEnemyInScene());
    setViewDistance(sr::Prefs::getFloat("RenderDistance", 650.0f));
}


sr::Sequence BattleManager::CheckEnemyInScene() {
    co_await sr::WaitForSeconds{3.0f};
    const float baseline = static_cast<float>(countTagged(world(), "Enemy"));
    while (CurrentPlayMode == 0) {
        if (sr::UIFillBar* bar = EnemyIndicator.get()) {
            // With no enemy at the baseline there is nothing to count against: the bar
            // stays empty, and the check goes on all the same.
            const float remaining = static_cast<float>(countTagged(world(), "Enemy"));
            bar->setFraction(baseline > 0.0f ? (baseline - remaining) / baseline : 0.0f);
        }
        co_await sr::WaitForSeconds{3.0f};
        if (!endsByVictoryCheck) continue;
        const bool attack = sr::Prefs::getInt("Playmode", 0) != 0;
        if (attack && countTagged(world(), "Enemy") == 0) {
            // A won battle pays half as much again as its targets did: a battle lost late,
            // after most of its rewards, still pays clearly less than one won.
            const int bonus = BattleStats::moneyEarned / 2;
            UpdateMoney(bonus);
            BattleStats::moneyEarned += bonus;
            ChangePlayMode(3);
            ProgressStore::write(progress);
        } else if (!attack && countTagged(world(), "Friendly") == 0) {
            ChangePlayMode(2);
            endBattle("defeat", "every friendly lost");
            ProgressStore::write(progress);
        }
    }
}

void BattleManager::LoadNextLevel() {
    // The same guard as the commands: a skip, a script or an autopilot asking for the next
    // level while the scene fades out to the menu would stop the fade and leave it black.
    if (leaving_) return;
    sr::Prefs::setInt("Level", sr::Prefs::getInt("Level", 0) + 1);
    StartingTexts();
    startSequence(transitionAnim(1));
}

void BattleManager::StartingTexts() {
    if (loadingTips.empty()) return;
    startingText = loadingTips[static_cast<std::size_t>(sr::Random::range(0, static_cast<int>(loadingTips.size())))];
    if (sr::UIText* t = labelOf(world().find("CustomizableText"))) t->text = startingText;
}

sr::Sequence BattleManager::transitionAnim(int SceneIndex) {
    if (PlayModeUI.size() > 3)
        if (sr::GameObject* victory = PlayModeUI[3].get()) victory->setActive(false);
    sr::Time::setTimeScale(1.0f);

    if (SceneIndex == 0) {
        co_await fadeOutTo(0, "exit");
        co_return;
    }

    closeBattle("restart");
    handingOver_ = true;
    sr::World& w = world();
    // Trees go back to the pool they came from (the new level's trees come out of it);
    // anything else tagged "tree" is destroyed.
    for (sr::GameObject* tree : w.findAllWithTag("tree")) w.despawn(tree);
    clearTargets();
    // This ends the victory check, repairs, flare salvos and this very sequence, which
    // runs on to its end without waiting again. A hand-over still pending from a restart
    // moments ago goes too: two would start two victory checks.
    stopAllSequences();
    cancelInvokes();

    if (sr::GameObject* grid = w.find("TerrainSystem"))
        if (auto* terrain = grid->getComponent<ChunkGrid>()) {
            terrain->reBuildTerrain();
            if (auto* population = grid->getComponent<MissionPopulation>()) population->spawnMission();
        }

    // A lost aircraft no longer exists: it comes back from its template exactly as at
    // start-up, and with it the battle-start state a new aircraft implies (no power-up:
    // its countdown ended with the old aircraft).
    sr::GameObject* plane = w.findWithTag("Player");
    if (!plane) {
        placeAircraft();
        currentPowerUp = 0;
        if (sr::GameObject* indicator = PowerUpIndicator.get()) indicator->setActive(false);
        plane = w.findWithTag("Player");
    }
    if (PlaneController* pc = plane ? plane->getComponent<PlaneController>() : nullptr) pc->StartPlane();

    if (sr::GameObject* holder = w.find("cameraHolder"))
        if (auto* cam = holder->getComponent<ChaseCamera>()) {
            if (plane && !cam->pl) cam->pl = plane;
            cam->ResetonLoad();
        }

    openBattle();
    resetAll();
    if (PlayModeUI.size() > 3)
        if (sr::GameObject* victory = PlayModeUI[3].get()) victory->setActive(false);
}

void BattleManager::refitFromRecord() {
    const std::size_t before = planeIndexFor(progress);
    progress = ProgressStore::read();
    restartMoneyCount();
    Money = progress.TotalMoney;
    UpdateMoney(0);
    sr::World& w = world();
    sr::GameObject* plane = w.findWithTag("Player");
    if (!plane) return;  // a lost aircraft comes back from the record at the restart
    const std::size_t index = planeIndexFor(progress);
    if (index != before) {
        // Another model: it replaces the old one where the battle places aircraft.
        w.destroy(plane);
        plane->setTag("Untagged");
        placeAircraft();
        return;
    }
    if (auto* pc = plane->getComponent<PlaneController>()) {
        if (index < progress.aircraft.size()) pc->aircraftData = progress.aircraft[index];
        pc->StartPlane();
    }
}

sr::Sequence BattleManager::fadeOutTo(int scene, const char* outcome) {
    closeBattle(outcome);
    leaving_ = true;
    // The next scene starts at full speed, whichever panel this one left from.
    sr::Time::setTimeScale(1.0f);
    if (sr::UIAnimator* fade = TransitionAnim.get()) fade->setTrigger("fadeTransition");
    // Real time: the fade must end and the scene load whatever the time scale does
    // meanwhile (the scale was just set to 1, but nothing holds it there).
    co_await sr::WaitForSecondsRealtime{1.0f};
    world().loadScene(scene);
}

void BattleManager::clearTargets() {
    // The rebuild places a whole new population on reshaped ground. What the last battle
    // left standing would stay on top of it, floating or buried, and every restart would
    // add another set: a defend battle would gain a friendly base each time, and a long
    // campaign would pile up vehicles, buildings and their launchers without end. They go
    // back to their pools (with their health bars and launchers) before the new set is
    // drawn. Enemy aircraft stay: the population only tops their number up.
    sr::World& w = world();
    std::vector<sr::GameObject*> targets;
    w.forEachObject([&](sr::GameObject& go) {
        if (go.destroyPending() || go.transform().parent()) return;
        if (go.getComponent<GroundVehicle>() || go.getComponent<GroundTarget>()) targets.push_back(&go);
    });
    for (sr::GameObject* go : targets) w.despawn(go);
}

void BattleManager::runCommand(const std::string& but) {
    playSlot(8);
    // Once the scene is fading out to the menu nothing else may start: a restart now
    // would stop the fade half way and leave the screen black.
    if (leaving_) return;

    using Command = void (*)(BattleManager&);
    static const std::array<std::pair<std::string_view, Command>, 7> commands{{
        {"Restart",
         [](BattleManager& gm) {
             // One press, one restart: the panel stays until the hand-over, 2.3 s later.
             if (gm.restartPending()) return;
             // Practice costs nothing, and a scene of its own (the tutorial) starts over.
             if (gm.practice) {
                 if (gm.restartScene >= 0) gm.startSequence(gm.fadeOutTo(gm.restartScene, "restart"));
                 else gm.startSequence(gm.transitionAnim(1));
                 return;
             }
             // Never refused: with no retry left (or below level 1) it restarts for free.
             if (sr::Prefs::getInt("Level", 0) >= 1 && retries >= 1) {
                 --retries;
                 startingText = "Great";
                 if (sr::UIText* t = labelOf(gm.world().find("CustomizableText"))) t->text = startingText;
             }
             nuclearBombs = splitBombs = flareSalvos = repairKits = 0;
             gm.startSequence(gm.transitionAnim(1));
         }},
        {"Exit", [](BattleManager& gm) { gm.startSequence(gm.transitionAnim(0)); }},
        {"NextLevel",
         [](BattleManager& gm) {
             if (!gm.restartPending()) gm.LoadNextLevel();
         }},
        {"Pause", [](BattleManager& gm) { gm.ChangePlayMode(1); }},
        {"Continue", [](BattleManager& gm) { gm.ChangePlayMode(0); }},
        {"fixPlane",
         [](BattleManager& gm) {
             if (repairKits < 1) return;
             --repairKits;
             gm.setItemLabel(4, repairKits);
             gm.startSequence(gm.IncreasePlaneHealth());
         }},
        {"DeployFlares",
         [](BattleManager& gm) {
             if (flareSalvos < 1) return;
             PlaneController* pc = playerAircraft(gm.world());
             if (!pc) return;  // nothing to fire from: the salvo stays in stock
             --flareSalvos;
             gm.setItemLabel(3, flareSalvos);
             // On the manager, so that a restart in place (which stops its sequences) ends it.
             gm.startSequence(pc->DeployFlares());
         }},
    }};
    for (const auto& [word, run] : commands)
        if (but == word) {
            run(*this);
            return;
        }
}

void BattleManager::bombButton(int index) {
    if (index != 1 && index != 2) return;
    int& count = index == 1 ? nuclearBombs : splitBombs;
    if (count <= 0) return;
    PlaneController* pc = playerAircraft(world());
    if (!pc) return;  // no aircraft to drop it: the bomb stays in stock
    --count;
    setItemLabel(index, count);
    pc->DropABomb(index);
}

sr::Sequence BattleManager::IncreasePlaneHealth() {
    const float maximum = maxPlaneHealth();
    while (PlaneController::Health < maximum) {
        PlaneController::Health += 1.0f;
        // The bar's divisor is 100, not the maximum: a sturdier aircraft overfills it.
        if (sr::UIFillBar* bar = HealthIndicator.get()) bar->setFraction(PlaneController::Health / 100.0f);
        if (sr::GameObject* hud = DamageHud.get())
            if (auto* image = hud->getComponent<sr::UIImage>()) image->color.w = 1.0f - PlaneController::Health / maximum;
        co_await sr::WaitForSeconds{0.1f};
    }
}



