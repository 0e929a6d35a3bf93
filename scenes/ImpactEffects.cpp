#include "scenes/ImpactEffects.h"

#include <algorithm>
#include <memory>

#include "core/GameObject.h"
#include "core/HitStop.h"
#include "core/Render.h"
#include "core/Texture.h"
#include "scenes/ContentBuild.h"

namespace sr::scenes {

namespace {

using Kind = BattleState::Spectacle::Kind;

// Square chunks with a lit top edge: thrown debris reads as pieces, not as more smoke.
TexturePtr debrisTexture() {
    static const TexturePtr tex = [] {
        auto t = std::make_shared<Texture>("debris chunk", 16, 16);
        t->repeat = false;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool inside = x >= 2 && x < 14 && y >= 3 && y < 13;
                const auto shade = static_cast<std::uint8_t>(y < 6 ? 255 : 190);
                t->set(x, y, shade, shade, shade, inside ? 255 : 0);
            }
        return t;
    }();
    return tex;
}

// One effect object carries every emitter of the blast; each waits to be sized before it plays.
Template& blastTemplate() {
    static Template t = [] {
        Template b;
        b.name = "ImpactBlast";
        b.build = [](GameObject& go) {
            for (int k = 0; k < 4; ++k) {
                auto* e = go.addComponent<ParticleEmitter>();
                e->playOnAwake = false;
                e->looping = false;
                e->rate = 0.0f;
                e->duration = 0.1f;
                e->spread = 1.0f;
            }
        };
        return b;
    }();
    return t;
}

void burst(ParticleEmitter& e, int count, float speed, float size, float endSize, float lifetime, Vec4 from, Vec4 to) {
    e.burst = count;
    e.maxParticles = count;
    e.startSpeed = speed;
    e.startSize = size;
    e.endSize = endSize;
    e.lifetime = lifetime;
    e.startColor = from;
    e.endColor = to;
    if (count > 0) e.play();
}

}  // namespace

namespace {

// A figure that grows with the size of what blew up: k × size (plus `base`), kept in lo..hi.
struct Grows {
    float k = 0.0f, lo = 0.0f, hi = 0.0f, base = 0.0f;
    float at(float size) const { return std::clamp(base + k * size, lo, hi); }
    int count(float size) const { return static_cast<int>(at(size)); }
};

// How each kind of blast grows. A bomb bursts five times a second while the button is held:
// a flash of fire sized to its blast radius and nothing more. Kills stop the action and kick
// the camera (less for a friendly lost); the aircraft's own loss kicks hardest.
struct Recipe {
    Grows fire, fireSize, smoke, smokeSize, debris, debrisSpeed;
    float hitStop = 0.0f, kick = 0.0f;
};
const Recipe kBuilding{{1.5f, 18, 48}, {0.45f, 4, 14}, {1.0f, 10, 30}, {0.5f, 4, 16}, {1.5f, 16, 48}, {0.9f, 12, 40, 8}, 0.08f, 0.2f};
const Recipe kVehicle{{2.0f, 14, 36}, {0.6f, 3.5f, 10}, {1.0f, 8, 20}, {0.5f, 3, 10}, {2.0f, 12, 32}, {1.2f, 12, 32, 8}, 0.05f, 0.15f};
const Recipe kBomb{{0.8f, 8, 32}, {0.3f, 2, 14}, {}, {}, {}, {}, 0.0f, 0.0f};
const Recipe kCrash{{0, 28, 28}, {0.6f, 5, 10}, {0, 24, 24}, {0.7f, 6, 16}, {0, 40, 40}, {0, 26, 26}, 0.0f, 0.5f};

const Recipe& recipeOf(Kind kind) {
    switch (kind) {
        case Kind::BuildingDestroyed: return kBuilding;
        case Kind::VehicleDestroyed:
        case Kind::AircraftDowned: return kVehicle;
        case Kind::BombBurst: return kBomb;
        case Kind::PlayerLost: break;
    }
    return kCrash;
}

}  // namespace

BlastLook blastLook(const BattleState::Spectacle& s) {
    const Recipe& r = recipeOf(s.kind);
    const float size = std::clamp(s.size, 1.0f, 60.0f);
    BlastLook look;
    look.fire = r.fire.count(size);
    look.fireSize = r.fireSize.at(size);
    look.smoke = r.smoke.count(size);
    look.smokeSize = r.smokeSize.at(size);
    look.debris = r.debris.count(size);
    look.debrisSpeed = r.debrisSpeed.at(size);
    look.splash = s.kind == Kind::PlayerLost && s.cause == "water" ? 48 : 0;
    const bool kill = s.kind != Kind::BombBurst && s.kind != Kind::PlayerLost;
    look.hitStop = kill && s.enemy ? r.hitStop : 0.0f;
    look.kick = kill && !s.enemy ? r.kick * 0.5f : r.kick;
    // The longest particle lives its lifetime and a third more (the jitter).
    look.seconds = look.smoke > 0 ? 3.6f : look.debris > 0 || look.splash > 0 ? 2.4f : 1.0f;
    return look;
}

void showImpact(World& world, const BattleState::Spectacle& s) {
    const BlastLook look = blastLook(s);
    GameObject* go = world.instantiate(blastTemplate(), s.position, identityQuat());
    addLifetime(*go, look.seconds);
    const std::vector<ParticleEmitter*> e = go->getComponents<ParticleEmitter>();
    if (e.size() < 4) return;
    // The crash plays while the battle runs in slow motion: at a fifth of the pace the fireball
    // would sit on the crash shot as one white disc. The shot's own clock is the wall's.
    if (s.kind == Kind::PlayerLost)
        for (ParticleEmitter* p : e) p->useUnscaledTime = true;

    // Not quite opaque: overlapping glows add up to white only at the heart of the blast.
    const Vec4 fire{1.0f, 0.62f, 0.22f, 0.75f}, ember{0.7f, 0.18f, 0.04f, 0.0f};
    e[0]->additive = true;
    e[0]->damping = 2.2f;
    e[0]->shapeScale = Vec3(look.fireSize * 0.6f);
    e[0]->fadeNearCamera = true;
    burst(*e[0], look.fire, look.fireSize * 2.2f, look.fireSize, look.fireSize * 2.2f, 0.7f, fire, ember);

    e[1]->gravity = -3.0f;  // rises
    e[1]->damping = 1.2f;
    e[1]->shapeScale = Vec3(look.smokeSize * 0.5f);
    e[1]->fadeNearCamera = true;
    burst(*e[1], look.smoke, look.smokeSize * 0.6f, look.smokeSize, look.smokeSize * 2.5f, 2.6f,
          {0.22f, 0.2f, 0.19f, 0.75f}, {0.55f, 0.53f, 0.5f, 0.0f});

    // Debris: thrown up and out, falling back under gravity. Masonry for a building, dark
    // metal for a vehicle or an aircraft, the aircraft's own paint for the player's.
    Vec4 piece{0.3f, 0.3f, 0.32f, 1.0f};
    if (s.kind == Kind::BuildingDestroyed) piece = {0.62f, 0.56f, 0.48f, 1.0f};
    if (s.kind == Kind::PlayerLost) piece = {0.95f, 0.72f, 0.2f, 1.0f};
    e[2]->texture = debrisTexture();
    e[2]->direction = Vec3(0.0f, 1.0f, 0.0f);
    e[2]->spread = 0.55f;
    e[2]->gravity = 30.0f;
    e[2]->damping = 0.3f;
    e[2]->lifetimeJitter = 0.4f;
    const float chunk = std::clamp(s.size * 0.06f, 0.5f, 1.6f);
    burst(*e[2], look.debris, look.debrisSpeed, chunk, chunk * 0.8f, 1.6f, piece, Vec4(Vec3(piece) * 0.6f, 0.0f));

    if (look.splash > 0) {
        e[3]->direction = Vec3(0.0f, 1.0f, 0.0f);
        e[3]->spread = 0.3f;
        e[3]->gravity = 28.0f;
        e[3]->shapeScale = Vec3(4.0f, 0.5f, 4.0f);
        burst(*e[3], look.splash, 24.0f, 2.2f, 4.5f, 1.5f, {0.9f, 0.95f, 1.0f, 0.9f}, {0.8f, 0.88f, 0.95f, 0.0f});
    }

    if (look.kick > 0.0f && CameraShake::enabled)
        if (GameObject* camera = world.find("Main Camera")) {
            if (auto* shake = camera->getComponent<CameraShake>()) shake->addTrauma(look.kick);
            // A punch of the view that the chase camera eases back out of.
            if (auto* cam = camera->getComponent<Camera>(); cam && s.kind != Kind::PlayerLost && BattleState::CurrentPlayMode == 0)
                cam->fieldOfView = std::max(cam->fieldOfView - 4.0f * (look.kick / 0.2f), 20.0f);
        }
    if (look.hitStop > 0.0f && BattleState::CurrentPlayMode == 0) HitStop::request(look.hitStop, 0.08f);
}

}  // namespace sr::scenes
