#include "scenes/BattleHud.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "core/Input.h"
#include "core/Prefs.h"
#include "core/Settings.h"
#include "mission/BattleManager.h"
#include "replay/Replay.h"
#include "scenes/BattleReplay.h"
#include "scenes/Glyphs.h"
#include "scenes/ThreatHud.h"
#include "scenes/UiBuild.h"
#include "stats/PlayerStats.h"

namespace sr::scenes {

namespace {

// ---- small HUD behaviours ----------------------------------------------------------------

// The start message stays up for a few seconds after it changes, then fades, so that it
// greets each battle without covering the view for the whole flight. While a panel is up
// (the in-play HUD hidden) it neither shows nor ages: a "Great" set under the restart panel,
// or a tip under a pause in the first seconds, waits for the flight it greets.
class MessageFade final : public Behaviour {
public:
    float holdSeconds = 4.0f;
    float fadeSeconds = 1.0f;
    ObjectRef inPlay;
    void update() override {
        auto* text = gameObject().getComponent<UIText>();
        if (!text) return;
        if (text->text != shown_) {
            shown_ = text->text;
            age_ = 0.0f;
        }
        if (const GameObject* play = inPlay.get(); play && !play->activeSelf()) {
            text->color.w = 0.0f;
            return;
        }
        age_ += world().clock().unscaledDeltaTime;
        const float fade = std::clamp((age_ - holdSeconds) / fadeSeconds, 0.0f, 1.0f);
        text->color.w = 1.0f - fade;
    }

private:
    std::string shown_;
    float age_ = 0.0f;
};

// ---- UI helpers -----------------------------------------------------------------------------

// A fill bar with a short caption to its left; held upright, both narrower.
UIFillBar* addBar(World& world, TouchVariants& touch, GameObject* parent, const std::string& name,
                  const std::string& caption, Vec2 pos, Vec4 color) {
    GameObject* bar = uiObject(world, parent, name, {0, 0}, {0, 0}, {0, 0}, pos + Vec2(96, 0), {240, 24});
    tall(bar, Vec2(pos.x - 4, pos.y) + Vec2(84, 0), {196, 24});
    auto* fb = bar->addComponent<UIFillBar>();
    fb->fillColor = color;
    GameObject* label = uiObject(world, parent, name + " Label", {0, 0}, {0, 0}, {0, 0}, pos + Vec2(0, -3), {90, 30});
    tall(label, Vec2(pos.x - 4, pos.y - 3), {80, 30});
    addText(label, caption, 18.0f, TextAlign::Left);
    touch.adjust(bar, pos + Vec2(110, 0), {240, 24});
    touch.adjust(label, pos + Vec2(0, -4), {108, 32}, 23.0f);
    return fb;
}

// What an item button shows when pressed with none in stock: its caption says "NONE LEFT"
// and its count blinks red for a moment. The command itself still runs (its click).
class EmptyItemFlash final : public Behaviour {
public:
    Ref<UIText> count;
    float seconds = 1.2f;
    /// The HUD's touch layout: its wider buttons say it in text a phone can read.
    Ref<TouchLayout> layout;
    void trigger() {
        auto* b = gameObject().getComponent<UIButton>();
        if (b && left_ <= 0.0f) {
            caption_ = b->label;
            captionSize_ = b->fontSize;
        }
        left_ = seconds;
        if (b) {
            const TouchLayout* l = layout.get();
            b->label = kNoneLeft;
            b->fontSize = flashSize_ = l && l->touch() ? 23.0f : 15.0f;
        }
    }
    void update() override {
        if (left_ <= 0.0f) return;
        left_ -= world().clock().unscaledDeltaTime;
        // Blinks three times, then the count takes its own colour again.
        const bool on = left_ > 0.0f && std::fmod(left_, 0.4f) > 0.14f;
        if (UIText* c = count.get()) c->color = on ? Vec4(1.0f, 0.3f, 0.25f, 1.0f) : kCountColour;
        if (left_ <= 0.0f)
            if (auto* b = gameObject().getComponent<UIButton>()) {
                b->label = caption_;
                // The layout changed meanwhile (a first key pressed on a touch screen): the
                // caption's size is the new layout's, already in place.
                if (b->fontSize == flashSize_) b->fontSize = captionSize_;
            }
    }
    static constexpr Vec4 kCountColour{1.0f, 0.9f, 0.4f, 1.0f};
    static constexpr const char* kNoneLeft = "NONE LEFT";

private:
    float left_ = 0.0f;
    std::string caption_;
    float captionSize_ = 20.0f;
    float flashSize_ = 15.0f;
};

// The stock of special item k (1 nuclear bomb, 2 split bomb, 3 flares, 4 repair kits).
int itemStock(int k) {
    switch (k) {
        case 1: return BattleManager::nuclearBombs;
        case 2: return BattleManager::splitBombs;
        case 3: return BattleManager::flareSalvos;
        case 4: return BattleManager::repairKits;
        default: return 0;
    }
}

// Runs a command word on whichever manager is current when the button is pressed.
void command(const std::string& word) {
    if (BattleManager* gm = BattleManager::instance.get()) gm->runCommand(word);
}

void bombCommand(int index) {
    if (BattleManager* gm = BattleManager::instance.get()) gm->bombButton(index);
}

// Item k pressed (by its button or its key): an empty stock says so, then the command runs
// as it always does.
void pressItem(int k, const Ref<EmptyItemFlash>& flash) {
    if (!BattleManager::instance.get()) return;
    if (itemStock(k) <= 0)
        if (EmptyItemFlash* f = flash.get()) f->trigger();
    if (k <= 2) bombCommand(k);
    else command(k == 3 ? "DeployFlares" : "fixPlane");
}

GameObject* commandButton(World& world, GameObject* parent, const std::string& word, const std::string& caption,
                          Vec2 anchor, Vec2 pos, Vec2 size, Vec4 color = Vec4(0.15f, 0.45f, 0.85f, 0.92f)) {
    GameObject* go = uiObject(world, parent, word, anchor, anchor, {0.5f, 0.5f}, pos, size);
    auto* b = go->addComponent<UIButton>();
    b->label = caption;
    b->color = color;
    b->bind(command, word);
    return go;
}

// The key that presses a button, in the button's corner. Added after any count label, so
// the manager still finds the count as the button's first child text.
UIText* keyCap(World& world, TouchVariants& touch, GameObject* button, const std::string& key, Vec2 anchor, Vec2 pos,
               TextAlign align, float size = 15.0f) {
    GameObject* cap = uiObject(world, button, button->name() + " Key", anchor, anchor, anchor, pos, {90, 22});
    touch.hint(cap);  // no keys on a touch screen; a pad's buttons if one is in use
    return addText(cap, key, size, align, Vec4(0.85f, 0.92f, 1.0f, 0.85f));
}

// ---- keyboard and controller ----------------------------------------------------------------

// Every HUD command without touch. In play: Escape (controller Start) pauses, R repairs,
// G fires a flare salvo, 1 and 2 drop the nuclear and the split bomb; on a pad the bound
// buttons do the same (Y nuke, X split, LB flares, RB repair by default), and a pad pulled
// out in the middle of play pauses the battle. On a pause, defeat or victory panel: the
// arrow keys (or the controller's stick and d-pad) move the focus, Enter (or the
// controller's A) presses the focused button, and each button's own key or pad button
// presses it directly. Keys follow the panel on show, as touches do: a panel's keys do
// nothing while it is hidden. Every caption naming a key shows the pad's button instead
// while a pad is what the player used last.
class BattleHotkeys final : public Behaviour {
public:
    struct PanelButton {
        ObjectRef button;
        ObjectRef focusFrame;
        std::string key;  ///< its own key, lower case ("" for none)
        PadButton pad = PadButton::Back;
        bool hasPad = false;
    };
    /// A caption that names what presses a control: the key's text or the pad's button(s).
    struct Caption {
        Ref<UIText> text;
        std::function<std::string()> key;
        std::function<std::string()> pad;  ///< nothing: the key's text on a pad too
    };
    std::vector<ObjectRef> panels;                     ///< play, pause, defeat, victory
    std::vector<std::vector<PanelButton>> buttons;     ///< per panel, top to bottom
    std::vector<Ref<UIText>> retryLabels;              ///< texts that show the retries left
    /// The item buttons, 1 nuclear, 2 split, 3 flares, 4 repair: the command each key (or pad
    /// button) gives, its key hint and its empty-stock flash.
    struct ItemKey {
        Settings::Action action;
        PadButton Input::PadBindings::*pad = nullptr;
        Ref<UIText> hint;
        Ref<EmptyItemFlash> flash;
    };
    std::vector<ItemKey> items;
    ObjectRef itemsCaption;  ///< "ITEMS", shown while any item button is (the tutorial hides them)
    std::vector<Caption> captions;

    void update() override {
        const Input& in = world().input();
        const bool startPressed = in.controllerPause && !startWasDown_;
        startWasDown_ = in.controllerPause;
        const int stickStep = stickEdge(in.controllerStick.y);
        const bool aDown = in.controllerB0;
        const bool aPressed = aDown && !aWasDown_ && aArmed_;
        aWasDown_ = aDown;
        if (!aDown) aArmed_ = true;
        // The window went to the background or was minimised, or something covers the game
        // (a page turned upright, its graphics lost): the battle waits on the pause panel. For
        // as long as that lasts, not only as it begins: a battle whose controls unlock while
        // the player is away pauses then.
        const bool away = !in.windowFocused || in.windowMinimised;

        // A pad that was in the player's hands and is gone now: the battle waits for it.
        const bool padLost = in.padsConnected < padsWere_ && in.lastDevice == InputDevice::Pad;
        padsWere_ = in.padsConnected;

        BattleManager* gm = BattleManager::instance.get();
        refreshRetries(gm);
        refreshCaptions(in);
        bool anyItem = false;
        for (const ItemKey& item : items)
            if (const UIText* t = item.hint.get())
                if (const Transform* button = t->transform().parent()) anyItem = anyItem || button->gameObject().activeSelf();
        if (GameObject* caption = itemsCaption.get(); caption && caption->activeSelf() != anyItem) caption->setActive(anyItem);
        const int shown = shownPanel();
        if (shown != focusedPanel_) {
            // A new panel starts focused on its first button, and a controller button held
            // from the flight (bombing as the battle ended) must be let go before it counts.
            focusedPanel_ = shown;
            focus_ = 0;
            aArmed_ = !aDown;
            shownAt_ = world().clock().realtime;
            showFocus();
        }
        if (!gm || gm->leaving() || shown < 0) return;
        // The pause key toggles at once, however quickly it is pressed again.
        if (shown == 1 && (in.getKeyDown("escape") || startPressed)) {
            gm->runCommand("Continue");
            return;
        }
        // Other keys pressed for the flight (R to repair as the aircraft goes down) must not
        // land on the panel that has just replaced it.
        if (shown > 0 && world().clock().realtime - shownAt_ < kPanelKeyDelay) return;

        if (shown == 0) {
            if (in.getKeyDown("escape") || startPressed || away || padLost) {
                gm->runCommand("Pause");
                return;
            }
            // The player's keys (R, G, 1 and 2 unless rebound) or pad buttons, the first one down
            // wins. An item's key works while its button is on show: the tutorial reveals them
            // one by one, and a key must not use what the player has not been shown yet.
            const Input::PadBindings& pad = Input::padBindings();
            for (std::size_t k = 0; k < items.size(); ++k) {
                const bool pressed = in.getKeyDown(Settings::key(items[k].action)) ||
                                     (items[k].pad && in.getPadButtonDown(pad.*items[k].pad));
                if (pressed && itemOnShow(*gm, k + 1)) return pressItem(static_cast<int>(k) + 1, items[k].flash);
            }
            return;
        }

        std::vector<PanelButton>& list = buttons[static_cast<std::size_t>(shown)];
        if (list.empty()) return;
        const int count = static_cast<int>(list.size());
        const int step = (in.getKeyDown("down") ? 1 : 0) - (in.getKeyDown("up") ? 1 : 0) - stickStep;
        if (step != 0) {
            focus_ = (focus_ + step % count + count) % count;
            showFocus();
        }
        for (PanelButton& b : list)
            if ((!b.key.empty() && in.getKeyDown(b.key)) || (b.hasPad && in.getPadButtonDown(b.pad))) return press(b);
        if (in.getKeyDown("return") || in.getKeyDown("keypad enter") || aPressed)
            press(list[static_cast<std::size_t>(focus_)]);
    }

    /// The panel whose keys are live: the first one shown, or -1.
    int shownPanel() const {
        for (std::size_t i = 0; i < panels.size(); ++i)
            if (GameObject* p = panels[i].get(); p && p->activeSelf()) return static_cast<int>(i);
        return -1;
    }

private:
    static bool itemOnShow(const BattleManager& gm, std::size_t k) {
        const GameObject* button = k < gm.itemButtons.size() ? gm.itemButtons[k].get() : nullptr;
        return button && button->activeInHierarchy();
    }

    void press(PanelButton& b) {
        if (GameObject* go = b.button.get())
            if (auto* button = go->getComponent<UIButton>(); button && button->interactable) button->click();
    }

    void refreshCaptions(const Input& in) {
        const bool pad = padInUse(in);
        for (Caption& c : captions) {
            UIText* t = c.text.get();
            if (!t) continue;
            std::string text = pad && c.pad ? c.pad() : c.key ? c.key() : std::string();
            if (t->text != text) t->text = std::move(text);
        }
    }

    void showFocus() {
        for (std::size_t p = 0; p < buttons.size(); ++p)
            for (std::size_t i = 0; i < buttons[p].size(); ++i)
                if (GameObject* frame = buttons[p][i].focusFrame.get())
                    frame->setActive(static_cast<int>(p) == focusedPanel_ && static_cast<int>(i) == focus_);
    }

    // +1 once when the stick or d-pad goes up past half way, -1 once going down.
    int stickEdge(float y) {
        const int now = y > 0.5f ? 1 : y < -0.5f ? -1 : 0;
        const int edge = now != stickWas_ ? now : 0;
        stickWas_ = now;
        return edge;
    }

    void refreshRetries(const BattleManager* gm) {
        // A restart spends a retry only from level 1 on; below that, with none left, or in a
        // practice flight, it is free (a restart is never refused).
        const bool spends = Prefs::getInt("Level", 0) >= 1 && BattleManager::retries >= 1 && !(gm && gm->practice);
        const int left = BattleManager::retries;
        const std::string text = spends ? std::to_string(left) + (left == 1 ? " retry left" : " retries left")
                                        : "free restart";
        for (const Ref<UIText>& ref : retryLabels)
            if (UIText* t = ref.get(); t && t->text != text) t->text = text;
    }

    static constexpr double kPanelKeyDelay = 0.4;  ///< real seconds a new panel ignores its keys
    double shownAt_ = 0.0;
    int focusedPanel_ = -2;
    int focus_ = 0;
    int stickWas_ = 0;
    bool startWasDown_ = false;
    bool aWasDown_ = false;
    bool aArmed_ = false;
    int padsWere_ = 0;
};

GameObject* resultPanel(World& world, const std::string& name, const std::string& title, Vec4 titleColor) {
    GameObject* root = tallAsIs(fullScreen(world, nullptr, name));
    auto* dim = root->addComponent<UIPanel>();
    dim->color = Vec4(0.02f, 0.03f, 0.05f, 0.55f);
    dim->cornerRadius = 0.0f;
    GameObject* box = uiObject(world, root, name + " Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {520, 420});
    box->addComponent<UIPanel>();
    addText(uiObject(world, box, name + " Title", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 28}, {480, 60}), title, 44.0f,
            TextAlign::Center, titleColor);
    return root;
}

}  // namespace

Hud buildHud(World& world) {
    Hud hud;
    // The touch layout (see TouchVariants): on a phone held sideways the designed HUD's
    // buttons were 28 CSS px high and its captions 8 px.
    TouchVariants touch;

    // ---- panel 0: in play. No background: touches on the open screen must reach the
    // camera's swipe-to-look. Its labels stand over the view, outlined to read on any sky.
    // Held upright it lays out by the tall reference, and the marks placed on it follow it
    // (referenceHalfSize).
    GameObject* play = tallAsIs(fullScreen(world, nullptr, "PlayHUD"));
    play->getComponent<UIRect>()->outlinesText = true;
    hud.panels.push_back(play);

    // The start message is a root of its own, not part of the in-play panel: a restart or
    // the next level is pressed on a panel while the in-play HUD is hidden, and the new
    // message must be found (only shown objects are) and greet the next battle. Made before
    // the panels, so that they draw over it.
    GameObject* message = uiObject(world, nullptr, "CustomizableText", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 150}, {900, 64});
    tall(message, {0, 560}, {680, 120});
    message->getComponent<UIRect>()->outlinesText = true;
    addText(message, BattleManager::startingText, 46.0f, TextAlign::Center, Vec4(1.0f, 0.95f, 0.7f, 1.0f))
        ->gameObject()
        .addComponent<MessageFade>()
        ->inPlay = play;

    hud.damage = fullScreen(world, play, "DamageHud");
    auto* flash = hud.damage->addComponent<UIImage>();
    flash->color = Vec4(0.85f, 0.05f, 0.05f, 0.0f);
    // The incoming-missile warning, over the damage flash; upright, its banner under the
    // targets' row.
    GameObject* threat = buildThreatHud(world, *play);
    if (GameObject* banner = threat->getComponent<ThreatHud>()->banner.get()) tall(banner, {0, 282}, {420, 42});
    if (UIText* distance = threat->getComponent<ThreatHud>()->markText.get()) touch.font(&distance->gameObject(), 23.0f);

    hud.health = addBar(world, touch, play, "HealthIndicator", "HEALTH", {24, 20}, Vec4(0.3f, 0.85f, 0.35f, 1.0f));
    hud.fuel = addBar(world, touch, play, "FuelIndiicator", "FUEL", {24, 52}, Vec4(0.98f, 0.66f, 0.18f, 1.0f));
    hud.bombs = addBar(world, touch, play, "bomb0Indicator", "BOMBS", {24, 84}, Vec4(0.55f, 0.7f, 0.95f, 1.0f));

    // Held upright the targets' bar takes a row of its own, under the gauges and the money.
    GameObject* enemy = uiObject(world, play, "EnemyIndicator", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 20}, {300, 22});
    tall(enemy, {0, 124}, {360, 22});
    hud.enemy = enemy->addComponent<UIFillBar>();
    hud.enemy->fillColor = Vec4(0.9f, 0.25f, 0.2f, 1.0f);
    hud.enemy->setFraction(0.0f, true);
    GameObject* enemyLabel =
        tall(uiObject(world, play, "EnemyIndicator Label", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 44}, {300, 24}), {0, 148},
             {360, 24});
    addText(enemyLabel, "TARGETS DESTROYED", 15.0f);
    touch.adjust(enemyLabel, {0, 44}, {360, 28}, 23.0f);
    hud.level = addText(tall(uiObject(world, play, "LevelIndicator", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 70}, {300, 34}),
                             {0, 172}, {300, 34}),
                        "Level - 0", 24.0f);
    touch.adjust(&hud.level->gameObject(), {0, 74}, {300, 34});

    // Money on a plate with its coin, the retries under it, both left of the pause button.
    // The plate, the number and the retries' caption share their objects: the battle's
    // report counts every object, and the HUD must not change what it says.
    GameObject* moneyObject = uiObject(world, play, "MoneyIndicator", {1, 0}, {1, 0}, {1, 0}, {-108, 16}, {196, 46});
    tall(moneyObject, {-104, 16}, {184, 46});
    hud.controls.push_back(moneyObject);
    auto* plateImage = moneyObject->addComponent<UIImage>();
    plateImage->color = Vec4(0.03f, 0.05f, 0.09f, 0.55f);
    plateImage->cornerRadius = 12.0f;
    touch.adjust(moneyIcon(world, moneyObject, "MoneyIcon", {0, 0.5f}, {25, 0}, 30.0f), {26, 0}, {40, 40}, 26.0f);
    hud.money = addText(moneyObject, "0", 30.0f, TextAlign::Left, Vec4(1.0f, 0.86f, 0.3f, 1.0f));
    hud.money->inset = Vec2(48, 12);
    hud.money->fitWidth = true;
    // The count is the only child: the manager writes the first text under the object. The
    // caption is the object's own text, just left of the count.
    hud.retries = uiObject(world, play, "chanceIndicator", {1, 0}, {1, 0}, {1, 0}, {-112, 64}, {188, 30});
    tall(hud.retries, {-108, 64}, {176, 30});
    addText(hud.retries, "RETRIES", 16.0f, TextAlign::Right)->inset = Vec2(0, 44);
    touch.font(hud.retries, 23.0f);
    touch.font(&addText(uiObject(world, hud.retries, "chanceIndicator Count", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
                        "3x", 22.0f, TextAlign::Right)
                    ->gameObject(),
               23.0f);

    // Captions that name keys, handed to the keys' object once it exists.
    std::vector<BattleHotkeys::Caption> captions;
    auto caption = [&captions](UIText* t, std::function<std::string()> key, std::function<std::string()> pad) {
        captions.push_back({t, std::move(key), std::move(pad)});
    };
    auto fixed = [](std::string text) { return [text] { return text; }; };
    auto padOf = [](PadButton Input::PadBindings::*bound) {
        return [bound] { return std::string(padButtonName(Input::padBindings().*bound)); };
    };

    GameObject* pause = commandButton(world, play, "Pause", "II", {1, 0}, {-58, 52}, {72, 72});
    pause->getComponent<UIButton>()->fontSize = 30.0f;
    touch.adjust(pause, {-62, 60}, {84, 84});
    hud.controls.push_back(pause);
    // Under the button, clear of its bottom edge and of its drop shadow.
    GameObject* esc = uiObject(world, pause, "Pause Key", {0.5f, 1}, {0.5f, 1}, {0.5f, 0}, {0, 6}, {90, 20});
    touch.hint(esc);
    touch.adjust(esc, {0, 4}, {90, 28}, 23.0f);
    caption(addText(esc, "ESC", 14.0f, TextAlign::Center, Vec4(0.85f, 0.92f, 1.0f, 0.95f)), fixed("ESC"),
            padOf(&Input::PadBindings::pause));


    // Special items down the right edge: 0 is a caption over them (not a button: it does
    // nothing), 1..4 carry their count labels and their keys, which the player may rebind.
    struct Item {
        const char* name;
        const char* caption;
        Settings::Action key;
        PadButton Input::PadBindings::*pad;
    };
    const Item items[] = {{"Items", "ITEMS", Settings::Action::Bomb, nullptr},
                          {"NuclearBomb", "NUKE", Settings::Action::NuclearBomb, &Input::PadBindings::nuke},
                          {"SplitBomb", "SPLIT", Settings::Action::SplitBomb, &Input::PadBindings::split},
                          {"DeployFlares", "FLARES", Settings::Action::Flares, &Input::PadBindings::flares},
                          {"fixPlane", "REPAIR", Settings::Action::Repair, &Input::PadBindings::repair}};
    std::vector<BattleHotkeys::ItemKey> itemKeys;
    for (int k = 0; k < 5; ++k) {
        const Item& it = items[k];
        const std::string name = std::string("someLuckyButtons ") + it.name;
        // Between the money in the top corner and the bomb button in the bottom one; held
        // upright, under the targets' row.
        const float y = 124.0f + 62.0f * static_cast<float>(k);
        if (k == 0) {
            GameObject* head = uiObject(world, play, name, {1, 0}, {1, 0}, {1, 0}, {-20, y + 22}, {120, 28});
            tall(head, {-20, y + 128}, {120, 28});
            addText(head, it.caption, 16.0f, TextAlign::Center, Vec4(0.85f, 0.9f, 1.0f, 0.95f));
            // Over the touch layout's two columns of buttons.
            touch.adjust(head, {-20, 112}, {312, 30}, 23.0f);
            hud.lucky.push_back(head);
            continue;
        }
        GameObject* go = uiObject(world, play, name, {1, 0}, {1, 0}, {1, 0}, {-20, y}, {120, 52});
        tall(go, {-20, y + 106}, {120, 52});
        auto* b = go->addComponent<UIButton>();
        b->label = it.caption;
        b->fontSize = 20.0f;
        UIText* count = addText(uiObject(world, go, name + " Count", {1, 1}, {1, 1}, {1, 1}, {-6, -2}, {60, 24}), "0x",
                                16.0f, TextAlign::Right, EmptyItemFlash::kCountColour);
        const Settings::Action action = it.key;
        UIText* hint = keyCap(world, touch, go, Settings::keyCaption(action), {0, 0}, {6, 2}, TextAlign::Left);
        // Two by two under the money, clear of the bomb button below, each a fingertip high.
        const int j = k - 1;
        touch.adjust(go, {-20.0f - 162.0f * static_cast<float>(1 - j % 2), 146.0f + 92.0f * static_cast<float>(j / 2)},
                     {150, 84}, 24.0f);
        touch.adjust(&count->gameObject(), {-6, -2}, {64, 28}, 23.0f);
        caption(hint, [action] { return Settings::keyCaption(action); }, padOf(it.pad));
        auto* empty = go->addComponent<EmptyItemFlash>();
        empty->count = count;
        Ref<EmptyItemFlash> flashRef = empty;
        b->onClick = [k, flashRef] { pressItem(k, flashRef); };
        b->argument = k <= 2 ? std::to_string(k) : std::string(k == 3 ? "DeployFlares" : "fixPlane");
        itemKeys.push_back({action, it.pad, hint, flashRef});
        hud.lucky.push_back(go);
    }

    hud.powerUp = uiObject(world, play, "PowerUpIndicator", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 220}, {320, 70});
    tall(hud.powerUp, {0, 320}, {320, 70});
    hud.powerUp->addComponent<UIPanel>();
    addText(uiObject(world, hud.powerUp, "PowerUpIndicator Name", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 6}, {300, 32}),
            "", 24.0f);
    auto* slider = uiObject(world, hud.powerUp, "PowerUpIndicator Time", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -8},
                            {280, 18})
                       ->addComponent<UISlider>();
    slider->interactable = false;
    slider->value = 1.0f;
    hud.powerUp->setActive(false);

    hud.askForAd = uiObject(world, play, "AskForAdPanel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {420, 200});
    hud.askForAd->addComponent<UIPanel>();
    addText(uiObject(world, hud.askForAd, "AskForAdPanel Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}),
            "Out of retries", 26.0f);
    hud.askForAd->setActive(false);

    // Finger-sized controls in the bottom corners.
    // Upright, a little higher: the bottom edge between them stays free for what a scene
    // puts there (the tutorial's instructions).
    auto* stick = tall(uiObject(world, play, "Joystick", {0, 1}, {0, 1}, {0.5f, 0.5f}, {190, -180}, {300, 300}),
                       {190, -285}, {300, 300})
                      ->addComponent<UIJoystick>();
    stick->radius = 90.0f;
    GameObject* b0 = tall(uiObject(world, play, "B0", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-170, -160}, {190, 190}),
                          {-170, -240}, {190, 190});
    b0->addComponent<UIHoldButton>();
    hud.controls.push_back(&stick->gameObject());
    hud.controls.push_back(b0);
    // The bomb key may be rebound; Space, and on a pad the right trigger, always work beside it.
    caption(keyCap(world, touch, b0, "F / SPACE", {0.5f, 1}, {0, -34}, TextAlign::Center, 15.0f),
            [] {
                const std::string key = Settings::keyCaption(Settings::Action::Bomb);
                return key == "SPACE" ? key : key + " / SPACE";
            },
            [] { return std::string(padButtonName(Input::padBindings().bomb)) + " / RT"; });

    // ---- panels 1..3: pause, defeat, victory. Each button shows its key; the focused one
    // (keyboard arrows, controller stick) wears a frame and takes Enter or A.
    auto* keys = world.create("BattleHotkeys")->addComponent<BattleHotkeys>();
    keys->captions = std::move(captions);
    keys->panels.push_back(play);
    keys->buttons.emplace_back();
    keys->items = std::move(itemKeys);
    keys->itemsCaption = hud.lucky.front();
    const Vec4 go{0.2f, 0.62f, 0.32f, 0.95f}, neutral{0.15f, 0.45f, 0.85f, 0.92f}, leave{0.5f, 0.2f, 0.2f, 0.95f};
    struct Entry {
        const char* word;
        const char* caption;
        const char* key;  // shown, lower case is what is read
        Vec4 color;
        PadButton pad;
        bool playerOnly = false;  // built for a player at a window only
    };
    const bool player = world.presented;
    auto panel = [&](const std::string& name, const std::string& title, Vec4 titleColor,
                     std::initializer_list<Entry> entries) {
        GameObject* root = resultPanel(world, name, title, titleColor);
        GameObject* box = &root->transform().child(0)->gameObject();
        std::vector<BattleHotkeys::PanelButton> list;
        float y = 150.0f;
        for (const Entry& e : entries) {
            if (e.playerOnly && !player) continue;
            // The frame comes first, so that the button draws over it.
            GameObject* frame = uiObject(world, box, std::string(e.word) + " Focus", {0.5f, 0}, {0.5f, 0},
                                         {0.5f, 0.5f}, {0, y + 2}, {336, 86});
            auto* ring = frame->addComponent<UIImage>();
            ring->color = Vec4(1.0f, 0.95f, 0.6f, 0.9f);
            ring->cornerRadius = 18.0f;
            GameObject* enter =
                uiObject(world, frame, std::string(e.word) + " Focus Key", {0, 0.5f}, {0, 0.5f}, {1, 0.5f}, {-8, 0}, {90, 22});
            keys->captions.push_back({addText(enter, "ENTER", 15.0f, TextAlign::Right, Vec4(1.0f, 0.95f, 0.6f, 0.95f)),
                                      fixed("ENTER"), fixed("A")});
            touch.hint(enter);
            touch.adjust(enter, {-8, 0}, {90, 30}, 23.0f);
            touch.adjust(frame, {0, y + 2}, {336, 100});
            frame->setActive(false);
            GameObject* b = commandButton(world, box, e.word, e.caption, {0.5f, 0}, {0, y}, {320, 70}, e.color);
            touch.adjust(b, {0, y}, {320, 86});
            if (std::string_view(e.word) == "WatchReplay") {
                // Not a manager's command: the replay is opened beside the battle.
                b->getComponent<UIButton>()->onClick = [] { watchReplay(World::current()); };
            }
            std::string key = e.key;
            const PadButton pad = e.pad;
            keys->captions.push_back({keyCap(world, touch, b, key, {1, 0.5f}, {-12, 0}, TextAlign::Right, 16.0f), fixed(key),
                                      [pad] { return std::string(padButtonName(pad)); }});
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (key == "esc") key = "escape";
            if (std::string_view(e.word) == "Restart") {
                auto* retries = addText(uiObject(world, box, "Retries", {0.5f, 0}, {0.5f, 0}, {0.5f, 0},
                                                 {0, y + 46}, {320, 24}),
                                        "", 16.0f, TextAlign::Center, Vec4(0.9f, 0.9f, 0.9f, 0.9f));
                touch.adjust(&retries->gameObject(), {0, y + 48}, {320, 28}, 23.0f);
                keys->retryLabels.push_back(retries);
                y += 30.0f;
            }
            list.push_back({b, frame, key, e.pad, true});
            y += 96.0f;
        }
        keys->panels.push_back(root);
        keys->buttons.push_back(std::move(list));
        hud.panels.push_back(root);
    };
    const Vec4 watch{0.42f, 0.3f, 0.7f, 0.95f};
    panel("PausePanel", "PAUSED", Vec4(1.0f),
          {{"Continue", "CONTINUE", "ESC", go, PadButton::Start},
           {"Restart", "RESTART", "R", neutral, PadButton::X},
           {"Exit", "MAIN MENU", "M", leave, PadButton::Back}});
    panel("DefeatPanel", "MISSION FAILED", Vec4(1.0f, 0.45f, 0.4f, 1.0f),
          {{"Restart", "RETRY", "R", go, PadButton::X},
           {"WatchReplay", "WATCH REPLAY", "V", watch, PadButton::Y, true},
           {"Exit", "MAIN MENU", "M", leave, PadButton::Back}});
    panel("VictoryPanel", "MISSION COMPLETE", Vec4(1.0f, 0.9f, 0.4f, 1.0f),
          {{"NextLevel", "NEXT LEVEL", "N", go, PadButton::Start},
           {"Restart", "PLAY AGAIN", "R", neutral, PadButton::X},
           {"WatchReplay", "WATCH REPLAY", "V", watch, PadButton::Y, true},
           {"Exit", "MAIN MENU", "M", leave, PadButton::Back}});

    // As authored: the in-play HUD shows, the others wait for their play mode.
    for (std::size_t i = 1; i < hud.panels.size(); ++i) hud.panels[i]->setActive(false);

    GameObject* fade = fullScreen(world, nullptr, "TransitionAnim");
    hud.transition = fade->addComponent<UIAnimator>();
    // On the hot-key object, which stays active whichever panel shows.
    auto* layout = keys->gameObject().addComponent<TouchLayout>();
    layout->variants = std::move(touch);
    const Ref<TouchLayout> layoutRef = layout;
    for (BattleHotkeys::ItemKey& item : keys->items)
        if (EmptyItemFlash* flash = item.flash.get()) flash->layout = layoutRef;
    hud.touch = layout;
    return hud;
}

void connectHud(BattleManager& gm, const Hud& hud) {
    for (GameObject* p : hud.panels) gm.PlayModeUI.push_back(p);
    gm.TransitionAnim = hud.transition;
    gm.HealthIndicator = hud.health;
    gm.EnemyIndicator = hud.enemy;
    gm.FuelIndicator = hud.fuel;
    gm.bomb0Indicator = hud.bombs;
    gm.LevelIndicator = hud.level;
    gm.MoneyIndicator = hud.money;
    gm.chanceIndicator = hud.retries;
    gm.PowerUpIndicator = hud.powerUp;
    gm.DamageHud = hud.damage;
    gm.AskForAdPanel = hud.askForAd;
    for (GameObject* b : hud.lucky) gm.itemButtons.push_back(b);
    gm.loadingTips = loadingTips(gm.world().input().touchFirst);
}

std::vector<std::string> loadingTips(bool touch) {
    // The keys named are the player's own, as bound in the settings; on a touch screen, which
    // shows no key hints, the tips name the buttons instead. As many tips either way: the
    // pick among them is part of the battle's random sequence.
    auto key = [touch](Settings::Action a) { return touch ? std::string() : " (" + Settings::keyCaption(a) + ")"; };
    const std::string bombKey = Settings::keyCaption(Settings::Action::Bomb);
    const std::string bombKeys = touch ? std::string() : " (" + (bombKey == "SPACE" ? bombKey : bombKey + " or Space") + ")";
    return {
        "Hold the bomb button" + bombKeys + " for a stream of bombs; let go and the bay refills.",
        "The beeping means the ground is close: pull up!",
        "A missile on your tail? Fire flares" + key(Settings::Action::Flares) + " and it bursts on the decoys.",
        "Every hit costs money. A repair kit" + key(Settings::Action::Repair) +
            " brings the aircraft back to full health.",
        "Destroyed buildings leave bombs, flares or repair kits behind: fly through before they fade.",
        "Vehicles and enemy aircraft drop power-ups: a force field, a speed boost or Super Charged bombs.",
        "Super Charged bombs blast far wider than your own: aim them at a cluster of targets.",
        "Only one timed power-up runs at a time; a second one is wasted, so space them out.",
        "The nuclear bomb" + key(Settings::Action::NuclearBomb) + " has the biggest blast of all; the split bomb" +
            key(Settings::Action::SplitBomb) + " showers a wide area.",
        "In a defend battle, keep the enemy off the friendly base: if it falls, the battle is lost.",
        "In an attack battle, every target counts: the bar at the top shows how many are left.",
        "Upgrade handling in the workshop to turn tighter.",
        "Swipe the open screen to look around.",
        "Watch the fuel gauge: finish the mission before the tank runs dry.",
        "The red marker on the ground shows where your bombs will fall.",
        "Power-ups count down in real time: pausing does not stretch them.",
    };
}

}  // namespace sr::scenes
