#pragma once
// A missile against the battle scene's own aircraft (its real hit capsule) and one defence,
// as a player meets them: nothing, the break towards the missile 0.3 s after the warning, a
// flare salvo then, a salvo only when the warning's mark reads close, or (as the human
// persona flies) the break and the salvo at the warning together. Shared
// by DodgeBench (the figures) and the tests (the goals they must meet).
#include <cmath>
#include <vector>

#include "aircraft/PlaneController.h"
#include "combat/EnemyAircraft.h"
#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "combat/Missile.h"
#include "core/GameObject.h"
#include "core/World.h"
#include "mission/BattleManager.h"
#include "scenes/Autopilot.h"
#include "scenes/ThreatTemplates.h"

namespace dodge {

enum class Defence { Straight, Break, FlaresAtCue, FlaresClose, Human };

inline constexpr long long kReaction = sr::scenes::Autopilot::kReactionFrames;
/// The "close" reading of the warning's mark for a late salvo.
inline constexpr float kCloseDistance = 45.0f;

/// Everything that could interfere goes: targets, vehicles, launchers, enemy aircraft.
inline void clearThreats(sr::World& world) {
    std::vector<sr::GameObject*> gone;
    world.forEachObject([&](sr::GameObject& go) {
        if (go.destroyPending() || go.transform().parent()) return;
        // Friendly targets stay: without them the defend battle is lost.
        if (((go.getComponent<GroundTarget>() || go.getComponent<GroundVehicle>()) && go.compareTag("Enemy")) ||
            go.getComponent<EnemyAircraft>() || go.getComponent<Missile>())
            gone.push_back(&go);
    });
    for (sr::GameObject* go : gone) world.destroy(go);
}

/// One launch against one defence, `offset` from the aircraft, nose on it: true when the
/// missile hit. `step(setInput)` runs one frame as the caller's world runs them, calling
/// setInput after the frame's input has been read.
template <class Step>
bool trial(sr::World& world, Step&& step, const sr::Vec3& offset, Defence defence) {
    sr::GameObject* plane = world.findWithTag("Player");
    if (!plane) return false;
    // A fresh start: level, full health, out of any salvo's way.
    plane->transform().setPosition(sr::Vec3(0.0f, 150.0f, 0.0f));
    plane->transform().setRotation(sr::euler(0.0f, 0.0f, 0.0f));
    for (sr::GameObject* f : world.findAllWithTag("Flares")) world.destroy(f);
    BattleManager::flareSalvos = 100;
    PlaneController::Health = 1000.0f;
    sr::Input& in = world.input();
    auto frame = [&](sr::Vec2 stick) {
        step([&] {
            in.autopilotActive = true;
            in.autopilotB0 = false;
            in.autopilotStick = stick;
        });
    };
    frame(sr::Vec2(0.0f));
    const sr::Vec3 p = plane->transform().position();
    sr::GameObject* m = world.instantiate(sr::scenes::missileTemplate(), p + offset, sr::lookRotation(-offset));
    const sr::ObjectId id = m->id();
    float seen[64] = {};
    float side = 0.0f, last = 1e9f;
    bool salvo = false, breaking = false, broke = false;
    for (long long f = 0; f < 12 * 60; ++f) {
        sr::GameObject* mg = sr::resolve(id);
        if (!mg || mg->destroyPending()) break;
        sr::GameObject* pl = world.findWithTag("Player");
        if (!pl) break;
        const sr::Vec3 a = pl->transform().position(), q = mg->transform().position();
        seen[f % 64] = glm::length(q - a);
        const float late = f >= kReaction ? seen[(f - kReaction) % 64] : 1e9f;
        const bool cue = f >= kReaction;
        sr::Vec2 stick(0.0f);
        if ((defence == Defence::Break || defence == Defence::Human) && cue) {
            if (!broke && !breaking) {
                const float bearing = std::remainder(std::atan2(q.x - a.x, q.z - a.z) * sr::kRad2Deg -
                                                         pl->transform().eulerAngles().y, 360.0f);
                side = bearing >= 0.0f ? 1.0f : -1.0f;
                breaking = true;
            }
            if (breaking && late > last + 0.5f) {
                breaking = false;
                broke = true;
            }
            if (breaking) stick.x = side;
        }
        last = late;
        const bool fire = ((defence == Defence::FlaresAtCue || defence == Defence::Human) && cue) ||
                          (defence == Defence::FlaresClose && late <= kCloseDistance);
        if (fire && !salvo) {
            salvo = true;
            if (BattleManager* gm = BattleManager::instance.get()) gm->runCommand("DeployFlares");
        }
        frame(stick);
    }
    // A salvo still under way would spill its flares into the next trial.
    for (int i = 0; i < (salvo ? 150 : 30); ++i) frame(sr::Vec2(0.0f));
    return PlaneController::Health < 1000.0f;
}

/// The 24 places launches come from: below the aircraft at the level's range less 5, on 8
/// bearings and at 3 distances out, as ground launchers fire.
inline std::vector<sr::Vec3> launchOffsets(int level) {
    std::vector<sr::Vec3> out;
    const float range = static_cast<float>(5 * level + 100) - 5.0f;
    for (int k = 0; k < 8; ++k)
        for (const float h : {0.28f, 0.56f, 0.8f}) {
            const float a = static_cast<float>(k) * 0.785398f + 0.3f;
            out.emplace_back(std::sin(a) * h * range, -std::sqrt(1.0f - h * h) * range, std::cos(a) * h * range);
        }
    return out;
}

}  // namespace dodge
