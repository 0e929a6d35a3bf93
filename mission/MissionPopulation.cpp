#include "mission/MissionPopulation.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "battle/BattleState.h"
#include "combat/EnemyAircraft.h"
#include "combat/GroundTarget.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/World.h"
#include "progress/BattleLevel.h"
#include "terrain/ChunkGrid.h"
#include "terrain/TerrainChunk.h"

namespace {

// Buildings and the friendly stand turned −90° about x, as their templates expect.
sr::Quat standingRotation() { return sr::euler(-90.0f, 0.0f, 0.0f); }

}  // namespace

void MissionPopulation::onEnable() {
    if (scheduled_) return;
    scheduled_ = true;
    invoke([this] { spawnMission(); }, 2.0f);
    offered_ = this;
    BattleState::replacement = [self = offered_] {
        if (MissionPopulation* p = self.get()) p->spawnReplacement();
    };
}

void MissionPopulation::onDestroy() {
    // Only this population's offer goes: a later battle scene may have installed its own.
    if (offered_ == sr::Ref<MissionPopulation>(this)) {
        BattleState::replacement = nullptr;
        offered_.reset();
    }
}

ChunkGrid* MissionPopulation::grid() const { return gameObject().getComponent<ChunkGrid>(); }

void MissionPopulation::spawnMission() {
    ChunkGrid* g = grid();
    if (!g || standingBy) return;
    if (sr::Prefs::getInt("Playmode", 0) != 0) {
        const int level = BattleLevel::fought();
        const float x = static_cast<float>(level) / 1.7f - 1.0f;
        for (int k = 0; x > static_cast<float>(k); ++k)
            if (TerrainChunk* chunk = g->pickChunk()) spawnBuildings(*chunk, x);
        for (int k = 0; k < level * 2 + 5; ++k)
            if (TerrainChunk* chunk = g->pickChunk()) spawnVehicles(*chunk, 1);
        spawnEnemyAircraft();
        if (!defendOnly.empty())
            if (sr::GameObject* s = defendOnly[0].get()) s->setActive(false);
    } else {
        for (int k = 0; k < 10; ++k)
            if (TerrainChunk* chunk = g->pickChunk()) spawnVehicles(*chunk, 1);
        // The friendly stands at the origin whichever chunk is asked; the first one serves.
        if (g->chunkAt(0)) spawnFriendlies();
        if (!defendOnly.empty())
            if (sr::GameObject* s = defendOnly[0].get()) s->setActive(true);
    }
}

namespace {

// The aircraft turns back 880 from the centre and its bombs land a little beyond; the outer
// chunks of the grid reach past 1250, and only a sliver of them lies within reach. A building
// out there could never be destroyed, and an attack battle holding one could never be won.
// Its site comes in towards the centre by as much as it lay beyond the reach, scaled to one
// chunk's width, so that the outer chunks' buildings spread over the band inside the reach
// as they would have over their own chunk, rather than lining up on its edge.
constexpr float kBuildingReach = 900.0f;
// The pad (20 in radius) stays inside the reach.
constexpr float kSiteReach = kBuildingReach - 20.0f;
// Two buildings closer than two pads would stand inside each other, the second pad lifting
// or burying the first building.
constexpr float kSiteSpacing = 45.0f;

float intoReach(float c, float gridEdge) {
    if (std::abs(c) <= kSiteReach) return c;
    const float beyond = std::min(1.0f, (std::abs(c) - kSiteReach) / std::max(1.0f, gridEdge - kSiteReach));
    return std::copysign(kSiteReach - beyond * ChunkGrid::kChunkSpacing, c);
}

bool inReach(const sr::Vec3& p) { return std::abs(p.x) <= kSiteReach && std::abs(p.z) <= kSiteReach; }

float nearestTaken(const sr::Vec3& p, const std::vector<sr::Vec3>& taken) {
    float best = 1e9f;
    for (const sr::Vec3& t : taken) best = std::min(best, std::hypot(p.x - t.x, p.z - t.z));
    return best;
}

// Whether a chunk's ground covers a world point (x, z).
bool covers(const TerrainChunk& chunk, const sr::Vec3& p) {
    const sr::Vec3 o = chunk.transform().position();
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const sr::Vec3& v : chunk.meshData.vertices) {
        minX = std::min(minX, v.x + o.x);
        maxX = std::max(maxX, v.x + o.x);
        minZ = std::min(minZ, v.z + o.z);
        maxZ = std::max(maxZ, v.z + o.z);
    }
    return p.x >= minX && p.x <= maxX && p.z >= minZ && p.z <= maxZ;
}

// The vertex of `chunk` within reach nearest `wanted` that keeps its distance from every
// site taken; when none does, the one farthest from them. Nothing without a vertex in reach.
std::optional<sr::Vec3> siteNear(const TerrainChunk& chunk, const sr::Vec3& wanted, const std::vector<sr::Vec3>& taken) {
    const sr::Vec3 o = chunk.transform().position();
    std::optional<sr::Vec3> best, roomiest;
    float bestDistance = 0.0f, roomiestGap = -1.0f;
    for (const sr::Vec3& v : chunk.meshData.vertices) {
        const sr::Vec3 w = v + o;
        if (!inReach(w) || sr::pointsEqual(v, sr::vec3::zero)) continue;
        const float gap = nearestTaken(w, taken);
        if (gap >= kSiteSpacing) {
            const float d = std::hypot(w.x - wanted.x, w.z - wanted.z);
            if (!best || d < bestDistance) {
                best = w;
                bestDistance = d;
            }
        } else if (gap > roomiestGap) {
            roomiest = w;
            roomiestGap = gap;
        }
    }
    return best ? best : roomiest;
}

}  // namespace

void MissionPopulation::spawnReplacement() {
    ChunkGrid* g = grid();
    if (!g || standingBy) return;
    sr::World& w = world();
    if (w.findAllWithTag("Enemy").size() > 5) return;
    if (sr::Random::range(0, 9) < 7) {
        if (TerrainChunk* chunk = g->pickChunk()) spawnVehicles(*chunk, sr::Random::range(0, 3));
        return;
    }
    if (!g->chunkAt(0) || buildings.empty()) return;
    const sr::TemplateRef t = buildings[static_cast<std::size_t>(sr::Random::range(0, static_cast<int>(buildings.size())))];
    const sr::Vec3 site = g->randomFromTerrains();
    if (t) w.spawn(*t, site + sr::Vec3(0.0f, 3.0f, 0.0f), standingRotation());
    if (sr::Random::range(0, 10) <= 1) sr::Prefs::setInt("Level", sr::Prefs::getInt("Level", 0) + 1);
}

void MissionPopulation::spawnVehicles(TerrainChunk& chunk, int amount) {
    sr::World& w = world();
    for (int k = 0; k < amount; ++k) {
        sr::Vec3 at = chunk.GetRandomLocation();
        if (at.y <= -25.0f) continue;
        // Like a building, a vehicle beyond the bombs' reach comes in over the band inside
        // it: one that roams out there could hold an attack battle up for good.
        at = withinReach(chunk, at);
        if (vehicles.empty()) continue;
        const int level = BattleLevel::fought();
        const int r = sr::Random::range(0, level + 1);
        const int last = static_cast<int>(vehicles.size()) - 1;
        const sr::TemplateRef t = vehicles[static_cast<std::size_t>(r < last ? r : last)];
        if (t) w.spawn(*t, at + sr::Vec3(0.0f, 15.0f, 0.0f), sr::identityQuat());
    }
}

TerrainChunk* MissionPopulation::holderOf(TerrainChunk& chunk, const sr::Vec3& p) const {
    if (covers(chunk, p)) return &chunk;
    if (const ChunkGrid* g = grid())
        for (const sr::ObjectRef& ref : g->alt)
            if (sr::GameObject* go = ref.get())
                if (auto* c = go->getComponent<TerrainChunk>(); c && covers(*c, p)) return c;
    return &chunk;
}

sr::Vec3 MissionPopulation::withinReach(TerrainChunk& chunk, const sr::Vec3& drawn) const {
    if (inReach(drawn)) return drawn;
    const ChunkGrid* g = grid();
    const float gridEdge = (static_cast<float>(g ? g->l : 3) + 0.5f) * ChunkGrid::kChunkSpacing;
    const sr::Vec3 wanted(intoReach(drawn.x, gridEdge), drawn.y, intoReach(drawn.z, gridEdge));
    if (const auto site = siteNear(*holderOf(chunk, wanted), wanted, {})) return *site;
    return drawn;
}

void MissionPopulation::spawnBuildings(TerrainChunk& chunk, float howMany) {
    std::vector<TerrainChunk*> touched{&chunk};
    if (howMany > 0.0f && !buildings.empty()) {
        sr::World& w = world();
        const ChunkGrid* g = grid();
        const float gridEdge = (static_cast<float>(g ? g->l : 3) + 0.5f) * ChunkGrid::kChunkSpacing;
        // Where buildings stand already (the friendly too): the new ones keep apart from them.
        std::vector<sr::Vec3> taken;
        w.forEachObject([&](sr::GameObject& go) {
            if (!go.destroyPending() && go.getComponent<GroundTarget>()) taken.push_back(go.transform().position());
        });
        int count = 0;
        do {
            const sr::Vec3 drawn = chunk.GetRandomLocation();
            sr::Vec3 site = drawn;
            TerrainChunk* holder = &chunk;
            if (!inReach(drawn) || nearestTaken(drawn, taken) < kSiteSpacing) {
                const sr::Vec3 wanted(intoReach(drawn.x, gridEdge), drawn.y, intoReach(drawn.z, gridEdge));
                // The ground there may be the next chunk in: its pad is flattened there.
                holder = holderOf(chunk, wanted);
                if (const auto near = siteNear(*holder, wanted, taken)) site = *near;
                else if (const auto own = siteNear(chunk, wanted, taken)) site = *own, holder = &chunk;
            }
            if (site.y > -25.0f && site.y <= waterLevelHeight) site.y += 2.0f;
            holder->flattenPad(site);
            if (std::find(touched.begin(), touched.end(), holder) == touched.end()) touched.push_back(holder);
            taken.push_back(site);
            const int last = static_cast<int>(buildings.size()) - 1;
            const sr::TemplateRef t = buildings[static_cast<std::size_t>(count < last ? count : last)];
            if (t) w.spawn(*t, site + sr::Vec3(0.0f, 3.0f, 0.0f), standingRotation());
            ++count;
        } while (static_cast<float>(count) < howMany);
    }
    for (TerrainChunk* c : touched) c->UpdateMesh();
}

void MissionPopulation::spawnFriendlies() {
    if (friendlies.empty() || !friendlies[0]) return;
    world().spawn(*friendlies[0], sr::Vec3(0.0f, 20.0f, 0.0f), standingRotation());
}

sr::GameObject* MissionPopulation::spawnBuildingAt(const sr::Vec3& site, int kind) {
    if (buildings.empty()) return nullptr;
    const int last = static_cast<int>(buildings.size()) - 1;
    const sr::TemplateRef t = buildings[static_cast<std::size_t>(std::clamp(kind, 0, last))];
    if (!t) return nullptr;
    // A pad near a chunk's edge lies on its neighbours too: each levels its own share.
    if (ChunkGrid* g = grid())
        for (const sr::ObjectRef& ref : g->alt) {
            sr::GameObject* go = ref.get();
            TerrainChunk* chunk = go ? go->getComponent<TerrainChunk>() : nullptr;
            if (!chunk || chunk->meshData.vertices.empty()) continue;
            const sr::Vec3 origin = chunk->transform().position();
            sr::Vec3 lo(1e30f), hi(-1e30f);
            for (const sr::Vec3& v : chunk->meshData.vertices) {
                lo = glm::min(lo, v + origin);
                hi = glm::max(hi, v + origin);
            }
            if (site.x < lo.x - 20.0f || site.x > hi.x + 20.0f || site.z < lo.z - 20.0f || site.z > hi.z + 20.0f)
                continue;
            chunk->flattenPad(site);
            chunk->UpdateMesh();
        }
    return world().spawn(*t, site + sr::Vec3(0.0f, 3.0f, 0.0f), standingRotation());
}

sr::Sequence MissionPopulation::ContinuouslySpawn(sr::Ref<TerrainChunk> chunk, float interval) {
    // A chunk is read only through its handle: it may be gone after any wait.
    while (TerrainChunk* c = chunk.get()) {
        if (sr::Random::range(0, 7) == 6) spawnBuildings(*c, 1.0f);
        else spawnVehicles(*c, 1);
        co_await sr::WaitForSeconds{interval};
    }
}

// Enemy aircraft join attack battles from level 3. A gun fighter can only be brought down by
// a blast, so one is company enough for levels 3 and 4; from level 5 they come in pairs, from
// level 7 (where the missile jets come in) three, from level 9 four, which the middle levels
// need to stay a fight once the workshop has had a few battles' money; from there one more
// joins every third level, to six at most (level 15 and above): a workshop full of upgrades
// made level 12 as easy as level 9 with four.
int MissionPopulation::enemyAircraftCount(int level) {
    if (level < 3) return 0;
    if (level < 5) return 1;
    if (level < 7) return 2;
    if (level < 9) return 3;
    return std::min(6, 4 + (level - 9) / 3);
}

namespace {

// They wait well away from where the aircraft starts, so that a battle opens with a
// moment to get one's bearings, and high enough to be seen against the sky.
constexpr float kMinStartDistance = 350.0f;
constexpr float kCruiseAboveGround = 80.0f;
constexpr float kLowestCruise = 110.0f;
constexpr int kSiteTries = 8;

}  // namespace

void MissionPopulation::spawnEnemyAircraft() {
    ChunkGrid* g = grid();
    if (enemyAircraft.empty() || !g) return;
    sr::World& w = world();
    const int level = BattleLevel::fought();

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
        sr::Vec3 site = g->randomFromTerrains();
        for (int k = 1; k < kSiteTries && std::hypot(site.x - start.x, site.z - start.z) < kMinStartDistance; ++k)
            site = g->randomFromTerrains();
        site.y = std::max(kLowestCruise, std::max(site.y, 0.0f) + kCruiseAboveGround);
        w.instantiate(*t, site, sr::identityQuat());
    }
}
