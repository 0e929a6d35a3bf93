/*
 * Builds a self-running showcase world in one call and hands back pointers and counts for whoever
 * inspects it. The ground comes from a height function that depends only on position and seed, so
 * terrain vertices, trees, targets and the cruising height agree without sharing data. The
 * aircraft's start point is fixed before the targets and fighters, because these are placed
 * relative to it, and smoke, fire and health bars hang on buildings that must already exist. Once
 * built, three small behaviours move the aircraft, the fighters and the HUD values directly from
 * the world clock.
 */
#include "scenes/DemoScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/ModelLibrary.h"
#include "content/Rng.h"
#include "content/TextureLibrary.h"
#include "core/GameObject.h"
#include "core/Render.h"
#include "core/UI.h"
#include "scenes/ContentBuild.h"
#include "scenes/UiBuild.h"

namespace sr::scenes {

using namespace sr::content;

namespace {

// ---- height field -------------------------------------------------------------------------

float hash2(int x, int z, unsigned seed) {
    // Unsigned arithmetic wraps on overflow, so a negative lattice coordinate is fine: -1 becomes
    // 4294967295 and hashes the same way every time. Signed multiplication here would overflow,
    // which is undefined.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(z) * 668265263u +
                      seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps the low 24 bits, which a float holds exactly, and divides by the largest such value,
    // so the result runs from 0 to 1 with both ends included.
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFFu) / 16777215.0f;
}

// Blends the hashes of the four lattice points around (x, z): first along x on both z edges of the
// cell, then between those edges along z. The result stays within 0 to 1 and is continuous across
// cell borders, since neighbouring cells share their corner hashes.
float valueNoise(float x, float z, unsigned seed) {
    // A plain cast would truncate towards zero. With floor, x = -0.3 falls into cell -1 with a
    // fraction of 0.7, instead of cell 0 with a negative fraction.
    const float fx = std::floor(x), fz = std::floor(z);
    const int xi = static_cast<int>(fx), zi = static_cast<int>(fz);
    const float tx = x - fx, tz = z - fz;
    // These weights have zero slope at 0 and 1, so cells join without a crease. A fraction of 0.25
    // becomes 0.0625 * 2.5 = 0.156.
    const float sx = tx * tx * (3.0f - 2.0f * tx), sz = tz * tz * (3.0f - 2.0f * tz);
    const float a = hash2(xi, zi, seed), b = hash2(xi + 1, zi, seed);
    const float c = hash2(xi, zi + 1, seed), d = hash2(xi + 1, zi + 1, seed);
    const float top = a + (b - a) * sx, bottom = c + (d - c) * sx;
    return top + (bottom - top) * sz;
}

// ---- small behaviours of the demo -----------------------------------------------------------

// Flies its object along +Z at a steady height with a gentle weave, like the aircraft and
// its chase camera in a battle.
class DemoFlight final : public Behaviour {
public:
    float speed = 40.0f;
    Vec3 start{0.0f};
    // The visible aircraft, yawed and rolled separately from this object so that the camera,
    // another child of the rig, stays level. May be null, in which case only the position changes.
    Transform* body = nullptr;
    void update() override {
        const float t = static_cast<float>(world().clock().time);
        // Computed from absolute time rather than added up per frame, so the path is the same at
        // any frame rate: ten seconds in, the object is 400 units ahead of `start`.
        transform().setPosition(start + Vec3(std::sin(t * 0.35f) * 25.0f, std::sin(t * 0.5f) * 4.0f, speed * t));
        // The sideways position is a sine, so its velocity follows the cosine used here: the nose
        // turns up to 6 degrees and the wings roll up to 14 in step with the sideways drift.
        if (body) body->setLocalRotation(euler(0.0f, std::cos(t * 0.35f) * 6.0f, -std::cos(t * 0.35f) * 14.0f));
    }
};

// Circles a point: the enemy fighters patrolling ahead.
class DemoCircler final : public Behaviour {
public:
    Vec3 center{0.0f};
    float radius = 120.0f;
    float degreesPerSecond = 25.0f;
    // Starting angle in degrees; it keeps circlers that read the same clock apart from one
    // another.
    float phase = 0.0f;
    void update() override {
        const float a = (phase + degreesPerSecond * static_cast<float>(world().clock().time)) * kDeg2Rad;
        const Vec3 p = center + Vec3(std::cos(a), 0.0f, std::sin(a)) * radius;
        // The derivative of the position by the angle, so the nose follows the tangent. It matches
        // the direction of travel while degreesPerSecond is positive.
        const Vec3 ahead = Vec3(-std::sin(a), 0.0f, std::cos(a));
        transform().setPosition(p);
        // The right-hand rotation applies first, so the 25 degree roll is about the fighter's own
        // nose and not about a world axis.
        transform().setRotation(lookRotation(ahead) * euler(0.0f, 0.0f, 25.0f));
    }
};

// Keeps the HUD alive: fuel drains, money ticks.
class DemoHudTicker final : public Behaviour {
public:
    UIFillBar* fuel = nullptr;
    UIText* money = nullptr;
    void update() override {
        const float t = static_cast<float>(world().clock().time);
        if (fuel) {
            // Loses one percentage point a second from 82 % and starts over every 50 seconds, so
            // it stays above 32 %: at 30 seconds the bar reads 52.
            const float f = 0.82f - std::fmod(t * 0.01f, 0.5f);
            fuel->setFraction(f);
            fuel->setCaption(std::round(f * 100.0f));
        }
        if (money) money->text = "$ " + std::to_string(12450 + static_cast<int>(t * 10.0f));
    }
};

// ---- helpers --------------------------------------------------------------------------------

void buildHud(World& world, DemoSceneInfo& info) {
    // Top left: health and fuel.
    GameObject* health = uiObject(world, nullptr, "HUD Health", {0, 0}, {0, 0}, {0, 0}, {24, 22}, {330, 30});
    auto* hb = health->addComponent<UIFillBar>();
    hb->fillColor = Vec4(0.30f, 0.85f, 0.35f, 1.0f);
    hb->setFraction(0.72f, true);
    hb->setCaption(72.0f);
    info.healthBar = health;
    GameObject* fuel = uiObject(world, nullptr, "HUD Fuel", {0, 0}, {0, 0}, {0, 0}, {24, 62}, {260, 22});
    auto* fb = fuel->addComponent<UIFillBar>();
    fb->fillColor = Vec4(0.98f, 0.66f, 0.18f, 1.0f);
    // The same fraction DemoHudTicker computes at time 0, so the bar does not jump on its first
    // update. The money text below starts at the ticker's first value too.
    fb->setFraction(0.82f, true);
    fb->setCaption(82.0f);
    addText(uiObject(world, nullptr, "HUD Fuel Label", {0, 0}, {0, 0}, {0, 0}, {292, 58}, {80, 30}), "FUEL", 18.0f, TextAlign::Left);

    // Top centre: money and level on a panel.
    GameObject* panel = uiObject(world, nullptr, "HUD Top Panel", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 12}, {300, 82});
    panel->addComponent<UIPanel>();
    GameObject* money = uiObject(world, nullptr, "HUD Money", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 14}, {280, 44});
    auto* moneyText = addText(money, "$ 12450", 34.0f, TextAlign::Center, Vec4(1.0f, 0.86f, 0.30f, 1.0f));
    addText(uiObject(world, nullptr, "HUD Level", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 56}, {280, 30}), "LEVEL 3  -  ATTACK", 18.0f,
            TextAlign::Center);

    // Top right: pause and repair.
    GameObject* pause = uiObject(world, nullptr, "HUD Pause", {1, 0}, {1, 0}, {1, 0}, {-22, 20}, {72, 72});
    auto* pb = pause->addComponent<UIButton>();
    pb->label = "II";
    pb->fontSize = 30.0f;
    GameObject* repair = uiObject(world, nullptr, "HUD Repair", {1, 0}, {1, 0}, {1, 0}, {-110, 20}, {170, 72});
    auto* rb = repair->addComponent<UIButton>();
    rb->label = "REPAIR $500";
    rb->fontSize = 22.0f;
    rb->color = Vec4(0.20f, 0.62f, 0.32f, 0.94f);

    // Bottom: joystick, bomb button, bomb count.
    GameObject* stick = uiObject(world, nullptr, "HUD Joystick", {0, 1}, {0, 1}, {0.5f, 0.5f}, {190, -180}, {300, 300});
    auto* js = stick->addComponent<UIJoystick>();
    js->stick = Vec2(0.35f, 0.2f);
    GameObject* bomb = uiObject(world, nullptr, "HUD Bomb", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-170, -160}, {190, 190});
    bomb->addComponent<UIHoldButton>();
    info.bombButton = bomb;
    addText(uiObject(world, nullptr, "HUD Bombs Left", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-170, -36}, {220, 34}), "BOMBS 8 / 12", 20.0f,
            TextAlign::Center);

    // Comes after the fuel bar and the money text because the ticker keeps plain pointers to both;
    // they have to live as long as it does.
    GameObject* ticker = world.create("HUD Ticker");
    auto* tk = ticker->addComponent<DemoHudTicker>();
    tk->fuel = fb;
    tk->money = moneyText;
}

}  // namespace

// Adds four octaves of noise, scales the sum back to 0..1, sinks everything under 0.42 below the
// water line and adds ridges on higher ground. Results lie between -25 and 185.
float demoTerrainHeight(float x, float z, unsigned seed) {
    // Broad hills with a ridge octave on top; low basins fill with water (y < 0).
    float v = 0.0f, amp = 1.0f, freq = 1.0f / 900.0f, norm = 0.0f;
    for (int o = 0; o < 4; ++o) {
        // Each octave gets its own seed and a shifted position, so the octaves do not share
        // lattice values or line up at the origin.
        v += amp * valueNoise(x * freq + 17.3f * static_cast<float>(o), z * freq - 5.1f * static_cast<float>(o), seed + static_cast<unsigned>(o));
        norm += amp;
        amp *= 0.45f;
        freq *= 2.1f;
    }
    // The amplitudes add up to 1 + 0.45 + 0.2025 + 0.091125 = 1.743625. Dividing by that sum keeps
    // v in 0..1 even if the octave count or the falloff is changed.
    v /= norm;
    // Folds the noise around its middle: 0.5 becomes a crest of 1, while 0 and 1 both become 0.
    // Squaring it below narrows the crest.
    const float ridge = 1.0f - std::fabs(valueNoise(x / 420.0f, z / 420.0f, seed + 11u) * 2.0f - 1.0f);
    // The clamp lets ridges fade in between v = 0.1875 and v = 0.8125. With v = 0.6 and ridge =
    // 0.5 the height is 45 + 0.25 * 40 * 0.66 = 51.6.
    const float h = (v - 0.42f) * 250.0f + ridge * ridge * 40.0f * std::clamp(v * 1.6f - 0.3f, 0.0f, 1.0f);
    return std::max(h, -25.0f);
}

DemoSceneInfo buildDemoScene(World& world, const DemoSceneOptions& o) {
    DemoSceneInfo info;
    const ModelLibrary& models = ModelLibrary::shared();
    const TextureLibrary& textures = TextureLibrary::shared();
    // Trees, buildings and vehicles draw from this one generator in turn, so adding or removing a
    // draw moves everything placed after it.
    Rng rng(o.seed);
    const unsigned seed = o.seed;
    auto height = [seed](float x, float z) { return demoTerrainHeight(x, z, seed); };

    // ---- terrain ----------------------------------------------------------------------
    auto terrain = makeMaterial("terrain", ShaderKind::Terrain);
    const auto& slots = Material::terrainSlots();
    // Stops at the shorter of the two lists and leaves a slot unset when its texture list is
    // empty, since front() on an empty list is undefined.
    for (int k = 0; k < TextureLibrary::kTerrainLists && k < static_cast<int>(slots.size()); ++k)
        if (!textures.terrainList(k).empty())
            terrain->setTexture(slots[static_cast<std::size_t>(k)], textures.terrainList(k).front());
    terrain->terrainTiling = 48.0f;
    terrain->terrainBands = Vec3(4.0f, 85.0f, 140.0f);

    const int side = std::max(o.chunksPerSide, 1);
    // At least two vertices per edge, because `w - 1` divides the chunk spacing in the next line.
    const int w = std::max(o.verticesPerSide, 2);
    const float density = o.chunkSpacing / static_cast<float>(w - 1);
    const float half = static_cast<float>(w - 1) * 0.5f;
    // Half the side of the whole terrain, 358.8 * 7 / 2 = 1255.8 with the default options. Water,
    // trees and the aircraft's start are all sized or placed from it.
    const float extent = o.chunkSpacing * static_cast<float>(side) * 0.5f;
    for (int cz = 0; cz < side; ++cz)
        for (int cx = 0; cx < side; ++cx) {
            // Centres the grid on the origin: with seven chunks per side, the first lies three
            // spacings to the negative side, at -1076.4, and the fourth at 0.
            const Vec3 center((static_cast<float>(cx) - static_cast<float>(side - 1) * 0.5f) * o.chunkSpacing, 0.0f,
                              (static_cast<float>(cz) - static_cast<float>(side - 1) * 0.5f) * o.chunkSpacing);
            auto mesh = std::make_shared<Mesh>();
            mesh->name = "terrain_chunk";
            // The same grid layout as the game's chunks: z index 0 on the +z edge, two
            // upward-facing triangles per cell.
            for (int z = 0; z < w; ++z)
                for (int x = 0; x < w; ++x) {
                    const float lx = (static_cast<float>(x) - half) * density;
                    const float lz = (half - static_cast<float>(z)) * density;
                    // The height is sampled at the world position, so the edge vertices of
                    // neighbouring chunks ask for the same points and the surface continues across
                    // the seam.
                    mesh->vertices.emplace_back(lx, height(center.x + lx, center.z + lz), lz);
                    mesh->uvs.emplace_back(static_cast<float>(x) / static_cast<float>(w), static_cast<float>(z) / static_cast<float>(w));
                    if (x < w - 1 && z < w - 1) {
                        const auto v = static_cast<std::uint32_t>(z * w + x), uw = static_cast<std::uint32_t>(w);
                        // Vertices are stored row by row, so `v + uw` is the neighbour one row
                        // towards -z. Both triangles share the diagonal and wind the same way;
                        // with 13 vertices per edge the first cell gives 0, 14, 13 and 14, 0, 1.
                        mesh->triangles.insert(mesh->triangles.end(), {v, v + uw + 1, v + uw, v + uw + 1, v, v + 1});
                    }
                }
            // Both are derived from the finished vertices and triangles, so they have to follow
            // the loops.
            mesh->recalculateNormals();
            mesh->recalculateBounds();
            GameObject* chunk = world.create("ProceduralMesh");
            chunk->setTag("terrain");
            chunk->transform().setPosition(center);
            auto* r = chunk->addComponent<MeshRenderer>();
            r->mesh = mesh;
            r->sharedMaterial = terrain;
        }

    // ---- water ------------------------------------------------------------------------
    if (const MeshPtr& water = models.mesh("water_plane")) {
        auto mat = makeMaterial("water", ShaderKind::Water, Vec4(0.32f, 0.58f, 0.78f, 0.78f));
        mat->setMainTexture(textures.texture("water"));
        // The chunks hold this same material object, so the setting reaches those already created.
        // Without a water mesh it keeps its default.
        terrain->terrainWaterLevel = 0.0f;
        GameObject* go = world.create("Water");
        go->setTag("Water");
        go->transform().setPosition(Vec3(0.0f, 0.0f, 0.0f));
        go->transform().setLocalScale(Vec3(extent * 2.0f, 1.0f, extent * 2.0f));
        auto* r = go->addComponent<MeshRenderer>();
        r->mesh = water;
        r->sharedMaterial = mat;
    }

    // ---- trees ------------------------------------------------------------------------
    const MeshPtr treeMeshes[2] = {models.mesh("tree_pine"), models.mesh("tree_round")};
    auto treeMat = makeMaterial("trees", ShaderKind::Lit);
    // Draws random points until enough fit, with at most 20 tries per wanted tree. A seed with
    // little suitable land therefore ends with fewer trees instead of looping forever.
    for (int placed = 0, tries = 0; placed < o.trees && tries < o.trees * 20; ++tries) {
        const float x = rng.range(-extent, extent), z = rng.range(-extent, extent);
        const float h = height(x, z);
        if (h < 3.0f || h > 120.0f) continue;
        const MeshPtr& mesh = treeMeshes[rng.range(0, 2)];
        if (!mesh) break;
        GameObject* tree = world.create("Tree");
        tree->setTag("tree");
        tree->transform().setPosition(Vec3(x, h, z));
        tree->transform().setRotation(euler(0.0f, rng.range(0.0f, 360.0f), 0.0f));
        tree->transform().setLocalScale(Vec3(rng.range(0.8f, 1.5f)));
        auto* r = tree->addComponent<MeshRenderer>();
        r->mesh = mesh;
        r->sharedMaterial = treeMat;
        ++placed;
        info.trees = placed;
    }

    // ---- the aircraft, its trails, and the camera behind it -----------------------------
    const Vec3 start(extent * 0.26f, 0.0f, -extent * 0.55f);
    // Clears the ground by 150 units, or the water surface where the ground lies below it. Only
    // the start point is sampled; the flight then holds this height to within 4 units.
    const float cruise = std::max(height(start.x, start.z), 0.0f) + 150.0f;
    GameObject* rig = world.create("Player");
    rig->setTag("Player");
    rig->transform().setPosition(Vec3(start.x, cruise, start.z));
    auto* flight = rig->addComponent<DemoFlight>();
    flight->start = Vec3(start.x, cruise, start.z);
    GameObject* plane = world.createChild(*rig, "Aircraft");
    plane->transform().setLocalScale(Vec3(1.0f));
    flight->body = &plane->transform();
    if (const MeshPtr& mesh = models.mesh("plane_twin")) {
        auto* r = plane->addComponent<MeshRenderer>();
        r->mesh = mesh;
        r->sharedMaterial = makeMaterial("aircraft", ShaderKind::Lit);
    }
    for (const char* tip : {"wingTipLeft", "wingTipRight"}) {
        GameObject* t = world.createChild(*plane, tip);
        // The trails hang on the aircraft, not on the rig, so they follow its banking. The sockets
        // are looked up under the same model name as the mesh above; the two have to change
        // together.
        t->transform().setLocalPosition(models.socket("plane_twin", tip));
        auto* trail = t->addComponent<Trail>();
        trail->time = 0.7f;
        trail->startWidth = 0.35f;
        trail->endWidth = 0.0f;
        trail->gradient = {Vec4(1.0f, 1.0f, 1.0f, 0.7f), Vec4(1.0f, 1.0f, 1.0f, 0.0f)};
    }
    info.aircraft = rig;

    GameObject* cam = world.createChild(*rig, "Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setLocalPosition(Vec3(0.0f, 13.0f, -38.0f));
    // The aircraft lies about 18.9 degrees below the camera's horizontal (13 down over 38 ahead).
    // Pitching down only 12 puts it below the middle of the picture and leaves the view ahead
    // open.
    cam->transform().setLocalRotation(euler(12.0f, 0.0f, 0.0f));
    auto* camera = cam->addComponent<Camera>();
    camera->fieldOfView = 60.0f;
    camera->nearClip = 0.5f;
    camera->farClip = o.farClip;
    cam->addComponent<CameraShake>();
    info.camera = cam;

    GameObject* sun = world.create("Sun");
    sun->transform().setRotation(lookRotation(glm::normalize(Vec3(-0.35f, -0.62f, 0.70f))));
    sun->addComponent<Light>();

    // ---- targets: buildings and vehicles ahead of the aircraft ---------------------------
    static const char* const kBuildings[] = {"building_bunker", "building_factory", "building_radar",
                                             "building_hangar", "building_fueldepot", "building_command"};
    static const char* const kVehicles[] = {"vehicle_jeep", "vehicle_truck", "vehicle_tank", "vehicle_aa"};
    auto targetMat = makeMaterial("targets", ShaderKind::Lit);
    // Tries up to 60 points within 650 units either side of the start and 150 to 1300 ahead, and
    // accepts ground between 4 and 110. The outputs are written even when it fails, so callers
    // must check the result first.
    auto placeOnLand = [&](float& x, float& z, float& h) {
        for (int i = 0; i < 60; ++i) {
            x = start.x + rng.range(-650.0f, 650.0f);
            z = rng.range(start.z + 150.0f, start.z + 1300.0f);
            h = height(x, z);
            if (h > 4.0f && h < 110.0f) return true;
        }
        return false;
    };
    std::vector<GameObject*> buildings;
    for (int i = 0; i < o.buildings; ++i) {
        float x, z, h;
        if (!placeOnLand(x, z, h)) continue;
        // The bound is the number of entries in kBuildings and has to change with it; the vehicle
        // loop below has the same tie to its own list.
        const MeshPtr& mesh = models.mesh(kBuildings[rng.range(0, 6)]);
        if (!mesh) continue;
        GameObject* b = world.create("Building");
        b->setTag("Enemy");
        b->transform().setPosition(Vec3(x, h, z));
        b->transform().setRotation(euler(0.0f, rng.range(0.0f, 360.0f), 0.0f));
        auto* r = b->addComponent<MeshRenderer>();
        r->mesh = mesh;
        r->sharedMaterial = targetMat;
        buildings.push_back(b);
    }
    // Counted from what was built, since a failed placement or a missing mesh skips a building.
    info.buildings = static_cast<int>(buildings.size());
    for (int i = 0; i < o.vehicles; ++i) {
        float x, z, h;
        if (!placeOnLand(x, z, h)) continue;
        const MeshPtr& mesh = models.mesh(kVehicles[rng.range(0, 4)]);
        if (!mesh) continue;
        GameObject* v = world.create("Vehicle");
        v->setTag("Enemy");
        v->transform().setPosition(Vec3(x, h + 1.0f, z));
        v->transform().setRotation(euler(0.0f, rng.range(0.0f, 360.0f), 0.0f));
        auto* r = v->addComponent<MeshRenderer>();
        r->mesh = mesh;
        r->sharedMaterial = targetMat;
        ++info.vehicles;
    }

    // Health bars over the first buildings: a dark back and a green front sprite.
    for (std::size_t i = 0; i < buildings.size() && i < 12; ++i) {
        GameObject* bar = world.createChild(*buildings[i], "healthBar(Clone)");
        bar->transform().setLocalPosition(Vec3(0.0f, 26.0f, 0.0f));
        // Undoes the random yaw inherited from the building, so all the bars face the same way.
        bar->transform().setRotation(identityQuat());
        auto* back = bar->addComponent<SpriteRenderer>();
        back->color = Vec4(0.1f, 0.1f, 0.1f, 0.7f);
        back->size = Vec2(10.0f, 1.4f);
        GameObject* front = world.createChild(*bar, "fill");
        auto* fill = front->addComponent<SpriteRenderer>();
        fill->color = Vec4(0.35f, 0.9f, 0.3f, 0.95f);
        const float f = 0.35f + 0.6f * static_cast<float>(i % 5) / 4.0f;
        fill->size = Vec2(10.0f * f, 1.0f);
        // Shifts the front sprite so that its left edge stays at -5 whatever its width. With f =
        // 0.35 it is 3.5 wide around -3.25, covering -5 to -1.5; the small -z offset puts it in
        // front of the back sprite.
        front->transform().setLocalPosition(Vec3(-5.0f + 5.0f * f, 0.0f, -0.05f));
    }

    // ---- smoke and fire on burning targets --------------------------------------------------
    const int smokeCount = std::max(0, std::min<int>(static_cast<int>(buildings.size()), o.particles > 0 ? 5 : 0));
    // Smoke takes five sixths of the particle budget and fire the rest, including what the
    // division drops. With 300 particles and five buildings, each smoke holds 50 and the two fires
    // 25 each.
    const int perSmoke = smokeCount > 0 ? (o.particles * 5 / 6) / smokeCount : 0;
    const int fireCount = std::min(smokeCount, 2);
    const int perFire = fireCount > 0 ? (o.particles - perSmoke * smokeCount) / fireCount : 0;
    std::vector<ParticleEmitter*> smokes;
    for (int i = 0; i < smokeCount; ++i) {
        GameObject* fx = world.createChild(*buildings[static_cast<std::size_t>(i)], "Smoke");
        fx->transform().setLocalPosition(Vec3(0.0f, 10.0f, 0.0f));
        auto* e = fx->addComponent<ParticleEmitter>();
        e->lifetime = 3.0f;
        e->lifetimeJitter = 0.0f;
        // Rate times lifetime equals the particle limit, so a warmed-up emitter stays full: 50
        // over 3 seconds is about 16.7 a second. Jitter in the lifetime would upset this balance.
        e->rate = static_cast<float>(perSmoke) / e->lifetime;
        e->maxParticles = perSmoke;
        e->startSpeed = 7.0f;
        e->spread = 0.25f;
        e->startSize = 5.0f;
        e->endSize = 16.0f;
        e->startColor = Vec4(0.25f, 0.24f, 0.23f, 0.75f);
        e->endColor = Vec4(0.55f, 0.55f, 0.56f, 0.0f);
        e->texture = textures.texture("smoke_puff");
        smokes.push_back(e);
        ++info.emitters;
    }
    for (int i = 0; i < fireCount; ++i) {
        GameObject* fx = world.createChild(*buildings[static_cast<std::size_t>(i)], "Fire");
        fx->transform().setLocalPosition(Vec3(0.0f, 6.0f, 0.0f));
        auto* e = fx->addComponent<ParticleEmitter>();
        e->lifetime = 0.9f;
        e->lifetimeJitter = 0.0f;
        e->rate = static_cast<float>(perFire) / e->lifetime;
        e->maxParticles = perFire;
        e->startSpeed = 9.0f;
        e->spread = 0.3f;
        e->startSize = 4.0f;
        e->endSize = 1.5f;
        e->startColor = Vec4(1.0f, 0.75f, 0.3f, 1.0f);
        e->endColor = Vec4(0.9f, 0.2f, 0.05f, 0.0f);
        e->additive = true;
        e->shapeScale = Vec3(5.0f, 1.0f, 5.0f);
        // The fires join the smoke list because the warm-up below treats both alike.
        smokes.push_back(e);
        ++info.emitters;
    }
    // Already burning when the scene opens: each emitter runs through a full lifetime.
    for (ParticleEmitter* e : smokes)
        for (float t = 0.0f; t < e->lifetime * 1.05f; t += 0.05f) e->simulate(0.05f);

    // ---- enemy fighters patrolling ahead ---------------------------------------------------
    if (const MeshPtr& fighter = models.mesh("enemy_fighter")) {
        auto mat = makeMaterial("enemy", ShaderKind::Lit);
        for (int i = 0; i < 3; ++i) {
            GameObject* e = world.create("EnemyAircraft");
            e->setTag("Enemy");
            auto* c = e->addComponent<DemoCircler>();
            c->center = Vec3(start.x + 40.0f * static_cast<float>(i - 1), cruise + 10.0f + 8.0f * static_cast<float>(i),
                             start.z + 260.0f + 60.0f * static_cast<float>(i));
            c->radius = 70.0f + 25.0f * static_cast<float>(i);
            c->phase = 120.0f * static_cast<float>(i);
            // Puts the fighter on its circle at once; otherwise it would stay where it was created
            // until its first update.
            c->update();
            auto* r = e->addComponent<MeshRenderer>();
            r->mesh = fighter;
            r->sharedMaterial = mat;
        }
    }

    // Also fills in `healthBar` and `bombButton`, which stay null when the HUD is switched off.
    if (o.hud) buildHud(world, info);
    return info;
}

}  // namespace sr::scenes
