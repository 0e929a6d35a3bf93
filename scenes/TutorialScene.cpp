#include "scenes/TutorialScene.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/ModelLibrary.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Prefs.h"
#include "core/Render.h"
#include "core/UI.h"
#include "mission/BattleManager.h"
#include "scenes/BattleScene.h"
#include "scenes/ContentBuild.h"
#include "scenes/ThreatTemplates.h"
#include "scenes/UiBuild.h"
#include "tutorial/Ring.h"
#include "tutorial/TutorialManager.h"

namespace sr::scenes {

namespace {

// A HUD part's caption sits beside it as a sibling; it follows the part in and out of view.
class FollowActive final : public Behaviour {
public:
    std::vector<std::pair<ObjectRef, ObjectRef>> links;  // part, caption
    void update() override {
        for (auto& [part, caption] : links)
            if (GameObject* p = part.get(); p)
                if (GameObject* c = caption.get(); c && c->activeSelf() != p->activeSelf()) c->setActive(p->activeSelf());
    }
};

// A line under the instructions that leads the way to the nearest ring while the ring
// exercise runs: its distance and which way to turn and climb.
class RingGuide final : public Behaviour {
public:
    Ref<TutorialManager> manager;
    void update() override {
        auto* text = gameObject().getComponent<UIText>();
        TutorialManager* tm = manager.get();
        if (!text || !tm) return;
        text->text.clear();
        if (TutorialManager::PlayersProgressInTutorial > 0 && tm->step() != 2) return;
        GameObject* player = world().findWithTag("Player");
        if (!player) return;
        const Vec3 p = player->transform().position();
        GameObject* nearest = nullptr;
        float best = 1e30f;
        world().forEachObject([&](GameObject& go) {
            if (go.name() != "loop(Clone)" || !go.activeInHierarchy() || go.destroyPending()) return;
            const float d = glm::length(go.transform().position() - p);
            if (d < best) {
                best = d;
                nearest = &go;
            }
        });
        if (!nearest) return;
        const Vec3 local = glm::inverse(player->transform().rotation()) * (nearest->transform().position() - p);
        const float bearing = std::atan2(local.x, local.z) * kRad2Deg;
        const float climb = nearest->transform().position().y - p.y;
        std::string way = std::fabs(bearing) < 15.0f ? "straight ahead" : bearing > 0.0f ? "turn right" : "turn left";
        if (std::fabs(bearing) > 150.0f) way = "behind you";
        if (climb > 12.0f) way += ", climb";
        else if (climb < -12.0f) way += ", dive";
        text->text = "Next ring " + std::to_string(static_cast<int>(best)) + " m: " + way;
    }
};

struct TutorialAssets {
    Template ring, sparkle, missile;
    MaterialPtr ringMaterial;
    TutorialAssets() {
        ringMaterial = makeMaterial("tutorial ring", ShaderKind::Lit, Vec4(1.0f, 0.85f, 0.25f, 1.0f));

        sparkle.name = "RingTaken";
        sparkle.build = [](GameObject& go) {
            auto* e = go.addComponent<ParticleEmitter>();
            e->looping = false;
            e->duration = 0.1f;
            e->rate = 0.0f;
            e->burst = 40;
            e->maxParticles = 40;
            e->startSpeed = 12.0f;
            e->spread = 1.0f;
            e->startSize = 1.6f;
            e->endSize = 0.4f;
            e->lifetime = 0.9f;
            e->startColor = Vec4(1.0f, 0.95f, 0.5f, 1.0f);
            e->endColor = Vec4(1.0f, 0.6f, 0.2f, 0.0f);
            e->additive = true;
            go.world().destroy(&go, 1.5f);
        };

        ring.name = "loop";
        ring.build = [this](GameObject& go) {
            auto* r = go.addComponent<MeshRenderer>();
            r->mesh = content::ModelLibrary::shared().mesh("ring");
            r->sharedMaterial = ringMaterial;
            r->castShadows = false;
            auto* col = go.addComponent<SphereCollider>();
            col->setTrigger(true);
            col->setRadius(9.0f);
            go.addComponent<Ring>()->particlesForLater = &sparkle;
        };

        // The missile to dodge, launched from above the ring field towards the aircraft.
        missile = missileTemplate();
        missile.name = "Missil_03";
        missile.position = Vec3(90.0f, 140.0f, 240.0f);
    }
};

const TutorialAssets& tutorialAssets() {
    static const TutorialAssets a;
    return a;
}

}  // namespace

void buildTutorialScene(World& world) {
    // A first flight: an attack battle at the first level, whose end the script decides.
    Prefs::setInt("Playmode", 1);
    Prefs::setInt("Level", 1);
    buildBattleScene(world);
    if (BattleManager* gm = BattleManager::instance.get()) gm->endsByVictoryCheck = false;

    const TutorialAssets& a = tutorialAssets();
    // The instruction text with its skip button, under the level display.
    GameObject* panel = uiObject(world, nullptr, "TutorialText", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 112}, {860, 96});
    panel->addComponent<UIPanel>()->color = Vec4(0.04f, 0.07f, 0.11f, 0.72f);
    addText(uiObject(world, panel, "TutorialText Line", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-60, 0}, {-150, -16}), "",
            26.0f, TextAlign::Center, Vec4(1.0f, 0.96f, 0.8f, 1.0f));

    GameObject* guide = uiObject(world, panel, "TutorialRingGuide", {0.5f, 1}, {0.5f, 1}, {0.5f, 0}, {0, 6}, {700, 30});
    addText(guide, "", 22.0f, TextAlign::Center, Vec4(1.0f, 0.85f, 0.3f, 1.0f));
    // Readable and tappable on a phone (see TouchVariants).
    TouchVariants touch;
    touch.font(guide, 23.0f);

    GameObject* managerObject = world.create("tutManager");
    managerObject->setActive(false);
    auto* tm = managerObject->addComponent<TutorialManager>();
    tm->loop = &a.ring;
    tm->missile = &a.missile;
    tm->currentProgressText = panel;

    GameObject* skip = uiObject(world, panel, "TutorialSkip", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-12, 0}, {120, 56});
    auto* skipButton = skip->addComponent<UIButton>();
    skipButton->label = "SKIP";
    skipButton->fontSize = 22.0f;
    skipButton->color = Vec4(0.45f, 0.25f, 0.2f, 0.95f);
    touch.adjust(skip, {-8, 0}, {120, 84});
    panel->addComponent<TouchLayout>()->variants = std::move(touch);
    Ref<TutorialManager> manager = tm;
    guide->addComponent<RingGuide>()->manager = tm;
    skipButton->onClick = [manager] {
        if (TutorialManager* m = manager.get()) m->skip();
    };

    auto* follow = world.create("TutorialHudLinks")->addComponent<FollowActive>();
    const char* parts[] = {"Joystick",
                           "B0",
                           "someLuckyButtons NuclearBomb",
                           "someLuckyButtons SplitBomb",
                           "someLuckyButtons DeployFlares",
                           "someLuckyButtons fixPlane",
                           "LevelIndicator",
                           "MoneyIndicator",
                           "EnemyIndicator",
                           "FuelIndiicator",
                           "HealthIndicator"};
    for (const char* name : parts) {
        GameObject* part = world.find(name);
        tm->tutPup.push_back(part);
        if (GameObject* caption = world.find(std::string(name) + " Label")) follow->links.emplace_back(part, caption);
    }
    managerObject->setActive(true);
}

}  // namespace sr::scenes
