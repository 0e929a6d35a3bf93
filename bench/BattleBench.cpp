// A whole battle frame, headless: the full 49-chunk terrain, physics, the aircraft under the
// autopilot, the camera and the HUD. The label carries a hash of the aircraft's path, so the
// same binary proves its own determinism run after run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "scenes/Autopilot.h"
#include "scenes/BattleScene.h"
#include "content/DefaultRecord.h"
#include "core/Files.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/UI.h"
#include "core/World.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/HeadlessPlatform.h"

namespace {

std::uint64_t mix(std::uint64_t h, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * 1099511628211ull;
}

void BM_BattleFrameHeadless(benchmark::State& state) {
    char dir[] = "/tmp/skyrain-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    sr::Files::setDataDir(dir);
    sr::Prefs::reload();
    sr::content::registerGameContent();
    {
        sr::BulletPhysics physics;
        sr::World world;
        physics.attach(world);
        sr::HeadlessPlatform platform;
        sr::Random::initState(4242);
        world.registerScene(1, [](sr::World& w) { sr::scenes::buildBattleScene(w); });
        world.loadSceneNow(1);
        auto step = [&] {
            platform.beginFrame(world);
            sr::scenes::Autopilot::drive(world);
            world.frame(platform.frameSeconds());
            platform.endFrame(world);
        };
        // Past the start-up: terrain built, controls unlocked.
        for (int i = 0; i < 240; ++i) step();
        std::uint64_t hash = 1469598103934665603ull;
        for (auto _ : state) {
            step();
            if (auto* p = world.findWithTag("Player")) {
                const sr::Vec3 pos = p->transform().position();
                hash = mix(mix(mix(hash, pos.x), pos.y), pos.z);
            }
        }
        state.SetLabel("objects=" + std::to_string(world.objectCount()) + " path-hash=" + std::to_string(hash % 1000000007ull));
    }
    sr::Files::setDataDir("");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BattleFrameHeadless)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
