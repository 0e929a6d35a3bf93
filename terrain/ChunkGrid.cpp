#include "terrain/ChunkGrid.h"

#include "battle/BattleManager.h"
#include "combat/EnemyAircraft.h"
#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/World.h"
#include "terrain/TerrainChunk.h"
#include "terrain/SimplexField.h"
#include "terrain/Tree.h"

sr::Vec3 ChunkGrid::cellPosition(int a, int i) {
    return sr::Vec3(static_cast<float>(a) * 13.0f * 27.6f, 0.0f, static_cast<float>(i) * 13.0f * 27.6f);
}

int ChunkGrid::levelOfDetailAt(float distance) {
    if (distance > 3000.0f) return 6;
    if (distance > 1000.0f) return 3;
    return 2;
}

std::optional<sr::Vec3> ChunkGrid::referencePosition(const sr::World& world) {
    if (const BattleManager* gm = BattleManager::instance.get())
        if (const sr::GameObject* plane = gm->ActivePlane.get()) return plane->transform().position();
    if (const sr::GameObject* player = world.findWithTag("Player")) return player->transform().position();
    return std::nullopt;
}

const TerrainTextures* ChunkGrid::templatePresets() const {
    if (const ChunkTemplateValues* v = TerrainChunk::findTemplateValues(terrainChunk)) return &v->presets;
    for (const auto& ref : alt)
        if (auto* go = ref.get())
            if (auto* chunk = go->getComponent<TerrainChunk>()) return &chunk->presets;
    return nullptr;
}

std::array<int, 4> ChunkGrid::drawTextureIndices() const {
    std::array<int, 4> out{0, 0, 0, 0};
    const TerrainTextures* presets = templatePresets();
    for (int k = 0; k < 4; ++k) {
        const int n = presets ? static_cast<int>(presets->list(k).size()) : 0;
        out[static_cast<std::size_t>(k)] = sr::Random::range(0, n);
    }
    return out;
}

void ChunkGrid::onEnable() {
    if (laidOut_) return;
    laidOut_ = true;

    frequency = sr::Random::range(frequencyMin, frequencyMax);
    // Seeding the noise re-seeds the global generator: everything drawn from here on, the
    // texture indices included, follows from this seed.
    SimplexField::seed(sr::Random::range(0, 1000000));
    const std::array<int, 4> indices = drawTextureIndices();
    if (ChunkTemplateValues* v = TerrainChunk::findTemplateValues(terrainChunk)) v->textureIndex = indices;

    if (terrainChunk) {
        sr::World& w = world();
        alt.reserve(alt.size() + static_cast<std::size_t>((2 * l + 1) * (2 * l + 1)));
        for (int a = -l; a <= l; ++a)
            for (int i = -l; i <= l; ++i) {
                // Each copy builds its mesh, texture and trees itself as it is enabled.
                sr::GameObject* chunk = w.spawn(*terrainChunk, cellPosition(a, i), sr::identityQuat(), &gameObject());
                alt.emplace_back(chunk);
            }
    }
    invoke([this] { spawnMission(); }, 2.0f);
}

void ChunkGrid::reBuildTerrain() {
    frequency = sr::Random::range(frequencyMin, frequencyMax);
    const std::array<int, 4> indices = drawTextureIndices();
    for (const auto& ref : alt) {
        sr::GameObject* go = ref.get();
        TerrainChunk* chunk = go ? go->getComponent<TerrainChunk>() : nullptr;
        if (!chunk) continue;
        chunk->textureIndex = indices;
        chunk->CreateShape();
        chunk->applyTextures();
        startSequence(chunk->SpawnTrees());
    }
    spawnMission();
}

void ChunkGrid::UpdateTheTerrains() {
    const std::optional<sr::Vec3> from = referencePosition(world());
    if (!from) return;
    for (const auto& ref : alt) {
        sr::GameObject* go = ref.get();
        TerrainChunk* chunk = go ? go->getComponent<TerrainChunk>() : nullptr;
        if (!chunk) continue;
        chunk->levelOfDetail = levelOfDetailAt(glm::distance(*from, go->transform().position()));
        chunk->CreateShape();
    }
}

// ---- population --------------------------------------------------------------------------

namespace {

TerrainChunk* chunkAt(const std::vector<sr::ObjectRef>& alt, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= alt.size()) return nullptr;
    sr::GameObject* go = alt[static_cast<std::size_t>(index)].get();
    return go ? go->getComponent<TerrainChunk>() : nullptr;
}

}  // namespace

TerrainChunk* ChunkGrid::pickChunk() {
    const int n = static_cast<int>(alt.size());
    return chunkAt(alt, sr::Random::range(2 * l, n - 2 * l));
}

sr::Vec3 ChunkGrid::randomFromTerrains() {
    const int n = static_cast<int>(alt.size());
    TerrainChunk* chunk = chunkAt(alt, sr::Random::range(6, n - 6));
    return chunk ? chunk->GetRandomLocation() : sr::vec3::zero;
}

void ChunkGrid::spawnMission() {
    if (sr::Prefs::getInt("Playmode", 0) != 0) {
        const int level = sr::Prefs::getInt("Level", 0);
        const float x = static_cast<float>(level) / 1.7f - 1.0f;
        for (int k = 0; x > static_cast<float>(k); ++k)
            if (TerrainChunk* chunk = pickChunk()) chunk->spawnBuildingOnTerrain(x);
        for (int k = 0; k < level * 2 + 5; ++k)
            if (TerrainChunk* chunk = pickChunk()) chunk->spawnVehicle(1);
        spawnEnemyAircraft();
        if (!stuff.empty())
            if (sr::GameObject* s = stuff[0].get()) s->setActive(false);
    } else {
        for (int k = 0; k < 10; ++k)
            if (TerrainChunk* chunk = pickChunk()) chunk->spawnVehicle(1);
        // The friendly stands at the origin whichever chunk is asked; the first one serves.
        if (TerrainChunk* any = chunkAt(alt, 0)) any->spawnFriendlies();
        if (!stuff.empty())
            if (sr::GameObject* s = stuff[0].get()) s->setActive(true);
    }
}

void ChunkGrid::spawnReplacement() {
    sr::World& w = world();
    if (w.findAllWithTag("Enemy").size() > 5) return;
    if (sr::Random::range(0, 9) < 7) {
        if (TerrainChunk* chunk = pickChunk()) chunk->spawnVehicle(sr::Random::range(0, 3));
        return;
    }
    TerrainChunk* first = chunkAt(alt, 0);
    if (!first || first->buildings.empty()) return;
    const sr::TemplateRef t = first->buildings[static_cast<std::size_t>(sr::Random::range(0, static_cast<int>(first->buildings.size())))];
    const sr::Vec3 site = randomFromTerrains();
    if (t) w.spawn(*t, site + sr::Vec3(0.0f, 3.0f, 0.0f), sr::euler(-90.0f, 0.0f, 0.0f));
    if (sr::Random::range(0, 10) <= 1) sr::Prefs::setInt("Level", sr::Prefs::getInt("Level", 0) + 1);
}

// ---- blasts --------------------------------------------------------------------------------

void ChunkGrid::makeCrater(const sr::Vec3& position, float radius) {
    if (!sr::World::hasCurrent()) return;
    // The receivers may despawn their objects (and spawn replacements), but colliders stay
    // allocated until the end of the frame, so the list stays valid while it is walked.
    const std::vector<sr::Collider*> hits = sr::Physics::overlapSphere(position, 1.6f * radius);
    const int craterRadius = static_cast<int>(radius);
    for (sr::Collider* c : hits) {
        sr::GameObject& o = c->gameObject();
        const sr::Vec3 q = o.transform().position();
        if (sr::pointsEqual(q, position)) continue;
        const float damage = 3.0f * radius - 0.5f * glm::distance(q, position);
        if (auto* nav = o.getComponent<GroundVehicle>(); nav && o.compareTag("Enemy")) {
            nav->decrementHealth(damage);
        } else if (auto* air = o.getComponent<EnemyAircraft>()) {
            air->TakeDamage(damage);
        } else if (auto* building = o.getComponent<GroundTarget>(); building && o.compareTag("Enemy")) {
            building->DoDamage(damage);
        } else if (o.compareTag("tree")) {
            if (auto* tree = o.getComponent<Tree>()) tree->DestroyDecoration();
        } else if (auto* chunk = o.getComponent<TerrainChunk>()) {
            chunk->CreateCrater(position, craterRadius);
        }
    }
}
