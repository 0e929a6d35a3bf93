#pragma once
// The terrain's seeded gradient noise: simplex noise in one to four dimensions and a
// normalised sum of octaves over it. Class-level only: one table shared by every caller for
// the whole run, replaced whenever a new seed is written. The table and the other private
// state live in SimplexField.cpp.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Texture.h"

class SimplexField {
public:
    SimplexField() = delete;

    /// The last seed written (0 before any).
    static int seed();
    /// Stores the seed, re-seeds the global random generator with it and rebuilds the table.
    /// Every later draw of the global generator follows from this value.
    static void seed(int value);

    /// A view of the live 512-entry lookup table (it changes with the next seed); built from
    /// the generator's current state if none exists yet.
    static std::span<const int, 512> perm();
    /// Replaces the lookup table. Each entry is reduced to its low byte, so a table with
    /// out-of-range values still keeps every lookup inside the table.
    static void perm(std::span<const int, 512> table);

    /// Number of octaves summed by the octave functions, in [1, 10].
    static int octaves();
    /// Stores `value` clamped to [1, 10].
    static void octaves(int value);

    /// Amplitude factor from one octave to the next.
    static inline float falloff = 0.5f;

    /// The whole class-level state, to be put back exactly (a replay starts from the noise
    /// its battle started from). Taking it never builds a table, so never draws a number.
    struct State {
        int seed = 0;
        int octaves = 4;
        float falloff = 0.5f;
        bool hasTable = false;
        std::array<int, 512> table{};
    };
    static State state();
    /// Puts a state back without touching the global random generator.
    static void setState(const State& s);

    /// Fills the table with 256 bytes drawn from the global generator, repeated once.
    static void SetupNoise();

    /// Truncates toward zero, then subtracts 1 unless x > 0: 0.0 gives -1 and -2.0 gives -3.
    static int fastfloor(double x) {
        const int xi = static_cast<int>(x);
        return x > 0 ? xi : xi - 1;
    }

    /// Sum of g[k] times coordinate k over the coordinates given.
    static double dot(const int* g, double x, double y) { return g[0] * x + g[1] * y; }
    static double dot(const int* g, double x, double y, double z) {
        return g[0] * x + g[1] * y + g[2] * z;
    }
    static double dot(const int* g, double x, double y, double z, double w) {
        return g[0] * x + g[1] * y + g[2] * z + g[3] * w;
    }

    /// Single-octave noise, roughly in [-1, 1]; the 1D form is the 2D noise at (x, 0).
    static double Noise(double x);
    static double Noise(double x, double y);
    static double Noise(double x, double y, double z);
    static double Noise(double x, double y, double z, double w);

    /// One noise value per octave, octave k sampled at the coordinates times 2^k. `dimension`
    /// 1..4 picks how many coordinates are used; any other dimension gives all zeros.
    static std::vector<double> GetNoiseValues(double x, double y, double z, double w, int dimension);
    /// Weighted mean of the octave values, octave k weighing falloff^(k+1). Reads at most
    /// `octaves` values; an empty input gives 0.
    static double CombineNoise(std::span<const double> noiseValues);

    /// CombineNoise(GetNoiseValues(...)) over the given coordinates, without the allocation.
    static double NoiseCombinedOctaves(double x);
    static double NoiseCombinedOctaves(double x, double y);
    static double NoiseCombinedOctaves(double x, double y, double z);
    static double NoiseCombinedOctaves(double x, double y, double z, double w);

    // Compute-program variants. This build ships no compute program, so each one logs
    // noShaderMsg to stderr and returns an empty result (null texture, empty array).
    static sr::TexturePtr GetNoiseRenderTexture(int width, int height, float noiseOffsetX,
                                                float noiseOffsetY, float noiseScale, bool normalize);
    static sr::TexturePtr GetNoiseTexture(int width, int height, float noiseOffsetX,
                                          float noiseOffsetY, float noiseScale, bool normalize);
    static std::vector<float> NoiseArrayGPU(std::span<const float> positions, float noiseScale,
                                            bool normalize);
    static std::vector<float> NoiseArrayGPU(std::span<const sr::Vec2> positions, float noiseScale,
                                            bool normalize);
    static std::vector<float> NoiseArrayGPU(std::span<const sr::Vec3> positions, float noiseScale,
                                            bool normalize);
    static std::vector<float> NoiseArrayGPU(std::span<const sr::Vec4> positions, float noiseScale,
                                            bool normalize);

    static inline bool needsFakeBuffer = true;
    static inline std::string shaderPath = "Shaders/SimplexFieldGPU";
    static inline const std::string noShaderMsg =
        "Could not find the noise compute shader. Did you move/rename any of the files?";

    // Gradient sets and 4D traversal order of Gustavson's reference implementation.
    static constexpr int grad3[12][3] = {
        {1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
        {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
        {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};
    static constexpr int grad4[32][4] = {
        {0, 1, 1, 1},  {0, 1, 1, -1},  {0, 1, -1, 1},  {0, 1, -1, -1},
        {0, -1, 1, 1}, {0, -1, 1, -1}, {0, -1, -1, 1}, {0, -1, -1, -1},
        {1, 0, 1, 1},  {1, 0, 1, -1},  {1, 0, -1, 1},  {1, 0, -1, -1},
        {-1, 0, 1, 1}, {-1, 0, 1, -1}, {-1, 0, -1, 1}, {-1, 0, -1, -1},
        {1, 1, 0, 1},  {1, 1, 0, -1},  {1, -1, 0, 1},  {1, -1, 0, -1},
        {-1, 1, 0, 1}, {-1, 1, 0, -1}, {-1, -1, 0, 1}, {-1, -1, 0, -1},
        {1, 1, 1, 0},  {1, 1, -1, 0},  {1, -1, 1, 0},  {1, -1, -1, 0},
        {-1, 1, 1, 0}, {-1, 1, -1, 0}, {-1, -1, 1, 0}, {-1, -1, -1, 0}};
    static constexpr int simplex[64][4] = {
        {0, 1, 2, 3}, {0, 1, 3, 2}, {0, 0, 0, 0}, {0, 2, 3, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 2, 3, 0},
        {0, 2, 1, 3}, {0, 0, 0, 0}, {0, 3, 1, 2}, {0, 3, 2, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 3, 2, 0},
        {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
        {1, 2, 0, 3}, {0, 0, 0, 0}, {1, 3, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {2, 3, 0, 1}, {2, 3, 1, 0},
        {1, 0, 2, 3}, {1, 0, 3, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {2, 0, 3, 1}, {0, 0, 0, 0}, {2, 1, 3, 0},
        {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
        {2, 0, 1, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {3, 0, 1, 2}, {3, 0, 2, 1}, {0, 0, 0, 0}, {3, 1, 2, 0},
        {2, 1, 0, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {3, 1, 0, 2}, {0, 0, 0, 0}, {3, 2, 0, 1}, {3, 2, 1, 0}};

    /// Whether the 2D noise and its octave sum run on the AVX2 kernels. They return the same
    /// bits as the portable ones, so this only matters to tests and benchmarks. On by default
    /// where the processor has AVX2; asking for it elsewhere leaves it off.
    static bool vectorKernels();
    static void vectorKernels(bool wanted);
};
