#pragma once
// The background music: a bright loop in D major (with a mixolydian flat seventh) built
// from a fixed chord progression, with pad, bass, arpeggio, lead melody and light drums.
// The melody comes from a seeded generator, so a given seed always gives the same tune.
// The loop is seamless: whatever rings past the last bar (note tails, echoes) is folded
// back onto the first, so playback can wrap from the last sample to the first.
#include <cstdint>
#include <vector>

namespace sr::content {

class MusicGenerator {
public:
    struct Settings {
        float bpm = 120.0f;        ///< beats per minute; a bar has four beats
        int bars = 32;             ///< loop length in bars, rounded down to a multiple of 8 (at least 8)
        std::uint64_t seed = 7;    ///< picks the melody
    };

    MusicGenerator() = default;
    explicit MusicGenerator(const Settings& settings) : settings_(settings) {}

    /// Length of the loop in seconds (whole samples per eighth note; 64 s by default).
    double loopSeconds() const;
    /// The whole loop as mono samples at AudioClip::kSampleRate, peak 0.8.
    std::vector<float> render() const;

private:
    Settings settings_;
};

}  // namespace sr::content
