#include "combat/m_nav.h"

#include <algorithm>

#include "battle/BattleStats.h"
#include "battle/GameManager_S.h"
#include "combat/HealthBar.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/Render.h"
#include "core/Time.h"
#include "core/World.h"
#include "terrain/InfiniteTerrainChunkey.h"

namespace {

const sr::Vec4 kGreen{0.30f, 0.88f, 0.32f, 0.95f};

InfiniteTerrainChunkey* grid(sr::World& w) {
    sr::GameObject* terrain = w.find("TerrainSystem");
    return terrain ? terrain->getComponent<InfiniteTerrainChunkey>() : nullptr;
}

}  // namespace

void m_nav::takeStartingHealth() {
    if (healthTaken_) return;
    healthTaken_ = true;
    myReward = 1.6f * MyHealth;
    maxH = MyHealth;
}

void m_nav::start() {
    startSequence(Wander());
    if (auto* smoke = gameObject().getComponent<sr::ParticleEmitter>()) smoke->stop();
    takeStartingHealth();

    if (sr::GameObject* bar = healthbar::attach(gameObject())) myHp = bar;
    ca = world().findWithTag("MainCamera");
    if (gameObject().compareTag("Friendly")) healthbar::tint(myHp.get(), kGreen);
}

sr::Sequence m_nav::Wander() {
    while (true) {
        const GameManager_S* gm = GameManager_S::thisgam.get();
        const sr::GameObject* plane = gm ? gm->ActivePlane.get() : nullptr;
        if (!plane || plane->destroyPending()) co_return;

        if (MyHealth <= 100.0f) {
            NextPos = plane->transform().position();
        } else if (sr::Prefs::getInt("Playmode", 0) == 0) {
            // With nothing left to protect the battle is lost anyway; the heavy vehicle
            // roams as it would in an attack battle rather than standing still.
            if (const sr::GameObject* friendly = world().findWithTag("Friendly"))
                NextPos = friendly->transform().position();
            else if (InfiniteTerrainChunkey* g = grid(world()))
                NextPos = g->randomFromTerrains();
        } else if (InfiniteTerrainChunkey* g = grid(world())) {
            NextPos = g->randomFromTerrains();
        }
        co_await sr::WaitForSeconds{static_cast<float>(sr::Random::range(1, 10))};
    }
}

void m_nav::lateUpdate() {
    sr::Transform& t = transform();
    const sr::Vec3 p = t.localPosition();
    // A probe that meets a tree or the side of a building leans the vehicle over and keeps
    // it from riding the ground, so it can drive into rising ground and end up beneath it;
    // its own down axis then points into nothing and it would stand frozen for good, a
    // target the battle can never be won without. Such a vehicle looks straight down
    // instead, and one with the ground above it climbs back onto it. Over a hole or off the
    // grid, with nothing below or above, it still stands still.
    bool grounded = sr::Physics::raycast(p, -t.up(), hot) || sr::Physics::raycast(p, sr::vec3::down, hot);
    if (!grounded) {
        sr::RaycastHit above;
        if (sr::Physics::raycast(p, sr::vec3::up, above) && above.collider->gameObject().compareTag("terrain")) {
            if (above.normal.y < 0.0f) above.normal = -above.normal;
            hot = above;
            grounded = true;
        }
    }
    if (grounded) {
        if (hot.collider->gameObject().compareTag("terrain")) t.setPosition(sr::Vec3(p.x, hot.point.y + 1.0f, p.z));

        // Pitch and roll from the ground under it, heading towards the destination.
        const sr::Quat current = t.rotation();
        const sr::Vec3 ground = sr::eulerAngles(sr::fromToRotation(t.up(), hot.normal) * current);
        const sr::Vec3 here = t.position();
        const sr::Vec3 heading =
            sr::eulerAngles(sr::lookRotation(sr::Vec3(NextPos.x - here.x, 0.0f, NextPos.z - here.z), sr::vec3::up));
        const sr::Quat target = sr::euler(ground.x, heading.y, ground.z);
        t.setRotation(sr::slerp(current, target, std::min(1.0f, 10.0f * sr::Time::deltaTime())));

        if (glm::length(NextPos - here) > kStopDistance) {
            const sr::Vec3 f = t.forward();
            const float step = speed * sr::Time::deltaTime();
            t.setPosition(here + sr::Vec3(f.x * step, 0.0f, f.z * step));
        }
    }

    healthbar::faceCamera(myHp.get(), ca.get());
}

void m_nav::decrementHealth(float damage) {
    // A vehicle with several colliders in one blast is hit once per collider: once the
    // destroying hit has landed, later ones must not pay, drop or ask for a replacement again.
    if (destroyed_) return;
    // A blast in the frame that placed the vehicle can come before its start.
    takeStartingHealth();
    MyHealth -= damage;

    const float f = MyHealth / maxH;
    healthbar::setFill(myHp.get(), f);

    if (MyHealth > 0.0f) {
        if (MyHealth < 40.0f)
            if (auto* smoke = gameObject().getComponent<sr::ParticleEmitter>()) smoke->play();
        return;
    }

    destroyed_ = true;
    sr::World& w = world();
    const sr::Vec3 here = transform().position();
    GameManager_S* gm = GameManager_S::thisgam.get();
    if (gm && gm->tempVehicleExplode) w.instantiate(*gm->tempVehicleExplode, here, sr::identityQuat());
    if (sr::GameObject* camera = w.find("Main Camera"))
        if (auto* shake = camera->getComponent<sr::CameraShake>()) shake->addTrauma(0.2f);
    if (gm) gm->playSlot(3);

    const int reward = static_cast<int>(myReward);
    if (gm) gm->UpdateMoney(reward);
    BattleStats::moneyEarned += reward;
    if (gameObject().compareTag("Enemy")) ++BattleStats::targetsDestroyed;

    if (sr::Prefs::getInt("Playmode", 0) != 1)
        if (InfiniteTerrainChunkey* g = grid(w)) g->SpawnShitsConsecutively();

    if (GameManager_S::currentPowerUp == 0 && sr::Random::range(-10, 5) >= 1 && gm && gm->PowerUps.size() > 5) {
        // Entries 5 to 7; a shorter list (a test scene) draws from what it has.
        const int last = static_cast<int>(std::min<std::size_t>(gm->PowerUps.size(), 8));
        if (sr::TemplateRef pickup = gm->PowerUps[static_cast<std::size_t>(sr::Random::range(5, last))])
            w.instantiate(*pickup, here, sr::identityQuat());
    }

    w.despawn(&gameObject());
}
