#include "scenes/BattleScene.h"

#include <algorithm>
#include <memory>

#include "aircraft/PlaneController.h"
#include "battle/GameManager_S.h"
#include "camera/m_cameraController.h"
#include "content/ModelLibrary.h"
#include "content/SoundLibrary.h"
#include "scenes/TerrainContent.h"
#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Render.h"
#include "core/UI.h"
#include "menu/StartMenuWorkshop.h"


namespace sr::scenes {

using namespace sr::content;

namespace {

// ---- small scene behaviours -------------------------------------------------------------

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

// ---- shared assets: built once, kept for the program (templates must never dangle) -------

MaterialPtr makeMaterial(const std::string& name, ShaderKind shader, Vec4 color = Vec4(1.0f)) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->shader = shader;
    m->color = color;
    return m;
}

ParticleEmitter* addBurst(GameObject& go, int count, float speed, float size, float lifetime, Vec4 from, Vec4 to,
                          bool additive) {
    auto* e = go.addComponent<ParticleEmitter>();
    e->looping = false;
    e->duration = 0.1f;
    e->rate = 0.0f;
    e->burst = count;
    e->maxParticles = count;
    e->startSpeed = speed;
    e->spread = 1.0f;
    e->startSize = size;
    e->endSize = size * 2.5f;
    e->lifetime = lifetime;
    e->startColor = from;
    e->endColor = to;
    e->damping = 1.5f;
    e->additive = additive;
    return e;
}

struct EffectSpec {
    const char* name;
    int count;
    float speed;
    float size;
    float lifetime;
    Vec4 from;
    Vec4 to;
    bool additive;
};

// Effect copies look after their own removal: each is destroyed once its particles are gone.
Template effectTemplate(const EffectSpec& s) {
    Template t;
    t.name = s.name;
    t.build = [s](GameObject& go) {
        addBurst(go, s.count, s.speed, s.size, s.lifetime, s.from, s.to, s.additive);
        go.world().destroy(&go, s.lifetime * 1.5f + 0.2f);
    };
    return t;
}

struct BattleAssets {
    const ModelLibrary& models = ModelLibrary::shared();
    const SoundLibrary& sounds = SoundLibrary::shared();
    MaterialPtr aircraftMaterial = makeMaterial("aircraft", ShaderKind::Lit);
    MaterialPtr markerMaterial = makeMaterial("target marker", ShaderKind::Unlit, Vec4(1.0f, 0.35f, 0.2f, 0.9f));
    std::vector<Template> planes;
    Template healthBar;
    Template flares;
    Template tempBulletExplodeParticle, tempTreeDestParticle, tempBombExplode, tempMissileBlast, tempBuildingExplode,
        tempVehicleExplode, nuclearBlast, ElectricParticleEff, PowerUpTaken, PowerUpEnd, PowerUpSD;

    BattleAssets() {
        const auto& names = ModelLibrary::playerAircraft();
        // One per aircraft of the record; never fewer than the workshop's models, so that a
        // build made before the record was registered still has every aircraft.
        const std::size_t count = std::max(StartMenuWorkshop::defaultRecord().AllUpgrades.size(), names.size());
        planes.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string model = names[i % names.size()];
            Template& t = planes[i];
            t.name = model;
            t.tag = "Player";
            t.build = [this, model](GameObject& go) { buildAircraft(go, model); };
        }

        healthBar.name = "healthBar";
        healthBar.build = [](GameObject& go) {
            // The first child is the fill sprite that the targets scale by their health.
            GameObject* fill = go.world().createChild(go, "Fill");
            auto* sprite = fill->addComponent<SpriteRenderer>();
            sprite->size = Vec2(8.0f, 1.0f);
            sprite->color = Vec4(0.35f, 0.9f, 0.3f, 0.95f);
            fill->transform().setLocalScale(Vec3(1.0f, 0.8f, 1.0f));
            fill->transform().setLocalPosition(Vec3(1.0f, 0.8f, 1.0f));
        };

        flares.name = "flares";
        flares.tag = "Flares";
        flares.build = [](GameObject& go) {
            auto* rb = go.addComponent<RigidBody>();
            rb->setMass(1.0f);
            rb->drag = 0.4f;
            auto* col = go.addComponent<SphereCollider>();
            col->setTrigger(true);
            col->setRadius(1.5f);
            auto* glow = go.addComponent<ParticleEmitter>();
            glow->rate = 40.0f;
            glow->lifetime = 0.6f;
            glow->startSpeed = 0.5f;
            glow->startSize = 2.0f;
            glow->endSize = 0.5f;
            glow->startColor = Vec4(1.0f, 0.9f, 0.6f, 1.0f);
            glow->endColor = Vec4(1.0f, 0.4f, 0.1f, 0.0f);
            glow->additive = true;
            go.world().destroy(&go, 5.0f);
        };

        const Vec4 fire{1.0f, 0.7f, 0.25f, 1.0f}, ember{0.6f, 0.15f, 0.05f, 0.0f};
        const Vec4 smoke{0.3f, 0.28f, 0.26f, 0.8f}, smokeEnd{0.5f, 0.5f, 0.5f, 0.0f};
        tempBulletExplodeParticle = effectTemplate({"tempBulletExplodeParticle", 12, 6, 0.6f, 0.4f, fire, ember, true});
        tempTreeDestParticle = effectTemplate(
            {"tempTreeDestParticle", 16, 4, 1.0f, 0.8f, {0.3f, 0.5f, 0.2f, 1.0f}, {0.4f, 0.3f, 0.2f, 0.0f}, false});
        tempBombExplode = effectTemplate({"tempBombExplode", 40, 14, 3.0f, 1.0f, fire, ember, true});
        tempMissileBlast = effectTemplate({"tempMissileBlast", 30, 10, 2.0f, 0.8f, fire, ember, true});
        tempBuildingExplode = effectTemplate({"tempBuildingExplode", 60, 18, 5.0f, 1.8f, smoke, smokeEnd, false});
        tempVehicleExplode = effectTemplate({"tempVehicleExplode", 40, 12, 3.0f, 1.4f, fire, smokeEnd, false});
        nuclearBlast = effectTemplate(
            {"nuclearBlast", 200, 40, 12.0f, 3.0f, {1.0f, 0.95f, 0.7f, 1.0f}, {0.5f, 0.3f, 0.2f, 0.0f}, true});
        ElectricParticleEff = effectTemplate(
            {"ElectricParticleEff", 40, 16, 2.0f, 0.7f, {0.5f, 0.7f, 1.0f, 1.0f}, {0.8f, 0.2f, 1.0f, 0.0f}, true});
        PowerUpTaken = effectTemplate(
            {"PowerUpTaken", 30, 8, 1.5f, 0.8f, {1.0f, 0.95f, 0.4f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, true});
        PowerUpEnd = effectTemplate(
            {"PowerUpEnd", 30, 6, 1.5f, 0.8f, {0.6f, 0.8f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, true});
        PowerUpSD = effectTemplate(
            {"PowerUpSD", 16, 3, 1.2f, 0.6f, {0.8f, 0.8f, 0.8f, 0.8f}, {0.5f, 0.5f, 0.5f, 0.0f}, false});
    }

    void buildAircraft(GameObject& go, const std::string& model) const {
        const MeshPtr& mesh = models.mesh(model);
        Vec3 extents(3.0f, 1.5f, 5.0f);
        if (mesh && mesh->bounds.extents.z > 0.0f) extents = mesh->bounds.extents;

        auto* rb = go.addComponent<RigidBody>();
        rb->setUseGravity(false);
        rb->freezeRotation = true;
        // A trigger, so that touching terrain, water, missiles or pickups is reported but
        // never pushes the aircraft off its course.
        auto* col = go.addComponent<CapsuleCollider>();
        col->setTrigger(true);
        col->setDirection(2);
        col->setRadius(std::max(1.0f, extents.y * 1.2f));
        col->setHeight(extents.z * 2.0f);

        auto* mr = go.addComponent<MeshRenderer>();
        mr->mesh = mesh;
        mr->sharedMaterial = aircraftMaterial;

        auto* engine = go.addComponent<SoundEmitter>();
        engine->clip = sounds.clip(model == "plane_jet" ? "engine_jet_loop" : "engine_loop");
        engine->loop = true;
        engine->playOnAwake = true;
        engine->volume = 0.45f;

        // Damage smoke: off until the aircraft is hurt; the damage code sets its rate.
        auto* smoke = go.addComponent<ParticleEmitter>();
        smoke->playOnAwake = false;
        smoke->rate = 0.0f;
        smoke->lifetime = 2.0f;
        smoke->startSpeed = 2.0f;
        smoke->direction = Vec3(0.0f, 0.3f, -1.0f);
        smoke->spread = 0.2f;
        smoke->startSize = 1.5f;
        smoke->endSize = 6.0f;
        smoke->startColor = Vec4(0.2f, 0.2f, 0.2f, 0.8f);
        smoke->endColor = Vec4(0.45f, 0.45f, 0.45f, 0.0f);
        smoke->shapeScale = Vec3(0.5f);

        GameObject* bay = go.world().createChild(go, "instantiatePos");
        bay->transform().setLocalPosition(models.socket(model, "bombBay", Vec3(0.0f, -extents.y, 0.0f)));

        // Last, so that its start-up finds the body, the engine and the smoke ready.
        auto* pc = go.addComponent<PlaneController>();
        pc->instantiatePos = bay;
    }
};

const BattleAssets& assets() {
    static const BattleAssets a;
    return a;
}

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

struct Hud {
    std::vector<GameObject*> panels;
    UIAnimator* transition = nullptr;
    UIFillBar* health = nullptr;
    UIFillBar* enemy = nullptr;
    UIFillBar* fuel = nullptr;
    UIFillBar* bombs = nullptr;
    UIText* level = nullptr;
    UIText* money = nullptr;
    GameObject* chance = nullptr;
    GameObject* powerUp = nullptr;
    GameObject* damage = nullptr;
    GameObject* askForAd = nullptr;
    std::vector<GameObject*> lucky;
};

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

}  // namespace

std::vector<std::string> battleAircraftNames() {
    std::vector<std::string> out;
    for (const Template& t : assets().planes) out.push_back(t.name);
    return out;
}

void buildBattleScene(World& world) {
    const BattleAssets& a = assets();

    GameObject* sun = world.create("Directional Light");
    sun->addComponent<Light>();
    sun->transform().setEulerAngles(Vec3(50.0f, -30.0f, 0.0f));

    // The chase rig; its camera child must be live before the rig starts up, because the
    // rig sets the main camera's view distance then.
    GameObject* holder = world.create("cameraHolder");
    GameObject* cam = world.createChild(*holder, "Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setLocalPosition(Vec3(0.0f, 15.0f, -50.0f));
    cam->transform().setLocalEulerAngles(Vec3(18.0f, 0.0f, 0.0f));
    auto* camera = cam->addComponent<Camera>();
    camera->fieldOfView = 40.0f;
    camera->farClip = 650.0f;
    cam->addComponent<CameraShake>();
    auto* rig = holder->addComponent<m_cameraController>();
    rig->ca = cam;

    GameObject* predictor = world.create("TargerIndicator");
    GameObject* marker = world.createChild(*predictor, "TargetPosition");
    auto* markerMesh = marker->addComponent<MeshRenderer>();
    markerMesh->mesh = a.models.mesh("target_marker");
    markerMesh->sharedMaterial = a.markerMaterial;
    markerMesh->castShadows = false;

    Hud hud = buildHud(world);
    world.create("BattleHotkeys")->addComponent<BattleHotkeys>();

    // The manager is wired while its object is off, so that its start-up sees every field.
    GameObject* managerObject = world.create("GameManager");
    managerObject->setActive(false);
    for (int slot = 0; slot < SoundLibrary::kSlotCount; ++slot) {
        auto* s = managerObject->addComponent<SoundEmitter>();
        s->clip = a.sounds.clip(SoundLibrary::slotClip(slot));
        s->volume = slot == 8 ? 0.6f : 0.9f;
    }
    auto* gm = managerObject->addComponent<GameManager_S>();
    gm->tempBulletExplodeParticle = &a.tempBulletExplodeParticle;
    gm->tempTreeDestParticle = &a.tempTreeDestParticle;
    gm->tempBombExplode = &a.tempBombExplode;
    gm->tempMissileBlast = &a.tempMissileBlast;
    gm->tempBuildingExplode = &a.tempBuildingExplode;
    gm->tempVehicleExplode = &a.tempVehicleExplode;
    gm->flares = &a.flares;
    gm->nuclearBlast = &a.nuclearBlast;
    gm->ElectricParticleEff = &a.ElectricParticleEff;
    gm->PowerUpTaken = &a.PowerUpTaken;
    gm->PowerUpEnd = &a.PowerUpEnd;
    gm->PowerUpSD = &a.PowerUpSD;
    for (GameObject* p : hud.panels) gm->PlayModeUI.push_back(p);
    gm->TransitionAnim = hud.transition;
    gm->HealthIndicator = hud.health;
    gm->EnemyIndicator = hud.enemy;
    gm->FuelIndiicator = hud.fuel;
    gm->bomb0Indicator = hud.bombs;
    gm->LevelIndicator = hud.level;
    gm->MoneyIndicator = hud.money;
    gm->chanceIndicator = hud.chance;
    gm->PowerUpIndicator = hud.powerUp;
    gm->DamageHud = hud.damage;
    gm->healthBar = &a.healthBar;
    gm->TargerIndicator = predictor;
    gm->AskForAdPanel = hud.askForAd;
    for (GameObject* b : hud.lucky) gm->someLuckyButtons.push_back(b);
    gm->loadingTips = loadingTips();
    for (const Template& t : a.planes) gm->Planes.push_back(&t);
    managerObject->setActive(true);

    // Last, so that the grid finds the manager and the aircraft when it starts.
    buildTerrainSystem(world);
}

}  // namespace sr::scenes
