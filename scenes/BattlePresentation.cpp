/*
 * Decorates an already built HUD and turns the battle's spectacle events into effects on screen.
 * The builder adds its pieces to whichever panels exist, then creates one stage object that
 * installs a callback in BattleState::spectacleListener. Each event goes to showImpact first,
 * then, by its kind, to the money pop-ups or the crash camera. That callback is global, so the
 * stage that set it must also take it down.
 */
#include "scenes/BattlePresentation.h"

#include "battle/BattleState.h"
#include "core/Behaviour.h"
#include "core/GameObject.h"
#include "core/HitStop.h"
#include "core/UI.h"
#include "scenes/CrashCamera.h"
#include "scenes/DamageFeedback.h"
#include "scenes/ImpactEffects.h"
#include "scenes/MoneyPopups.h"
#include "scenes/ResultsCard.h"
#include "scenes/TargetGuidance.h"
#include "scenes/UiBuild.h"

namespace sr::scenes {

namespace {

using Spectacle = BattleState::Spectacle;

// Listens to the battle for as long as its scene lives.
class SpectacleStage final : public Behaviour {
public:
    Ref<MoneyPopups> popups;
    Ref<CrashCamera> crash;

    void onEnable() override {
        owner() = this;
        // The callback holds copies of these handles instead of this, so it never reaches through
        // a destroyed stage.
        const Ref<MoneyPopups> p = popups;
        const Ref<CrashCamera> c = crash;
        BattleState::spectacleListener = [p, c](const Spectacle& s) {
            World& w = World::current();
            showImpact(w, s);
            const bool kill = s.kind != Spectacle::Kind::BombBurst && s.kind != Spectacle::Kind::PlayerLost;
            // The amount appears half the target's size above it: a size of 4 lifts it by 2.
            if (kill && s.enemy && s.reward != 0)
                if (MoneyPopups* m = p.get()) m->add(s.position + Vec3(0.0f, 0.5f * s.size, 0.0f), s.reward);
            if (s.kind == Spectacle::Kind::PlayerLost)
                if (CrashCamera* cam = c.get()) cam->begin(s.position, s.velocity);
        };
    }
    // If a newer stage was enabled first, the static handle names that one and its listener stays
    // in place.
    void onDestroy() override {
        // Compared as handles: the scene being unloaded may not be the current world's.
        if (owner() == Ref<SpectacleStage>(this)) {
            BattleState::spectacleListener = nullptr;
            owner().reset();
            HitStop::clear();
        }
    }

private:
    static Ref<SpectacleStage>& owner() {
        static Ref<SpectacleStage> current;
        return current;
    }
};

}  // namespace

void buildBattlePresentation(World& world, const Hud& hud) {
    GameObject* play = hud.panels.empty() ? nullptr : hud.panels[0];
    MoneyPopups* popups = nullptr;
    if (play) {
        GameObject* guidance = buildTargetGuidance(world, *play, hud.touch ? &hud.touch->variants : nullptr);
        if (auto* g = guidance->getComponent<TargetGuidance>()) {
            for (GameObject* go : hud.controls) g->controls.emplace_back(go);
            for (GameObject* go : hud.lucky) g->controls.emplace_back(go);
        }
        popups = buildMoneyPopups(world, *play);
    }
    if (hud.damage)
        if (auto* image = hud.damage->getComponent<UIImage>()) image->texture = damageVignette();
    if (hud.health) hud.health->gameObject().addComponent<HealthBlink>();
    // Index 2 is defeat and 3 is victory; with three panels only defeat gets a card.
    for (std::size_t i = 2; i < 4 && i < hud.panels.size(); ++i)
        if (Transform* box = hud.panels[i]->transform().child(0)) {
            buildResultsCard(world, box->gameObject(), i == 3);
            buildRecordsLine(world, box->gameObject());
            if (hud.touch) touchResults(box->gameObject(), hud.touch->variants);
        }

    GameObject* stage = world.create("BattlePresentation");
    // Inactive while it is assembled: onEnable copies popups and crash, so both must be set before
    // activation.
    stage->setActive(false);
    auto* crash = stage->addComponent<CrashCamera>();
    if (hud.panels.size() > 2) crash->defeatPanel = hud.panels[2];
    auto* listener = stage->addComponent<SpectacleStage>();
    listener->popups = popups;
    listener->crash = crash;
    stage->setActive(true);
}

}  // namespace sr::scenes
