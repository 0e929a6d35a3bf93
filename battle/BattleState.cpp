/*
 * Keeps the books of a battle and applies what its play mode changes. openBattle adds an entry to
 * BattleStats::battles, update refreshes it until an outcome is set, ChangePlayMode hands defeat
 * or victory to endBattle, and closeBattle lets go of the entry. They share battleIndex_, where -1
 * means no entry is open, and measure time and money from the marks openBattle took. recordEnd
 * passes the result on to the player's records. The show functions only send news out, through
 * spectacleListener.
 */
#include "battle/BattleState.h"

#include <algorithm>
#include <string>

#include "battle/BattleStats.h"
#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Render.h"
#include "core/Saturating.h"
#include "core/Time.h"
#include "core/UI.h"
#include "core/World.h"

// A dead reference, or an object with no text below it, leaves everything unchanged.
void BattleState::setChildLabel(const sr::ObjectRef& ref, const std::string& text) {
    sr::GameObject* go = ref.get();
    if (!go) return;
    for (sr::Transform* child : go->transform().children())
        if (auto* t = child->gameObject().getComponentInChildren<sr::UIText>(true)) {
            t->text = text;
            return;
        }
}

void BattleState::setViewDistance(float distance) {
    if (sr::Camera* cam = sr::Camera::main()) cam->farClip = distance;
}

void BattleState::requestReplacement() {
    // Calling an empty std::function throws, so it is tested first.
    if (replacement) replacement();
}

// ---- what the presentation is shown -------------------------------------------------------

float BattleState::drawnSize(const sr::GameObject& go) {
    // The floor of 1 is also the result for an object without meshes.
    float widest = 1.0f;
    for (const sr::MeshRenderer* mr : go.getComponentsInChildren<sr::MeshRenderer>()) {
        if (!mr->mesh) continue;
        // Extents are half sizes, hence the doubling below, and abs keeps a mirrored (negative)
        // scale from giving a negative size. Extents (2, 1, 3) at scale (-2, 1, 1) become (4, 1,
        // 3), so the mesh counts as 8 wide. Meshes are measured one by one along their own axes:
        // the result is the widest single mesh, not the span of them together.
        const sr::Vec3 extents = mr->mesh->bounds.extents * glm::abs(mr->transform().lossyScale());
        widest = std::max({widest, 2.0f * extents.x, 2.0f * extents.y, 2.0f * extents.z});
    }
    return widest;
}

void BattleState::showDestroyed(Spectacle::Kind kind, const sr::GameObject& what, int reward) {
    if (!spectacleListener) return;
    Spectacle s;
    s.kind = kind;
    s.position = what.transform().position();
    s.size = drawnSize(what);
    s.reward = reward;
    s.enemy = what.compareTag("Enemy");
    spectacleListener(s);
}

void BattleState::showBurst(const sr::Vec3& position, float radius) {
    if (!spectacleListener) return;
    Spectacle s;
    s.kind = Spectacle::Kind::BombBurst;
    s.position = position;
    // The radius goes in as it is, while the other spectacles carry a full width.
    s.size = radius;
    s.enemy = false;
    spectacleListener(s);
}

void BattleState::showLost(const sr::GameObject& aircraft, const std::string& cause, const sr::Vec3& velocity) {
    if (!spectacleListener) return;
    Spectacle s;
    s.kind = Spectacle::Kind::PlayerLost;
    s.position = aircraft.transform().position();
    s.size = drawnSize(aircraft);
    s.enemy = false;
    s.cause = cause;
    s.velocity = velocity;
    spectacleListener(s);
}

std::size_t BattleState::planeIndexFor(const ProgressData& record) const { return planeIndex(record, &Planes); }

std::size_t BattleState::planeIndex(const ProgressData& record, const std::vector<sr::TemplateRef>* planes) {
    // A record from a build with more aircraft than this scene has templates (or a hand-
    // edited one) must still fly: anything either side lacks falls back to the first aircraft.
    const int selected = record.SelectedPlane;
    // Tested before the cast, which would turn -1 into a huge unsigned index.
    if (selected < 0) return 0;
    const auto index = static_cast<std::size_t>(selected);
    if (index >= record.aircraft.size()) return 0;
    // With five aircraft in the record and three templates, a selection of 4 passes the check
    // above and falls back to 0 here. That 0 is not checked against either list, so callers test
    // it before indexing, as maxPlaneHealth does.
    if (planes && (index >= planes->size() || !(*planes)[index])) return 0;
    return index;
}

void BattleState::UpdateMoney(int fValue) {
    // Saturating, so a total near the int limit stops there instead of overflowing. An fValue of 0
    // just refreshes the label.
    progress.TotalMoney = sr::saturatingAdd(progress.TotalMoney, fValue);
    if (MoneyIndicator) MoneyIndicator->text = std::to_string(progress.TotalMoney);
}

void BattleState::setItemLabel(int k, int count) {
    if (k >= 1 && static_cast<std::size_t>(k) < itemButtons.size())
        setChildLabel(itemButtons[static_cast<std::size_t>(k)], std::to_string(count) + "x");
}

float BattleState::maxPlaneHealth() const {
    const std::size_t index = planeIndexFor(progress);
    // Index 0 can still miss in an empty aircraft list, and reading upgrade 3 needs at least four
    // entries; otherwise the maximum is 100.
    if (index >= progress.aircraft.size() || progress.aircraft[index].upgrades.size() <= 3) return 100.0f;
    return static_cast<float>(ProgressRecord::statValue(progress.aircraft[index].upgrades[3]));
}

void BattleState::playSlot(int slot) {
    if (slot >= 0 && static_cast<std::size_t>(slot) < AllSounds.size() && AllSounds[static_cast<std::size_t>(slot)])
        AllSounds[static_cast<std::size_t>(slot)]->play();
}

// ---- play modes and the run's list of battles --------------------------------------------

void BattleState::ChangePlayMode(int mode) {
    CurrentPlayMode = mode;
    // A mode without a panel of its own hides them all.
    for (std::size_t i = 0; i < PlayModeUI.size(); ++i)
        if (sr::GameObject* panel = PlayModeUI[i].get()) panel->setActive(static_cast<int>(i) == mode);

    sr::World& w = world();
    // Set before the switch so that leaving the pause brings the sound back; mode 1 then overrides
    // it with 0.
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
            // The cause may still be empty at this point; update fills it in later.
            endBattle("defeat", BattleStats::causeOfLoss);
            playSlot(7);
            // At 0.2, one second of game time lasts five real seconds.
            sr::Time::setTimeScale(0.2f);
            setViewDistance(2000.0f);
            break;
        case 3:
            endBattle("victory", "");
            playSlot(6);
            sr::Time::setTimeScale(0.2f);
            setViewDistance(2000.0f);
            break;
        default:
            break;
    }
}

namespace {

// The entry gets copies, so clearing the counters for the next battle leaves it intact.
void copyCounters(BattleStats::Battle& b) {
    b.healthLost = BattleStats::healthLost;
    b.missilesLaunched = BattleStats::missilesLaunched;
    b.missilesDodged = BattleStats::missilesDodged;
    b.flaresUsed = BattleStats::flaresUsed;
    b.flaresOffered = BattleStats::flaresOffered;
}

}  // namespace

void BattleState::openBattle() {
    // Also clears causeOfLoss, which update would otherwise copy into a later defeat that has no
    // cause yet.
    BattleStats::resetScene();
    BattleStats::Battle b;
    b.level = sr::Prefs::getInt("Level", 0);
    b.kind = sr::Prefs::getInt("Playmode", 0);
    b.outcome = "running";
    BattleStats::battles.push_back(b);
    // An index rather than a pointer, since a later push_back may move the entries.
    battleIndex_ = static_cast<int>(BattleStats::battles.size()) - 1;
    battleStart_ = world().clock().time;
    battleMoney_ = progress.TotalMoney;
    battleEnded_ = false;
    recordedOutcome_ = 0;
    if (countsForRecords) {
        const sr::PlayerStats& best = sr::StatsBook::current();
        // Read before the start is noted, so the value cannot reflect this battle.
        BattleStats::bestLevelBefore = b.kind == 0 ? best.bestDefendLevel : best.bestAttackLevel;
        sr::StatsBook::note(sr::PlayerStats::Event::BattleStarted, 1.0, b.level, b.kind);
    }
}

void BattleState::recordEnd(const BattleStats::Battle& b, int outcome) {
    if (!countsForRecords) return;
    using E = sr::PlayerStats::Event;
    // Repeating an outcome notes nothing new. A victory followed by a defeat takes
    // recordedOutcome_ from 0 to 1 to 2 and notes Victory, then VictoryLost, never Defeat.
    if (outcome == 1 && recordedOutcome_ == 0) sr::StatsBook::note(E::Victory);
    if (outcome == 2 && recordedOutcome_ == 0) sr::StatsBook::note(E::Defeat);
    if (outcome == 2 && recordedOutcome_ == 1) sr::StatsBook::note(E::VictoryLost);
    if (outcome != 0) recordedOutcome_ = outcome;
    // Also reached with outcome 0, when a battle is left before it was decided.
    if (b.kind == 0) sr::StatsBook::note(E::DefendHeld, b.gameSeconds);
    sr::StatsBook::save();
}

void BattleState::endBattle(const char* outcome, const std::string& cause) {
    if (battleIndex_ < 0 || static_cast<std::size_t>(battleIndex_) >= BattleStats::battles.size()) return;
    BattleStats::Battle& b = BattleStats::battles[static_cast<std::size_t>(battleIndex_)];
    b.outcome = outcome;
    b.cause = cause;
    b.gameSeconds = world().clock().time - battleStart_;
    // Starting at 500 and ending at 800 gives 300. A second outcome measures again from the same
    // marks.
    b.moneyChange = sr::saturatingSub(progress.TotalMoney, battleMoney_);
    copyCounters(b);
    battleEnded_ = true;
    // As a string_view, == compares the text; on two const char* it would compare addresses.
    const std::string_view o = outcome;
    recordEnd(b, o == "victory" ? 1 : o == "defeat" ? 2 : 0);
}

void BattleState::restartMoneyCount() {
    // If 1000 drops to 600 in the workshop, the mark moves to 600 and the spending does not count
    // as a battle loss. After an outcome the mark stays put.
    if (!battleEnded_) battleMoney_ = progress.TotalMoney;
}

void BattleState::closeBattle(const char* outcome) {
    if (battleIndex_ < 0 || static_cast<std::size_t>(battleIndex_) >= BattleStats::battles.size()) return;
    BattleStats::Battle& b = BattleStats::battles[static_cast<std::size_t>(battleIndex_)];
    // A decided battle keeps its outcome and figures, and was already recorded by endBattle.
    if (!battleEnded_) {
        b.outcome = outcome;
        b.gameSeconds = world().clock().time - battleStart_;
        b.moneyChange = sr::saturatingSub(progress.TotalMoney, battleMoney_);
        copyCounters(b);
        recordEnd(b, 0);
    }
    // From here update and endBattle return early until openBattle sets a new index.
    battleIndex_ = -1;
}

void BattleState::update() {
    if (battleIndex_ < 0 || static_cast<std::size_t>(battleIndex_) >= BattleStats::battles.size()) return;
    BattleStats::Battle& b = BattleStats::battles[static_cast<std::size_t>(battleIndex_)];
    // Flying time counts in mode 0 only, so pauses and the slow motion after an outcome add
    // nothing.
    if (CurrentPlayMode == 0 && countsForRecords)
        sr::StatsBook::note(sr::PlayerStats::Event::SecondsFlown, world().clock().deltaTime);
    if (!battleEnded_) {
        // A run may stop in the middle of a battle: its entry is always up to date.
        b.gameSeconds = world().clock().time - battleStart_;
        b.moneyChange = sr::saturatingSub(progress.TotalMoney, battleMoney_);
        copyCounters(b);
    } else if (b.outcome == "defeat" && b.cause.empty() && !BattleStats::causeOfLoss.empty()) {
        // The aircraft's loss may name its cause only after it switched the play mode.
        b.cause = BattleStats::causeOfLoss;
    }
}
