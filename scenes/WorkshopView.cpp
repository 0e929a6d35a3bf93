/*
 * Shows the workshop's upgrade rows, purchase question and purchase effects, and turns button
 * presses into calls on StartMenuWorkshop. The two build functions create the widgets and store
 * references to them in a WorkshopDisplay, whose menu should be set before the rows are built. A
 * press goes through offer or missingFor, which only read the record; spending is left to the
 * workshop's Upgrade and ChooseThePlane. After a purchase, purchased starts timers, and update
 * runs them down while it refreshes texts and colours from the record. The upgrade kind is one
 * index shared by the names, colours, rows and the record's upgrades.
 */
#include "scenes/WorkshopView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/Render.h"
#include "menu/StartMenuWorkshop.h"
#include "progress/ProgressStore.h"
#include "scenes/MenuWidgets.h"

namespace sr::scenes {

namespace {

// The order is the index order of AircraftData::upgrades and of kKindColours below. Moving a name
// alone would put it on another kind's button and level.
constexpr const char* kKinds[ProgressRecord::kUpgradeKinds] = {"SPEED", "HANDLING", "ALTITUDE", "ARMOUR",
                                                               "BLAST", "FUEL",     "BOMB BAY"};
const Vec4 kKindColours[ProgressRecord::kUpgradeKinds] = {
    {0.35f, 0.75f, 1.0f, 1.0f}, {0.5f, 0.9f, 0.6f, 1.0f},    {0.7f, 0.65f, 1.0f, 1.0f}, {0.3f, 0.85f, 0.35f, 1.0f},
    {1.0f, 0.5f, 0.25f, 1.0f},  {0.98f, 0.66f, 0.18f, 1.0f}, {0.55f, 0.7f, 0.95f, 1.0f}};
const Vec4 kHint{1.0f, 0.62f, 0.45f, 1.0f};

// The cast to unsigned char is needed because std::toupper is undefined for negative values other
// than EOF, which a plain char can hold.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Null stands for "no such upgrade" and covers a null entry, a negative kind and a record with
// fewer upgrades than there are rows.
const UpgradeData* kindOf(const AircraftData* e, int kind) {
    if (!e || kind < 0 || static_cast<std::size_t>(kind) >= e->upgrades.size()) return nullptr;
    return &e->upgrades[static_cast<std::size_t>(kind)];
}

// The limit is inclusive: with totalPlanesUnlocked at 2, aircraft 0, 1 and 2 are owned. The
// selected aircraft counts as owned whatever that number is.
bool owned(const ProgressData& record, int b) { return b <= record.totalPlanesUnlocked || b == record.SelectedPlane; }

}  // namespace

// ---- what the buttons offer ---------------------------------------------------------------------

WorkshopDisplay::Offer WorkshopDisplay::offer(const ProgressData& record, int browsed, int kind, int* missing) {
    if (missing) *missing = 0;
    if (browsed != record.SelectedPlane) return Offer::NotFlown;
    // A negative selection is raised to 0 before the cast, which would otherwise turn it into a
    // huge index.
    const auto s = static_cast<std::size_t>(std::max(record.SelectedPlane, 0));
    const UpgradeData* d = s < record.aircraft.size() ? kindOf(&record.aircraft[s], kind) : nullptr;
    if (!d) return Offer::NotFlown;
    // Tested before the money, so a kind at its top level never reports an amount missing.
    if (d->level >= ProgressRecord::kMaxLevel) return Offer::Top;
    const int cost = ProgressRecord::upgradeCost(*d);
    if (record.TotalMoney > cost) return Offer::Buy;
    // The + 1 follows from the strict comparison above: at a cost of 500, a player with 500 is 1
    // short and one with 300 is 201 short. The subtraction is done in long long so that it cannot
    // overflow an int, and the result is capped to fit one.
    if (missing) *missing = static_cast<int>(std::min<long long>(static_cast<long long>(cost) - record.TotalMoney + 1, 1 << 30));
    return Offer::Short;
}

// Unlike an upgrade, an aircraft can be bought with exactly its price: at 1000, a player with 1000
// lacks nothing and one with 400 lacks 600. A null entry also gives 0, so 0 alone does not prove
// that there is something to buy.
int WorkshopDisplay::missingFor(const ProgressData& record, const AircraftData* entry, int b) {
    if (!entry || owned(record, b) || record.TotalMoney >= entry->price) return 0;
    return entry->price - record.TotalMoney;
}

// The fallback words are chosen to fit inside the sentences built around the name.
std::string WorkshopDisplay::nameOf(int b) const {
    const StartMenuWorkshop* m = menu.get();
    if (!m || b < 0 || static_cast<std::size_t>(b) >= m->planeNames.size()) return "this aircraft";
    return m->planeNames[static_cast<std::size_t>(b)];
}

// Full opacity is restored here because update fades the previous message out through the same
// alpha. A new message replaces the old one and restarts its time.
void WorkshopDisplay::say(const std::string& text) {
    if (UIText* t = message.get()) {
        t->text = text;
        t->color.w = 1.0f;
    }
    messageLeft_ = kMessageSeconds;
}

// ---- presses ------------------------------------------------------------------------------------

void WorkshopDisplay::pressUpgrade(int kind) {
    StartMenuWorkshop* m = menu.get();
    if (!m || kind < 0 || kind >= ProgressRecord::kUpgradeKinds) return;
    const ProgressData& record = m->shownRecord();
    const int b = m->browsed();
    int missing = 0;
    // The offer is worked out afresh at the press, so it does not depend on what update last
    // painted on the button.
    switch (offer(record, b, kind, &missing)) {
        case Offer::Buy:
            m->Upgrade(kind);
            break;
        case Offer::Short:
            m->Upgrade(kind);  // refused by the workshop's own rule; nothing is spent
            say("Need " + std::to_string(missing) + " more for the next " + kKinds[kind] + " level.");
            break;
        case Offer::Top:
            m->Upgrade(kind);  // refused: its button says "Max" from now on
            say(std::string(kKinds[kind]) + " is at its top level.");
            break;
        case Offer::NotFlown:
            // The workshop would upgrade the aircraft flown, not the one on the stand.
            say(owned(record, b) ? "Upgrades go to the aircraft you fly: press Select to fly the " + nameOf(b) + " first."
                                 : "Upgrades go to the aircraft you fly, the " + nameOf(record.SelectedPlane) +
                                       ". Buy the " + nameOf(b) + " to upgrade it.");
            break;
    }
}

void WorkshopDisplay::pressStatus() {
    StartMenuWorkshop* m = menu.get();
    if (!m) return;
    const ProgressData& record = m->shownRecord();
    const int b = m->browsed();
    const AircraftData* e = m->entry(record, b);
    // Selecting an owned aircraft costs nothing, so it skips the question. An aircraft without an
    // entry has no price to show and is left to the workshop as well.
    if (owned(record, b) || !e) {
        m->ChooseThePlane();
        return;
    }
    // The refusal comes before the question is filled in, so the amount left over in its text
    // cannot be negative.
    if (const int missing = missingFor(record, e, b); missing > 0) {
        hintFlash_ = 1.2f;
        say("The " + nameOf(b) + " costs " + std::to_string(e->price) + ": " + std::to_string(missing) + " more needed.");
        return;
    }
    // Nothing is bought yet: the texts are filled in, the question is shown, and the purchase
    // waits for confirmPurchase. At a price of 1000 with 1500 in hand, the text says that 500 will
    // be left.
    if (UIText* t = confirmTitle.get()) t->text = "BUY THE " + upper(nameOf(b)) + "?";
    if (UIText* t = confirmText.get())
        t->text = "The " + nameOf(b) + " costs " + std::to_string(e->price) + " of your " + std::to_string(record.TotalMoney) +
                  ".\n" + std::to_string(record.TotalMoney - e->price) + " will be left.";
    if (GameObject* c = confirm.get()) c->setActive(true);
}

bool WorkshopDisplay::confirming() const {
    const GameObject* c = confirm.get();
    return c && c->activeSelf();
}

// Makes the same call that selects an owned aircraft; the workshop acts on its own state at this
// moment, not on the figures shown in the question.
void WorkshopDisplay::confirmPurchase() {
    if (GameObject* c = confirm.get()) c->setActive(false);
    if (StartMenuWorkshop* m = menu.get()) m->ChooseThePlane();
}

void WorkshopDisplay::cancelPurchase() {
    if (GameObject* c = confirm.get()) c->setActive(false);
}

// ---- what a purchase looks like -------------------------------------------------------------------

void WorkshopDisplay::purchased(int kind) {
    const StartMenuWorkshop* m = menu.get();
    if (!m) return;
    const int now = m->shownRecord().TotalMoney;
    // The amount is the drop since lastMoney_ was last set: 1500 before and 1100 now shows "-400".
    // This must run before update next copies the record's money, or the drop reads as zero.
    // Setting the age to 0 starts the fall.
    if (UIText* t = spent.get(); t && moneyKnown_ && lastMoney_ > now) {
        t->text = "-" + std::to_string(lastMoney_ - now);
        spentAge_ = 0.0f;
    }
    lastMoney_ = now;
    moneyKnown_ = true;
    // A kind that matches a row is an upgrade and only lights that row. Any other value, such as a
    // negative one, is taken as an aircraft purchase.
    if (kind >= 0 && static_cast<std::size_t>(kind) < rows.size()) {
        rows[static_cast<std::size_t>(kind)].glowLeft = 0.8f;
        return;
    }
    // An aircraft: a banner, a burst of gold over its stand, and the purchase sound.
    if (GameObject* go = banner.get()) {
        if (auto* t = go->getComponentInChildren<UIText>(true)) t->text = upper(nameOf(m->shownRecord().SelectedPlane)) + " IS YOURS!";
        go->setActive(true);
        bannerLeft_ = 2.6f;
    }
    if (SoundEmitter* s = sound.get()) s->play();
    // The record must already have the new aircraft selected, since both the banner's name and the
    // place of the burst come from SelectedPlane.
    burstAt(m->shownRecord().SelectedPlane);
}

void WorkshopDisplay::burstAt(int b) {
    GameObject* h = holder.get();
    // The holder's children are indexed by aircraft number, so their order has to match the
    // record's. An index without a model gives no burst.
    if (!h || b < 0 || static_cast<std::size_t>(b) >= h->transform().childCount()) return;
    const Vec3 at = h->transform().child(static_cast<std::size_t>(b))->position() + Vec3(0.0f, 6.0f, 0.0f);
    GameObject* fx = world().create("Purchase Burst");
    fx->transform().setPosition(at);
    auto* p = fx->addComponent<ParticleEmitter>();
    p->looping = false;
    // With no steady rate, all the particles come from the single burst of 90.
    p->rate = 0.0f;
    p->burst = 90;
    p->duration = 0.1f;
    p->lifetime = 1.6f;
    p->startSpeed = 16.0f;
    p->direction = Vec3(0.0f, 1.0f, 0.0f);
    p->spread = 0.55f;
    p->gravity = 14.0f;
    p->damping = 0.6f;
    p->startSize = 0.9f;
    p->endSize = 0.3f;
    p->startColor = Vec4(1.0f, 0.86f, 0.3f, 1.0f);
    p->endColor = Vec4(1.0f, 0.45f, 0.1f, 0.0f);
    p->additive = true;
    // Unscaled, like the timers in update, so the burst plays at normal speed even when game time
    // is slowed or stopped.
    p->useUnscaledTime = true;
    p->play();  // from the start, with the burst set above (it began playing when it was added)
    // Three seconds outlast the 0.1 s emission plus the 1.6 s lifetime, so no particle is cut off.
    world().destroy(fx, 3.0f);
}

// ---- each frame -----------------------------------------------------------------------------------

void WorkshopDisplay::update() {
    StartMenuWorkshop* m = menu.get();
    if (!m) return;
    const float dt = world().clock().unscaledDeltaTime;
    const ProgressData& record = m->shownRecord();
    const int b = m->browsed();
    // The first frame only takes the current money as a starting point, so the player's whole
    // balance is never shown as a change. Later the value follows the record, except in the 1.5 s
    // after an amount was shown, so that money gained elsewhere does not distort the next amount.
    if (!moneyKnown_) {
        lastMoney_ = record.TotalMoney;
        moneyKnown_ = true;
    } else if (spentAge_ > 1.5f) {
        lastMoney_ = record.TotalMoney;
    }

    // Which aircraft the bars show, and which one the buttons upgrade.
    if (UIText* line = aircraftLine.get()) {
        const std::string name = upper(nameOf(b));
        line->text = b == record.SelectedPlane ? name + "  -  the aircraft you fly"
                     : owned(record, b)        ? name + "  -  select it to upgrade it"
                                               : name + "  -  buy it to upgrade it";
    }
    // The levels come from the aircraft on the stand, while offer judges the one flown. When the
    // two differ, the levels still show but every buy button is dim.
    const AircraftData* shown = m->entry(record, b);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        int missing = 0;
        const Offer o = offer(record, b, static_cast<int>(i), &missing);
        if (UIButton* buy = row.buy.get()) {
            // Dim is only a colour: the button still takes presses, and pressUpgrade then explains
            // the refusal.
            buy->color = o == Offer::Buy ? kMenuGreen : kMenuDim;
            buy->textColor = o == Offer::Buy ? Vec4(1.0f) : Vec4(0.78f, 0.8f, 0.84f, 1.0f);
        }
        if (UIText* hint = row.hint.get())
            hint->text = o == Offer::Short ? "need " + std::to_string(missing) + " more" : o == Offer::Top ? "top level" : "";
        if (UIText* level = row.level.get()) {
            const UpgradeData* d = kindOf(shown, static_cast<int>(i));
            // Clamped for display only; the record keeps its own value.
            level->text = d ? std::to_string(std::clamp(d->level, 0, ProgressRecord::kMaxLevel)) + " / " +
                                  std::to_string(ProgressRecord::kMaxLevel)
                            : "";
        }
        row.glowLeft = std::max(row.glowLeft - dt, 0.0f);
        // Divided by the 0.8 s that purchased sets, so the glow starts at alpha 0.55 and is at
        // 0.275 after 0.4 s. The two numbers must change together.
        if (UIImage* g = row.glow.get()) g->color.w = 0.55f * row.glowLeft / 0.8f;
    }

    // The aircraft's own button: what pressing it does, and what is missing for it.
    if (UIButton* st = status.get()) {
        const int missing = missingFor(record, shown, b);
        // The order matters: the aircraft flown is also owned, so it has to be tested first to get
        // its own colour.
        st->color = b == record.SelectedPlane ? kMenuGreen
                    : owned(record, b)        ? kMenuBlue
                    : missing > 0             ? kMenuDim
                                              : kMenuBuy;
        if (UIText* h = statusHint.get()) {
            h->text = missing > 0 ? "need " + std::to_string(missing) + " more" : "";
            hintFlash_ = std::max(hintFlash_ - dt, 0.0f);
            // The 1.2 s set by pressStatus make three blinks of 0.4 s, each bright for the first
            // 0.25 s and normal for the last 0.15 s as the time counts down.
            const bool bright = hintFlash_ > 0.0f && std::fmod(hintFlash_, 0.4f) > 0.15f;
            h->color = bright ? Vec4(1.0f) : kHint;
        }
    }

    if (messageLeft_ > 0.0f) {
        messageLeft_ -= dt;
        // Only the last 0.6 s fade: a 4 s message stays full for 3.4 s, and with 0.3 s left its
        // alpha is 0.5.
        if (UIText* t = message.get()) t->color.w = std::clamp(messageLeft_ / 0.6f, 0.0f, 1.0f);
    }
    if (bannerLeft_ > 0.0f) {
        bannerLeft_ -= dt;
        if (GameObject* go = banner.get()) {
            if (auto* t = go->getComponentInChildren<UIText>(true)) t->color.w = std::clamp(bannerLeft_ / 0.5f, 0.0f, 1.0f);
            // Switched off when the time runs out, so the banner does not stay active while
            // invisible.
            if (bannerLeft_ <= 0.0f) go->setActive(false);
        }
    }
    if (UIText* t = spent.get()) {
        spentAge_ += dt;
        // The age starts at 10, past the end, so the text is invisible until a purchase resets it.
        // Halfway, at 0.6 s, alpha is 0.5 and y is 17.
        const float k = std::clamp(spentAge_ / 1.2f, 0.0f, 1.0f);
        t->color.w = 1.0f - k;
        if (auto* r = t->gameObject().getComponent<UIRect>()) r->anchoredPosition.y = 4.0f + 26.0f * k;
    }
}

// ---- building -------------------------------------------------------------------------------------

GameObject* buildUpgradeView(World& world, GameObject* parent, WorkshopDisplay& display, TouchVariants* touch) {
    // A touch layout nobody asked for goes nowhere.
    TouchVariants unused;
    TouchVariants& t = touch ? *touch : unused;
    // At the right on a wide screen (it slides in from there), across the bottom on a tall one.
    GameObject* view = uiObject(world, parent, "UpgradeView", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {480, 40}, {400, 604});
    // The starting places lie to the side: on a wide screen the pivot is the right edge, so x 480
    // with width 400 puts the left edge 80 beyond the parent's right side. The touch width of 440
    // still leaves 40.
    tall(view, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {760, -12}, {700, 604});
    // On a touch screen the rows are a fingertip high and the view takes the screen's height
    // (the money moves aside for it; the slide in and out moves it across, whichever size).
    t.adjust(view, {480, 0}, {440, 712});
    view->addComponent<UIPanel>()->color = kMenuPanel;
    addText(uiObject(world, view, "UpgradeTitle", {0, 0}, {1, 0}, {0.5f, 0}, {-20, 12}, {-80, 44}), "UPGRADES", 32.0f,
            TextAlign::Left, kMenuGold);
    UIText* line = addText(uiObject(world, view, "UpgradeAircraft", {0, 0}, {1, 0}, {0.5f, 0}, {0, 54}, {-40, 26}), "",
                           18.0f, TextAlign::Left, Vec4(1.0f, 0.93f, 0.75f, 1.0f));
    t.adjust(&line->gameObject(), {0, 54}, {-40, 30}, 23.0f);
    line->fitWidth = true;
    display.aircraftLine = line;
    for (int i = 0; i < ProgressRecord::kUpgradeKinds; ++i) {
        const std::string kind = kKinds[i];
        // Rows are 62 high at steps of 66. The seventh starts at 488 and ends at 550, just above
        // the message, which starts at 552 in the 604 high view. Another kind or a higher row
        // would need a taller view.
        const float y = 92.0f + 66.0f * static_cast<float>(i);
        GameObject* row = uiObject(world, view, "Upgrade " + kind, {0, 0}, {1, 0}, {0.5f, 0}, {0, y}, {-28, 62});
        // Touch rows touch each other: the seventh runs from 580 to 662, exactly where the message
        // starts in the 712 high view.
        t.adjust(row, {0, 88.0f + 82.0f * static_cast<float>(i)}, {-28, 82});
        WorkshopDisplay::Row parts;
        GameObject* glow = uiObject(world, row, kind + " Glow", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {10, 4});
        auto* g = glow->addComponent<UIImage>();
        // Alpha 0 keeps the glow unseen until purchased lights it and update writes the alpha.
        g->color = Vec4(1.0f, 0.8f, 0.3f, 0.0f);
        g->cornerRadius = 10.0f;
        parts.glow = g;
        GameObject* caption = uiObject(world, row, kind + " Label", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {200, 22});
        addText(caption, kind, 16.0f, TextAlign::Left, kMenuCaption);
        t.adjust(caption, {0, 0}, {220, 28}, 23.0f);
        GameObject* level = uiObject(world, row, kind + " Level", {0, 0}, {0, 0}, {1, 0}, {236, 0}, {100, 22});
        tall(level, {480, 0}, {100, 22});
        parts.level = addText(level, "", 15.0f, TextAlign::Right, Vec4(1.0f, 0.93f, 0.75f, 1.0f));
        t.adjust(level, {236, 0}, {100, 28}, 23.0f);
        GameObject* barObject = uiObject(world, row, kind + " Bar", {0, 0}, {0, 0}, {0, 0}, {0, 24}, {236, 28});
        tall(barObject, {0, 24}, {480, 28});
        t.adjust(barObject, {0, 30}, {236, 24});
        auto* bar = barObject->addComponent<UIFillBar>();
        bar->fillColor = kKindColours[i];
        bar->setFraction(0.0f, true);
        // The callback keeps a Ref and tests it at each press, so a press without a display does
        // nothing.
        Ref<WorkshopDisplay> d = &display;
        UIButton* buy = button(world, row, kind + " Buy", "", {1, 0}, {1, 0}, {0, 1}, {112, 44}, kMenuGreen,
                               [d, i] {
                                   if (WorkshopDisplay* w = d.get()) w->pressUpgrade(i);
                               },
                               22.0f);
        parts.buy = buy;
        t.adjust(&buy->gameObject(), {0, 0}, {130, 82}, 24.0f);
        GameObject* hint = uiObject(world, row, kind + " Hint", {1, 0}, {1, 0}, {1, 0}, {0, 46}, {130, 16});
        // On touch the hint lines up with the bar: the row is 440 - 28 = 412 wide, so its right
        // edge is at 412 - 176 = 236, and from y 54 its 28 pixels end at the row's 82.
        parts.hint = addText(hint, "", 13.0f, TextAlign::Right, kHint);
        // Under the bar there: the buy button takes the row's height.
        t.adjust(hint, {-176, 54}, {236, 28}, 23.0f);
        // Pushed in kind order, because update and purchased use the position as the kind.
        // Building twice for one display would append a second set.
        display.rows.push_back(parts);
        // The row object is handed to the workshop only if the menu is already set; the bar is not
        // kept in Row, so the display itself never fills it.
        if (StartMenuWorkshop* m = display.menu.get()) m->upgradeIndicators.push_back(row);
    }
    GameObject* note = uiObject(world, view, "UpgradeMessage", {0, 1}, {1, 1}, {0.5f, 1}, {0, -8}, {-32, 44});
    display.message = addText(note, "", 15.0f, TextAlign::Center, Vec4(1.0f, 0.8f, 0.62f, 1.0f));
    t.adjust(note, {0, -2}, {-32, 48}, 23.0f);
    view->setActive(false);
    return view;
}

GameObject* buildPurchaseConfirm(World& world, WorkshopDisplay& display, TouchVariants* touch) {
    TouchVariants unused;
    TouchVariants& t = touch ? *touch : unused;
    GameObject* root = modal(world, "PurchaseConfirm", {620, 330}, "BUY THIS AIRCRAFT?", {660, 360});
    GameObject* box = boxOf(root);
    // Relies on the title being the first child of the modal's box; putting another child before
    // it would make this pick the wrong object.
    display.confirmTitle = box->transform().child(0)->gameObject().getComponent<UIText>();
    display.confirmTitle->fitWidth = true;
    display.confirmText = label(world, box, "PurchaseConfirm Text", "", {0, -24}, {560, 96}, 24.0f, TextAlign::Center);
    Ref<WorkshopDisplay> d = &display;
    t.adjust(&centredButton(world, box, "PurchaseConfirm Buy", "BUY", {130, 100}, {260, 70}, kMenuBuy,
                            [d] {
                                if (WorkshopDisplay* w = d.get()) w->confirmPurchase();
                            },
                            30.0f)
                  ->gameObject(),
             {130, 104}, {260, 84});
    t.adjust(&centredButton(world, box, "PurchaseConfirm Cancel", "CANCEL", {-150, 100}, {200, 70}, kMenuGrey,
                            [d] {
                                if (WorkshopDisplay* w = d.get()) w->cancelPurchase();
                            })
                  ->gameObject(),
             {-150, 104}, {200, 84});
    // Hidden until pressStatus shows it; confirming reads this same active flag, so there is no
    // second state to keep in step.
    root->setActive(false);
    display.confirm = root;
    return root;
}

}  // namespace sr::scenes
