#pragma once
// The results card of the end panels: what the battle came to (targets, money, time,
// accuracy and the best run at that level), and on the defeat panel the cause in plain words.
// A defend battle, which has no victory, reads as a score run: the time the base was held
// comes first, and when the tank runs dry the panel says so in its title. The best runs are
// counted when a card first shows a battle's end. Built for a window only (World::presented).
#include <string>
#include <utility>
#include <vector>

#include "core/Behaviour.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/World.h"
#include "scenes/BestRuns.h"
#include "stats/PlayerStats.h"

namespace sr {
class UIText;
}  // namespace sr

namespace sr::scenes {

class TouchVariants;

/// One finished battle, as the card tells it.
struct BattleResult {
    bool victory = false;
    int kind = 1;              ///< "Playmode": 0 defend, other attack
    int level = 1;
    std::string cause;         ///< cause of defeat ("terrain", "water", "missile", "fuel", ...)
    double seconds = 0.0;      ///< game seconds the battle lasted
    int targets = 0;           ///< enemy targets destroyed
    int targetsLeft = 0;       ///< enemy targets still standing at the end
    int moneyEarned = 0;       ///< rewards paid
    int moneyChange = 0;       ///< the record's money from start to end (rewards less damage)
    int bombsDropped = 0;
    int bombsOnTarget = 0;
    bestruns::Outcome best;
};

/// The card's words for a result.
struct CardText {
    std::string title;  ///< the panel's title ("OUT OF FUEL" for a defend run's end), "" to keep it
    std::string cause;  ///< the line under the title
    std::vector<std::pair<std::string, std::string>> cells;  ///< caption and value, the last one full width
    bool newBest = false;
};

CardText describeResult(const BattleResult& r);
/// A cause of loss in the player's words: "SHOT DOWN BY A MISSILE".
std::string causeText(const std::string& cause);

class ResultsCard final : public Behaviour {
public:
    bool victoryPanel = false;
    Ref<UIText> title;
    Ref<UIText> causeLine;
    std::vector<std::pair<Ref<UIText>, Ref<UIText>>> cells;

    /// The result of the battle that just ended, from the run's counters.
    static BattleResult currentResult(const World& world);

    void update() override;
    const CardText& shown() const { return text_; }

private:
    std::size_t shownBattle_ = 0;
    std::string shownOutcome_;
    std::string panelTitle_;
    CardText text_;
};

/// Adds the card (and the cause line) to an end panel's box; grows the box to hold it.
ResultsCard* buildResultsCard(World& world, GameObject& panelBox, bool victoryPanel);

/// The player's records over every battle, one line at the foot of an end panel's box (under
/// its card; the box grows to hold it): the best level of each battle kind, the longest
/// defend battle and the bombs on target, with a word when this battle beat the level.
class RecordsLine final : public Behaviour {
public:
    void update() override;
    /// The line's words for records as they stand and the battle that just ended.
    static std::string text(const PlayerStats& records, int level, int bestLevelBefore);
};
void buildRecordsLine(World& world, GameObject& panelBox);

/// The end panel's touch layout, once its card and records line are in: the box wider, the
/// buttons on its left and the card and records on its right (under the buttons the box
/// would be taller than a phone held sideways), every text readable there.
void touchResults(GameObject& panelBox, TouchVariants& touch);

}  // namespace sr::scenes
