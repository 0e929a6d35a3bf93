#pragma once
// The one global random generator of the game. Seeding it makes every later draw
// reproducible, which the terrain relies on (a terrain seed fixes the whole battle).
#include <array>
#include <cstdint>

namespace sr {

class Random {
public:
    /// Re-seeds the global generator; the same seed gives the same sequence of draws.
    static void initState(int seed);
    /// Uniform float in [0, 1): never returns 1.
    static float value();
    /// Uniform int in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int range(int minInclusive, int maxExclusive);
    /// Uniform float in [minInclusive, maxInclusive]: both ends can be drawn.
    static float range(float minInclusive, float maxInclusive);
    /// Raw 32-bit draw, for code that needs bits rather than numbers.
    static std::uint32_t next();
    /// The generator's whole state: putting it back repeats every later draw (replays).
    using State = std::array<std::uint32_t, 4>;
    static State state();
    /// An all-zero state (which would draw only zeros) is refused and leaves the generator as it is.
    static void setState(const State& st);
};

} // namespace sr
