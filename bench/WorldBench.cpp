// The engine's own frame cost: behaviours updating and sequences waiting, no game code.
#include <benchmark/benchmark.h>

#include "core/GameObject.h"
#include "core/UI.h"
#include "core/World.h"

namespace {

// Load for the benchmarks below: update() gives each frame a transform write to do, 30 degrees per
// second or 0.5 at a 1/60 s step, while tick() adds a waiting sequence only where a benchmark
// starts it.
struct Spinner : sr::Behaviour {
    float angle = 0.0f;
    int ticks = 0;
    void update() override {
        angle += 30.0f * sr::Time::deltaTime();
        transform().setLocalEulerAngles({0.0f, angle, 0.0f});
    }
    sr::Sequence tick() {
        // Never returns, so the number of live sequences stays constant while timing; the co_await
        // is what hands control back to the world on each pass. At 1/60 s per frame, 0.1 s spans
        // about six frames, so in most frames the sequence just waits.
        while (true) {
            ++ticks;
            co_await sr::WaitForSeconds{0.1f};
        }
    }
};

void BM_WorldFrame5000Behaviours(benchmark::State& state) {
    sr::World world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* s = world.create("spinner")->addComponent<Spinner>();
        s->startSequence(s->tick());
    }
    // One untimed frame first, so that first-frame work stays out of the measurement.
    world.frame(1.0f / 60.0f);
    for (auto _ : state) world.frame(1.0f / 60.0f);
    state.SetLabel("objects=" + std::to_string(world.objectCount()) + " sequences=" + std::to_string(world.sequenceCount()));
}
BENCHMARK(BM_WorldFrame5000Behaviours)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_WorldFindWithTag(benchmark::State& state) {
    sr::World world;
    // Every 50th object matches, from i = 0 to 4950: 100 hits among 5000.
    for (int i = 0; i < 5000; ++i) world.create("o")->setTag(i % 50 == 0 ? "Enemy" : "tree");
    for (auto _ : state) benchmark::DoNotOptimize(world.findAllWithTag("Enemy"));
}
BENCHMARK(BM_WorldFindWithTag)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The UI is found twice a frame (pointer handling, drawing) in a scene of mostly scenery.
void BM_WorldUIDrawOrderAmongScenery(benchmark::State& state) {
    sr::World world;
    // No frame is run here, so the spinners are never updated; they only serve as components that
    // are not UI.
    for (int i = 0; i < 5000; ++i) world.create("tree")->addComponent<Spinner>();
    sr::GameObject* canvas = world.create("hud");
    canvas->addComponent<sr::UIRect>();
    // With the canvas this makes 61 rects among 5061 objects.
    for (int i = 0; i < 60; ++i) world.createChild(*canvas, "widget")->addComponent<sr::UIRect>();
    for (auto _ : state) benchmark::DoNotOptimize(sr::UISystem::drawOrder(world));
}
BENCHMARK(BM_WorldUIDrawOrderAmongScenery)->Unit(benchmark::kMicrosecond);

}  // namespace
