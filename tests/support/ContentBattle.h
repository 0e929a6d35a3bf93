#pragma once
// The game's own battle scene, loaded and flown the way the app does it.
#include "core/Input.h"
#include "core/World.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleScene.h"
#include "support/PhysicsWorld.h"

namespace sr::test {

/// Registers the content battle as scene 1 and loads it at once.
inline void loadContentBattle(World& world) {
    world.registerScene(1, [](World& w) { scenes::buildBattleScene(w); });
    world.loadSceneNow(1);
}

/// `n` frames as the app runs them: fresh input, the autopilot, the frame.
inline void autopilotFrames(PhysicsWorld& pw, int n = 1) {
    for (int i = 0; i < n; ++i) {
        pw.world.input().beginFrame();
        scenes::Autopilot::drive(pw.world);
        pw.world.frame(pw.frameSeconds);
    }
}

}  // namespace sr::test
