#include "terrain/TerrainChunk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "core/GameObject.h"
#include "core/Random.h"
#include "core/Render.h"
#include "core/World.h"
#include "terrain/ChunkGrid.h"
#include "terrain/SimplexField.h"

const std::vector<sr::TexturePtr>& TerrainTextures::list(int k) const {
    static const std::vector<sr::TexturePtr> kNone;
    switch (k) {
        case 0: return ZerothTexture;
        case 1: return firstTexture;
        case 2: return secondTexture;
        case 3: return thirdTexture;
        default: return kNone;
    }
}

namespace {

std::unordered_map<sr::TemplateRef, ChunkTemplateValues>& templateTable() {
    static std::unordered_map<sr::TemplateRef, ChunkTemplateValues> table;
    return table;
}

}  // namespace

ChunkTemplateValues& TerrainChunk::templateValues(sr::TemplateRef chunkTemplate) {
    return templateTable()[chunkTemplate];
}

ChunkTemplateValues* TerrainChunk::findTemplateValues(sr::TemplateRef chunkTemplate) {
    auto it = templateTable().find(chunkTemplate);
    return it == templateTable().end() ? nullptr : &it->second;
}

void TerrainChunk::takeTemplateValues(const ChunkTemplateValues& v) {
    density = v.density;
    scale1 = v.scale1;
    minimumTerrainHeight = v.minimumTerrainHeight;
    maximumTerrainHeight = v.maximumTerrainHeight;
    treesNum = v.treesNum;
    trees = v.trees;
    levelOfDetail = v.levelOfDetail;
    textureIndex = v.textureIndex;
    presets = v.presets;
}

int TerrainChunk::detailStep(int lod) {
    // A step that does not divide 12 would stop the loops short of the far edge, leave the
    // triangles pointing past the vertex array and open a gap to the neighbouring chunk, so
    // such a step is taken down to the next divisor.
    if (lod <= 1) return 1;
    if (lod >= kCells) return kCells;
    while (kCells % lod != 0) --lod;
    return lod;
}

void TerrainChunk::onEnable() {
    if (initialised_) return;
    initialised_ = true;
    mesh_gl = std::make_shared<sr::Mesh>();
    mesh_gl->name = "ProceduralMesh";
    if (auto* r = gameObject().getComponent<sr::MeshRenderer>()) r->mesh = mesh_gl;
    meshCollider = gameObject().getComponent<sr::MeshCollider>();
    buildAll();
}

void TerrainChunk::buildAll() {
    CreateShape();
    applyTextures();
    startSequence(SpawnTrees());
}

void TerrainChunk::CreateShape() {
    const int step = detailStep(levelOfDetail);
    const int w = kCells / step + 1;
    meshData = MeshData(w, w);

    const float f = ChunkGrid::frequency;
    const sr::Vec3 p = transform().position();
    const float lo = minimumTerrainHeight, hi = maximumTerrainHeight;
    int v = 0;
    for (int z = 0; z <= kCells; z += step) {
        const float fz = static_cast<float>(z);
        // Single precision on purpose: the noise input is part of what fixes the terrain.
        const float b = (density * fz - p.z) * f;
        const float localZ = static_cast<float>(6 - z) * density;
        for (int x = 0; x <= kCells; x += step) {
            const float fx = static_cast<float>(x);
            const float a = (p.x + density * fx) * f;
            float h = static_cast<float>(SimplexField::NoiseCombinedOctaves(a, b)) * scale1;
            if (h < lo) h = lo;
            else if (h > hi) h = hi;
            meshData.vertices[static_cast<std::size_t>(v)] = sr::Vec3(static_cast<float>(x - 6) * density, h, localZ);
            meshData.uvs[static_cast<std::size_t>(v)] = sr::Vec2(fx / kUvDivisor, fz / kUvDivisor);
            if (x < kCells && z < kCells) {
                meshData.AddTriangle(v, v + w + 1, v + w);
                meshData.AddTriangle(v + w + 1, v, v + 1);
            }
            ++v;
        }
    }
    UpdateMesh();
}

void TerrainChunk::UpdateMesh() {
    if (!mesh_gl) return;
    sr::Mesh& m = *mesh_gl;
    // clear() keeps the arrays' capacity, so a rebuild at the same detail allocates nothing.
    m.clear();
    m.vertices.assign(meshData.vertices.begin(), meshData.vertices.end());
    m.triangles.assign(meshData.triangles.begin(), meshData.triangles.end());
    m.uvs.assign(meshData.uvs.begin(), meshData.uvs.end());
    // Smooth normals only: the terrain shader shades each facet flat from screen-space
    // derivatives and uses these for the slope bands.
    m.recalculateNormals();
    m.recalculateBounds();
    if (auto* c = meshCollider.get()) c->setMesh(mesh_gl);
}

void TerrainChunk::applyTextures() {
    auto* r = gameObject().getComponent<sr::MeshRenderer>();
    if (!r || !r->sharedMaterial) return;
    sr::Material& shared = *r->sharedMaterial;
    const auto& slots = sr::Material::terrainSlots();
    for (int k = 0; k < 4 && k < static_cast<int>(slots.size()); ++k) {
        const auto& list = presets.list(k);
        const int i = textureIndex[static_cast<std::size_t>(k)];
        // An index outside its list leaves that slot as it was rather than reading past the list.
        if (i < 0 || i >= static_cast<int>(list.size())) continue;
        shared.setTexture(slots[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(i)]);
    }
}

sr::Sequence TerrainChunk::SpawnTrees() {
    if (!trees.empty()) {
        sr::World& w = world();
        const int kinds = static_cast<int>(trees.size());
        for (int i = 0; i < treesNum; ++i) {
            const sr::Vec3 at = GetRandomLocation();
            if (!(at.y > -25.0f)) continue;
            const sr::TemplateRef t = trees[static_cast<std::size_t>(sr::Random::range(0, kinds))];
            if (t) w.spawn(*t, at, sr::identityQuat(), &gameObject());
        }
    }
    co_await sr::NextFrame{};
}

// ---- what stands on the chunk ------------------------------------------------------------

sr::Vec3 TerrainChunk::GetRandomLocation() {
    const sr::Vec3 origin = transform().position();
    const int n = static_cast<int>(meshData.vertices.size());
    // Before the first build (or with a one-vertex grid) there is nothing to draw from.
    if (n < 2) return origin;
    // Only a degenerate chunk has every vertex at its origin; give up drawing rather than
    // hang the frame there.
    constexpr int kMaxDraws = 1000;
    int index = sr::Random::range(0, n - 1);
    for (int draws = 1; draws < kMaxDraws && sr::pointsEqual(meshData.vertices[static_cast<std::size_t>(index)], sr::vec3::zero);
         ++draws)
        index = sr::Random::range(0, n - 1);
    return origin + meshData.vertices[static_cast<std::size_t>(index)];
}

void TerrainChunk::flattenPad(const sr::Vec3& site) {
    const sr::Vec3 origin = transform().position();
    for (sr::Vec3& v : meshData.vertices) {
        const float dx = v.x + origin.x - site.x, dz = v.z + origin.z - site.z;
        if (dx * dx + dz * dz < 20.0f * 20.0f && v.y > -15.0f) v.y = site.y;
    }
}

// ---- craters ---------------------------------------------------------------------------

bool TerrainChunk::CreateCrater(const sr::Vec3& centerOfExplosion, int blastRadius) {
    const sr::Vec3 origin = transform().position();
    const float r = static_cast<float>(blastRadius);
    bool lowered = false;
    for (sr::Vec3& v : meshData.vertices) {
        const float d = glm::distance(v + origin, centerOfExplosion);
        if (d < r) {
            v.y -= r - d;
            lowered = true;
        }
    }
    // Nothing moved (a blast high above this chunk's ground): the meshes already show it.
    if (!lowered) return false;
    UpdateMesh();
    return true;
}
