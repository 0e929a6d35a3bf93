#include "scenes/BattleHud.h"

#include <algorithm>

#include "battle/GameManager_S.h"
#include "core/Input.h"

namespace sr::scenes {

namespace {

// ---- small HUD behaviours ----------------------------------------------------------------

// Escape on the keyboard or Start on a controller toggles the pause, through the same
// command words as the HUD's buttons.
class BattleHotkeys final : public Behaviour {
public:
    void update() override {
        const Input& in = world().input();
        const bool controllerPressed = in.controllerPause && !controllerWasDown_;
        controllerWasDown_ = in.controllerPause;
        if (!in.getKeyDown("escape") && !controllerPressed) return;
        GameManager_S* gm = GameManager_S::thisgam.get();
        if (!gm) return;
        if (GameManager_S::CurrentPlayMode == 0) gm->Buttons("Pause");
        else if (GameManager_S::CurrentPlayMode == 1) gm->Buttons("Continue");
    }

private:
    bool controllerWasDown_ = false;
};

// The start message stays up for a few seconds after it changes, then fades, so that it
// greets each battle without covering the view for the whole flight.
class MessageFade final : public Behaviour {
public:
    float holdSeconds = 4.0f;
    float fadeSeconds = 1.0f;
    void update() override {
        auto* text = gameObject().getComponent<UIText>();
        if (!text) return;
        if (text->text != shown_) {
            shown_ = text->text;
            age_ = 0.0f;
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

GameObject* uiObject(World& world, GameObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                     Vec2 pivot, Vec2 pos, Vec2 size) {
    GameObject* go = parent ? world.createChild(*parent, name) : world.create(name);
    auto* r = go->addComponent<UIRect>();
    r->anchors(anchorMin, anchorMax);
    r->pivot = pivot;
    r->at(pos, size);
    return go;
}

GameObject* fullScreen(World& world, GameObject* parent, const std::string& name) {
    return uiObject(world, parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

UIText* addText(GameObject* go, const std::string& text, float size, TextAlign align = TextAlign::Center,
                Vec4 color = Vec4(1.0f)) {
    auto* t = go->addComponent<UIText>();
    t->text = text;
    t->fontSize = size;
    t->align = align;
    t->color = color;
    return t;
}

// A fill bar with a short caption to its left.
UIFillBar* addBar(World& world, GameObject* parent, const std::string& name, const std::string& caption, Vec2 pos,
                  Vec4 color) {
    GameObject* bar = uiObject(world, parent, name, {0, 0}, {0, 0}, {0, 0}, pos + Vec2(96, 0), {240, 24});
    auto* fb = bar->addComponent<UIFillBar>();
    fb->fillColor = color;
    addText(uiObject(world, parent, name + " Label", {0, 0}, {0, 0}, {0, 0}, pos + Vec2(0, -3), {90, 30}), caption,
            18.0f, TextAlign::Left);
    return fb;
}

// Runs a command word on whichever manager is current when the button is pressed.
void command(const std::string& word) {
    if (GameManager_S* gm = GameManager_S::thisgam.get()) gm->Buttons(word);
}

void bombCommand(int index) {
    if (GameManager_S* gm = GameManager_S::thisgam.get()) gm->bombButton(index);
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



GameObject* resultPanel(World& world, const std::string& name, const std::string& title, Vec4 titleColor) {
    GameObject* root = fullScreen(world, nullptr, name);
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

    // ---- panel 0: in play. No background: touches on the open screen must reach the
    // camera's swipe-to-look.
    GameObject* play = fullScreen(world, nullptr, "PlayHUD");
    hud.panels.push_back(play);

    hud.damage = fullScreen(world, play, "DamageHud");
    auto* flash = hud.damage->addComponent<UIImage>();
    flash->color = Vec4(0.85f, 0.05f, 0.05f, 0.0f);

    hud.health = addBar(world, play, "HealthIndicator", "HEALTH", {24, 20}, Vec4(0.3f, 0.85f, 0.35f, 1.0f));
    hud.fuel = addBar(world, play, "FuelIndiicator", "FUEL", {24, 52}, Vec4(0.98f, 0.66f, 0.18f, 1.0f));
    hud.bombs = addBar(world, play, "bomb0Indicator", "BOMBS", {24, 84}, Vec4(0.55f, 0.7f, 0.95f, 1.0f));

    GameObject* enemy = uiObject(world, play, "EnemyIndicator", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 20}, {300, 22});
    hud.enemy = enemy->addComponent<UIFillBar>();
    hud.enemy->fillColor = Vec4(0.9f, 0.25f, 0.2f, 1.0f);
    hud.enemy->setFraction(0.0f, true);
    addText(uiObject(world, play, "EnemyIndicator Label", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 44}, {300, 24}),
            "TARGETS DESTROYED", 15.0f);
    hud.level = addText(uiObject(world, play, "LevelIndicator", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 70}, {300, 34}),
                        "Level - 0", 24.0f);

    hud.money = addText(uiObject(world, play, "MoneyIndicator", {1, 0}, {1, 0}, {1, 0}, {-120, 22}, {220, 40}), "0",
                        30.0f, TextAlign::Right, Vec4(1.0f, 0.86f, 0.3f, 1.0f));
    // The count is the first child: the manager writes the first text under the object.
    hud.chance = uiObject(world, play, "chanceIndicator", {1, 0}, {1, 0}, {1, 0}, {-120, 64}, {220, 30});
    addText(uiObject(world, hud.chance, "chanceIndicator Count", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), "3x",
            22.0f, TextAlign::Right);
    // The caption stands just left of the count, not at the far side of the box.
    addText(uiObject(world, hud.chance, "chanceIndicator Caption", {0, 0}, {1, 1}, {0.0f, 0.5f}, {0, 0}, {-44, 0}),
            "RETRIES", 16.0f, TextAlign::Right);

    GameObject* pause = commandButton(world, play, "Pause", "II", {1, 0}, {-58, 52}, {72, 72});
    pause->getComponent<UIButton>()->fontSize = 30.0f;

    addText(uiObject(world, play, "CustomizableText", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 150}, {900, 64}),
            GameManager_S::startingText, 46.0f, TextAlign::Center, Vec4(1.0f, 0.95f, 0.7f, 1.0f))
        ->gameObject()
        .addComponent<MessageFade>();

    // Special items down the right edge: 0 is a caption only, 1..4 carry their count labels.
    struct Item {
        const char* name;
        const char* caption;
        int bomb;           // bombButton index, or 0
        const char* word;   // command word, or nullptr
    };
    const Item items[] = {{"Items", "ITEMS", 0, nullptr},
                          {"NuclearBomb", "NUKE", 1, nullptr},
                          {"SplitBomb", "SPLIT", 2, nullptr},
                          {"DeployFlares", "FLARES", 0, "DeployFlares"},
                          {"fixPlane", "REPAIR", 0, "fixPlane"}};
    for (int k = 0; k < 5; ++k) {
        const Item& it = items[k];
        // Between the money in the top corner and the bomb button in the bottom one.
        GameObject* go = uiObject(world, play, std::string("someLuckyButtons ") + it.name, {1, 0}, {1, 0},
                                  {1, 0}, {-20, 124.0f + 62.0f * static_cast<float>(k)}, {120, 52});
        auto* b = go->addComponent<UIButton>();
        b->label = it.caption;
        b->fontSize = 20.0f;
        if (it.bomb) b->bind(bombCommand, it.bomb);
        else if (it.word) b->bind(command, it.word);
        else {
            b->interactable = false;
            b->color = Vec4(0.1f, 0.1f, 0.12f, 0.6f);
        }
        if (k > 0)
            addText(uiObject(world, go, std::string("someLuckyButtons ") + it.name + " Count", {1, 1}, {1, 1}, {1, 1},
                             {-6, -2}, {60, 24}),
                    "0x", 16.0f, TextAlign::Right, Vec4(1.0f, 0.9f, 0.4f, 1.0f));
        hud.lucky.push_back(go);
    }

    hud.powerUp = uiObject(world, play, "PowerUpIndicator", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 220}, {320, 70});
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
    auto* stick = uiObject(world, play, "Joystick", {0, 1}, {0, 1}, {0.5f, 0.5f}, {190, -180}, {300, 300})
                      ->addComponent<UIJoystick>();
    stick->radius = 90.0f;
    uiObject(world, play, "B0", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-170, -160}, {190, 190})->addComponent<UIHoldButton>();

    // ---- panels 1..3: pause, defeat, victory.
    GameObject* paused = resultPanel(world, "PausePanel", "PAUSED", Vec4(1.0f));
    GameObject* pausedBox = &paused->transform().child(0)->gameObject();
    commandButton(world, pausedBox, "Continue", "CONTINUE", {0.5f, 0}, {0, 150}, {320, 70},
                  Vec4(0.2f, 0.62f, 0.32f, 0.95f));
    commandButton(world, pausedBox, "Restart", "RESTART", {0.5f, 0}, {0, 240}, {320, 70});
    commandButton(world, pausedBox, "Exit", "MAIN MENU", {0.5f, 0}, {0, 330}, {320, 70}, Vec4(0.5f, 0.2f, 0.2f, 0.95f));
    hud.panels.push_back(paused);

    GameObject* defeat = resultPanel(world, "DefeatPanel", "MISSION FAILED", Vec4(1.0f, 0.45f, 0.4f, 1.0f));
    GameObject* defeatBox = &defeat->transform().child(0)->gameObject();
    commandButton(world, defeatBox, "Restart", "RETRY", {0.5f, 0}, {0, 180}, {320, 70}, Vec4(0.2f, 0.62f, 0.32f, 0.95f));
    commandButton(world, defeatBox, "Exit", "MAIN MENU", {0.5f, 0}, {0, 280}, {320, 70}, Vec4(0.5f, 0.2f, 0.2f, 0.95f));
    hud.panels.push_back(defeat);

    GameObject* victory = resultPanel(world, "VictoryPanel", "MISSION COMPLETE", Vec4(1.0f, 0.9f, 0.4f, 1.0f));
    GameObject* victoryBox = &victory->transform().child(0)->gameObject();
    commandButton(world, victoryBox, "NextLevel", "NEXT LEVEL", {0.5f, 0}, {0, 180}, {320, 70},
                  Vec4(0.2f, 0.62f, 0.32f, 0.95f));
    commandButton(world, victoryBox, "Exit", "MAIN MENU", {0.5f, 0}, {0, 280}, {320, 70}, Vec4(0.5f, 0.2f, 0.2f, 0.95f));
    hud.panels.push_back(victory);

    // As authored: the in-play HUD shows, the others wait for their play mode.
    for (std::size_t i = 1; i < hud.panels.size(); ++i) hud.panels[i]->setActive(false);

    GameObject* fade = fullScreen(world, nullptr, "TransitionAnim");
    hud.transition = fade->addComponent<UIAnimator>();
    world.create("BattleHotkeys")->addComponent<BattleHotkeys>();
    return hud;
}

const std::vector<std::string>& loadingTips() {
    static const std::vector<std::string> tips{
        "Hold the bomb button for a stream of bombs; let go and the bay refills.",
        "The beeping means the ground is close: pull up!",
        "Missiles chase you. Pop flares and they burst on the decoys.",
        "Every hit costs money. A repair kit patches the aircraft up.",
        "Destroyed buildings always leave a power-up behind.",
        "Upgrade handling in the workshop to turn tighter.",
        "Swipe the open screen to look around.",
        "Watch the fuel gauge: finish the mission before the tank runs dry.",
        "The red marker on the ground shows where your bombs will fall.",
    };
    return tips;
}

}  // namespace sr::scenes
