/*
 * Keeps one file-level state array that the draws share. Seeding and restoring overwrite it, while
 * value() and both range() overloads go through next(), which moves it on one step. Which number a
 * caller gets therefore depends on how many draws came before it.
 */
#include "core/Random.h"

namespace sr {
namespace {
// xoshiro128** keeps the stream identical on every platform and compiler, unlike std::
// distributions, so a seed reproduces a battle anywhere.
std::uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x8AED2A6Bu};

std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

std::uint32_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 16);
}
} // namespace

void Random::initState(int seed) {
    std::uint64_t x = static_cast<std::uint32_t>(seed);
    for (auto& word : s) word = splitmix(x);
    // The shifts, rotations and xors of next() would turn an all-zero state into itself forever.
    if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
}

std::uint32_t Random::next() {
    const std::uint32_t result = rotl(s[1] * 5, 7) * 9;
    const std::uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 11);
    return result;
}

Random::State Random::state() { return {s[0], s[1], s[2], s[3]}; }

void Random::setState(const State& st) {
    if ((st[0] | st[1] | st[2] | st[3]) == 0) return;
    for (std::size_t i = 0; i < 4; ++i) s[i] = st[i];
}

float Random::value() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

int Random::range(int minInclusive, int maxExclusive) {
    // An empty range returns without drawing, so the sequence does not advance.
    if (maxExclusive <= minInclusive) return minInclusive;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Scales the draw by the span and keeps the high 32 bits: range(10, 20) with draw 0x80000000
    // gives 10 + 5 = 15.
    return static_cast<int>(minInclusive + static_cast<std::int64_t>((static_cast<std::uint64_t>(next()) * span) >> 32));
}

float Random::range(float minInclusive, float maxInclusive) {
    const float u = static_cast<float>(next() >> 8) * (1.0f / 16777215.0f);
    return minInclusive + (maxInclusive - minInclusive) * u;
}

} // namespace sr
