#include "combat/Blast.h"

#include <vector>

#include "battle/BattleState.h"
#include "combat/EnemyAircraft.h"
#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/World.h"
#include "terrain/TerrainChunk.h"
#include "terrain/Tree.h"

namespace {

// Within this many units of the aircraft a blast shakes the pad, harder the closer it is.
constexpr float kFeltWithin = 120.0f;

void rumbleNearAircraft(sr::World& w, const sr::Vec3& position, float radius) {
    const sr::GameObject* plane = w.findWithTag("Player");
    if (!plane) return;
    const float d = glm::distance(plane->transform().position(), position);
    if (d >= kFeltWithin + radius) return;
    w.input().rumble(0.7f * (1.0f - d / (kFeltWithin + radius)), 0.3f);
}

}  // namespace

int Blast::makeCrater(const sr::Vec3& position, float radius) {
    if (!sr::World::hasCurrent()) return 0;
    // The receivers may despawn their objects (and spawn replacements), but colliders stay
    // allocated until the end of the frame, so the list stays valid while it is walked.
    const std::vector<sr::Collider*> hits = sr::Physics::overlapSphere(position, 1.6f * radius);
    const int craterRadius = static_cast<int>(radius);
    int enemiesHit = 0;
    for (sr::Collider* c : hits) {
        sr::GameObject& o = c->gameObject();
        const sr::Vec3 q = o.transform().position();
        if (sr::pointsEqual(q, position)) continue;
        const float damage = 3.0f * radius - 0.5f * glm::distance(q, position);
        if (auto* nav = o.getComponent<GroundVehicle>(); nav && o.compareTag("Enemy")) {
            nav->decrementHealth(damage);
            ++enemiesHit;
        } else if (auto* air = o.getComponent<EnemyAircraft>()) {
            air->TakeDamage(damage);
            ++enemiesHit;
        } else if (auto* building = o.getComponent<GroundTarget>(); building && o.compareTag("Enemy")) {
            building->DoDamage(damage);
            ++enemiesHit;
        } else if (o.compareTag("tree")) {
            if (auto* tree = o.getComponent<Tree>()) tree->DestroyDecoration();
        } else if (auto* chunk = o.getComponent<TerrainChunk>()) {
            if (chunk->CreateCrater(position, craterRadius)) ++BattleStats::cratersDug;
        }
    }
    rumbleNearAircraft(sr::World::current(), position, radius);
    return enemiesHit;
}
