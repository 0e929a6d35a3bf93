#pragma once
// A battle of the content scene flown by the autopilot and recorded as the app records it,
// each frame through the input phase, with the frame times a test gives.
#include <functional>
#include <memory>
#include <string>

#include "core/Random.h"
#include "replay/Recorder.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleReplay.h"
#include "scenes/BattleReport.h"
#include "scenes/BattleScene.h"
#include "support/PhysicsWorld.h"

namespace sr::test {

/// One frame as a platform runs it: fresh input, the input phase, the autopilot, the frame.
inline void platformFrame(World& w, float dt) {
    w.input().beginFrame();
    w.processInput();
    scenes::Autopilot::drive(w);
    w.frame(dt);
}

/// The content battle from the current level and kind, built and recorded as the app records
/// it, ready to fly; the recorder hands the replay to `kept` when it finishes.
struct RecordingBattle {
    explicit RecordingBattle(int seed) : recorder(configFor(seed, kept)) {
        Random::initState(seed);
        pw = std::make_unique<PhysicsWorld>();
        pw->world.setTap(&recorder);
        pw->world.registerScene(1, [](World& w) { scenes::buildBattleScene(w); });
        pw->world.loadSceneNow(1);
    }
    RecordingBattle(const RecordingBattle&) = delete;
    RecordingBattle& operator=(const RecordingBattle&) = delete;
    World& world() { return pw->world; }

    replay::Replay kept;
    replay::Recorder recorder;
    std::unique_ptr<PhysicsWorld> pw;

private:
    static replay::Recorder::Config configFor(int seed, replay::Replay& kept) {
        replay::Recorder::Config config;
        config.seed = seed;
        config.battleCount = scenes::battlesSoFar;
        config.battle = scenes::describeBattle;
        config.keep = [&kept](const replay::Replay& r, bool) { kept = r; };
        return config;
    }
};

/// `frames` frames of the content battle from the current level and kind, recorded; the
/// report at the end goes to *report when asked for.
inline replay::Replay recordBattle(int frames, int seed, const std::function<float(int)>& dt,
                                   std::string* report = nullptr) {
    RecordingBattle b(seed);
    for (int i = 0; i < frames; ++i) platformFrame(b.world(), dt(i));
    b.recorder.finish();
    if (report) *report = scenes::battleReport(b.world(), seed);
    return b.kept;
}

}  // namespace sr::test
