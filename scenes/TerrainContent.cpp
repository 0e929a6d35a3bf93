#include "scenes/TerrainContent.h"

#include <memory>

#include "content/TextureLibrary.h"
#include "core/Physics.h"
#include "core/Render.h"
#include "core/UI.h"
#include "mission/MissionPopulation.h"
#include "scenes/ContentBuild.h"
#include "scenes/TargetContent.h"
#include "scenes/ThreatTemplates.h"
#include "scenes/UiBuild.h"
#include "terrain/ChunkGrid.h"
#include "terrain/Clouds.h"
#include "terrain/TerrainChunk.h"
#include "terrain/Water.h"

namespace sr::scenes {

using namespace sr::content;

namespace {

// Chunk centres stand 358.8 apart; twelve cells of 29.9 span exactly that, so neighbouring
// chunks share their edge vertices and the ground has no seams.
constexpr float kDensity = 29.9f;
// The octave sum lies within about ±0.8, 95 % of it within ±0.45: with 110 the hills rise
// to about 50 and their rare crests are cut at 75, well below the first aircraft's start
// altitude (100–120). The noise is symmetric, so about half the ground lies below the water
// at 0: lakes and sounds between the hills, their floors cut flat at −20.
constexpr float kScale1 = 90.0f;
constexpr float kMinimumHeight = -20.0f;
constexpr float kMaximumHeight = 65.0f;
// Half the side of the water plane: beyond the outermost chunk edges (1076.4 + 179.4).
constexpr float kWaterHalfSize = 1300.0f;
constexpr float kWaterThickness = 4.0f;

const TextureLibrary& textures() { return TextureLibrary::shared(); }

MaterialPtr makeTerrainMaterial() {
    auto m = makeMaterial("terrain", ShaderKind::Terrain);
    // Sand just around the shore, grass over the hills, the high-ground texture on the crests
    // that reach the clamp.
    m->terrainTiling = 45.0f;
    m->terrainBands = Vec3(3.0f, 30.0f, 60.0f);
    m->terrainWaterLevel = 0.0f;  // the water plane's surface (see buildWater)
    return m;
}

TerrainTextures terrainPresets() {
    const TextureLibrary& t = textures();
    return TerrainTextures{t.terrainList(0), t.terrainList(1), t.terrainList(2), t.terrainList(3)};
}

Template makeChunkTemplate() {
    Template t;
    t.name = "ProceduralMesh";
    t.tag = "terrain";
    t.build = [](GameObject& go) {
        // Other code finds a chunk by the exact name "ProceduralMesh" (a crashing enemy
        // aircraft digs into it), so chunks drop the copy suffix. Naming them here rather
        // than in the grid keeps every copy, pooled or fresh, consistent.
        go.setName("ProceduralMesh");
        auto* renderer = go.addComponent<MeshRenderer>();
        renderer->sharedMaterial = terrainMaterial();
        // The chunk goes live before its collider: its first build hands the collider the
        // finished mesh, so the physics builds the shape once instead of twice.
        go.addComponent<TerrainChunk>()->takeTemplateValues(TerrainChunk::templateValues(&terrainChunkTemplate()));
        go.addComponent<MeshCollider>();
    };
    return t;
}

void setChunkValues(ChunkTemplateValues& v) {
    v.density = kDensity;
    v.scale1 = kScale1;
    v.minimumTerrainHeight = kMinimumHeight;
    v.maximumTerrainHeight = kMaximumHeight;
    v.treesNum = 80;
    v.levelOfDetail = 1;
    v.presets = terrainPresets();
    v.trees = treeTemplates();
}

MeshPtr makeWaterMesh() {
    auto m = std::make_shared<Mesh>();
    m->name = "Water";
    const float s = kWaterHalfSize;
    // Laid out like a one-cell chunk: row 0 on the +z edge, both triangles facing up.
    m->vertices = {{-s, 0.0f, s}, {s, 0.0f, s}, {-s, 0.0f, -s}, {s, 0.0f, -s}};
    m->uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    m->triangles = {0, 3, 2, 3, 0, 1};
    m->recalculateNormals();
    m->recalculateBounds();
    return m;
}

void buildWater(World& world) {
    static const MeshPtr mesh = makeWaterMesh();
    auto mat = makeMaterial("water", ShaderKind::Water, Vec4(0.32f, 0.58f, 0.78f, 0.78f));
    mat->setMainTexture(textures().texture("water"));

    GameObject* go = world.create("Water");
    go->setTag("Water");
    auto* r = go->addComponent<MeshRenderer>();
    r->mesh = mesh;
    r->sharedMaterial = mat;
    r->castShadows = false;
    // Solid and static, its top at the surface: an aircraft touching the water hits it, and
    // the thickness keeps a fast one from slipping through between two physics steps.
    auto* box = go->addComponent<BoxCollider>();
    box->setSize(Vec3(2.0f * kWaterHalfSize, kWaterThickness, 2.0f * kWaterHalfSize));
    box->setCenter(Vec3(0.0f, -0.5f * kWaterThickness, 0.0f));
    // The texture repeats many times over the plane, so a slow scroll reads as waves.
    auto* waves = go->addComponent<Water>();
    waves->xOffset = 0.05f;
    waves->yOffset = 0.05f;
}

// The cloud puffs: big and soft at 125 … 175, just above the aircraft's working height,
// so they stream past the chase camera. Clouds sizes and places the emitter by the level.
void buildClouds(World& world) {
    if (world.qualityLevel <= 0) return;
    GameObject* go = world.create("Clouds");
    go->setActive(false);
    auto* e = go->addComponent<ParticleEmitter>();
    e->sphereShape = false;
    e->looping = true;
    e->rate = 1.2f;
    e->burst = 70;
    e->maxParticles = 90;
    e->lifetime = 60.0f;
    e->lifetimeJitter = 0.2f;
    // Big, slow puffs drifting with the wind and sinking a little: their undersides hang
    // down to the aircraft's height, where the chase camera (tilted down) sees them pass.
    e->startSpeed = 1.2f;
    e->direction = Vec3(1.0f, -0.35f, 0.3f);
    e->spread = 0.15f;
    e->startSize = 80.0f;
    e->endSize = 100.0f;
    e->startColor = Vec4(0.97f, 0.98f, 1.0f, 0.7f);
    e->endColor = Vec4(1.0f, 1.0f, 1.0f, 0.0f);
    // The camera passes beside them and now and then through one: there it fades away
    // rather than sweeping the view as one flat sheet.
    e->fadeNearCamera = true;
    // Medium shows the layer in the sky only; the puffs around the aircraft come with High.
    e->minimumQuality = 2;
    // The first puffs come out once the layer has its place and size.
    e->playOnAwake = false;
    go->addComponent<Clouds>();
    go->setActive(true);
    e->play();
}

}  // namespace

// One material for every chunk of the run: applyTextures writes the chosen combination into it.
const MaterialPtr& terrainMaterial() {
    static const MaterialPtr material = makeTerrainMaterial();
    return material;
}

const Template& terrainChunkTemplate() {
    static const Template chunk = makeChunkTemplate();
    return chunk;
}

// What the battle kind switches: in a defend battle the command post's health shows on the
// image "ThisImageOfficr", under the enemies bar at the top of the screen.
GameObject* buildFriendlyHealthPanel(World& world) {
    GameObject* panel = uiObject(world, nullptr, "FriendlyHealth", {0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f},
                                 {0.0f, 112.0f}, {300.0f, 16.0f});
    // Upright, under the level in the targets' row; its caption outlined like the HUD's.
    tall(panel, {0.0f, 210.0f}, {300.0f, 16.0f});
    panel->getComponent<UIRect>()->outlinesText = true;
    auto* back = panel->addComponent<UIImage>();
    back->color = Vec4(0.1f, 0.12f, 0.16f, 0.6f);
    back->cornerRadius = 6.0f;
    GameObject* image = fullScreen(world, panel, "ThisImageOfficr");
    auto* fill = image->addComponent<UIImage>();
    fill->color = Vec4(0.3f, 0.88f, 0.32f, 0.95f);
    fill->cornerRadius = 6.0f;
    GameObject* label = uiObject(world, panel, "FriendlyHealth Label", {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 0.0f},
                                 {0.0f, 2.0f}, {300.0f, 22.0f});
    addText(label, "COMMAND POST", 15.0f);
    // Readable on a phone too (see TouchVariants); the panel is all there is to see of it.
    TouchVariants touch;
    touch.adjust(label, {0.0f, 2.0f}, {300.0f, 28.0f}, 23.0f);
    panel->addComponent<TouchLayout>()->variants = std::move(touch);
    // The mission population shows it in a defend battle.
    panel->setActive(false);
    return panel;
}

GameObject* buildTerrainSystem(World& world) {
    setChunkValues(TerrainChunk::templateValues(&terrainChunkTemplate()));
    buildWater(world);
    buildClouds(world);
    GameObject* friendlyPanel = buildFriendlyHealthPanel(world);

    GameObject* go = world.create("TerrainSystem");
    // Switched off while its fields are set, so the grid starts with its final values.
    go->setActive(false);
    auto* grid = go->addComponent<ChunkGrid>();
    grid->terrainChunk = &terrainChunkTemplate();
    grid->frequencyMin = 0.004f;
    grid->frequencyMax = 0.007f;
    grid->l = 3;
    // Beside the grid and after it: its chunks are laid out before the population is asked for.
    auto* population = go->addComponent<MissionPopulation>();
    population->buildings = buildingTemplates();
    population->vehicles = vehicleTemplates();
    population->friendlies = friendlyTemplates();
    population->enemyAircraft = enemyAircraftTemplates();
    population->defendOnly = {friendlyPanel};
    go->setActive(true);
    return go;
}

}  // namespace sr::scenes
