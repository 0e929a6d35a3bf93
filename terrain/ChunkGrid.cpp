/*
 * Lays out a square of terrain chunks once, then reshapes those same chunks for later levels or
 * for a new viewing distance. onEnable spawns them and records them in `alt`, and the other
 * methods walk or index that list. Entries are handles that may have gone dead, so each use checks
 * the object and its TerrainChunk before touching it. The shared `frequency` has to be set before
 * a chunk builds its shape.
 */
#include "terrain/ChunkGrid.h"

#include "core/GameObject.h"
#include "core/Random.h"
#include "core/World.h"
#include "terrain/SimplexField.h"
#include "terrain/TerrainChunk.h"

sr::Vec3 ChunkGrid::cellPosition(int a, int i) {
    // Cell (-3, 3) lands at about (-1076.4, 0, 1076.4).
    return sr::Vec3(static_cast<float>(a) * 13.0f * 27.6f, 0.0f, static_cast<float>(i) * 13.0f * 27.6f);
}

int ChunkGrid::levelOfDetailAt(float distance) {
    if (distance > 3000.0f) return 6;
    if (distance > 1000.0f) return 3;
    return 2;
}

std::optional<sr::Vec3> ChunkGrid::referencePosition() const {
    if (const sr::GameObject* plane = focus.get()) return plane->transform().position();
    if (const sr::GameObject* player = world().findWithTag("Player")) return player->transform().position();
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
        // The upper bound is excluded, so a list of n textures gives 0 to n - 1. All chunks share
        // the four results.
        out[static_cast<std::size_t>(k)] = sr::Random::range(0, n);
    }
    return out;
}

void ChunkGrid::onEnable() {
    if (laidOut_) return;
    laidOut_ = true;

    // Drawn before the seeding below, so the frequency does not follow from the noise seed.
    frequency = sr::Random::range(frequencyMin, frequencyMax);
    // Seeding the noise re-seeds the global generator: everything drawn from here on, the
    // texture indices included, follows from this seed.
    SimplexField::seed(sr::Random::range(0, 1000000));
    const std::array<int, 4> indices = drawTextureIndices();
    // Stored in the template before the spawning, because a copy builds its texture as soon as it
    // is enabled.
    if (ChunkTemplateValues* v = TerrainChunk::findTemplateValues(terrainChunk)) v->textureIndex = indices;

    if (terrainChunk) {
        sr::World& w = world();
        // With l = 3 this is room for 7 × 7 = 49 chunks.
        alt.reserve(alt.size() + static_cast<std::size_t>((2 * l + 1) * (2 * l + 1)));
        for (int a = -l; a <= l; ++a)
            for (int i = -l; i <= l; ++i) {
                // Each copy builds its mesh, texture and trees itself as it is enabled.
                sr::GameObject* chunk = w.spawn(*terrainChunk, cellPosition(a, i), sr::identityQuat(), &gameObject());
                alt.emplace_back(chunk);
            }
    }
}

void ChunkGrid::reBuildTerrain() {
    frequency = sr::Random::range(frequencyMin, frequencyMax);
    const std::array<int, 4> indices = drawTextureIndices();
    for (const auto& ref : alt) {
        sr::GameObject* go = ref.get();
        TerrainChunk* chunk = go ? go->getComponent<TerrainChunk>() : nullptr;
        if (!chunk) continue;
        // The indices must be in place before applyTextures, and the new frequency before
        // CreateShape.
        chunk->textureIndex = indices;
        chunk->CreateShape();
        chunk->applyTextures();
        startSequence(chunk->SpawnTrees());
    }
}

void ChunkGrid::UpdateTheTerrains() {
    const std::optional<sr::Vec3> from = referencePosition();
    if (!from) return;
    for (const auto& ref : alt) {
        sr::GameObject* go = ref.get();
        TerrainChunk* chunk = go ? go->getComponent<TerrainChunk>() : nullptr;
        if (!chunk) continue;
        // The distance includes height: an aircraft 1100 units straight above a chunk's position
        // gives it level 3, not 2.
        chunk->levelOfDetail = levelOfDetailAt(glm::distance(*from, go->transform().position()));
        chunk->CreateShape();
    }
}

// ---- chunk queries --------------------------------------------------------------------------

TerrainChunk* ChunkGrid::chunkAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= alt.size()) return nullptr;
    sr::GameObject* go = alt[static_cast<std::size_t>(index)].get();
    return go ? go->getComponent<TerrainChunk>() : nullptr;
}

TerrainChunk* ChunkGrid::pickChunk() {
    const int n = static_cast<int>(alt.size());
    // With l = 3 and 49 entries the draw covers 6 to 42. The cut is made in list order, not as a
    // ring around the grid's edge. chunkAt turns an index outside the list into nullptr.
    return chunkAt(sr::Random::range(2 * l, n - 2 * l));
}

sr::Vec3 ChunkGrid::randomFromTerrains() {
    const int n = static_cast<int>(alt.size());
    // The object behind a drawn entry may be gone; there is no second draw, and the origin is
    // returned instead.
    TerrainChunk* chunk = chunkAt(sr::Random::range(6, n - 6));
    return chunk ? chunk->GetRandomLocation() : sr::vec3::zero;
}
