/*
 * Times an Euler-angle round trip and supplies the benchmark program's main.
 */
#include <benchmark/benchmark.h>

#include "core/Math.h"

static void BM_MathEulerRoundTrip(benchmark::State& state) {
    float y = 0.0f;
    for (auto _ : state) {
        const sr::Vec3 e = sr::eulerAngles(sr::euler(10.0f, y, 5.0f));
        benchmark::DoNotOptimize(e);
        // A changing input keeps the conversion from being computed once and reused.
        y += 0.5f;
    }
}
BENCHMARK(BM_MathEulerRoundTrip);

BENCHMARK_MAIN();
