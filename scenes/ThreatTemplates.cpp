#include "scenes/ThreatTemplates.h"

#include <algorithm>
#include <memory>

#include "combat/AntiAircraftLauncher.h"
#include "combat/EnemyAircraft.h"
#include "combat/Missile.h"
#include "combat/Shell.h"
#include "content/ModelLibrary.h"
#include "core/Physics.h"
#include "core/Render.h"
#include "core/World.h"
#include "progress/BattleLevel.h"
#include "scenes/ContentBuild.h"

namespace sr::scenes {

using content::ModelLibrary;

namespace {

const MaterialPtr& threatMaterial() {
    static const MaterialPtr m = makeMaterial("threats", ShaderKind::Lit);
    return m;
}

MeshRenderer* addModel(GameObject& go, const char* model, bool shadows = true) {
    auto* r = go.addComponent<MeshRenderer>();
    r->mesh = ModelLibrary::shared().mesh(model);
    r->sharedMaterial = threatMaterial();
    r->castShadows = shadows;
    return r;
}

// A smoke or tracer ribbon on a child, left behind (and then removed) when its carrier goes.
void addTrail(World& w, GameObject& carrier, float seconds, float width, Vec4 head, Vec4 tail, bool additive) {
    GameObject* child = w.createChild(carrier, "Trail");
    auto* trail = child->addComponent<Trail>();
    trail->time = seconds;
    trail->startWidth = width;
    trail->endWidth = width * 0.2f;
    trail->minVertexDistance = 1.0f;
    trail->gradient = {head, tail};
    trail->additive = additive;
    addLifetime(*child, seconds + 0.2f, true);
}

int level() { return BattleLevel::fought(); }

Template makeMissile() {
    Template t;
    t.name = "missile";
    t.build = [](GameObject& go) {
        World& w = go.world();
        auto* rb = go.addComponent<RigidBody>();
        rb->setUseGravity(false);
        rb->freezeRotation = true;
        auto* col = go.addComponent<SphereCollider>();
        col->setTrigger(true);
        col->setRadius(1.0f);
        addModel(go, "missile", false);
        addTrail(w, go, 1.6f, 1.2f, Vec4(0.95f, 0.95f, 0.95f, 0.8f), Vec4(0.6f, 0.6f, 0.6f, 0.0f), false);
        auto* m = go.addComponent<Missile>();
        const int L = level();
        m->Damage = missileDamage(L);
        m->turnSpeed = missileTurnRate(L);
    };
    return t;
}

Template makeBullet() {
    Template t;
    t.name = "bullet";
    t.build = [](GameObject& go) {
        World& w = go.world();
        auto* rb = go.addComponent<RigidBody>();
        rb->setUseGravity(false);
        rb->drag = 0.0f;
        rb->setMass(0.1f);
        auto* col = go.addComponent<SphereCollider>();
        col->setTrigger(true);
        col->setRadius(0.8f);
        addModel(go, "bullet", false);
        addTrail(w, go, 0.25f, 0.5f, Vec4(1.0f, 0.9f, 0.5f, 1.0f), Vec4(1.0f, 0.5f, 0.1f, 0.0f), true);
        go.addComponent<Shell>()->Damage = 5.0f;
    };
    return t;
}

constexpr float kTurretScale = 1.4f;

// A launcher turret on `host` at `local` (host space). The turret has no collider, so that
// it never blocks its own line of sight or anyone else's.
void mountLauncher(GameObject& host, const Vec3& local, const LauncherTuning& tuning) {
    if (tuning.kind == LauncherKind::None) return;
    World& w = host.world();
    GameObject* turret = w.createChild(host, "AntiAircraftLauncher");
    turret->transform().setLocalPosition(local);
    // The same size on every host, whatever scale the host's model is shown at.
    const float hostScale = host.transform().lossyScale().x;
    if (hostScale > 0.0f) turret->transform().setLocalScale(Vec3(kTurretScale / hostScale));
    addModel(*turret, "aa_launcher");
    auto* l = turret->addComponent<AntiAircraftLauncher>();
    l->missile = tuning.kind == LauncherKind::Missile ? &missileTemplate() : &bulletTemplate();
    l->delay = tuning.delay;
    l->maxMissile = tuning.stock;
}

// Just above the top of whatever model the host shows (the host's own mesh, else the first
// mesh below it), in host space.
Vec3 roofOf(const GameObject& host, float fallback) {
    const MeshRenderer* r = host.getComponent<MeshRenderer>();
    if (!r || !r->mesh) r = host.getComponentInChildren<MeshRenderer>(true);
    float top = fallback;
    if (r && r->mesh) top = r->mesh->bounds.center.y + r->mesh->bounds.extents.y;
    return Vec3(0.0f, top + 1.2f, 0.0f);
}

// The wait between launch checks shrinks with the level, down to a floor.
float launchDelay(float atLevel1, float perLevel, float floor, int L) {
    return std::max(floor, atLevel1 - perLevel * static_cast<float>(L - 1));
}

Template makeEnemyAircraft(const char* model, float health, float speed, float turn, LauncherKind weapon) {
    Template t;
    t.name = model;
    t.build = [=](GameObject& go) {
        auto* rb = go.addComponent<RigidBody>();
        rb->setUseGravity(false);
        rb->freezeRotation = true;
        const MeshPtr& mesh = ModelLibrary::shared().mesh(model);
        Vec3 extents(4.0f, 1.0f, 4.0f);
        if (mesh && mesh->bounds.extents.z > 0.0f) extents = mesh->bounds.extents;
        // A trigger: the wreck must pass into the ground to report the crash, and a live
        // aircraft must never shove the player's.
        auto* col = go.addComponent<CapsuleCollider>();
        col->setTrigger(true);
        col->setDirection(2);
        col->setRadius(std::max(1.0f, extents.y * 1.5f));
        col->setHeight(extents.z * 2.0f);
        addModel(go, model);

        auto* smoke = go.addComponent<ParticleEmitter>();
        smoke->playOnAwake = false;
        smoke->rate = 25.0f;
        smoke->lifetime = 1.6f;
        smoke->startSpeed = 1.5f;
        smoke->direction = Vec3(0.0f, 0.3f, -1.0f);
        smoke->spread = 0.3f;
        smoke->startSize = 1.5f;
        smoke->endSize = 5.0f;
        smoke->startColor = Vec4(0.15f, 0.15f, 0.15f, 0.8f);
        smoke->endColor = Vec4(0.4f, 0.4f, 0.4f, 0.0f);

        auto* e = go.addComponent<EnemyAircraft>();
        const int L = level();
        e->Health = health + 10.0f * static_cast<float>(std::max(0, L - 3));
        e->speed = speed;
        e->turnSpeed = turn;

        // A fighter sits on the aircraft's tail, where its gun rarely misses: it fires seldom.
        // Every hit grows with the level (3 a level), so the waits shrink only a little.
        LauncherTuning gun{weapon, weapon == LauncherKind::Gun ? launchDelay(8.0f, 0.4f, 5.0f, L)
                                                               : launchDelay(12.0f, 0.3f, 10.0f, L),
                           weapon == LauncherKind::Gun ? 30 : 8};
        mountLauncher(go, Vec3(0.0f, -extents.y - 0.8f, 0.0f), gun);
    };
    return t;
}

}  // namespace

// The level already adds 3 per level to every hit (the hit rule), so the base stays put:
// three hits at level 5 (37 each) cost a bare aircraft all its health.
float missileDamage(int /*L*/) { return 22.0f; }

float missileTurnRate(int L) {
    // Degrees per physics step: 45°/s at level 1 rising to 55°/s by level 9, and no more:
    // from there the launchers' number (the buildings grow with the level's square) makes
    // the battle harder, and a missile that out-turned the break as well left the late
    // levels to luck. An aircraft that breaks hard towards it when the warning shows usually
    // makes it overshoot; a salvo of flares at the warning stops it.
    return std::min(1.1f, 0.9f + 0.025f * static_cast<float>(std::max(0, L - 1)));
}

const Template& missileTemplate() {
    static const Template t = makeMissile();
    return t;
}

const Template& bulletTemplate() {
    static const Template t = makeBullet();
    return t;
}

VehicleTuning vehicleTuning(int vehicleIndex) {
    // Light vehicles (100 or less) chase the aircraft; heavy ones roam or make for the friendly.
    // A first battle's vehicles (jeeps and trucks) come from all over the map: the trucks
    // close in as fast as the jeeps, so the battle is not spent touring for the last few.
    switch (vehicleIndex) {
        case 0: return {60.0f, 8.0f};    // jeep
        case 1: return {100.0f, 8.0f};   // truck
        case 2: return {180.0f, 4.0f};   // tank
        case 3: return {140.0f, 4.5f};   // anti-aircraft vehicle
        default: return {};
    }
}

LauncherTuning buildingLauncher(int buildingIndex, int L) {
    // The population fills each batch of buildings from the start of the list (bunker,
    // factory, hangar, radar, fuel depot), so the first entries stand in every batch and the
    // later ones only from level 6, 7 and 9 on. The bunker's gun joins at level 4, the
    // radar's missiles when radars first appear (level 7), the hangar's at level 8.
    // The waits shrink only down to a floor reached by the middle levels: the number of
    // launchers goes on growing with the level (the buildings with its square), and a
    // launcher each few seconds is all a pilot can meet one at a time.
    const LauncherTuning missile{LauncherKind::Missile, launchDelay(12.0f, 0.5f, 9.0f, L), 10};
    switch (buildingIndex) {
        case 0: return L >= 4 ? LauncherTuning{LauncherKind::Gun, launchDelay(8.0f, 0.3f, 4.0f, L), 30} : LauncherTuning{};
        case 2: return L >= 8 ? missile : LauncherTuning{};
        case 3: return missile;
        default: return {};
    }
}

LauncherTuning vehicleLauncher(int vehicleIndex, int L) {
    switch (vehicleIndex) {
        // The truck carries a slow launcher, the only one a first battle meets.
        case 1: return {LauncherKind::Missile, launchDelay(12.0f, 0.5f, 9.0f, L), 6};
        // From level 4 on most vehicles are these: a late battle fields dozens.
        case 3: return {LauncherKind::Missile, launchDelay(12.0f, 0.4f, 10.0f, L), 6};
        default: return {};
    }
}

void addBuildingThreats(GameObject& host, int buildingIndex) {
    mountLauncher(host, roofOf(host, 10.0f), buildingLauncher(buildingIndex, level()));
}

void addVehicleThreats(GameObject& host, int vehicleIndex) {
    const char* models[] = {"vehicle_jeep", "vehicle_truck", "vehicle_tank", "vehicle_aa"};
    Vec3 at = roofOf(host, 2.0f);
    if (vehicleIndex >= 0 && vehicleIndex < 4)
        at = ModelLibrary::shared().socket(models[vehicleIndex], "launcher", at);
    mountLauncher(host, at, vehicleLauncher(vehicleIndex, level()));
}

const std::vector<TemplateRef>& enemyAircraftTemplates() {
    static const Template fighter = makeEnemyAircraft("enemy_fighter", 120.0f, 15.0f, 1.0f, LauncherKind::Gun);
    static const Template jet = makeEnemyAircraft("enemy_jet", 160.0f, 18.0f, 1.2f, LauncherKind::Missile);
    static const std::vector<TemplateRef> all{&fighter, &jet};
    return all;
}

}  // namespace sr::scenes
