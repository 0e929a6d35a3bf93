/*
 * Places and sizes the cloud layer once from the battle's level: level 10 gives S = 900, centre
 * 450 and emitter width 880.
 */
#include "terrain/Clouds.h"

#include "core/GameObject.h"
#include "core/Render.h"
#include "progress/BattleLevel.h"

void Clouds::onEnable() {
    if (laidOut_) return;
    laidOut_ = true;
    const float S = static_cast<float>((4 * BattleLevel::fought() + 50) * 10);
    transform().setPosition(sr::Vec3(S / 2.0f, 150.0f, S / 2.0f));
    if (auto* e = gameObject().getComponent<sr::ParticleEmitter>()) e->shapeScale = sr::Vec3(S - 20.0f, 50.0f, S - 20.0f);
}
