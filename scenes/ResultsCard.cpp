/*
 * Turns a finished battle into text on an end panel and lays out the labels that carry it.
 * buildResultsCard and then buildRecordsLine extend the panel's box at its foot, and touchResults
 * finds their objects again by name, so it runs after both. Once built, ResultsCard::update
 * watches BattleStats for a new ending, records it with bestruns, and passes the result through
 * describeResult into the labels. RecordsLine works apart from that, composing its line from the
 * stats book on every update.
 */
#include "scenes/ResultsCard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "battle/BattleStats.h"
#include "core/Prefs.h"
#include "core/UI.h"
#include "replay/Replay.h"
#include "scenes/MoneyPopups.h"
#include "scenes/UiBuild.h"

namespace sr::scenes {

namespace {

const Vec4 kCaption{0.72f, 0.78f, 0.86f, 1.0f};
const Vec4 kValue{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kGold{1.0f, 0.86f, 0.3f, 1.0f};

// Rounds to the nearest whole percent, halves upwards: 3 of 8 is 37.5 and reads "38 %". With
// nothing to divide by, such as no bombs dropped, it gives "-" rather than a misleading 0 %.
std::string percent(int part, int whole) {
    if (whole <= 0) return "-";
    return std::to_string(static_cast<int>(std::lround(100.0 * part / whole))) + " %";
}

}  // namespace


// Matches the whole string, case included. An empty cause stays empty, so the line under the title
// is blank, while a cause outside the table still gets the general "SHOT DOWN".
std::string causeText(const std::string& cause) {
    static const std::pair<const char*, const char*> words[] = {
        {"terrain", "CRASHED INTO THE GROUND"},
        {"water", "CRASHED INTO THE WATER"},
        {"missile", "SHOT DOWN BY A MISSILE"},
        {"bullet", "SHOT DOWN BY AN ENEMY FIGHTER"},
        {"fuel", "OUT OF FUEL"},
        {"floor", "CRASHED"},
        {"every friendly lost", "THE BASE WAS DESTROYED"},
    };
    if (cause.empty()) return "";
    for (const auto& [key, text] : words)
        if (cause == key) return text;
    return "SHOT DOWN";
}

// Expects r.best to be filled in already. The best run must stay the last cell in both branches,
// because the card gives that position the full width and the gold colour.
CardText describeResult(const BattleResult& r) {
    CardText out;
    const bool defend = r.kind == 0;
    // The net figure appears only when damage or other changes made it differ from the rewards:
    // 500 earned with a change of 380 shows both, 500 and 500 shows one.
    const std::string money = moneyText(r.moneyEarned) +
                              (r.moneyChange != r.moneyEarned ? "  (net " + moneyText(r.moneyChange) + ")" : "");
    const std::string accuracy = percent(r.bombsOnTarget, r.bombsDropped);
    // A negative best time means there is no best run to show.
    std::string best = r.best.best < 0.0f ? "-" : replay::clockText(r.best.best);
    if (r.best.isNew) best += "  NEW BEST";
    out.newBest = r.best.isNew;
    const std::string bestCaption = "BEST, LEVEL " + std::to_string(r.level);
    if (defend) {
        // A defend battle cannot be won: it is a run for time, and the tank decides its end.
        if (r.cause == "fuel") {
            // The one case that sets a title; everywhere else it stays empty, which tells
            // ResultsCard::update to keep the panel's own.
            out.title = "OUT OF FUEL";
            out.cause = "The tank ran dry. The base held for " + replay::clockText(r.seconds) + ".";
        } else {
            out.cause = causeText(r.cause);
        }
        out.cells = {{"TIME HELD", replay::clockText(r.seconds)},
                     {"MONEY", money},
                     {"TARGETS", std::to_string(r.targets)},
                     {"ACCURACY", accuracy},
                     {bestCaption + " (HELD)", best}};
        return out;
    }
    // A victory leaves the cause empty, which also clears whatever an earlier ending wrote there.
    if (!r.victory) out.cause = causeText(r.cause);
    // The total is rebuilt from both counts: 7 destroyed and 3 still standing reads "7 of 10".
    out.cells = {{"TARGETS", std::to_string(r.targets) + " of " + std::to_string(r.targets + r.targetsLeft)},
                 {"MONEY", money},
                 {"TIME", replay::clockText(r.seconds)},
                 {"ACCURACY", accuracy},
                 {bestCaption + " (CLEARED)", best}};
    return out;
}

// Leaves r.best untouched; update fills it from bestruns. With no battle recorded, kind and level
// come from Prefs, and the result stays a non-victory of zero seconds with no cause.
BattleResult ResultsCard::currentResult(const World& world) {
    BattleResult r;
    if (!BattleStats::battles.empty()) {
        const BattleStats::Battle& b = BattleStats::battles.back();
        r.victory = b.outcome == "victory";
        r.kind = b.kind;
        r.level = b.level;
        // The battle's own cause wins; the run's general one stands in when the battle has none.
        r.cause = b.cause.empty() ? BattleStats::causeOfLoss : b.cause;
        r.seconds = b.gameSeconds;
        r.moneyChange = b.moneyChange;
    } else {
        r.kind = Prefs::getInt("Playmode", 0);
        r.level = Prefs::getInt("Level", 0);
    }
    r.targets = BattleStats::targetsDestroyed;
    // Counts the objects tagged now, so the figure is right only while the surviving targets are
    // still in the world.
    r.targetsLeft = static_cast<int>(world.findAllWithTag("Enemy").size());
    r.moneyEarned = BattleStats::moneyEarned;
    r.bombsDropped = BattleStats::bombsDropped;
    r.bombsOnTarget = BattleStats::bombsOnTarget;
    return r;
}

// The pair of battle count and outcome identifies an ending. It starts as zero and empty, so the
// card stays blank and records nothing until a battle exists.
void ResultsCard::update() {
    const std::size_t battle = BattleStats::battles.size();
    const std::string outcome = battle > 0 ? BattleStats::battles.back().outcome : std::string();
    // Counted once per ending (a victory turned into a defeat by a crash is a second ending).
    if (battle != shownBattle_ || outcome != shownOutcome_) {
        // Remembered before recording, so later updates of this card don't enter the same ending
        // into the best runs again.
        shownBattle_ = battle;
        shownOutcome_ = outcome;
        BattleResult r = currentResult(world());
        r.best = bestruns::record(r.kind, r.level, static_cast<float>(r.seconds), r.victory);
        text_ = describeResult(r);
        if (UIText* t = title.get()) {
            // Saved before the first overwrite, so a later ending without a title of its own can
            // restore the panel's wording.
            if (panelTitle_.empty()) panelTitle_ = t->text;
            t->text = text_.title.empty() ? panelTitle_ : text_.title;
        }
        if (UIText* c = causeLine.get()) c->text = text_.cause;
        for (std::size_t i = 0; i < cells.size() && i < text_.cells.size(); ++i) {
            if (UIText* cap = cells[i].first.get()) cap->text = text_.cells[i].first;
            if (UIText* val = cells[i].second.get()) {
                val->text = text_.cells[i].second;
                // The plain colour is set as well as the gold, since a second ending may no longer
                // be a new best.
                val->color = i + 1 == text_.cells.size() && text_.newBest ? kGold : kValue;
            }
        }
    }
}

ResultsCard* buildResultsCard(World& w, GameObject& box, bool victoryPanel) {
    // Below the panel's last button (a player's panel has one more, WATCH REPLAY): the box
    // grows downwards to hold the card.
    float lowest = 0.0f;
    // Only children anchored to the box's top count, as their positions share one origin. The
    // pivot term gives the lower edge: y 350, height 60 and pivot 0 end at 410.
    for (Transform* child : box.transform().children())
        if (const UIRect* cr = child->gameObject().getComponent<UIRect>(); cr && cr->anchorMin.y == 0.0f)
            lowest = std::max(lowest, cr->anchoredPosition.y + cr->sizeDelta.y * (1.0f - cr->pivot.y));
    // The fixed figure is a minimum. On a victory panel a lowest edge of 410 moves the card to
    // 423, while 400 leaves it at 420.
    const float top = std::max(victoryPanel ? 420.0f : 326.0f, lowest + 13.0f);
    const float height = 118.0f;
    if (auto* r = box.getComponent<UIRect>()) {
        // It grows about its middle; the defeat panel's box sits a little lower, clear of the
        // command post's bar at the top of a defend battle.
        r->sizeDelta.y = top + height + 16.0f;
        // Positive y is downwards here.
        if (!victoryPanel) r->anchoredPosition.y += 36.0f;
    }
    // touchResults looks the card, cause and records line up by these name endings, so the names
    // must change together.
    GameObject* card = uiObject(w, &box, box.name() + " Results", Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f),
                                Vec2(0.0f, top), Vec2(470.0f, height));
    auto* plate = card->addComponent<UIPanel>();
    plate->color = Vec4(0.0f, 0.0f, 0.0f, 0.3f);
    plate->cornerRadius = 10.0f;
    auto* results = card->addComponent<ResultsCard>();
    results->victoryPanel = victoryPanel;
    for (int i = 0; i < 5; ++i) {
        const bool wide = i == 4;
        // Cells 0 to 3 fill two columns, two rows deep: cell 3 lands at x 240, y 44. The wide
        // fifth one starts at 80, where a third row would be.
        const Vec2 pos = wide ? Vec2(12.0f, 80.0f) : Vec2(12.0f + static_cast<float>(i % 2) * 228.0f, 8.0f + static_cast<float>(i / 2) * 36.0f);
        const Vec2 size = wide ? Vec2(446.0f, 30.0f) : Vec2(218.0f, 32.0f);
        GameObject* cell = uiObject(w, card, card->name() + " " + std::to_string(i), Vec2(0.0f), Vec2(0.0f), Vec2(0.0f), pos, size);
        // Caption and value both stretch over the whole cell and are kept apart only by their
        // alignment.
        UIText* caption = addText(uiObject(w, cell, cell->name() + " Caption", Vec2(0.0f), Vec2(1.0f), Vec2(0.5f), Vec2(0.0f), Vec2(0.0f)),
                                  "", 14.0f, TextAlign::Left, kCaption);
        UIText* value = addText(uiObject(w, cell, cell->name() + " Value", Vec2(0.0f), Vec2(1.0f), Vec2(0.5f), Vec2(0.0f), Vec2(0.0f)),
                                "", 18.0f, TextAlign::Right, kValue);
        // The order must match describeResult's cells, since update pairs them by index.
        results->cells.emplace_back(caption, value);
    }
    // The cause sits under the title, above the first button.
    results->causeLine = addText(uiObject(w, &box, box.name() + " Cause", Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f),
                                          Vec2(0.0f, 86.0f), Vec2(500.0f, 26.0f)),
                                 "", 19.0f, TextAlign::Center, Vec4(1.0f, 0.82f, 0.78f, 1.0f));
    // The title is found by swapping the last four characters of the box's name for " Title", so
    // "X Box" leads to "X Title". Without a match the reference stays empty and update leaves the
    // title alone.
    for (Transform* child : box.transform().children())
        if (child->gameObject().name() == box.name().substr(0, box.name().size() - 4) + " Title")
            results->title = child->gameObject().getComponent<UIText>();
    return results;
}

// The opening words need an earlier best to beat: level 6 after a best of 5 gets them, but level 5
// again, or a previous best of 0, does not.
std::string RecordsLine::text(const PlayerStats& records, int level, int bestLevelBefore) {
    std::string line;
    // A level beyond every one of this kind before (not the first battle ever).
    if (bestLevelBefore > 0 && level > bestLevelBefore) line = "NEW BEST LEVEL  ·  ";
    line += "RECORDS  attack level " + std::to_string(records.bestAttackLevel) + "  ·  defend level " +
            std::to_string(records.bestDefendLevel) + ", held " + replay::clockText(records.longestDefendSeconds) + "  ·  " +
            percent(records.bombsOnTarget, records.bombsDropped) + " on target";
    return line;
}

void RecordsLine::update() {
    auto* t = gameObject().getComponent<UIText>();
    if (!t) return;
    const int level = BattleStats::battles.empty() ? Prefs::getInt("Level", 0) : BattleStats::battles.back().level;
    std::string line = text(StatsBook::current(), level, BattleStats::bestLevelBefore);
    // Assigned only when the words differ, so an unchanged line is not rewritten on every update.
    if (t->text != line) t->text = std::move(line);
}

// Must follow buildResultsCard, because it measures from the height the card left. A box of 460
// puts the line at 452 and grows to 490, leaving 12 below it.
void buildRecordsLine(World& w, GameObject& box) {
    auto* r = box.getComponent<UIRect>();
    if (!r) return;
    const float at = r->sizeDelta.y - 8.0f;
    r->sizeDelta.y += 30.0f;
    GameObject* line = uiObject(w, &box, box.name() + " Records", Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.5f, 0.0f),
                                Vec2(0.0f, at), Vec2(560.0f, 26.0f));
    addText(line, "", 14.0f, TextAlign::Center, kGold);
    line->addComponent<RecordsLine>();
}

void touchResults(GameObject& box, TouchVariants& touch) {
    const std::string panel = box.name().substr(0, box.name().size() - 4);
    constexpr float kColumn = 265.0f;  // either column's middle, from the box's
    constexpr float kCardTop = 150.0f, kRow = 40.0f, kRecordsHeight = 90.0f;
    const float cardHeight = 5.0f * kRow + 12.0f;
    float buttonsBottom = 0.0f;
    GameObject *card = nullptr, *cause = nullptr, *records = nullptr;
    for (Transform* child : box.transform().children()) {
        GameObject& go = child->gameObject();
        if (go.name() == box.name() + " Results") card = &go;
        else if (go.name() == box.name() + " Cause") cause = &go;
        else if (go.name() == box.name() + " Records") records = &go;
        else if (go.name() != panel + " Title") {
            // A button, its focus frame or the retries under it: the left column.
            touch.shift(&go, {-kColumn, 0.0f});
            // The shift is purely sideways, so the designed positions still give the buttons'
            // lower edge.
            if (const UIRect* r = go.getComponent<UIRect>())
                buttonsBottom = std::max(buttonsBottom, r->anchoredPosition.y + r->sizeDelta.y * (1.0f - r->pivot.y));
        }
    }
    if (!card) return;
    touch.adjust(card, {kColumn, kCardTop}, {500.0f, cardHeight});
    // One cell a row: two a row leave a caption and its figure no room at a readable size.
    int i = 0;
    for (Transform* c : card->transform().children()) {
        GameObject& cell = c->gameObject();
        // Rows start at 6, 46, 86, 126 and 166; the last ends at 204, inside the card's 212.
        touch.adjust(&cell, {12.0f, 6.0f + kRow * static_cast<float>(i++)}, {476.0f, kRow - 2.0f});
        for (Transform* t : cell.transform().children()) touch.font(&t->gameObject(), 23.0f);
    }
    // Centred across both columns, it ends at 108, clear of the card's top at 150.
    if (cause) touch.adjust(cause, {0.0f, 80.0f}, {1000.0f, 28.0f}, 23.0f);
    // With these sizes the records line runs from 372 to 462, so it sets the box's height unless
    // the buttons reach below 454.
    const float recordsTop = kCardTop + cardHeight + 10.0f;
    if (records) touch.adjust(records, {kColumn, recordsTop}, {500.0f, kRecordsHeight}, 23.0f);
    // The touch layout's buttons reach 8 further down than the designed ones.
    const float height = std::max(buttonsBottom + 8.0f, records ? recordsTop + kRecordsHeight : kCardTop + cardHeight) + 16.0f;
    // The width comes to 1060, so a 500-wide card centred at 265 keeps 15 free on either side of
    // its half.
    if (const UIRect* r = box.getComponent<UIRect>()) touch.adjust(&box, r->anchoredPosition, {2.0f * kColumn + 530.0f, height});
}

}  // namespace sr::scenes
