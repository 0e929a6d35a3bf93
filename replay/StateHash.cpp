/*
 * Chains one 64-bit FNV-1a value through a World's clock, random state, object count and rigid
 * bodies, then the registered game state; each hash seeds the next, so the order of steps and
 * bodies is part of the result.
 */
#include "replay/StateHash.h"

#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Random.h"
#include "replay/Bytes.h"
#include "replay/GameState.h"

namespace sr::replay {

namespace {

template <class T>
std::uint64_t mix(std::uint64_t h, const T& v) {
    // Hashes raw bytes, so T must have no padding, whose content is undefined.
    return fnv1a(&v, sizeof v, h);
}

}  // namespace

std::uint64_t stateHash(World& world) {
    std::uint64_t h = fnv1a(nullptr, 0);
    const Clock& c = world.clock();
    h = mix(h, c.time);
    h = mix(h, c.frameCount);
    h = mix(h, c.timeScale);
    h = mix(h, Random::state());
    h = mix(h, static_cast<std::uint64_t>(world.objectCount()));
    // The moving things: a drift in any of them shows within the second.
    for (const RigidBody* b : world.registry<RigidBody>()) {
        const Vec3 p = b->transform().position();
        const Vec3 v = b->velocity();
        const float bits[6] = {p.x, p.y, p.z, v.x, v.y, v.z};
        h = fnv1a(bits, sizeof bits, h);
    }
    return GameState::hash(h);
}

}  // namespace sr::replay
