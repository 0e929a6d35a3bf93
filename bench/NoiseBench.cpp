// Terrain noise against stb_perlin, sample for sample in the same binary. Every case walks
// the same 91 x 91 grid (the vertex count of one 7 x 7 chunk rebuild) at about the spacing a
// chunk's vertices have in noise space, with the coordinates prepared up front so that only
// the noise is timed and both libraries read the same points.
#include <benchmark/benchmark.h>

#include <vector>

#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>

#include "terrain/SimplexField.h"

namespace {

constexpr int kGridSide = 91;
constexpr double kSpacing = 0.43;

struct NoiseGrid {
    std::vector<double> x, y;
    std::vector<float> xf, yf;
    NoiseGrid() {
        for (int row = 0; row < kGridSide; ++row) {
            for (int col = 0; col < kGridSide; ++col) {
                // Centred on the origin, as the grid's chunks are, so cells on both sides of
                // zero are crossed.
                x.push_back((col - kGridSide / 2) * kSpacing + 0.17);
                y.push_back((row - kGridSide / 2) * kSpacing - 0.29);
            }
        }
        xf.assign(x.begin(), x.end());
        yf.assign(y.begin(), y.end());
    }
    std::size_t size() const { return x.size(); }
};

const NoiseGrid& grid() {
    static const NoiseGrid g;
    return g;
}

// Restores the kernel choice after a case that pins one.
struct KernelChoice {
    bool saved = SimplexField::vectorKernels();
    explicit KernelChoice(bool wide) { SimplexField::vectorKernels(wide); }
    ~KernelChoice() { SimplexField::vectorKernels(saved); }
};

template <class Sample>
void walkGrid(benchmark::State& state, Sample sample) {
    const NoiseGrid& g = grid();
    std::size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sample(g, n));
        if (++n == g.size()) n = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// Which of our kernels a case measured, so a run on a machine without AVX2 reads right.
void labelKernels(benchmark::State& state) {
    state.SetLabel(SimplexField::vectorKernels() ? "avx2 kernels" : "portable kernels");
}

void BM_NoiseSimplex2D(benchmark::State& state) {
    SimplexField::seed(1234);
    walkGrid(state, [](const NoiseGrid& g, std::size_t n) { return SimplexField::Noise(g.x[n], g.y[n]); });
    labelKernels(state);
}
BENCHMARK(BM_NoiseSimplex2D);

void BM_NoiseStbPerlin3(benchmark::State& state) {
    walkGrid(state, [](const NoiseGrid& g, std::size_t n) {
        return stb_perlin_noise3(g.xf[n], g.yf[n], 0.0f, 0, 0, 0);
    });
}
BENCHMARK(BM_NoiseStbPerlin3);

void BM_NoiseCombinedOctaves2D(benchmark::State& state) {
    SimplexField::seed(1234);
    SimplexField::octaves(4);
    walkGrid(state, [](const NoiseGrid& g, std::size_t n) {
        return SimplexField::NoiseCombinedOctaves(g.x[n], g.y[n]);
    });
    labelKernels(state);
}
BENCHMARK(BM_NoiseCombinedOctaves2D);

void BM_NoiseStbPerlinFbm4(benchmark::State& state) {
    walkGrid(state, [](const NoiseGrid& g, std::size_t n) {
        return stb_perlin_fbm_noise3(g.xf[n], g.yf[n], 0.0f, 2.0f, 0.5f, 4);
    });
}
BENCHMARK(BM_NoiseStbPerlinFbm4);

// The portable kernels, which run where the processor lacks AVX2.
void BM_NoiseSimplex2DPortable(benchmark::State& state) {
    SimplexField::seed(1234);
    KernelChoice portable(false);
    walkGrid(state, [](const NoiseGrid& g, std::size_t n) { return SimplexField::Noise(g.x[n], g.y[n]); });
    labelKernels(state);
}
BENCHMARK(BM_NoiseSimplex2DPortable);

void BM_NoiseCombinedOctaves2DPortable(benchmark::State& state) {
    SimplexField::seed(1234);
    SimplexField::octaves(4);
    KernelChoice portable(false);
    walkGrid(state, [](const NoiseGrid& g, std::size_t n) {
        return SimplexField::NoiseCombinedOctaves(g.x[n], g.y[n]);
    });
    labelKernels(state);
}
BENCHMARK(BM_NoiseCombinedOctaves2DPortable);

// The allocating form the octave sum is defined by, to show what the stack buffer saves.
void BM_NoiseCombineOfValues2D(benchmark::State& state) {
    SimplexField::seed(1234);
    SimplexField::octaves(4);
    walkGrid(state, [](const NoiseGrid& g, std::size_t n) {
        return SimplexField::CombineNoise(SimplexField::GetNoiseValues(g.x[n], g.y[n], 0.0, 0.0, 2));
    });
    labelKernels(state);
}
BENCHMARK(BM_NoiseCombineOfValues2D);

} // namespace
