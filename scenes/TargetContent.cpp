#include "scenes/TargetContent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "combat/Bomb.h"
#include "combat/CarpetBomb.h"
#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "combat/Pickup.h"
#include "combat/Spinner.h"
#include "content/ModelLibrary.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Render.h"
#include "core/Prefs.h"
#include "core/World.h"
#include "progress/BattleLevel.h"
#include "scenes/ContentBuild.h"
#include "scenes/ThreatTemplates.h"
#include "terrain/Tree.h"

namespace sr::scenes {

using namespace sr::content;

namespace {

// ---- tuning ---------------------------------------------------------------------------------

struct BuildingKind {
    // Serves both as the key for the mesh and its bounds and as the template's name.
    const char* model;
    float health;  // the reward is twice this
    float scale;   // against pads of radius 20 and bombs of radius 11 and more
};
// Sturdy ones first: every batch of the population starts at entry 0, so the bunker is the
// most common target, the fuel depot (burning at its first hit) the rarest.
constexpr std::array<BuildingKind, 5> kBuildings{{
    {"building_bunker", 150.0f, 1.0f},
    {"building_factory", 120.0f, 0.6f},
    {"building_hangar", 100.0f, 0.85f},
    {"building_radar", 80.0f, 0.6f},
    {"building_fueldepot", 60.0f, 0.9f},
}};
// Kept outside kBuildings so that it never joins the enemy list. The lookup functions at the end
// also fall back to it for an index outside the table.
constexpr BuildingKind kCommandPost{"building_command", 300.0f, 0.75f};
// Tree sites this far under the water surface (at 0) grow boulders.
constexpr float kSubmergedBelow = -1.5f;
// The position here is passed on to vehicleTuning and addVehicleThreats, so reordering the names
// alone would give a vehicle another one's health, speed and weapons.
constexpr std::array<const char*, 4> kVehicles{"vehicle_jeep", "vehicle_truck", "vehicle_tank", "vehicle_aa"};

// Template name and mesh are separate so that one mesh can serve two sizes: tree_pine is used at
// 1.1 and again at 1.6 as tree_pine_tall.
struct TreeKind {
    const char* name;
    const char* model;
    float scale;
};
constexpr std::array<TreeKind, 6> kTrees{{
    {"tree_pine", "tree_pine", 1.1f},
    {"tree_pine_tall", "tree_pine", 1.6f},
    {"tree_round", "tree_round", 1.1f},
    {"tree_round_large", "tree_round", 1.5f},
    {"bush", "bush", 1.3f},
    {"rock", "rock", 1.4f},
}};

struct PickupKind {
    const char* kind;
    Vec4 glow;
};
// Buildings drop entries 0 to 3, vehicles and enemy aircraft 5 to 7, entry 4 never: flares
// stand twice among the buildings' drops, so that a battle of a few buildings offers a salvo
// or two to meet its missiles with (split bombs, the weakest special, are left in entry 4).
// Entries 3 and 5 change with the level (pickupKind): see there for the repair kit.
constexpr std::array<PickupKind, 8> kPickups{{
    {"Flares", {1.0f, 0.35f, 0.25f, 1.0f}},
    {"NuclearBomb", {1.0f, 0.55f, 0.15f, 1.0f}},
    {"Flares", {1.0f, 0.35f, 0.25f, 1.0f}},
    {"Health", {0.35f, 1.0f, 0.4f, 1.0f}},
    {"SplitBomb", {1.0f, 0.85f, 0.2f, 1.0f}},
    {"ForceField", {0.4f, 0.9f, 1.0f, 1.0f}},
    {"Speed", {1.0f, 1.0f, 0.4f, 1.0f}},
    {"Electric", {0.45f, 0.65f, 1.0f, 1.0f}},
}};

// ---- helpers ----------------------------------------------------------------------------------

const ModelLibrary& models() { return ModelLibrary::shared(); }

// The material is shared, not copied: changing it through one object changes all that use it. The
// renderer is returned so that the caller can adjust it, for instance to switch off shadows.
MeshRenderer* addModel(GameObject& go, const std::string& model, const MaterialPtr& mat) {
    auto* r = go.addComponent<MeshRenderer>();
    r->mesh = models().mesh(model);
    r->sharedMaterial = mat;
    return r;
}

// A model without a mesh gets half-sizes of 1, which keeps the colliders derived from it from
// collapsing to nothing.
Bounds modelBounds(const std::string& model) {
    if (const MeshPtr& m = models().mesh(model)) return m->bounds;
    Bounds b;
    b.extents = Vec3(1.0f);
    return b;
}

// Sets a wide spread as the starting point; callers that want a narrow jet, such as the fire with
// 0.25, override it afterwards.
ParticleEmitter* addEmitter(GameObject& go) {
    auto* e = go.addComponent<ParticleEmitter>();
    e->spread = 1.0f;
    return e;
}

// ---- the shared assets -----------------------------------------------------------------------

struct TargetAssets {
    // One material per family, shared by all copies. The build functions read these members
    // through the captured object when they run, not when the template is defined.
    MaterialPtr buildingMat = makeMaterial("buildings", ShaderKind::Lit);
    MaterialPtr vehicleMat = makeMaterial("vehicles", ShaderKind::Lit);
    MaterialPtr sceneryMat = makeMaterial("scenery", ShaderKind::Lit);
    MaterialPtr bombMat = makeMaterial("bombs", ShaderKind::Lit);
    MaterialPtr markMat = makeMaterial("target mark", ShaderKind::Additive, Vec4(1.0f, 0.45f, 0.2f, 0.8f));
    std::vector<MaterialPtr> pickupMats;

    Template fire, treeFall, mark, bomblet, powerUpEffect[3];
    std::array<Template, 5> buildings;
    Template commandPost;
    std::array<Template, 4> vehicles;
    std::array<Template, 6> trees;
    std::array<Template, 3> bombs;
    std::array<Template, 8> pickups;

    // These hold addresses of the template members above, so copying or moving the asset object
    // would leave the lists pointing into the old one.
    std::vector<TemplateRef> buildingList, friendlyList, vehicleList, treeList, bombList, pickupList;

    TargetAssets() {
        makeEffects();
        for (std::size_t i = 0; i < kBuildings.size(); ++i) {
            makeBuilding(buildings[i], kBuildings[i], "Enemy", static_cast<int>(i));
            buildingList.push_back(&buildings[i]);
        }
        makeBuilding(commandPost, kCommandPost, "Friendly", -1);
        friendlyList.push_back(&commandPost);
        for (std::size_t i = 0; i < kVehicles.size(); ++i) {
            makeVehicle(vehicles[i], kVehicles[i], static_cast<int>(i));
            vehicleList.push_back(&vehicles[i]);
        }
        for (std::size_t i = 0; i < kTrees.size(); ++i) {
            makeTree(trees[i], kTrees[i]);
            treeList.push_back(&trees[i]);
        }
        makeBombs();
        for (std::size_t i = 0; i < kPickups.size(); ++i) {
            const Vec4 g = kPickups[i].glow;
            pickupMats.push_back(makeMaterial(std::string("pickup ") + kPickups[i].kind, ShaderKind::Lit, Vec4(1.0f),
                                          Vec4(g.x * 0.45f, g.y * 0.45f, g.z * 0.45f, 0.0f)));
            makePickup(pickups[i], i);
            pickupList.push_back(&pickups[i]);
        }
    }

    void makeEffects() {
        // Flames licking up from a hit building for a while; every hit that leaves it
        // burning adds one, so each goes out by itself.
        fire.name = "fireParticle";
        fire.build = [](GameObject& go) {
            auto* e = addEmitter(go);
            // At 14 particles a second living 1.4 s, about 20 are alive at once, well under the
            // cap of 60.
            e->rate = 14.0f;
            e->maxParticles = 60;
            e->lifetime = 1.4f;
            e->startSpeed = 3.0f;
            e->direction = Vec3(0.0f, 1.0f, 0.0f);
            e->spread = 0.25f;
            e->startSize = 3.0f;
            e->endSize = 7.0f;
            e->shapeScale = Vec3(6.0f, 2.0f, 6.0f);
            e->gravity = -2.0f;
            e->startColor = Vec4(1.0f, 0.6f, 0.2f, 0.9f);
            e->endColor = Vec4(0.25f, 0.22f, 0.2f, 0.0f);
            // Ordinary blending lets the particles turn into dark smoke towards the end colour;
            // additive blending can only brighten what is behind them.
            e->additive = false;
            addLifetime(go, 6.0f);
        };

        treeFall.name = "treeFall";
        treeFall.build = [](GameObject& go) {
            auto* e = addEmitter(go);
            e->looping = false;
            // With no continuous rate, the single burst of 14 is the whole effect. The object
            // lasts 1.6 s, leaving the particles their 1 s to fade.
            e->rate = 0.0f;
            e->burst = 14;
            e->maxParticles = 14;
            e->lifetime = 1.0f;
            e->startSpeed = 6.0f;
            e->startSize = 1.5f;
            e->endSize = 3.0f;
            e->gravity = 6.0f;
            e->damping = 1.0f;
            e->startColor = Vec4(0.28f, 0.45f, 0.18f, 1.0f);
            e->endColor = Vec4(0.42f, 0.33f, 0.2f, 0.0f);
            addLifetime(go, 1.6f);
        };

        mark.name = "targetMark";
        mark.build = [this](GameObject& go) {
            addModel(go, "target_marker", markMat)->castShadows = false;
            go.transform().setLocalScale(Vec3(0.7f, 1.0f, 0.7f));
            addLifetime(go, 1.2f);
        };

        // The order is fixed by makePickup, which takes 0 for Electric, 1 for ForceField and 2 for
        // Speed. All three templates share one name and tag, so neither tells them apart.
        const Vec4 effectColors[3] = {{0.5f, 0.7f, 1.0f, 0.9f}, {0.4f, 0.95f, 1.0f, 0.6f}, {1.0f, 1.0f, 0.5f, 0.8f}};
        for (int k = 0; k < 3; ++k) {
            Template& t = powerUpEffect[k];
            t.name = "PowerUpEffect";
            t.tag = "PowerUpEffect";
            // Copied into the build function by value, because effectColors is gone by the time an
            // object is built.
            const Vec4 c = effectColors[k];
            t.build = [c](GameObject& go) {
                auto* e = addEmitter(go);
                e->rate = 30.0f;
                e->lifetime = 0.5f;
                e->startSpeed = 2.0f;
                e->startSize = 0.8f;
                e->endSize = 0.1f;
                e->shapeScale = Vec3(8.0f, 2.0f, 6.0f);
                e->startColor = c;
                e->endColor = Vec4(c.x, c.y, c.z, 0.0f);
                e->additive = true;
            };
        }
    }

    void makeBuilding(Template& t, const BuildingKind& building, const char* tag, int threatIndex) {
        t.name = building.model;
        t.tag = tag;
        const std::string model = building.model;
        t.build = [this, model, building, threatIndex](GameObject& go) {
            // The population stands buildings turned −90° about x; the model child turns
            // them upright again.
            const Quat upright = euler(90.0f, 0.0f, 0.0f);
            GameObject* body = go.world().createChild(go, "Model");
            body->transform().setLocalRotation(upright);
            body->transform().setLocalScale(Vec3(building.scale));
            addModel(*body, model, buildingMat);

            // One solid box on the root, where the blast rules look for the target.
            const Bounds b = modelBounds(model);
            const Vec3 size = glm::abs(rotate(upright, 2.0f * b.extents * building.scale));
            auto* box = go.addComponent<BoxCollider>();
            box->setSize(size);
            box->setCenter(rotate(upright, b.center * building.scale));

            auto* target = go.addComponent<GroundTarget>();
            target->Health = building.health;
            target->fireParticle = &fire;
            if (threatIndex >= 0) addBuildingThreats(*body, threatIndex);
        };
    }

    void makeVehicle(Template& t, const char* modelName, int index) {
        t.name = modelName;
        t.tag = "Enemy";
        const std::string model = modelName;
        t.build = [this, model, index](GameObject& go) {
            // Wheels at model y = −1 stay one unit under the root, which rides one unit above
            // the ground, whatever the scale.
            GameObject* body = go.world().createChild(go, "Model");
            body->transform().setLocalScale(Vec3(kVehicleScale));
            body->transform().setLocalPosition(Vec3(0.0f, kVehicleScale - 1.0f, 0.0f));
            addModel(*body, model, vehicleMat);

            const Bounds b = modelBounds(model);
            auto* box = go.addComponent<BoxCollider>();
            box->setSize(2.0f * b.extents * kVehicleScale);
            box->setCenter(body->transform().localPosition() + b.center * kVehicleScale);

            // Smoke once badly hurt; the vehicle plays it.
            auto* smoke = go.addComponent<ParticleEmitter>();
            smoke->playOnAwake = false;
            smoke->rate = 12.0f;
            smoke->lifetime = 1.8f;
            smoke->startSpeed = 2.5f;
            smoke->direction = Vec3(0.0f, 1.0f, 0.0f);
            smoke->spread = 0.3f;
            smoke->startSize = 1.5f;
            smoke->endSize = 5.0f;
            smoke->startColor = Vec4(0.18f, 0.17f, 0.16f, 0.85f);
            smoke->endColor = Vec4(0.45f, 0.45f, 0.45f, 0.0f);

            const VehicleTuning tuning = vehicleTuning(index);
            auto* nav = go.addComponent<GroundVehicle>();
            nav->MyHealth = tuning.health;
            nav->speed = tuning.speed;
            addVehicleThreats(*body, index);
        };
    }

    void makeTree(Template& t, const TreeKind& tree) {
        t.name = tree.name;
        t.tag = "tree";
        t.scale = Vec3(tree.scale);
        // Looked up once: thousands of trees are placed in one frame.
        const MeshPtr mesh = models().mesh(tree.model);
        const Bounds b = modelBounds(tree.model);
        const MeshPtr rock = models().mesh("rock");
        const Bounds rockBounds = modelBounds("rock");
        t.build = [this, mesh, b, rock, rockBounds](GameObject& go) {
            // Sites on the lake floor get a boulder instead: a tree under the water reads as
            // a mistake through the clear surface.
            const bool submerged = go.transform().position().y < kSubmergedBelow;
            if (submerged) go.transform().setLocalScale(Vec3(1.8f));
            auto* r = go.addComponent<MeshRenderer>();
            r->mesh = submerged ? rock : mesh;
            r->sharedMaterial = sceneryMat;
            // A trigger around the crown: blasts find the tree, bombs burst on it, nothing
            // is pushed by it.
            const Bounds& shape = submerged ? rockBounds : b;
            auto* s = go.addComponent<SphereCollider>();
            s->setTrigger(true);
            s->setCenter(shape.center);
            s->setRadius(std::max(shape.extents.x, shape.extents.z) * 0.8f);
            go.addComponent<Tree>()->MyParticle = &treeFall;
        };
    }

    // A falling bomb: a trigger body under gravity, its model, and a trail on a child that
    // outlives it.
    void buildBomb(GameObject& go, const std::string& model, int type, int radius, float trailWidth, Vec4 trailColor,
                   float scale) {
        auto* rb = go.addComponent<RigidBody>();
        rb->setMass(1.0f);
        rb->setUseGravity(true);
        auto* col = go.addComponent<SphereCollider>();
        col->setTrigger(true);
        col->setRadius(0.5f * scale);
        GameObject* body = go.world().createChild(go, "Model");
        body->transform().setLocalScale(Vec3(scale));
        // Nose down-forward, the way a released bomb noses over.
        body->transform().setLocalRotation(euler(35.0f, 0.0f, 0.0f));
        addModel(*body, model, bombMat)->castShadows = false;
        // The bomb detaches every child as it goes; the trail is meant to linger, the body
        // is not: left behind, each burst bomb's model would hang in the air for good.
        addLifetime(*body, 0.0f, true);

        GameObject* tail = go.world().createChild(go, "Trail");
        auto* trail = tail->addComponent<Trail>();
        trail->time = 1.4f;
        trail->startWidth = trailWidth;
        trail->endWidth = 0.0f;
        trail->minVertexDistance = 0.8f;
        trail->gradient = {trailColor, Vec4(trailColor.x, trailColor.y, trailColor.z, 0.0f)};
        addLifetime(*tail, 5.0f, true);

        auto* b = go.addComponent<Bomb>();
        b->bombType = type;
        b->m_blastRadius = radius;
    }

    void makeBombs() {
        const Vec4 smoke{0.92f, 0.92f, 0.9f, 0.55f};
        bombs[0].name = "bomb";
        bombs[0].tag = "Bomb";
        bombs[0].build = [this, smoke](GameObject& go) { buildBomb(go, "bomb", 0, 15, 0.7f, smoke, kBombScale); };

        bombs[1].name = "bomb_nuclear";
        bombs[1].tag = "Bomb";
        // Type 1 and a blast radius of 40 set this bomb apart; the others are type 0 with a radius
        // of 15.
        bombs[1].build = [this](GameObject& go) {
            buildBomb(go, "bomb_nuclear", 1, 40, 1.4f, Vec4(1.0f, 0.7f, 0.3f, 0.8f), kBombScale);
        };

        // Stays out of the bombs array and so out of bombList, which keeps it from being picked as
        // a bomb of its own there; the carrier refers to it by address.
        bomblet.name = "bomblet";
        bomblet.tag = "Bomb";
        // Drawn at 1.6 × 1.5 = 2.4, which enlarges the collider as well, while the blast radius
        // stays that of an ordinary bomb.
        bomblet.build = [this, smoke](GameObject& go) { buildBomb(go, "bomblet", 0, 15, 0.4f, smoke, kBombScale * 1.5f); };

        // The carrier bursts on contact like any bomb if it lands before it breaks up.
        bombs[2].name = "bomb_split";
        bombs[2].tag = "Bomb";
        bombs[2].build = [this, smoke](GameObject& go) {
            buildBomb(go, "bomb_split", 0, 15, 0.9f, smoke, kBombScale);
            // Added on top of the ordinary bomb component, so the carrier has both behaviours:
            // bursting and releasing its seven bomblets.
            auto* carrier = go.addComponent<CarpetBomb>();
            carrier->bombToSpawn = &bomblet;
            carrier->NoOfBomb = 7;
        };
        // List positions are the bomb numbers promised in the header, so the array order must not
        // change.
        for (auto& t : bombs) bombList.push_back(&t);
    }

    const MaterialPtr& pickupMaterial(std::string_view kind) const {
        for (std::size_t i = 0; i < kPickups.size(); ++i)
            if (kind == kPickups[i].kind) return pickupMats[i];
        return pickupMats.front();
    }

    Vec4 pickupGlow(std::string_view kind) const {
        for (const PickupKind& p : kPickups)
            if (kind == p.kind) return p.glow;
        return kPickups.front().glow;
    }

    const Template* pickupEffect(std::string_view kind) const {
        if (kind == "Electric") return &powerUpEffect[0];
        if (kind == "ForceField") return &powerUpEffect[1];
        if (kind == "Speed") return &powerUpEffect[2];
        return nullptr;
    }

    void makePickup(Template& t, std::size_t entry) {
        t.name = std::string("PowerUp") + kPickups[entry].kind;
        // The kind is the level's (and the battle kind's), read when the pickup is copied:
        // a rebuild for the next level keeps the templates.
        t.build = [this, entry](GameObject& go) {
            const std::string kind(
                pickupKind(entry, BattleLevel::fought(), Prefs::getInt("Playmode", 0) != 0));
            const MaterialPtr& mat = pickupMaterial(kind);
            const Template* effect = pickupEffect(kind);
            const Vec4 glowColor = pickupGlow(kind);
            // Lifted off the rubble it falls on, and big enough to be flown through.
            GameObject* body = go.world().createChild(go, "Model");
            body->transform().setLocalPosition(Vec3(0.0f, 6.0f, 0.0f));
            body->transform().setLocalScale(Vec3(1.6f));
            addModel(*body, std::string(ModelLibrary::pickupModel(kind)), mat)->castShadows = false;
            body->addComponent<Spinner>()->speed = Vec3(0.0f, 120.0f, 0.0f);

            auto* glow = addEmitter(*body);
            glow->rate = 8.0f;
            glow->lifetime = 0.8f;
            glow->startSpeed = 1.0f;
            glow->startSize = 2.5f;
            glow->endSize = 0.5f;
            glow->shapeScale = Vec3(3.0f);
            glow->startColor = glowColor;
            glow->endColor = Vec4(glowColor.x, glowColor.y, glowColor.z, 0.0f);
            glow->additive = true;

            // A column of light up to where the aircraft flies: a pickup is taken by flying
            // through its beam, at any height, not by diving to the rubble.
            GameObject* beam = go.world().createChild(go, "Beam");
            auto* rise = addEmitter(*beam);
            rise->rate = 14.0f;
            rise->lifetime = 4.0f;
            rise->startSpeed = 30.0f;
            rise->direction = Vec3(0.0f, 1.0f, 0.0f);
            rise->spread = 0.05f;
            rise->startSize = 3.0f;
            rise->endSize = 1.5f;
            rise->shapeScale = Vec3(2.0f, 0.5f, 2.0f);
            rise->startColor = glowColor;
            rise->endColor = Vec4(glowColor.x, glowColor.y, glowColor.z, 0.0f);
            rise->additive = true;

            auto* s = go.addComponent<CapsuleCollider>();
            s->setTrigger(true);
            s->setDirection(1);
            s->setCenter(Vec3(0.0f, kPickupBeamHeight * 0.5f, 0.0f));
            s->setRadius(7.0f);
            s->setHeight(kPickupBeamHeight);
            auto* p = go.addComponent<Pickup>();
            p->WhoAmI = kind;
            p->PowerUpParticle = effect;
            // Time to come round for it after the bombing run that left it.
            p->destroyIn = kPickupSeconds;
        };
    }
};

// Built on first use and kept until the program ends, so references and template addresses handed
// out stay good across battles. Initialisation of a local static runs once even if threads race to
// it.
const TargetAssets& assets() {
    static const TargetAssets a;
    return a;
}

}  // namespace

std::string_view pickupKind(std::size_t entry, int level, bool attack) {
    // Kits carried from battle to battle are what lifts a run of wins: a handful banked by
    // level 9 made the middle levels a walk, while a single battle meets them only as they
    // fall. So the first levels, which barely scratch the aircraft, leave none (the first
    // battle's kit is the player's); from level 5 they come from the vehicles and enemy
    // aircraft of an attack battle, a few a battle, and from level 10, where the buildings
    // stand by the dozen, from the buildings. A defend battle's vehicles come without end and
    // carry none. Split bombs take the buildings' place for them until then.
    if (entry == 3 && level < 10) return "SplitBomb";
    if (entry == 5 && attack && level >= 5 && level < 10) return "Health";
    return entry < kPickups.size() ? kPickups[entry].kind : "";
}

const std::vector<TemplateRef>& buildingTemplates() { return assets().buildingList; }
const std::vector<TemplateRef>& friendlyTemplates() { return assets().friendlyList; }
const std::vector<TemplateRef>& vehicleTemplates() { return assets().vehicleList; }
const std::vector<TemplateRef>& treeTemplates() { return assets().treeList; }
const std::vector<TemplateRef>& bombTemplates() { return assets().bombList; }
const Template& bombletTemplate() { return assets().bomblet; }
const std::vector<TemplateRef>& pickupTemplates() { return assets().pickupList; }
const Template& targetMarkTemplate() { return assets().mark; }
const MaterialPtr& sceneryMaterial() { return assets().sceneryMat; }

// Any index outside 0 to 4 means the command post: 1 gives the factory's 120, while -1 and 5 both
// give 300.
float buildingHealth(int index) {
    return index >= 0 && static_cast<std::size_t>(index) < kBuildings.size() ? kBuildings[static_cast<std::size_t>(index)].health
                                                                             : kCommandPost.health;
}
// Follows the same index rule as buildingHealth, so both describe the same building: 1 gives 0.6,
// and -1 gives the command post's 0.75.
float buildingScale(int index) {
    return index >= 0 && static_cast<std::size_t>(index) < kBuildings.size() ? kBuildings[static_cast<std::size_t>(index)].scale
                                                                             : kCommandPost.scale;
}

}  // namespace sr::scenes
