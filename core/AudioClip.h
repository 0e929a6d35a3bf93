#pragma once
// A mono sound made by the game's content code. Samples are kept at 16 bits, the resolution
// the sound device plays (half the memory of floats: the music alone is a minute of samples);
// they are written and read as floats in -1..1.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sr {

struct AudioClip {
    static constexpr int kSampleRate = 44100;  ///< every clip and the mixer use this rate
    static constexpr float kFullScale = 32767.0f;  ///< the stored value of +1.0

    std::string name;
    std::vector<std::int16_t> samples;  ///< mono, kSampleRate per second, ±kFullScale
    float seconds() const { return static_cast<float>(samples.size()) / kSampleRate; }

    /// Sample i as -1..1.
    float sample(std::size_t i) const { return static_cast<float>(samples[i]) * (1.0f / kFullScale); }
    /// -1..1 to the stored form, rounded to nearest; beyond ±1 clamps.
    static std::int16_t quantise(float v) {
        if (!(v == v)) return 0;  // NaN would be undefined in the conversion
        return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * kFullScale));
    }
    /// Replaces the samples with `from` (-1..1) quantised.
    void assign(const std::vector<float>& from) {
        samples.resize(from.size());
        std::transform(from.begin(), from.end(), samples.begin(), quantise);
    }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace sr
