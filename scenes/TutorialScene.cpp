#include "scenes/TutorialScene.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/ModelLibrary.h"
#include "core/GameObject.h"
#include "core/Input.h"
#include "core/Mesh.h"
#include "core/Physics.h"
#include "core/Prefs.h"
#include "core/Render.h"
#include "core/UI.h"
#include "mission/BattleManager.h"
#include "scenes/BattleScene.h"
#include "scenes/ContentBuild.h"
#include "scenes/StartMenuScene.h"
#include "scenes/ThreatHud.h"
#include "scenes/ThreatTemplates.h"
#include "scenes/TutorialGuide.h"
#include "scenes/UiBuild.h"
#include "tutorial/Ring.h"
#include "tutorial/TutorialManager.h"

namespace sr::scenes {

namespace {

// The instruction box stands at the bottom of the screen, between the stick and the bomb
// button: the upper half is where the rings ahead and the sky are, and a box there hid them.
// The longest text takes two lines; the guide's hint runs along the box's bottom, and the
// skip button sits on its top edge at the right.
constexpr float kBoxWidth = 660.0f, kBoxHeight = 118.0f, kBoxMargin = 10.0f;
// Reference pixels the box takes up from the screen's bottom edge, skip button included:
// the guide keeps the ring's mark above that.
constexpr float kBoxSpace = TutorialGuide::kBoxSpace;
static_assert(kBoxSpace >= kBoxMargin + kBoxHeight + 4.0f + 36.0f, "the skip button stands on the box's top edge");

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

// The incoming-missile mark follows the missile round the screen's edge; a missile behind
// the aircraft puts it at the bottom, where the instruction box stands. It moves up over the
// box, after the warning has placed it for the frame.
class ThreatMarkClearOfBox final : public Behaviour {
public:
    ObjectRef box;
    Ref<UIRect> mark;
    void lateUpdate() override {
        UIRect* m = mark.get();
        const GameObject* b = box.get();
        if (!m || !b || !b->activeInHierarchy() || !m->gameObject().activeInHierarchy()) return;
        const Input& in = world().input();
        const Vec2 half = referenceHalfSize(in.screenWidth(), in.screenHeight());
        const float top = half.y - kBoxSpace;
        const Vec2 size = 0.5f * m->sizeDelta;
        if (std::abs(m->anchoredPosition.x) < 0.5f * kBoxWidth + size.x && m->anchoredPosition.y + size.y > top)
            m->anchoredPosition.y = top - size.y;
    }
};

// A beam of light standing on the ring, brightest at the ring and fading upwards: it shows
// where the ring is from far off, over hills and against the sky alike.
MeshPtr beaconMesh() {
    auto m = std::make_shared<Mesh>();
    m->name = "ring_beacon";
    constexpr int kSides = 10;
    constexpr float kRadius = 2.2f, kBottom = 13.0f, kTop = 110.0f;
    const Vec4 glow(1.0f, 1.0f, 1.0f, 0.6f), none(1.0f, 1.0f, 1.0f, 0.0f);
    for (int k = 0; k < kSides; ++k) {
        const float a = static_cast<float>(k) * 6.2831853f / kSides;
        const Vec3 rim(kRadius * std::cos(a), 0.0f, kRadius * std::sin(a));
        m->vertices.push_back(rim + Vec3(0.0f, kBottom, 0.0f));
        m->vertices.push_back(rim * 0.4f + Vec3(0.0f, kTop, 0.0f));
        m->colors.push_back(glow);
        m->colors.push_back(none);
    }
    for (int k = 0; k < kSides; ++k) {
        const auto a = static_cast<std::uint32_t>(2 * k), b = static_cast<std::uint32_t>(2 * ((k + 1) % kSides));
        // Both windings: the beam is seen from every side with culling on.
        m->triangles.insert(m->triangles.end(), {a, a + 1, b, b, a + 1, b + 1, a, b, a + 1, b, b + 1, a + 1});
    }
    m->recalculateNormals();
    m->recalculateBounds();
    return m;
}

struct TutorialAssets {
    Template ring, sparkle, missile;
    MaterialPtr ringMaterial, beaconMaterial;
    MeshPtr beacon;
    TutorialAssets() {
        // Unlit: the ring keeps its bright gold in shade, in haze and against a pale sky.
        ringMaterial = makeMaterial("tutorial ring", ShaderKind::Unlit);
        // See-through and glowing: over dark ground and a pale sky alike (an additive glow
        // vanishes against a bright sky).
        beaconMaterial = makeMaterial("tutorial ring beacon", ShaderKind::Transparent, Vec4(1.0f, 0.8f, 0.2f, 1.0f),
                                      Vec4(0.7f, 0.5f, 0.1f, 0.0f));
        beacon = beaconMesh();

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
            // The whole opening counts: the rim's inside is at 10.9.
            auto* col = go.addComponent<SphereCollider>();
            col->setTrigger(true);
            col->setRadius(11.0f);
            go.addComponent<Ring>()->particlesForLater = &sparkle;
            GameObject* beam = go.world().createChild(go, "Beacon");
            auto* b = beam->addComponent<MeshRenderer>();
            b->mesh = beacon;
            b->sharedMaterial = beaconMaterial;
            b->castShadows = false;
        };

        // The missile to dodge. The lesson launches it where the player sees it come; this
        // position serves only a scene without an aircraft.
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
    // A lesson is no battle of the player's records.
    BattleState::countNextInRecords = false;
    buildBattleScene(world);
    BattleState::countNextInRecords = true;
    if (BattleManager* gm = BattleManager::instance.get()) {
        gm->endsByVictoryCheck = false;
        // A restart of the lessons starts them over, in a fresh scene.
        gm->restartScene = kTutorialScene;
    }

    const TutorialAssets& a = tutorialAssets();
    // Part of the in-play HUD: the box hides with it on the pause, defeat and victory panels
    // (whose titles it would cover), and its skip button with it.
    GameObject* play = world.find("PlayHUD");
    GameObject* panel = uiObject(world, play, "TutorialText", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -kBoxMargin},
                                 {kBoxWidth, kBoxHeight});
    panel->addComponent<UIPanel>()->color = Vec4(0.04f, 0.07f, 0.11f, 0.8f);
    UIText* line = addText(uiObject(world, panel, "TutorialText Line", {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {-28, 58}), "",
                           22.0f, TextAlign::Center, Vec4(1.0f, 0.96f, 0.8f, 1.0f));
    // Readable and tappable on a phone (see TouchVariants).
    TouchVariants touch;
    touch.font(&line->gameObject(), 23.0f);

    GameObject* managerObject = world.create("tutManager");
    managerObject->setActive(false);
    auto* tm = managerObject->addComponent<TutorialManager>();
    tm->loop = &a.ring;
    tm->missile = &a.missile;
    tm->currentProgressText = panel;
    for (const char* name : {"CustomizableText", "chanceIndicator"})
        if (GameObject* go = world.find(name)) tm->hiddenWhileRunning.push_back(go);

    GameObject* skip = uiObject(world, panel, "TutorialSkip", {1, 0}, {1, 0}, {1, 1}, {-8, -4}, {110, 36});
    auto* skipButton = skip->addComponent<UIButton>();
    skipButton->label = "SKIP";
    skipButton->fontSize = 20.0f;
    skipButton->color = Vec4(0.45f, 0.25f, 0.2f, 0.95f);
    touch.adjust(skip, {-8, -4}, {120, 84});
    Ref<TutorialManager> manager = tm;
    skipButton->onClick = [manager] {
        if (TutorialManager* m = manager.get()) m->skip();
    };
    if (play)
        if (TutorialGuide* guide = buildTutorialGuide(world, *panel, *play, *tm))
            for (UIText* t : {guide->hintText.get(), guide->markText.get()})
                if (t) touch.font(&t->gameObject(), 23.0f);
    panel->addComponent<TouchLayout>()->variants = std::move(touch);

    if (GameObject* threats = world.find("ThreatHud"))
        if (auto* hud = threats->getComponent<ThreatHud>()) {
            auto* layout = world.create("TutorialLayout")->addComponent<ThreatMarkClearOfBox>();
            layout->box = panel;
            layout->mark = hud->markRect;
        }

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
    // What belongs with a part comes with it: the bomb bay's bar with the bomb button, the
    // items' header with the first item.
    const std::pair<const char*, const char*> companions[] = {{"B0", "bomb0Indicator"},
                                                              {"B0", "bomb0Indicator Label"},
                                                              {"someLuckyButtons NuclearBomb", "someLuckyButtons Items"}};
    for (const auto& [part, companion] : companions)
        if (GameObject* c = world.find(companion)) follow->links.emplace_back(world.find(part), c);
    managerObject->setActive(true);
}

}  // namespace sr::scenes
