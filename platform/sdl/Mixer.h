#pragma once
// The game's software mixer: plays many mono clips at once, each with its own volume, pitch
// and looping, and sums them into an interleaved float buffer with a soft limiter. It knows
// nothing of SDL, so it runs on plain buffers in tests; SdlAudio feeds a device from it.
//
// Two threads meet here. The main thread calls sync() (or the voice calls) once per frame;
// the audio thread calls mix(). They share the voice table under one mutex that either side
// holds only for a short, allocation-free stretch; clips are released on the main thread.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "core/AudioClip.h"
#include "core/Handle.h"

namespace sr {

class World;
class SoundEmitter;

class Mixer {
public:
    using VoiceKey = std::uint64_t;
    static constexpr int kSampleRate = AudioClip::kSampleRate;
    /// Samples over which a stopped or restarted voice fades out instead of clicking.
    static constexpr int kFadeFrames = 256;

    Mixer();

    // ---- main thread ---------------------------------------------------------------------
    /// Mirrors the world's live sound emitters: a changed playCount() restarts a voice from
    /// the clip's start; volume, pitch and loop follow the emitter; a voice stops when its
    /// emitter stops, is switched off or destroyed; world.masterVolume scales the sum.
    void sync(World& world);
    /// Starts `clip` on voice `key` from its first sample (a voice already on the key fades out).
    void play(VoiceKey key, AudioClipPtr clip, float volume, float pitch, bool loop);
    /// Changes a running voice; no effect on an unknown or finished key.
    void set(VoiceKey key, float volume, float pitch, bool loop);
    /// Fades the voice out and drops it.
    void stop(VoiceKey key);
    void stopAll();
    /// 0..1 factor on the whole mix.
    void setMasterVolume(float v);
    /// Voices still sounding (fading ones included).
    int activeVoices() const;
    /// True while the key has a voice that has not finished or been stopped.
    bool isPlaying(VoiceKey key) const;

    // ---- audio thread --------------------------------------------------------------------
    /// Writes `frames` frames of `channels` interleaved samples (-1..1) to `out`, replacing
    /// what was there. Every channel carries the same signal.
    void mix(float* out, int frames, int channels);

private:
    struct Voice {
        VoiceKey key = 0;          // 0: detached (fading out after stop or restart)
        AudioClipPtr clip;
        double position = 0.0;     // in clip samples
        float volume = 1.0f;
        float gain = 0.0f;         // gain applied now; slews toward volume
        float pitch = 1.0f;
        bool loop = false;
        bool finished = false;     // done sounding; freed on the main thread
        int fadeLeft = -1;         // >= 0 while fading out
        // A packed clip plays from one unpacked block at a time (allocated on the main thread).
        std::vector<std::int16_t> block;
        std::size_t blockIndex = SIZE_MAX;
    };
    struct EmitterKey {
        const SoundEmitter* emitter;
        ObjectId owner;
        bool operator<(const EmitterKey& o) const {
            return std::tie(emitter, owner.index, owner.generation) <
                   std::tie(o.emitter, o.owner.index, o.owner.generation);
        }
    };
    struct Tracked {
        VoiceKey key = 0;
        unsigned playCount = 0;
        bool seen = false;
    };

    Voice* findLocked(VoiceKey key);
    void playLocked(VoiceKey key, AudioClipPtr clip, float volume, float pitch, bool loop);
    void stopLocked(VoiceKey key);
    void collectLocked(std::vector<AudioClipPtr>& released);
    static void mixVoice(Voice& v, float* acc, int frames);
    /// The voice's next `frames` samples into `acc`, the clip's `n` samples read by `at(i)`.
    template <class Sample>
    static void mixSamples(Voice& v, float* acc, int frames, std::size_t n, Sample at);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    float master_ = 1.0f;
    float masterGain_ = 1.0f;      // slews toward master_

    // Main thread only.
    std::map<EmitterKey, Tracked> tracked_;
    VoiceKey nextKey_ = 1u << 20;  // keys of emitters start high, clear of hand-picked ones
};

}  // namespace sr
