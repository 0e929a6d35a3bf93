#include "combat/GroundTarget.h"

#include <cstddef>

#include "battle/BattleState.h"
#include "combat/HealthBar.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/Render.h"
#include "core/Saturating.h"
#include "core/UI.h"
#include "core/World.h"

namespace {

const sr::Vec4 kRed{0.92f, 0.18f, 0.12f, 0.95f};
const sr::Vec4 kGreen{0.30f, 0.88f, 0.32f, 0.95f};

}  // namespace

void GroundTarget::takeStartingHealth() {
    if (healthTaken_) return;
    healthTaken_ = true;
    MyReward = 2.0f * Health;
    maxH = Health;
}

void GroundTarget::start() {
    takeStartingHealth();

    if (sr::GameObject* bar = healthbar::attach(gameObject())) myHp = bar;
    ca = world().findWithTag("MainCamera");
    healthbar::tint(myHp.get(), gameObject().compareTag("Friendly") ? kGreen : kRed);
}

void GroundTarget::lateUpdate() {
    // Only the picture reads the bar's turn: a world nobody draws does not even look it up.
    if (world().drawn) healthbar::faceCamera(myHp.get(), ca.get());
}

void GroundTarget::DoDamage(float dam) {
    // A target with several colliders in one blast is hit once per collider; once the
    // destroying hit has landed, later ones must not pay, drop or ask for a replacement again.
    if (destroyed_) return;
    // A blast in a later physics step of the frame that placed the target comes before its
    // start: the reward and the bar's scale still count from the starting health.
    takeStartingHealth();
    sr::World& w = world();
    Health -= dam;

    const float f = Health / maxH;
    if (gameObject().compareTag("Enemy")) {
        healthbar::setFill(myHp.get(), f);
    } else if (sr::GameObject* image = w.find("ThisImageOfficr")) {
        if (auto* ui = image->getComponent<sr::UIImage>()) ui->fillAmount = f;
    }

    const sr::Vec3 here = transform().position();
    if (Health < 80.0f && Health >= 0.0f && fireParticle) w.instantiate(*fireParticle, here, sr::identityQuat());

    if (!(Health < 0.0f)) return;
    destroyed_ = true;
    if (sr::GameObject* camera = w.find("Main Camera"))
        if (auto* shake = camera->getComponent<sr::CameraShake>()) shake->addTrauma(0.4f);

    BattleState* gm = BattleState::current.get();
    if (gm && gm->tempBuildingExplode) w.instantiate(*gm->tempBuildingExplode, here, sr::identityQuat());
    if (gm) gm->playSlot(4);
    if (gm && !gm->pickups.empty()) {
        // Entries 0 to 3; a shorter list (a test scene) draws from what it has.
        const int n = static_cast<int>(gm->pickups.size() < 4 ? gm->pickups.size() : 4);
        if (sr::TemplateRef pickup = gm->pickups[static_cast<std::size_t>(sr::Random::range(0, n))])
            w.instantiate(*pickup, here, sr::identityQuat());
    }
    const int reward = sr::saturatingInt(MyReward);
    if (gm) gm->UpdateMoney(reward);
    if (gameObject().compareTag("Enemy")) BattleStats::targetDestroyed(sr::PlayerStats::Event::BuildingDestroyed, reward);
    else BattleStats::rewardPaid(reward);

    if (sr::Prefs::getInt("Playmode", 0) != 1)
        BattleState::requestReplacement();

    BattleState::showDestroyed(BattleState::Spectacle::Kind::BuildingDestroyed, gameObject(), reward);
    w.despawn(&gameObject());
}
