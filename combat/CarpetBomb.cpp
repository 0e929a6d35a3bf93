/*
 * Splits one carrier into several bombs: start only sets a timer, and spawns later does the whole
 * break-up in one call, ending with the carrier's removal.
 */
#include "combat/CarpetBomb.h"

#include "battle/BattleState.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Random.h"
#include "core/Time.h"
#include "core/World.h"

void CarpetBomb::start() {
    invoke([this] { spawns(); }, 2.0f);
}

void CarpetBomb::spawns() {
    sr::World& w = world();
    const sr::Vec3 here = transform().position();
    const BattleState* gm = BattleState::current.get();
    if (gm && gm->tempBulletExplodeParticle) w.instantiate(*gm->tempBulletExplodeParticle, here, sr::identityQuat());

    const float h = sr::Time::fixedDeltaTime();
    // Without a template no sub-bombs appear, but the carrier still goes.
    for (int i = 0; i < NoOfBomb && bombToSpawn; ++i) {
        sr::GameObject* sub = w.instantiate(*bombToSpawn, here, sr::identityQuat());
        // Counted per sub-bomb, because each can score its own hit in Bomb::explode.
        BattleStats::bombDropped();
        // −5 … 4 on both axes: the spray leans a little toward −x and −z.
        const int gx = sr::Random::range(-5, 5);
        const int gz = sr::Random::range(-5, 5);
        // With a step of 0.02, gx = −5 gives −500 sideways against a constant 100 upward.
        if (auto* rb = sub->getComponent<sr::RigidBody>())
            rb->addForce(sr::Vec3(static_cast<float>(gx) * 5000.0f * h, 5000.0f * h, static_cast<float>(gz) * 5000.0f * h),
                         sr::ForceMode::Force);
    }
    transform().detachChildren();
    w.destroy(&gameObject());
}
