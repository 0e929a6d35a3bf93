/*
 * Copies a LevelLook onto the light, main camera, shared materials and clouds. start() applies the
 * current level's look at once; update() polls the level, blends from_ to to_ into shown_ and
 * hands it to apply(), which skips whatever is absent.
 */
#include "scenes/Atmosphere.h"

#include <algorithm>

#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Time.h"
#include "core/World.h"

namespace sr::scenes {

namespace {

int currentLevel() { return Prefs::getInt("Level", 0); }

}  // namespace

void Atmosphere::start() {
    if (GameObject* w = world().find("Water"))
        if (auto* r = w->getComponent<MeshRenderer>(); r && !water) water = r->sharedMaterial;
    clouds_ = world().find("Clouds");
    level_ = currentLevel();
    to_ = LevelLook::forLevel(level_);
    shown_ = to_;
    blend_ = 1.0f;
    apply();
}

void Atmosphere::update() {
    const int level = currentLevel();
    if (level != level_) {
        level_ = level;
        // Starts from the look on show, so a level change in the middle of a blend causes no jump.
        from_ = shown_;
        to_ = LevelLook::forLevel(level);
        blend_ = 0.0f;
    }
    // Once a blend is over, nothing is written until the level changes.
    if (blend_ >= 1.0f) return;
    // Real time: a level change happens on the slowed victory screen.
    blend_ = std::min(1.0f, blend_ + Time::unscaledDeltaTime() / std::max(blendSeconds, 1e-3f));
    // Eases in and out: a quarter of the time gives about 0.16 of the change, half gives 0.5.
    const float t = blend_ * blend_ * (3.0f - 2.0f * blend_);
    shown_ = LevelLook::mix(from_, to_, t);
    apply();
}

void Atmosphere::apply() {
    const LevelLook& l = shown_;
    if (auto* sun = gameObject().getComponent<Light>()) {
        sun->color = l.sunColor;
        sun->intensity = l.sunIntensity;
        sun->ambientSky = l.ambientSky;
        sun->ambientGround = l.ambientGround;
        // The light travels along the transform's forward: down by the elevation.
        transform().setEulerAngles(Vec3(l.sunElevation, l.sunYaw, 0.0f));
    }
    if (Camera* cam = Camera::main()) {
        cam->skyTop = Vec4(l.skyTop, 1.0f);
        cam->skyHorizon = Vec4(l.skyHorizon, 1.0f);
        cam->fogStart = l.fogStart;
        cam->cloudColor = l.clouds;
    }
    if (terrain) terrain->terrainColors = l.ground;
    if (water) water->color = l.water;
    if (scenery) scenery->color = Vec4(l.trees, 1.0f);
    if (GameObject* c = clouds_.get())
        if (auto* e = c->getComponent<ParticleEmitter>()) {
            // The start keeps its own opacity and the end has none, so the puffs fade out.
            e->startColor = Vec4(l.clouds * Vec3(0.97f, 0.98f, 1.0f), e->startColor.w);
            e->endColor = Vec4(l.clouds, 0.0f);
        }
}

}  // namespace sr::scenes
