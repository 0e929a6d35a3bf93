/*
 * Builds a square grid of ProceduralMesh chunks around the origin and regenerates them in place.
 * The first enable draws the noise settings and texture indices, then spawns the chunks into
 * `alt`; reBuildTerrain and UpdateTheTerrains later walk that list and skip entries whose object
 * or component is gone. Chunks take the shared `frequency` as it stands when they build, so it is
 * set before any shape is made. Detail is measured from the battle manager's active plane when
 * there is one.
 */
#include "terrain/InfiniteTerrainChunkey.h"

#include "battle/GameManager_S.h"
#include "core/GameObject.h"
#include "core/Random.h"
#include "core/World.h"
#include "terrain/ProceduralMesh.h"
#include "terrain/SimplexField.h"

sr::Vec3 InfiniteTerrainChunkey::cellPosition(int a, int i) {
    // Neighbouring cells are 13 × 27.6 = 358.8 units apart, and cell (0, 0) sits on the origin.
    return sr::Vec3(static_cast<float>(a) * 13.0f * 27.6f, 0.0f, static_cast<float>(i) * 13.0f * 27.6f);
}

int InfiniteTerrainChunkey::levelOfDetailAt(float distance) {
    // The bounds themselves belong to the finer level: exactly 3000 gives 3 and exactly 1000 gives
    // 2.
    if (distance > 3000.0f) return 6;
    if (distance > 1000.0f) return 3;
    return 2;
}

std::optional<sr::Vec3> InfiniteTerrainChunkey::referencePosition(const sr::World& world) {
    // Either handle may be empty, for instance with no manager in the scene; the search then falls
    // through to the object tagged "Player".
    if (const GameManager_S* gm = GameManager_S::thisgam.get())
        if (const sr::GameObject* plane = gm->ActivePlane.get()) return plane->transform().position();
    if (const sr::GameObject* player = world.findWithTag("Player")) return player->transform().position();
    return std::nullopt;
}

const textureCombos* InfiniteTerrainChunkey::templatePresets() const {
    // The template's own values come first. The spawned chunks are only a fallback, so on first
    // enable, with `alt` still empty, there may be no presets at all.
    if (const ChunkTemplateValues* v = ProceduralMesh::findTemplateValues(terrainChunk)) return &v->presets;
    for (const auto& ref : alt)
        if (auto* go = ref.get())
            if (auto* chunk = go->getComponent<ProceduralMesh>()) return &chunk->presets;
    return nullptr;
}

std::array<int, 4> InfiniteTerrainChunkey::drawTextureIndices() const {
    std::array<int, 4> out{0, 0, 0, 0};
    const textureCombos* presets = templatePresets();
    for (int k = 0; k < 4; ++k) {
        // Without presets each list counts as empty, and the range passed on is (0, 0).
        const int n = presets ? static_cast<int>(presets->list(k).size()) : 0;
        out[static_cast<std::size_t>(k)] = sr::Random::range(0, n);
    }
    return out;
}

void InfiniteTerrainChunkey::onEnable() {
    // Enabling the object again must not lay a second grid over the first.
    if (laidOut_) return;
    laidOut_ = true;

    // This draw precedes the seeding, so it comes from the generator's earlier state.
    frequency = sr::Random::range(frequencyMin, frequencyMax);
    // Seeding the noise re-seeds the global generator: everything drawn from here on, the
    // texture indices included, follows from this seed.
    SimplexField::seed(sr::Random::range(0, 1000000));
    const std::array<int, 4> indices = drawTextureIndices();
    // Has to precede the spawning, since the copies make their textures on being enabled.
    if (ChunkTemplateValues* v = ProceduralMesh::findTemplateValues(terrainChunk)) v->textureIndex = indices;

    if (terrainChunk) {
        sr::World& w = world();
        // l = 2 would reserve 5 × 5 = 25 further entries.
        alt.reserve(alt.size() + static_cast<std::size_t>((2 * l + 1) * (2 * l + 1)));
        for (int a = -l; a <= l; ++a)
            for (int i = -l; i <= l; ++i) {
                // Each copy builds its mesh, texture and trees itself as it is enabled.
                sr::GameObject* chunk = w.spawn(*terrainChunk, cellPosition(a, i), sr::identityQuat(), &gameObject());
                alt.emplace_back(chunk);
            }
    }
    invoke([this] { SpawnShits(); }, 2.0f);
}

void InfiniteTerrainChunkey::reBuildTerrain() {
    frequency = sr::Random::range(frequencyMin, frequencyMax);
    // Drawn once outside the loop, so neighbouring chunks show the same set of textures.
    const std::array<int, 4> indices = drawTextureIndices();
    for (const auto& ref : alt) {
        sr::GameObject* go = ref.get();
        ProceduralMesh* chunk = go ? go->getComponent<ProceduralMesh>() : nullptr;
        if (!chunk) continue;
        chunk->textureIndex = indices;
        chunk->CreateShape();
        chunk->setDaTexture();
        // The trees are started after CreateShape, when the chunk already has its new ground.
        startSequence(chunk->SpawnTrees());
    }
    SpawnShits();
}

void InfiniteTerrainChunkey::UpdateTheTerrains() {
    const std::optional<sr::Vec3> from = referencePosition(world());
    if (!from) return;
    for (const auto& ref : alt) {
        sr::GameObject* go = ref.get();
        ProceduralMesh* chunk = go ? go->getComponent<ProceduralMesh>() : nullptr;
        if (!chunk) continue;
        // CreateShape runs for each live chunk even if its level is unchanged, so a call costs a
        // whole grid of rebuilds.
        chunk->levelOfDetail = levelOfDetailAt(glm::distance(*from, go->transform().position()));
        chunk->CreateShape();
    }
}

// The mission population (buildings, vehicles, the friendly) and the replacement of
// destroyed targets belong to the population step.
void InfiniteTerrainChunkey::SpawnShits() {}

void InfiniteTerrainChunkey::SpawnShitsConsecutively() {}

sr::Vec3 InfiniteTerrainChunkey::randomFromTerrains() { return sr::vec3::zero; }
