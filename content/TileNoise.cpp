/*
 * Repeating value noise: lattice() hashes a wrapped grid point, value() blends the four around a
 * position, and fbm() and ridged() sum octaves of value().
 */
#include "content/TileNoise.h"

#include <cmath>

namespace sr::content {

float TileNoise::lattice(int x, int y, int period) const {
    x %= period;
    y %= period;
    // The remainder keeps the sign of x: with period 4, -1 stays -1 and becomes 3 here.
    if (x < 0) x += period;
    if (y < 0) y += period;
    std::uint32_t h = seed_ * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h ^= static_cast<std::uint32_t>(period) * 0x27D4EB2Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // The low 24 bits fit a float exactly and map to 0..1, both ends included.
    return static_cast<float>(h & 0xFFFFFFu) / 16777215.0f;
}

float TileNoise::value(float u, float v, int period) const {
    const float x = u * static_cast<float>(period);
    const float y = v * static_cast<float>(period);
    // Truncation is the floor for the usual non-negative inputs, and much cheaper.
    const int ix = x >= 0.0f ? static_cast<int>(x) : static_cast<int>(std::floor(x));
    const int iy = y >= 0.0f ? static_cast<int>(y) : static_cast<int>(std::floor(y));
    const float fx = static_cast<float>(ix), fy = static_cast<float>(iy);
    float tx = x - fx, ty = y - fy;
    // Eases the weight to zero slope at cell borders, so no crease shows; 0.25 becomes 0.15625.
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    // In the last cell ix + 1 equals period and wraps to column 0, which makes the tile seamless.
    const float a = lattice(ix, iy, period), b = lattice(ix + 1, iy, period);
    const float c = lattice(ix, iy + 1, period), d = lattice(ix + 1, iy + 1, period);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float TileNoise::fbm(float u, float v, int basePeriod, int octaves, float gain) const {
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    int period = basePeriod;
    for (int o = 0; o < octaves; ++o) {
        sum += value(u, v, period) * weight;
        total += weight;
        weight *= gain;
        period *= 2;
    }
    // Dividing by the summed weights keeps the range of value(); octaves must be at least 1, or
    // this is 0/0.
    return sum / total;
}

float TileNoise::ridged(float u, float v, int basePeriod, int octaves) const {
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    int period = basePeriod;
    for (int o = 0; o < octaves; ++o) {
        // Folds the noise so that 0.5 gives the crest 1 and both extremes give 0; squaring narrows
        // the crests.
        const float n = 1.0f - std::fabs(value(u, v, period) * 2.0f - 1.0f);
        sum += n * n * weight;
        total += weight;
        weight *= 0.5f;
        period *= 2;
    }
    return sum / total;
}

}  // namespace sr::content
