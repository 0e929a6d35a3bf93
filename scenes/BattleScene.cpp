#include "scenes/BattleScene.h"

#include <algorithm>
#include <memory>

#include "aircraft/PlaneController.h"
#include "camera/ChaseCamera.h"
#include "camera/SpeedCues.h"
#include "combat/TargetPosition.h"
#include "content/ModelLibrary.h"
#include "content/SoundLibrary.h"
#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Render.h"
#include "core/UI.h"
#include "mission/BattleManager.h"
#include "progress/ProgressStore.h"
#include "scenes/Atmosphere.h"
#include "scenes/BattleHud.h"
#include "scenes/BattlePresentation.h"
#include "scenes/ContentBuild.h"
#include "scenes/TargetContent.h"
#include "scenes/TerrainContent.h"
#include "terrain/GroundSpray.h"

namespace sr::scenes {

using namespace sr::content;

namespace {

// The aircraft flies some 13 units a second. At its models' own size (9 to 17 units across)
// that is barely a length a second; shown a fifth smaller against the same hills, trees and
// buildings (the chase camera keeps its distance), the world looks bigger and the ground
// seems to pass the faster.
constexpr float kAircraftScale = 0.8f;

// Flares: how fast the air slows them (per second), how near a missile must pass one to burst
// on it, and how long one burns. A missile launched at the first warning takes 4 to 8 s to
// arrive, so a salvo (2 s) fired then must still be burning, behind the aircraft, by then.
constexpr float kFlareDrag = 0.7f;
constexpr float kFlareReach = 8.0f;
constexpr float kFlareSeconds = 10.0f;

// ---- shared assets: built once, kept for the program (templates must never dangle) -------

ParticleEmitter* addBurst(GameObject& go, int count, float speed, float size, float lifetime, Vec4 from, Vec4 to,
                          bool additive) {
    auto* e = go.addComponent<ParticleEmitter>();
    e->looping = false;
    e->duration = 0.1f;
    e->rate = 0.0f;
    e->burst = count;
    e->maxParticles = count;
    e->startSpeed = speed;
    e->spread = 1.0f;
    e->startSize = size;
    e->endSize = size * 2.5f;
    e->lifetime = lifetime;
    e->startColor = from;
    e->endColor = to;
    e->damping = 1.5f;
    e->additive = additive;
    return e;
}

// White with a dark rim: the sprite's colour tints the inside and darkens the rim.
TexturePtr healthBarTexture() {
    static const TexturePtr tex = [] {
        auto t = std::make_shared<Texture>("health bar", 32, 8);
        t->repeat = false;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x) {
                const bool rim = x < 2 || x >= 30 || y < 2 || y >= 6;
                const auto v = static_cast<std::uint8_t>(rim ? 25 : 255);
                t->set(x, y, v, v, v, 255);
            }
        return t;
    }();
    return tex;
}

struct EffectLook {
    const char* name;
    int count;
    float speed;
    float size;
    float lifetime;
    Vec4 from;
    Vec4 to;
    bool additive;
};

// Effect copies look after their own removal: each goes once its particles are gone.
Template effectTemplate(const EffectLook& s) {
    Template t;
    t.name = s.name;
    t.build = [s](GameObject& go) {
        addBurst(go, s.count, s.speed, s.size, s.lifetime, s.from, s.to, s.additive);
        addLifetime(go, s.lifetime * 1.5f + 0.2f);
    };
    return t;
}

struct BattleAssets {
    const ModelLibrary& models = ModelLibrary::shared();
    const SoundLibrary& sounds = SoundLibrary::shared();
    MaterialPtr aircraftMaterial = makeMaterial("aircraft", ShaderKind::Lit);
    MaterialPtr markerMaterial = makeMaterial("target marker", ShaderKind::Unlit, Vec4(1.0f, 0.35f, 0.2f, 0.9f));
    std::vector<Template> planes;
    Template healthBar;
    Template flares;
    Template tempBulletExplodeParticle, tempTreeDestParticle, tempBombExplode, tempMissileBlast, tempBuildingExplode,
        tempVehicleExplode, nuclearBlast, ElectricParticleEff, PowerUpTaken, PowerUpEnd, PowerUpSD;

    BattleAssets() {
        const auto& names = ModelLibrary::playerAircraft();
        // One per aircraft of the record; never fewer than the workshop's models, so that a
        // build made before the record was registered still has every aircraft.
        const std::size_t count = std::max(ProgressStore::defaultRecord().aircraft.size(), names.size());
        planes.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string model = names[i % names.size()];
            Template& t = planes[i];
            t.name = model;
            t.tag = "Player";
            t.scale = Vec3(kAircraftScale);
            t.build = [this, model](GameObject& go) { buildAircraft(go, model); };
        }

        healthBar.name = "healthBar";
        healthBar.build = [](GameObject& go) {
            // The first child is the fill sprite that the targets scale by their health. A
            // dark rim keeps it readable on grass, snow and sky; enemy red unless a target
            // tints it (friendlies green).
            GameObject* fill = go.world().createChild(go, "Fill");
            auto* sprite = fill->addComponent<SpriteRenderer>();
            sprite->size = Vec2(8.0f, 2.0f);
            sprite->color = Vec4(0.92f, 0.18f, 0.12f, 0.95f);
            sprite->texture = healthBarTexture();
            fill->transform().setLocalScale(Vec3(1.0f, 0.8f, 1.0f));
            fill->transform().setLocalPosition(Vec3(1.0f, 0.8f, 1.0f));
        };

        flares.name = "flares";
        flares.tag = "Flares";
        flares.build = [](GameObject& go) {
            // A flare leaves with the aircraft's own velocity, as a real one does, and the
            // air slows it as it sinks: it trails behind and below the aircraft, on the way
            // a missile closing from below comes in. A missile that passes within the
            // trigger's reach of a flare bursts on it; with the flares' life that keeps a
            // salvo fired at the first warning in the way until the missile arrives.
            auto* rb = go.addComponent<RigidBody>();
            rb->setMass(1.0f);
            rb->drag = kFlareDrag;
            if (const GameObject* plane = go.world().findWithTag("Player"))
                if (const auto* body = plane->getComponent<RigidBody>()) rb->setVelocity(body->velocity());
            auto* col = go.addComponent<SphereCollider>();
            col->setTrigger(true);
            col->setRadius(kFlareReach);
            auto* glow = go.addComponent<ParticleEmitter>();
            glow->rate = 40.0f;
            glow->lifetime = 0.6f;
            glow->startSpeed = 0.5f;
            glow->startSize = 2.0f;
            glow->endSize = 0.5f;
            glow->startColor = Vec4(1.0f, 0.9f, 0.6f, 1.0f);
            glow->endColor = Vec4(1.0f, 0.4f, 0.1f, 0.0f);
            glow->additive = true;
            addLifetime(go, kFlareSeconds);
        };

        const Vec4 fire{1.0f, 0.7f, 0.25f, 1.0f}, ember{0.6f, 0.15f, 0.05f, 0.0f};
        const Vec4 smoke{0.3f, 0.28f, 0.26f, 0.8f}, smokeEnd{0.5f, 0.5f, 0.5f, 0.0f};
        tempBulletExplodeParticle = effectTemplate({"tempBulletExplodeParticle", 12, 6, 0.6f, 0.4f, fire, ember, true});
        tempTreeDestParticle = effectTemplate(
            {"tempTreeDestParticle", 16, 4, 1.0f, 0.8f, {0.3f, 0.5f, 0.2f, 1.0f}, {0.4f, 0.3f, 0.2f, 0.0f}, false});
        tempBombExplode = effectTemplate({"tempBombExplode", 40, 14, 3.0f, 1.0f, fire, ember, true});
        tempMissileBlast = effectTemplate({"tempMissileBlast", 30, 10, 2.0f, 0.8f, fire, ember, true});
        tempBuildingExplode = effectTemplate({"tempBuildingExplode", 60, 18, 5.0f, 1.8f, smoke, smokeEnd, false});
        tempVehicleExplode = effectTemplate({"tempVehicleExplode", 40, 12, 3.0f, 1.4f, fire, smokeEnd, false});
        nuclearBlast = effectTemplate(
            {"nuclearBlast", 200, 40, 12.0f, 3.0f, {1.0f, 0.95f, 0.7f, 1.0f}, {0.5f, 0.3f, 0.2f, 0.0f}, true});
        ElectricParticleEff = effectTemplate(
            {"ElectricParticleEff", 40, 16, 2.0f, 0.7f, {0.5f, 0.7f, 1.0f, 1.0f}, {0.8f, 0.2f, 1.0f, 0.0f}, true});
        PowerUpTaken = effectTemplate(
            {"PowerUpTaken", 30, 8, 1.5f, 0.8f, {1.0f, 0.95f, 0.4f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, true});
        PowerUpEnd = effectTemplate(
            {"PowerUpEnd", 30, 6, 1.5f, 0.8f, {0.6f, 0.8f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}, true});
        PowerUpSD = effectTemplate(
            {"PowerUpSD", 16, 3, 1.2f, 0.6f, {0.8f, 0.8f, 0.8f, 0.8f}, {0.5f, 0.5f, 0.5f, 0.0f}, false});
    }

    void buildAircraft(GameObject& go, const std::string& model) const {
        const MeshPtr& mesh = models.mesh(model);
        Vec3 extents(3.0f, 1.5f, 5.0f);
        if (mesh && mesh->bounds.extents.z > 0.0f) extents = mesh->bounds.extents;

        auto* rb = go.addComponent<RigidBody>();
        rb->setUseGravity(false);
        rb->freezeRotation = true;
        // A trigger, so that touching terrain, water, missiles or pickups is reported but
        // never pushes the aircraft off its course.
        auto* col = go.addComponent<CapsuleCollider>();
        col->setTrigger(true);
        col->setDirection(2);
        col->setRadius(std::max(1.0f, extents.y * 1.2f));
        col->setHeight(extents.z * 2.0f);

        auto* mr = go.addComponent<MeshRenderer>();
        mr->mesh = mesh;
        mr->sharedMaterial = aircraftMaterial;

        auto* engine = go.addComponent<SoundEmitter>();
        engine->clip = sounds.clip(model == "plane_jet" ? "engine_jet_loop" : "engine_loop");
        engine->loop = true;
        engine->playOnAwake = true;
        engine->volume = 0.45f;

        // Damage smoke: off until the aircraft is hurt; the damage code sets its rate.
        auto* smoke = go.addComponent<ParticleEmitter>();
        smoke->playOnAwake = false;
        smoke->rate = 0.0f;
        smoke->lifetime = 2.0f;
        smoke->startSpeed = 2.0f;
        smoke->direction = Vec3(0.0f, 0.3f, -1.0f);
        smoke->spread = 0.2f;
        smoke->startSize = 1.5f;
        smoke->endSize = 6.0f;
        smoke->startColor = Vec4(0.2f, 0.2f, 0.2f, 0.8f);
        smoke->endColor = Vec4(0.45f, 0.45f, 0.45f, 0.0f);
        smoke->shapeScale = Vec3(0.5f);

        // Wing-tip vapour: thin ribbons that draw every turn across the sky.
        for (const char* tip : {"wingTipLeft", "wingTipRight"}) {
            GameObject* t = go.world().createChild(go, tip);
            t->transform().setLocalPosition(models.socket(model, tip, Vec3(std::string(tip) == "wingTipLeft" ? -extents.x : extents.x, 0.0f, 0.0f)));
            auto* trail = t->addComponent<Trail>();
            trail->time = 1.6f;
            trail->startWidth = 0.6f;
            trail->endWidth = 0.0f;
            trail->minVertexDistance = 1.0f;
            trail->gradient = {Vec4(1.0f, 1.0f, 1.0f, 0.7f), Vec4(1.0f, 1.0f, 1.0f, 0.0f)};
        }
        // Dust or spray kicked up below when flying low.
        GameObject* wash = go.world().createChild(go, "GroundSpray");
        auto* dust = wash->addComponent<ParticleEmitter>();
        dust->rate = 0.0f;
        dust->maxParticles = 120;
        dust->lifetime = 1.2f;
        dust->startSpeed = 6.0f;
        dust->direction = Vec3(0.0f, 1.0f, 0.0f);
        dust->spread = 0.6f;
        dust->startSize = 2.0f;
        dust->endSize = 6.0f;
        dust->gravity = 4.0f;
        dust->damping = 0.8f;
        dust->shapeScale = Vec3(6.0f, 0.5f, 6.0f);
        wash->addComponent<GroundSpray>();

        GameObject* bay = go.world().createChild(go, "instantiatePos");
        bay->transform().setLocalPosition(models.socket(model, "bombBay", Vec3(0.0f, -extents.y, 0.0f)));

        // Last, so that its start-up finds the body, the engine and the smoke ready.
        auto* pc = go.addComponent<PlaneController>();
        pc->instantiatePos = bay;
        pc->bombs = bombTemplates();
    }
};

const BattleAssets& assets() {
    static const BattleAssets a;
    return a;
}


}  // namespace

std::vector<std::string> battleAircraftNames() {
    std::vector<std::string> out;
    for (const Template& t : assets().planes) out.push_back(t.name);
    return out;
}

void buildBattleScene(World& world) {
    const BattleAssets& a = assets();

    GameObject* sun = world.create("Directional Light");
    sun->addComponent<Light>();
    sun->transform().setEulerAngles(Vec3(50.0f, -30.0f, 0.0f));
    // The sky, the sun and the ground's colours follow the level.
    if (world.presented) {
        auto* look = sun->addComponent<Atmosphere>();
        look->terrain = terrainMaterial();
        look->scenery = sceneryMaterial();
    }

    // The chase rig; its camera child must be live before the rig starts up, because the
    // rig sets the main camera's view distance then.
    GameObject* holder = world.create("cameraHolder");
    GameObject* cam = world.createChild(*holder, "Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setLocalPosition(Vec3(0.0f, 15.0f, -50.0f));
    cam->transform().setLocalEulerAngles(Vec3(18.0f, 0.0f, 0.0f));
    auto* camera = cam->addComponent<Camera>();
    camera->fieldOfView = 40.0f;
    camera->farClip = 650.0f;
    // Held upright the view opens up, so that the aircraft does not fill it.
    camera->keepsWidthOf = 4.0f / 3.0f;
    cam->addComponent<CameraShake>();
    // Air rushing past the lens and a view that widens with speed: the flight's feel.
    if (world.presented) {
        cam->addComponent<WindStreaks>();
        cam->addComponent<SpeedCues>();
    }
    auto* rig = holder->addComponent<ChaseCamera>();
    rig->ca = cam;

    GameObject* predictor = world.create("TargerIndicator");
    GameObject* marker = world.createChild(*predictor, "TargetPosition");
    auto* markerMesh = marker->addComponent<MeshRenderer>();
    markerMesh->mesh = a.models.mesh("target_marker");
    markerMesh->sharedMaterial = a.markerMaterial;
    markerMesh->castShadows = false;
    marker->addComponent<TargetPosition>()->tg = &targetMarkTemplate();

    Hud hud = buildHud(world);
    if (world.presented) buildBattlePresentation(world, hud);

    // The manager is wired while its object is off, so that its start-up sees every field.
    GameObject* managerObject = world.create("GameManager");
    managerObject->setActive(false);
    for (int slot = 0; slot < SoundLibrary::kSlotCount; ++slot) {
        auto* s = managerObject->addComponent<SoundEmitter>();
        s->clip = a.sounds.clip(SoundLibrary::slotClip(slot));
        s->volume = slot == 8 ? 0.6f : 0.9f;
    }
    auto* gm = managerObject->addComponent<BattleManager>();
    gm->tempBulletExplodeParticle = &a.tempBulletExplodeParticle;
    gm->tempTreeDestParticle = &a.tempTreeDestParticle;
    gm->tempBombExplode = &a.tempBombExplode;
    gm->tempMissileBlast = &a.tempMissileBlast;
    gm->tempBuildingExplode = &a.tempBuildingExplode;
    gm->tempVehicleExplode = &a.tempVehicleExplode;
    gm->flares = &a.flares;
    gm->nuclearBlast = &a.nuclearBlast;
    gm->ElectricParticleEff = &a.ElectricParticleEff;
    gm->PowerUpTaken = &a.PowerUpTaken;
    gm->PowerUpEnd = &a.PowerUpEnd;
    gm->PowerUpSD = &a.PowerUpSD;
    gm->pickups = pickupTemplates();
    connectHud(*gm, hud);
    gm->healthBar = &a.healthBar;
    gm->TargetIndicator = predictor;
    for (const Template& t : a.planes) gm->Planes.push_back(&t);
    managerObject->setActive(true);

    // Last, so that the grid finds the manager and the aircraft when it starts.
    buildTerrainSystem(world);
}

}  // namespace sr::scenes
