#include "terrain/SimplexField.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iostream>

#include "core/Random.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SKYRAIN_NOISE_AVX2 1
#include <immintrin.h>
#else
#define SKYRAIN_NOISE_AVX2 0
#endif

namespace {

constexpr int kMaxOctaves = 10;

constexpr double F2 = 0.3660254037844386;   // (sqrt(3) - 1) / 2
constexpr double G2 = 0.21132486540518713;  // (3 - sqrt(3)) / 6
constexpr double G2x2 = 0.42264973081037427;
constexpr double F3 = 1.0 / 3.0;
constexpr double G3 = 1.0 / 6.0;
constexpr double F4 = 0.30901699437494745;  // (sqrt(5) - 1) / 4
constexpr double G4 = 0.1381966011250105;   // (5 - sqrt(5)) / 20
constexpr double G4x2 = 0.276393202250021;
constexpr double G4x3 = 0.4145898033750315;
constexpr double G4x4 = 0.552786404500042;

// The 2D gradient of a table slot: grad3[perm[n] % 12], first two components, as doubles.
// Looked up once per table rather than twice per corner, and laid out as a pair so the wide
// kernels fetch both components with one load.
struct alignas(16) Grad2 {
    double x;
    double y;
};

// Class-level state. It lives here rather than in the header so that the kernels below, some
// of them compiled for a wider instruction set, reach it without going through the class.
int seedValue = 0;
int p[256];
alignas(64) int permTable[512];
alignas(64) Grad2 grad2[512];
bool hasTable = false;
int octaveCount = 4;

void ensureTable() {
    if (!hasTable) SimplexField::SetupNoise();
}

void tableChanged() {
    hasTable = true;
    for (int n = 0; n < 512; ++n) {
        const int* g = SimplexField::grad3[permTable[n] % 12];
        grad2[n] = {static_cast<double>(g[0]), static_cast<double>(g[1])};
    }
}

// Corner contribution t^4 * (g . d), exactly +0 outside the kernel radius. The radius test
// is a mask rather than a branch: it flips often along a terrain row.
inline double falloffTerm(double t, double gradDot) {
    const double t2 = t * t;
    const double n = t2 * t2 * gradDot;
    const std::uint64_t keep = std::uint64_t{0} - static_cast<std::uint64_t>(!(t < 0));
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(n) & keep);
}

// The portable 2D kernel, and the reference the wide kernels must match bit for bit: every
// wide lane performs these same double operations in this same order.
inline double noise2Scalar(double x, double y) {
    const double s = (x + y) * F2;
    const int i = SimplexField::fastfloor(x + s);
    const int j = SimplexField::fastfloor(y + s);
    const double t = (static_cast<double>(i) + static_cast<double>(j)) * G2;
    const double x0 = x - (i - t);
    const double y0 = y - (j - t);

    const int i1 = x0 > y0 ? 1 : 0;
    const int j1 = 1 - i1;

    const double x1 = x0 - i1 + G2;
    const double y1 = y0 - j1 + G2;
    const double x2 = x0 - 1.0 + G2x2;
    const double y2 = y0 - 1.0 + G2x2;

    const int ii = i & 255;
    const int jj = j & 255;
    const Grad2& g0 = grad2[ii + permTable[jj]];
    const Grad2& g1 = grad2[ii + i1 + permTable[jj + j1]];
    const Grad2& g2 = grad2[ii + 1 + permTable[jj + 1]];

    const double n0 = falloffTerm(0.5 - x0 * x0 - y0 * y0, g0.x * x0 + g0.y * y0);
    const double n1 = falloffTerm(0.5 - x1 * x1 - y1 * y1, g1.x * x1 + g1.y * y1);
    const double n2 = falloffTerm(0.5 - x2 * x2 - y2 * y2, g2.x * x2 + g2.y * y2);
    return 70.0 * (n0 + n1 + n2);
}

// Octave k of a 2D sum is sampled at the coordinates times 2^k.
alignas(32) constexpr double kFrequency[12] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};

#if SKYRAIN_NOISE_AVX2

bool cpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
const bool kAvx2Available = cpuHasAvx2();
bool useAvx2 = kAvx2Available;

// Why the wide kernels are shaped as they are: one sample is a long dependency chain (skew,
// floor, unskew, corners, falloff), and the processor overlaps only as many samples as fit in
// its window, so the wins come from fewer instructions and from not waiting on the x0 > y0
// test. FMA stays off: a fused multiply-add rounds once where the portable kernel rounds
// twice, and the terrain must not depend on the processor it was built on. Each kernel is
// compiled for AVX2 on its own (a function attribute both GCC and clang take), while the rest
// of the program keeps the baseline instruction set.
#define SKYRAIN_AVX2 __attribute__((target("avx2")))

struct alignas(32) Lanes4 {
    double v[4];
};

// One 2D sample. The four lanes hold corner 0, both candidates for the middle corner (offset
// on x, offset on y) and corner 2, so nothing waits on the x0 > y0 test until the end, where
// it picks one of the two middle lanes.
SKYRAIN_AVX2 double noise2Avx2(double x, double y) {
    const __m128d v = _mm_unpacklo_pd(_mm_set_sd(x), _mm_set_sd(y));
    const __m128d s = _mm_mul_sd(_mm_set_sd(x + y), _mm_set_sd(F2));
    const __m128d vs = _mm_add_pd(v, _mm_movedup_pd(s));
    // fastfloor in doubles: truncate, then subtract 1 unless the value is positive
    const __m128d positive = _mm_cmpgt_pd(vs, _mm_setzero_pd());
    const __m128d cell = _mm_sub_pd(_mm_round_pd(vs, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC),
                                    _mm_andnot_pd(positive, _mm_set1_pd(1.0)));
    const __m128d t = _mm_mul_sd(_mm_add_sd(cell, _mm_unpackhi_pd(cell, cell)), _mm_set_sd(G2));
    const __m128d p0 = _mm_sub_pd(v, _mm_sub_pd(cell, _mm_movedup_pd(t)));  // {x0, y0}

    const __m128i cellIndex = _mm_cvttpd_epi32(cell);
    const int ii = _mm_cvtsi128_si32(cellIndex) & 255;
    const int jj = _mm_extract_epi32(cellIndex, 1) & 255;

    // x - 0.0 and x + -0.0 both give x exactly, so every lane runs (c0 - offset) + unskew.
    static constexpr Lanes4 offsetX{{0.0, 1.0, 0.0, 1.0}};
    static constexpr Lanes4 offsetY{{0.0, 0.0, 1.0, 1.0}};
    static constexpr Lanes4 unskew{{-0.0, G2, G2, G2x2}};
    const __m256d x0 = _mm256_broadcastsd_pd(p0);
    const __m256d y0 = _mm256_permute4x64_pd(_mm256_castpd128_pd256(p0), 0x55);
    const __m256d cx = _mm256_add_pd(_mm256_sub_pd(x0, _mm256_load_pd(offsetX.v)), _mm256_load_pd(unskew.v));
    const __m256d cy = _mm256_add_pd(_mm256_sub_pd(y0, _mm256_load_pd(offsetY.v)), _mm256_load_pd(unskew.v));

    const int row0 = permTable[jj];
    const int row1 = permTable[jj + 1];
    const __m256d ga = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(&grad2[ii + row0].x)),
                                            _mm_load_pd(&grad2[ii + row1].x), 1);
    const __m256d gb = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(&grad2[ii + 1 + row0].x)),
                                            _mm_load_pd(&grad2[ii + 1 + row1].x), 1);
    const __m256d gx = _mm256_unpacklo_pd(ga, gb);
    const __m256d gy = _mm256_unpackhi_pd(ga, gb);

    const __m256d tc = _mm256_sub_pd(_mm256_sub_pd(_mm256_set1_pd(0.5), _mm256_mul_pd(cx, cx)),
                                     _mm256_mul_pd(cy, cy));
    const __m256d d = _mm256_add_pd(_mm256_mul_pd(gx, cx), _mm256_mul_pd(gy, cy));
    const __m256d t2 = _mm256_mul_pd(tc, tc);
    const __m256d n = _mm256_and_pd(_mm256_mul_pd(_mm256_mul_pd(t2, t2), d),
                                    _mm256_cmp_pd(tc, _mm256_setzero_pd(), _CMP_NLT_UQ));

    const __m128d n01 = _mm256_castpd256_pd128(n);
    const __m128d n23 = _mm256_extractf128_pd(n, 1);
    const __m128d xWins = _mm_cmpgt_sd(p0, _mm_unpackhi_pd(p0, p0));
    const __m128d n1 = _mm_blendv_pd(n23, _mm_unpackhi_pd(n01, n01), xWins);
    const __m128d sum = _mm_add_sd(_mm_add_sd(n01, n1), _mm_unpackhi_pd(n23, n23));
    return 70.0 * _mm_cvtsd_f64(sum);
}

// One simplex corner of four octaves: each lane's gradient at its own slot, times the
// corner's falloff, and zero where the corner is out of reach.
SKYRAIN_AVX2 inline __m256d octaveCornerAvx2(__m256d cx, __m256d cy, const int* slot) {
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d a = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(&grad2[slot[0]].x)),
                                           _mm_load_pd(&grad2[slot[2]].x), 1);
    const __m256d b = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(&grad2[slot[1]].x)),
                                           _mm_load_pd(&grad2[slot[3]].x), 1);
    const __m256d gx = _mm256_unpacklo_pd(a, b);
    const __m256d gy = _mm256_unpackhi_pd(a, b);
    const __m256d tc = _mm256_sub_pd(_mm256_sub_pd(half, _mm256_mul_pd(cx, cx)), _mm256_mul_pd(cy, cy));
    const __m256d d = _mm256_add_pd(_mm256_mul_pd(gx, cx), _mm256_mul_pd(gy, cy));
    const __m256d t2 = _mm256_mul_pd(tc, tc);
    return _mm256_and_pd(_mm256_mul_pd(_mm256_mul_pd(t2, t2), d), _mm256_cmp_pd(tc, zero, _CMP_NLT_UQ));
}

// Up to four octaves of the 2D noise at once, one octave per lane, written to out[0..3].
// `first` is the index of the lowest octave.
SKYRAIN_AVX2 void octaves2Avx2(double x, double y, int first, double* out) {
    const __m256d freq = _mm256_load_pd(&kFrequency[first]);
    const __m256d vx = _mm256_mul_pd(_mm256_set1_pd(x), freq);
    const __m256d vy = _mm256_mul_pd(_mm256_set1_pd(y), freq);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d zero = _mm256_setzero_pd();

    const __m256d s = _mm256_mul_pd(_mm256_add_pd(vx, vy), _mm256_set1_pd(F2));
    const __m256d xs = _mm256_add_pd(vx, s);
    const __m256d ys = _mm256_add_pd(vy, s);
    const __m256d ci = _mm256_sub_pd(_mm256_round_pd(xs, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC),
                                     _mm256_andnot_pd(_mm256_cmp_pd(xs, zero, _CMP_GT_OQ), one));
    const __m256d cj = _mm256_sub_pd(_mm256_round_pd(ys, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC),
                                     _mm256_andnot_pd(_mm256_cmp_pd(ys, zero, _CMP_GT_OQ), one));
    const __m256d t = _mm256_mul_pd(_mm256_add_pd(ci, cj), _mm256_set1_pd(G2));
    const __m256d x0 = _mm256_sub_pd(vx, _mm256_sub_pd(ci, t));
    const __m256d y0 = _mm256_sub_pd(vy, _mm256_sub_pd(cj, t));

    const __m256d xWins = _mm256_cmp_pd(x0, y0, _CMP_GT_OQ);
    const __m256d g2 = _mm256_set1_pd(G2);
    const __m256d g2x2 = _mm256_set1_pd(G2x2);
    const __m256d x1 = _mm256_add_pd(_mm256_sub_pd(x0, _mm256_and_pd(xWins, one)), g2);
    const __m256d y1 = _mm256_add_pd(_mm256_sub_pd(y0, _mm256_andnot_pd(xWins, one)), g2);
    const __m256d x2 = _mm256_add_pd(_mm256_sub_pd(x0, one), g2x2);
    const __m256d y2 = _mm256_add_pd(_mm256_sub_pd(y0, one), g2x2);

    alignas(16) int cellI[4];
    alignas(16) int cellJ[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cellI), _mm_and_si128(_mm256_cvttpd_epi32(ci), _mm_set1_epi32(255)));
    _mm_store_si128(reinterpret_cast<__m128i*>(cellJ), _mm_and_si128(_mm256_cvttpd_epi32(cj), _mm_set1_epi32(255)));
    const int xWinsBits = _mm256_movemask_pd(xWins);
    int slot0[4], slot1[4], slot2[4];
    for (int lane = 0; lane < 4; ++lane) {
        const int ii = cellI[lane];
        const int jj = cellJ[lane];
        const int i1 = (xWinsBits >> lane) & 1;
        slot0[lane] = ii + permTable[jj];
        slot1[lane] = ii + i1 + permTable[jj + 1 - i1];
        slot2[lane] = ii + 1 + permTable[jj + 1];
    }

    const __m256d n0 = octaveCornerAvx2(x0, y0, slot0);
    const __m256d n1 = octaveCornerAvx2(x1, y1, slot1);
    const __m256d n2 = octaveCornerAvx2(x2, y2, slot2);
    _mm256_storeu_pd(out, _mm256_mul_pd(_mm256_set1_pd(70.0), _mm256_add_pd(_mm256_add_pd(n0, n1), n2)));
}

#undef SKYRAIN_AVX2

#endif  // SKYRAIN_NOISE_AVX2

inline double noise2(double x, double y) {
#if SKYRAIN_NOISE_AVX2
    if (useAvx2) return noise2Avx2(x, y);
#endif
    return noise2Scalar(x, y);
}

// Kept apart from the collection of values so that the stack-buffer path and
// CombineNoise(GetNoiseValues(...)) run exactly the same floating-point operations.
inline double combine(const double* values, int count) {
    if (count <= 0) return 0.0;
    double a = 1.0;
    double sum = 0.0;
    double total = 0.0;
    for (int k = 0; k < count; ++k) {
        a *= SimplexField::falloff;
        sum += a;
        total += a * values[k];
    }
    return total / sum;
}

void reportMissingComputeProgram() { std::cerr << SimplexField::noShaderMsg << std::endl; }

} // namespace

int SimplexField::seed() { return seedValue; }

void SimplexField::seed(int value) {
    seedValue = value;
    sr::Random::initState(value);
    SetupNoise();
}

std::span<const int, 512> SimplexField::perm() {
    ensureTable();
    return std::span<const int, 512>(permTable);
}

void SimplexField::perm(std::span<const int, 512> table) {
    // Every lookup adds a table value to a byte index; a value above 255 or below 0 would read
    // outside the table, so only the low byte of each entry is kept.
    for (int i = 0; i < 512; ++i) permTable[i] = table[i] & 255;
    tableChanged();
}

SimplexField::State SimplexField::state() {
    State s;
    s.seed = seedValue;
    s.octaves = octaveCount;
    s.falloff = falloff;
    s.hasTable = hasTable;
    if (hasTable) std::copy(std::begin(permTable), std::end(permTable), s.table.begin());
    return s;
}

void SimplexField::setState(const State& s) {
    seedValue = s.seed;
    octaves(s.octaves);
    falloff = s.falloff;
    if (s.hasTable) perm(std::span<const int, 512>(s.table));
    else hasTable = false;
}

int SimplexField::octaves() { return octaveCount; }

void SimplexField::octaves(int value) { octaveCount = std::clamp(value, 1, kMaxOctaves); }

bool SimplexField::vectorKernels() {
#if SKYRAIN_NOISE_AVX2
    return useAvx2;
#else
    return false;
#endif
}

void SimplexField::vectorKernels([[maybe_unused]] bool wanted) {
#if SKYRAIN_NOISE_AVX2
    useAvx2 = wanted && kAvx2Available;
#endif
}

void SimplexField::SetupNoise() {
    for (int i = 0; i < 256; ++i) {
        p[i] = static_cast<int>(std::floor(sr::Random::value() * 256.0f));
    }
    for (int i = 0; i < 512; ++i) permTable[i] = p[i & 255];
    tableChanged();
}

double SimplexField::Noise(double x) { return Noise(x, 0.0); }

double SimplexField::Noise(double x, double y) {
    ensureTable();
    return noise2(x, y);
}

double SimplexField::Noise(double x, double y, double z) {
    ensureTable();
    const double s = (x + y + z) * F3;
    const int i = fastfloor(x + s);
    const int j = fastfloor(y + s);
    const int k = fastfloor(z + s);
    const double t = (static_cast<double>(i) + static_cast<double>(j) + static_cast<double>(k)) * G3;
    const double x0 = x - (i - t);
    const double y0 = y - (j - t);
    const double z0 = z - (k - t);

    int i1, j1, k1, i2, j2, k2;
    if (x0 >= y0) {
        if (y0 >= z0) {
            i1 = 1; j1 = 0; k1 = 0; i2 = 1; j2 = 1; k2 = 0;
        } else if (x0 >= z0) {
            i1 = 1; j1 = 0; k1 = 0; i2 = 1; j2 = 0; k2 = 1;
        } else {
            i1 = 0; j1 = 0; k1 = 1; i2 = 1; j2 = 0; k2 = 1;
        }
    } else {
        if (y0 < z0) {
            i1 = 0; j1 = 0; k1 = 1; i2 = 0; j2 = 1; k2 = 1;
        } else if (x0 < z0) {
            i1 = 0; j1 = 1; k1 = 0; i2 = 0; j2 = 1; k2 = 1;
        } else {
            i1 = 0; j1 = 1; k1 = 0; i2 = 1; j2 = 1; k2 = 0;
        }
    }

    const double x1 = x0 - i1 + G3, y1 = y0 - j1 + G3, z1 = z0 - k1 + G3;
    const double x2 = x0 - i2 + 2.0 * G3, y2 = y0 - j2 + 2.0 * G3, z2 = z0 - k2 + 2.0 * G3;
    const double x3 = x0 - 1.0 + 0.5, y3 = y0 - 1.0 + 0.5, z3 = z0 - 1.0 + 0.5;

    const int ii = i & 255, jj = j & 255, kk = k & 255;
    const int* P = permTable;
    const int g0 = P[ii + P[jj + P[kk]]] % 12;
    const int g1 = P[ii + i1 + P[jj + j1 + P[kk + k1]]] % 12;
    const int g2 = P[ii + i2 + P[jj + j2 + P[kk + k2]]] % 12;
    const int g3 = P[ii + 1 + P[jj + 1 + P[kk + 1]]] % 12;

    const double n0 = falloffTerm(0.6 - x0 * x0 - y0 * y0 - z0 * z0, dot(grad3[g0], x0, y0, z0));
    const double n1 = falloffTerm(0.6 - x1 * x1 - y1 * y1 - z1 * z1, dot(grad3[g1], x1, y1, z1));
    const double n2 = falloffTerm(0.6 - x2 * x2 - y2 * y2 - z2 * z2, dot(grad3[g2], x2, y2, z2));
    const double n3 = falloffTerm(0.6 - x3 * x3 - y3 * y3 - z3 * z3, dot(grad3[g3], x3, y3, z3));
    return 32.0 * (n0 + n1 + n2 + n3);
}

double SimplexField::Noise(double x, double y, double z, double w) {
    ensureTable();
    const double s = (x + y + z + w) * F4;
    const int i = fastfloor(x + s);
    const int j = fastfloor(y + s);
    const int k = fastfloor(z + s);
    const int l = fastfloor(w + s);
    const double t = (static_cast<double>(i) + static_cast<double>(j) + static_cast<double>(k) +
                      static_cast<double>(l)) * G4;
    const double x0 = x - (i - t);
    const double y0 = y - (j - t);
    const double z0 = z - (k - t);
    const double w0 = w - (l - t);

    const int c = (x0 > y0 ? 32 : 0) + (x0 > z0 ? 16 : 0) + (y0 > z0 ? 8 : 0) +
                  (x0 > w0 ? 4 : 0) + (y0 > w0 ? 2 : 0) + (z0 > w0 ? 1 : 0);
    const int* e = simplex[c];
    const int i1 = e[0] >= 3, j1 = e[1] >= 3, k1 = e[2] >= 3, l1 = e[3] >= 3;
    const int i2 = e[0] >= 2, j2 = e[1] >= 2, k2 = e[2] >= 2, l2 = e[3] >= 2;
    const int i3 = e[0] >= 1, j3 = e[1] >= 1, k3 = e[2] >= 1, l3 = e[3] >= 1;

    const double x1 = x0 - i1 + G4, y1 = y0 - j1 + G4, z1 = z0 - k1 + G4, w1 = w0 - l1 + G4;
    const double x2 = x0 - i2 + G4x2, y2 = y0 - j2 + G4x2, z2 = z0 - k2 + G4x2, w2 = w0 - l2 + G4x2;
    const double x3 = x0 - i3 + G4x3, y3 = y0 - j3 + G4x3, z3 = z0 - k3 + G4x3, w3 = w0 - l3 + G4x3;
    const double x4 = x0 - 1.0 + G4x4, y4 = y0 - 1.0 + G4x4, z4 = z0 - 1.0 + G4x4, w4 = w0 - 1.0 + G4x4;

    const int ii = i & 255, jj = j & 255, kk = k & 255, ll = l & 255;
    const int* P = permTable;
    const int g0 = P[ii + P[jj + P[kk + P[ll]]]] % 32;
    const int g1 = P[ii + i1 + P[jj + j1 + P[kk + k1 + P[ll + l1]]]] % 32;
    const int g2 = P[ii + i2 + P[jj + j2 + P[kk + k2 + P[ll + l2]]]] % 32;
    const int g3 = P[ii + i3 + P[jj + j3 + P[kk + k3 + P[ll + l3]]]] % 32;
    const int g4 = P[ii + 1 + P[jj + 1 + P[kk + 1 + P[ll + 1]]]] % 32;

    const double n0 = falloffTerm(0.6 - x0 * x0 - y0 * y0 - z0 * z0 - w0 * w0,
                                  dot(grad4[g0], x0, y0, z0, w0));
    const double n1 = falloffTerm(0.6 - x1 * x1 - y1 * y1 - z1 * z1 - w1 * w1,
                                  dot(grad4[g1], x1, y1, z1, w1));
    const double n2 = falloffTerm(0.6 - x2 * x2 - y2 * y2 - z2 * z2 - w2 * w2,
                                  dot(grad4[g2], x2, y2, z2, w2));
    const double n3 = falloffTerm(0.6 - x3 * x3 - y3 * y3 - z3 * z3 - w3 * w3,
                                  dot(grad4[g3], x3, y3, z3, w3));
    const double n4 = falloffTerm(0.6 - x4 * x4 - y4 * y4 - z4 * z4 - w4 * w4,
                                  dot(grad4[g4], x4, y4, z4, w4));
    return 27.0 * (n0 + n1 + n2 + n3 + n4);
}

std::vector<double> SimplexField::GetNoiseValues(double x, double y, double z, double w, int dimension) {
    std::vector<double> values(static_cast<std::size_t>(octaveCount), 0.0);
    if (dimension < 1 || dimension > 4) return values;
    double frequency = 1.0;
    for (double& v : values) {
        switch (dimension) {
        case 1: v = Noise(x * frequency); break;
        case 2: v = Noise(x * frequency, y * frequency); break;
        case 3: v = Noise(x * frequency, y * frequency, z * frequency); break;
        default: v = Noise(x * frequency, y * frequency, z * frequency, w * frequency); break;
        }
        frequency *= 2.0;
    }
    return values;
}

double SimplexField::CombineNoise(std::span<const double> noiseValues) {
    // A short array reads only what it holds rather than past its end.
    const std::size_t count = std::min(noiseValues.size(), static_cast<std::size_t>(octaveCount));
    return combine(noiseValues.data(), static_cast<int>(count));
}

double SimplexField::NoiseCombinedOctaves(double x) { return NoiseCombinedOctaves(x, 0.0); }

double SimplexField::NoiseCombinedOctaves(double x, double y) {
    // The terrain's hot path: thousands of sums per rebuild, so the octave values stay on
    // the stack (rounded up to whole groups of four for the wide kernel).
    ensureTable();
    alignas(32) double values[12];
    const int count = octaveCount;
#if SKYRAIN_NOISE_AVX2
    if (useAvx2) {
        for (int k = 0; k < count; k += 4) octaves2Avx2(x, y, k, &values[k]);
        return combine(values, count);
    }
#endif
    for (int k = 0; k < count; ++k) values[k] = noise2Scalar(x * kFrequency[k], y * kFrequency[k]);
    return combine(values, count);
}

double SimplexField::NoiseCombinedOctaves(double x, double y, double z) {
    return CombineNoise(GetNoiseValues(x, y, z, 0.0, 3));
}

double SimplexField::NoiseCombinedOctaves(double x, double y, double z, double w) {
    return CombineNoise(GetNoiseValues(x, y, z, w, 4));
}

sr::TexturePtr SimplexField::GetNoiseRenderTexture(int, int, float, float, float, bool) {
    reportMissingComputeProgram();
    return nullptr;
}

sr::TexturePtr SimplexField::GetNoiseTexture(int, int, float, float, float, bool) {
    reportMissingComputeProgram();
    return nullptr;
}

std::vector<float> SimplexField::NoiseArrayGPU(std::span<const float>, float, bool) {
    reportMissingComputeProgram();
    return {};
}

std::vector<float> SimplexField::NoiseArrayGPU(std::span<const sr::Vec2>, float, bool) {
    reportMissingComputeProgram();
    return {};
}

std::vector<float> SimplexField::NoiseArrayGPU(std::span<const sr::Vec3>, float, bool) {
    reportMissingComputeProgram();
    return {};
}

std::vector<float> SimplexField::NoiseArrayGPU(std::span<const sr::Vec4>, float, bool) {
    reportMissingComputeProgram();
    return {};
}
