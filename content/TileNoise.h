#pragma once
// Value noise that wraps around a unit square, so textures made from it tile without seams.
#include <cstdint>

namespace sr::content {

class TileNoise {
public:
    /// `seed` picks the pattern; the same seed always gives the same noise.
    explicit TileNoise(std::uint32_t seed) : seed_(seed) {}

    /// Smooth noise in 0..1 at (u, v); `period` lattice cells span one unit, so the value
    /// repeats every 1.0 in u and v.
    float value(float u, float v, int period) const;
    /// Sum of `octaves` layers, each of twice the period and `gain` times the weight of the
    /// one before, normalised to 0..1.
    float fbm(float u, float v, int basePeriod, int octaves, float gain = 0.5f) const;
    /// Sharp creases where the noise crosses its middle: cracks in rock, veins.
    float ridged(float u, float v, int basePeriod, int octaves) const;

private:
    float lattice(int x, int y, int period) const;
    std::uint32_t seed_;
};

}  // namespace sr::content
