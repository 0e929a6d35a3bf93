#include <algorithm>
#include <cmath>

#include "combat/EnemyAircraft.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/World.h"
#include "terrain/ChunkGrid.h"

// Enemy aircraft join attack battles from level 3. A gun fighter can only be brought down by
// a blast, so one is company enough up to level 6; from level 7, where the missile jets come
// in, the number climbs by one every second level, to six at most (level 14 and above).
int ChunkGrid::enemyAircraftCount(int level) {
    if (level < 3) return 0;
    if (level < 7) return 1;
    return std::min(6, level / 2 - 1);
}

namespace {

// They wait well away from where the aircraft starts, so that a battle opens with a
// moment to get one's bearings, and high enough to be seen against the sky.
constexpr float kMinStartDistance = 350.0f;
constexpr float kCruiseAboveGround = 80.0f;
constexpr float kLowestCruise = 110.0f;
constexpr int kSiteTries = 8;

}  // namespace

void ChunkGrid::spawnEnemyAircraft() {
    if (enemyAircraft.empty()) return;
    sr::World& w = world();
    const int level = sr::Prefs::getInt("Level", 0);

    // A rebuild for the next level keeps the aircraft still flying: only top the number up.
    int flying = 0;
    w.forEachObject([&](sr::GameObject& go) {
        if (!go.destroyPending() && go.getComponent<EnemyAircraft>()) ++flying;
    });
    const int wanted = enemyAircraftCount(level) - flying;

    const sr::Vec3 start(static_cast<float>((4 * level + 50) * 5), 0.0f, 20.0f);
    for (int i = 0; i < wanted; ++i) {
        // The gun fighter first; from level 7 every other one is the missile jet.
        const std::size_t kind = (level >= 7 && i % 2 == 1 && enemyAircraft.size() > 1) ? 1 : 0;
        const sr::TemplateRef t = enemyAircraft[kind];
        if (!t) continue;
        sr::Vec3 site = randomFromTerrains();
        for (int k = 1; k < kSiteTries && std::hypot(site.x - start.x, site.z - start.z) < kMinStartDistance; ++k)
            site = randomFromTerrains();
        site.y = std::max(kLowestCruise, std::max(site.y, 0.0f) + kCruiseAboveGround);
        w.instantiate(*t, site, sr::identityQuat());
    }
}
