#include "combat/Enemy_b.h"

#include <cstddef>

#include "battle/BattleStats.h"
#include "battle/GameManager_S.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/Render.h"
#include "core/UI.h"
#include "core/World.h"
#include "terrain/InfiniteTerrainChunkey.h"

namespace {

const sr::Vec4 kRed{0.92f, 0.18f, 0.12f, 0.95f};
const sr::Vec4 kGreen{0.30f, 0.88f, 0.32f, 0.95f};

sr::GameObject* firstChild(sr::GameObject* go) {
    if (!go || go->transform().childCount() == 0) return nullptr;
    return &go->transform().child(0)->gameObject();
}

}  // namespace

void Enemy_b::takeStartingHealth() {
    if (healthTaken_) return;
    healthTaken_ = true;
    MyReward = 2.0f * Health;
    maxH = Health;
}

void Enemy_b::start() {
    takeStartingHealth();

    sr::World& w = world();
    const GameManager_S* gm = GameManager_S::thisgam.get();
    if (gm && gm->healthBar) {
        sr::GameObject* bar =
            w.spawn(*gm->healthBar, transform().position() + sr::Vec3(0.0f, 10.0f, 0.0f), sr::identityQuat());
        bar->transform().setParent(&transform(), true);
        myHp = bar;
    }
    ca = w.findWithTag("MainCamera");
    if (sr::GameObject* fill = firstChild(myHp.get()))
        if (auto* sprite = fill->getComponent<sr::SpriteRenderer>())
            sprite->color = gameObject().compareTag("Friendly") ? kGreen : kRed;
}

void Enemy_b::lateUpdate() {
    sr::GameObject* bar = myHp.get();
    const sr::GameObject* cam = ca.get();
    if (!bar || !cam) return;
    bar->transform().lookAt(cam->transform().position(), sr::vec3::up);
    bar->transform().rotate(sr::Vec3(0.0f, 180.0f, 0.0f), sr::Space::Self);
}

void Enemy_b::DoDamage(float dam) {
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
        if (sr::GameObject* fill = firstChild(myHp.get())) {
            fill->transform().setLocalScale(sr::Vec3(f, 0.8f, 1.0f));
            fill->transform().setLocalPosition(sr::Vec3(f, 0.8f, 1.0f));
        }
    } else if (sr::GameObject* image = w.find("ThisImageOfficr")) {
        if (auto* ui = image->getComponent<sr::UIImage>()) ui->fillAmount = f;
    }

    const sr::Vec3 here = transform().position();
    if (Health < 80.0f && Health >= 0.0f && fireParticle) w.instantiate(*fireParticle, here, sr::identityQuat());

    if (!(Health < 0.0f)) return;
    destroyed_ = true;
    if (sr::GameObject* camera = w.find("Main Camera"))
        if (auto* shake = camera->getComponent<sr::CameraShake>()) shake->addTrauma(0.4f);

    GameManager_S* gm = GameManager_S::thisgam.get();
    if (gm && gm->tempBuildingExplode) w.instantiate(*gm->tempBuildingExplode, here, sr::identityQuat());
    if (gm) gm->playSlot(4);
    if (gm && !gm->PowerUps.empty()) {
        // Entries 0 to 3; a shorter list (a test scene) draws from what it has.
        const int n = static_cast<int>(gm->PowerUps.size() < 4 ? gm->PowerUps.size() : 4);
        if (sr::TemplateRef pickup = gm->PowerUps[static_cast<std::size_t>(sr::Random::range(0, n))])
            w.instantiate(*pickup, here, sr::identityQuat());
    }
    const int reward = static_cast<int>(MyReward);
    if (gm) gm->UpdateMoney(reward);
    BattleStats::moneyEarned += reward;
    if (gameObject().compareTag("Enemy")) ++BattleStats::targetsDestroyed;

    if (sr::Prefs::getInt("Playmode", 0) != 1)
        if (sr::GameObject* terrain = w.find("TerrainSystem"))
            if (auto* grid = terrain->getComponent<InfiniteTerrainChunkey>()) grid->SpawnShitsConsecutively();

    w.despawn(&gameObject());
}
