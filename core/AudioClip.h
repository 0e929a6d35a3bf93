#pragma once
// A mono sound made by the game's content code. Samples are kept at 16 bits, the resolution
// the sound device plays (half the memory of floats: the music alone is a minute of samples);
// they are written and read as floats in -1..1. A clip holds them either plainly or packed
// (lossless, about 60 % of the size), which the mixer unpacks a block at a time as it plays.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

/// 16-bit samples packed without loss: each block of kBlock samples on its own (so playback
/// can start anywhere a block starts), predicted from the samples before it and the misses
/// stored in Rice codes.
class PackedSamples {
public:
    static constexpr std::size_t kBlock = 4096;

    PackedSamples() = default;
    /// Packs `samples`; unpack() gives exactly them back.
    explicit PackedSamples(const std::vector<std::int16_t>& samples);

    /// Sample count.
    std::size_t size() const { return size_; }
    std::size_t blockCount() const { return (size_ + kBlock - 1) / kBlock; }
    /// Writes block `b`'s samples to `out` (room for kBlock); returns their count (kBlock, or
    /// what is left for the last block; 0 past the end). Allocation-free.
    std::size_t unpackBlock(std::size_t b, std::int16_t* out) const;
    std::vector<std::int16_t> unpack() const;
    /// Bytes held.
    std::size_t bytes() const { return bits_.size() + starts_.size() * sizeof(std::uint32_t); }

    /// A flat form for files; fromBytes() reads it back, false when it is not whole.
    std::string toBytes() const;
    static bool fromBytes(std::string_view in, PackedSamples& out);
    /// Several clips' flat forms in one: each one's byte count (4 bytes) and then the form.
    static std::string joinBytes(const std::vector<const PackedSamples*>& clips);
    /// Reads joinBytes' form back into *clips[0..n-1]; false unless it holds exactly that many
    /// whole clips (the clips read so far are then filled, the rest untouched).
    static bool splitBytes(std::string_view in, const std::vector<PackedSamples*>& clips);

private:
    std::size_t size_ = 0;
    std::vector<std::uint32_t> starts_;  // each block's first byte in bits_
    std::vector<std::uint8_t> bits_;
};

struct AudioClip {
    static constexpr int kSampleRate = 44100;  ///< every clip and the mixer use this rate
    static constexpr float kFullScale = 32767.0f;  ///< the stored value of +1.0

    std::string name;
    std::vector<std::int16_t> samples;  ///< mono, kSampleRate per second, ±kFullScale (empty when packed)
    std::shared_ptr<const PackedSamples> packed;  ///< the same, packed; set instead of samples

    /// Sample count, in whichever form they are held.
    std::size_t frames() const { return packed ? packed->size() : samples.size(); }
    float seconds() const { return static_cast<float>(frames()) / kSampleRate; }
    /// Every sample plainly (unpacked if need be).
    std::vector<std::int16_t> plain() const { return packed ? packed->unpack() : samples; }
    /// Moves the samples into the packed form.
    void pack() {
        packed = std::make_shared<const PackedSamples>(samples);
        std::vector<std::int16_t>().swap(samples);
    }

    /// Sample i as -1..1 (of the plain samples).
    float sample(std::size_t i) const { return static_cast<float>(samples[i]) * (1.0f / kFullScale); }
    /// -1..1 to the stored form, rounded to nearest; beyond ±1 clamps.
    static std::int16_t quantise(float v) {
        if (!(v == v)) return 0;  // NaN would be undefined in the conversion
        return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * kFullScale));
    }
    /// Replaces the samples with `from` (-1..1) quantised.
    void assign(const std::vector<float>& from) {
        packed.reset();
        samples.resize(from.size());
        std::transform(from.begin(), from.end(), samples.begin(), quantise);
    }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace sr
