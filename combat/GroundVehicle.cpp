#include "combat/GroundVehicle.h"

#include <algorithm>

#include "battle/BattleState.h"
#include "combat/HealthBar.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/Render.h"
#include "core/Saturating.h"
#include "core/Time.h"
#include "core/World.h"
#include "terrain/ChunkGrid.h"

namespace {

const sr::Vec4 kGreen{0.30f, 0.88f, 0.32f, 0.95f};

ChunkGrid* grid(sr::World& w) {
    sr::GameObject* terrain = w.find("TerrainSystem");
    return terrain ? terrain->getComponent<ChunkGrid>() : nullptr;
}

// First solid surface along the ray; triggers on the way are passed through.
bool groundProbe(const sr::Vec3& from, const sr::Vec3& direction, sr::RaycastHit& hit) {
    constexpr int kMaxTriggers = 8;
    sr::Vec3 origin = from;
    for (int i = 0; i <= kMaxTriggers; ++i) {
        if (!sr::Physics::raycast(origin, direction, hit)) return false;
        if (!hit.collider->isTrigger()) {
            hit.distance = glm::length(hit.point - from);
            return true;
        }
        // A ray from inside a shape does not meet it again: go on from just within it.
        origin = hit.point + direction * 0.01f;
    }
    return false;
}

}  // namespace

void GroundVehicle::takeStartingHealth() {
    if (healthTaken_) return;
    healthTaken_ = true;
    myReward = 1.6f * MyHealth;
    maxH = MyHealth;
}

void GroundVehicle::start() {
    startSequence(Wander());
    if (auto* smoke = gameObject().getComponent<sr::ParticleEmitter>()) smoke->stop();
    takeStartingHealth();

    if (sr::GameObject* bar = healthbar::attach(gameObject())) myHp = bar;
    ca = world().findWithTag("MainCamera");
    if (gameObject().compareTag("Friendly")) healthbar::tint(myHp.get(), kGreen);
}

sr::Sequence GroundVehicle::Wander() {
    while (true) {
        const BattleState* gm = BattleState::current.get();
        const sr::GameObject* plane = gm ? gm->ActivePlane.get() : nullptr;
        if (!plane || plane->destroyPending()) co_return;

        if (MyHealth <= 100.0f) {
            NextPos = plane->transform().position();
        } else if (sr::Prefs::getInt("Playmode", 0) == 0) {
            // With nothing left to protect the battle is lost anyway; the heavy vehicle
            // roams as it would in an attack battle rather than standing still.
            if (const sr::GameObject* friendly = world().findWithTag("Friendly"))
                NextPos = friendly->transform().position();
            else if (ChunkGrid* g = grid(world()))
                NextPos = g->randomFromTerrains();
        } else if (ChunkGrid* g = grid(world())) {
            NextPos = g->randomFromTerrains();
        }
        co_await sr::WaitForSeconds{static_cast<float>(sr::Random::range(1, 10))};
    }
}

void GroundVehicle::lateUpdate() {
    sr::Transform& t = transform();
    const sr::Vec3 p = t.localPosition();
    // The ground is the first solid surface along the probe: tree crowns, pickups and falling
    // bombs are triggers, and a vehicle that took one for the ground would ride on it, lean
    // over to its curve and hang in the air. A vehicle leant so far that its own down axis
    // misses everything looks straight down instead, and one that has ended up beneath the
    // ground (it drove into a hillside while riding the water) climbs back on top. With no
    // ground at all it is off the edge of the grid (one placed on the outermost vertices
    // steps off in its first frame): it keeps its lean and drives on towards its
    // destination, which lies on the grid. Any of these would otherwise stand frozen or
    // drive on out of reach of every blast, a target the battle can never be won without.
    bool grounded = groundProbe(p, -t.up(), hot) || groundProbe(p, sr::vec3::down, hot);
    if (!grounded || !hot.collider->gameObject().compareTag("terrain")) {
        sr::RaycastHit above;
        if (groundProbe(p, sr::vec3::up, above) && above.collider->gameObject().compareTag("terrain")) {
            if (above.normal.y < 0.0f) above.normal = -above.normal;
            hot = above;
            grounded = true;
        }
    }
    if (grounded && hot.collider->gameObject().compareTag("terrain"))
        t.setPosition(sr::Vec3(p.x, hot.point.y + 1.0f, p.z));

    // Pitch and roll from the ground under it, heading towards the destination.
    const sr::Quat current = t.rotation();
    // Of the lean only pitch and roll count, of the heading only the yaw.
    const sr::Vec3 lean =
        sr::eulerPitchRoll(grounded ? sr::fromToRotation(t.up(), hot.normal) * current : current);
    const sr::Vec3 here = t.position();
    const float heading =
        sr::eulerYaw(sr::lookRotation(sr::Vec3(NextPos.x - here.x, 0.0f, NextPos.z - here.z), sr::vec3::up));
    const sr::Quat target = sr::euler(lean.x, heading, lean.z);
    t.setRotation(sr::slerp(current, target, std::min(1.0f, 10.0f * sr::Time::deltaTime())));

    if (glm::length(NextPos - here) > kStopDistance) {
        const sr::Vec3 f = t.forward();
        const float step = speed * sr::Time::deltaTime();
        t.setPosition(here + sr::Vec3(f.x * step, 0.0f, f.z * step));
    }

    // Only the picture reads the bar's turn: a world nobody draws does not even look it up.
    if (world().drawn) healthbar::faceCamera(myHp.get(), ca.get());
}

void GroundVehicle::decrementHealth(float damage) {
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
    BattleState* gm = BattleState::current.get();
    if (gm && gm->tempVehicleExplode) w.instantiate(*gm->tempVehicleExplode, here, sr::identityQuat());
    if (sr::GameObject* camera = w.find("Main Camera"))
        if (auto* shake = camera->getComponent<sr::CameraShake>()) shake->addTrauma(0.2f);
    if (gm) gm->playSlot(3);

    const int reward = sr::saturatingInt(myReward);
    if (gm) gm->UpdateMoney(reward);
    if (gameObject().compareTag("Enemy")) BattleStats::targetDestroyed(sr::PlayerStats::Event::VehicleDestroyed, reward);
    else BattleStats::rewardPaid(reward);

    if (sr::Prefs::getInt("Playmode", 0) != 1)
        BattleState::requestReplacement();

    if (BattleState::currentPowerUp == 0 && sr::Random::range(-10, 5) >= 1 && gm && gm->pickups.size() > 5) {
        // Entries 5 to 7; a shorter list (a test scene) draws from what it has.
        const int last = static_cast<int>(std::min<std::size_t>(gm->pickups.size(), 8));
        if (sr::TemplateRef pickup = gm->pickups[static_cast<std::size_t>(sr::Random::range(5, last))])
            w.instantiate(*pickup, here, sr::identityQuat());
    }

    BattleState::showDestroyed(BattleState::Spectacle::Kind::VehicleDestroyed, gameObject(), reward);
    w.despawn(&gameObject());
}
