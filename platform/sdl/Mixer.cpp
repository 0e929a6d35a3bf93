/*
 * Sums the playing voices into a float buffer, with one mutex guarding the voice table and the
 * master gain. The main thread starts, retunes and detaches voices, either by key or through
 * sync(), which compares the live emitters with what it tracked on the previous call. mix()
 * advances the voices on the audio thread and only marks them finished; the next play() or sync()
 * takes those out of the table. Methods ending in Locked expect the caller to hold the mutex,
 * which is not recursive.
 */
#include "platform/sdl/Mixer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/World.h"

namespace sr {

namespace {

// Gains move at most this much per sample, so volume changes never click.
constexpr float kSlew = 1.0f / static_cast<float>(Mixer::kFadeFrames);

// One step is 1/256, so a glide from 0 to 1 takes 256 samples; min and max make it land exactly on
// the target.
float slew(float current, float target) {
    if (current < target) return std::min(current + kSlew, target);
    if (current > target) return std::max(current - kSlew, target);
    return current;
}

// std::clamp lets a NaN through, so non-finite values are caught first: volume falls to silence
// and pitch to normal speed.
float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float clampPitch(float p) { return std::isfinite(p) ? std::clamp(p, 0.0f, 8.0f) : 1.0f; }

// Linear up to the knee, then bending smoothly toward ±1: quiet mixes pass untouched and a
// pile-up of loud voices saturates instead of wrapping or hard-clipping.
float softClip(float x) {
    constexpr float knee = 0.75f;
    const float a = std::fabs(x);
    if (a <= knee) return x;
    // The slope is 1 at the knee, so the curve joins without a corner. An input of 1.0 gives 0.75
    // + 0.25 * tanh(1), about 0.94.
    const float y = knee + (1.0f - knee) * std::tanh((a - knee) / (1.0f - knee));
    return std::copysign(y, x);
}

}  // namespace

// Room for 64 voices up front keeps the table from reallocating under the lock until more are held
// at once.
Mixer::Mixer() { voices_.reserve(64); }

// ---- main thread -----------------------------------------------------------------------

Mixer::Voice* Mixer::findLocked(VoiceKey key) {
    // Finished voices stay in the table until they are collected, so a key match alone is not
    // enough.
    for (Voice& v : voices_)
        if (v.key == key && !v.finished) return &v;
    return nullptr;
}

void Mixer::stopLocked(VoiceKey key) {
    for (Voice& v : voices_)
        if (v.key == key) {
            // Clearing the key at once lets a new voice take it while this one is still fading.
            v.key = 0;
            if (v.fadeLeft < 0) v.fadeLeft = kFadeFrames;
        }
}

void Mixer::playLocked(VoiceKey key, AudioClipPtr clip, float volume, float pitch, bool loop) {
    // A restart cross-fades: the old voice fades out while the new one starts at the top.
    stopLocked(key);
    if (!clip || clip->frames() == 0) return;
    Voice v;
    // Sized here so that unpacking in mix() needs no allocation on the audio thread.
    if (clip->packed) v.block.resize(PackedSamples::kBlock);
    v.key = key;
    v.clip = std::move(clip);
    v.volume = clampVolume(volume);
    v.pitch = clampPitch(pitch);
    // Starts at its full gain, since slewing up from zero would soften the attack of the sound.
    v.gain = v.pitch > 0.0f ? v.volume : 0.0f;
    v.loop = loop;
    voices_.push_back(std::move(v));
}

void Mixer::collectLocked(std::vector<AudioClipPtr>& released) {
    auto done = std::remove_if(voices_.begin(), voices_.end(), [&](Voice& v) {
        if (!v.finished) return false;
        // The clip moves to the caller's list, so removing the voice does not release it under the
        // lock.
        released.push_back(std::move(v.clip));
        return true;
    });
    voices_.erase(done, voices_.end());
}

void Mixer::play(VoiceKey key, AudioClipPtr clip, float volume, float pitch, bool loop) {
    // Declared before the lock and so destroyed after it: the collected clips are let go with the
    // mutex free.
    std::vector<AudioClipPtr> released;
    std::lock_guard lock(mutex_);
    collectLocked(released);
    playLocked(key, std::move(clip), volume, pitch, loop);
}

void Mixer::set(VoiceKey key, float volume, float pitch, bool loop) {
    std::lock_guard lock(mutex_);
    if (Voice* v = findLocked(key)) {
        v->volume = clampVolume(volume);
        v->pitch = clampPitch(pitch);
        v->loop = loop;
    }
}

void Mixer::stop(VoiceKey key) {
    std::lock_guard lock(mutex_);
    stopLocked(key);
}

void Mixer::stopAll() {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        v.key = 0;
        // A voice already fading keeps its count; resetting it would make the sound jump back up.
        if (v.fadeLeft < 0) v.fadeLeft = kFadeFrames;
    }
}

void Mixer::setMasterVolume(float v) {
    std::lock_guard lock(mutex_);
    master_ = clampVolume(v);
    if (voices_.empty()) masterGain_ = master_;  // nothing sounding: no need to glide
}

int Mixer::activeVoices() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.finished; }));
}

bool Mixer::isPlaying(VoiceKey key) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(),
                       [key](const Voice& v) { return v.key == key && !v.finished && v.fadeLeft < 0; });
}

void Mixer::sync(World& world) {
    // Clips of finished voices die here, after the lock is released, never on the audio thread.
    std::vector<AudioClipPtr> released;
    for (auto& [k, t] : tracked_) t.seen = false;
    std::lock_guard lock(mutex_);
    collectLocked(released);
    master_ = clampVolume(world.masterVolume);
    if (voices_.empty()) masterGain_ = master_;  // nothing sounding: no need to glide
    for (SoundEmitter* e : world.registry<SoundEmitter>()) {
        // The owner's id is part of the key, so a new emitter placed at a destroyed one's address
        // is not mistaken for it.
        auto [it, fresh] = tracked_.try_emplace(EmitterKey{e, e->gameObject().id()});
        Tracked& t = it->second;
        t.seen = true;
        const bool playing = e->isPlaying();
        if (fresh) {
            t.key = nextKey_++;
            t.playCount = e->playCount();
            if (playing) playLocked(t.key, e->clip, e->volume, e->pitch, e->loop);
        } else if (e->playCount() != t.playCount) {
            // A changed count restarts the clip even if the emitter was playing before; if it has
            // stopped again since, the old voice just fades.
            t.playCount = e->playCount();
            if (playing) playLocked(t.key, e->clip, e->volume, e->pitch, e->loop);
            else stopLocked(t.key);
        } else if (!playing) {
            stopLocked(t.key);
        } else if (Voice* v = findLocked(t.key)) {
            // A one-shot that has run out is not found, so it stays silent until playCount()
            // changes, even if the emitter still reports playing.
            v->volume = clampVolume(e->volume);
            v->pitch = clampPitch(e->pitch);
            v->loop = e->loop;
        }
    }
    // Emitters that left the registry were switched off or destroyed.
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        if (it->second.seen) { ++it; continue; }
        stopLocked(it->second.key);
        it = tracked_.erase(it);
    }
}

// ---- audio thread ----------------------------------------------------------------------

template <class Sample>
void Mixer::mixSamples(Voice& v, float* acc, int frames, std::size_t n, Sample at) {
    constexpr float k = 1.0f / AudioClip::kFullScale;
    const double length = static_cast<double>(n);
    // At pitch 0 the position stands still, and without this the voice would hold one sample's
    // value as a constant offset.
    const float target = v.pitch > 0.0f ? v.volume : 0.0f;
    for (int i = 0; i < frames; ++i) {
        // Tested before mixing, so a fade that used its last step at the end of one chunk finishes
        // here in the next without adding anything.
        if (v.fadeLeft == 0) {
            v.finished = true;
            return;
        }
        v.gain = slew(v.gain, target);
        float g = v.gain;
        if (v.fadeLeft > 0) {
            // The factor runs from 256/256 down to 1/256, on top of the slewed gain.
            g *= static_cast<float>(v.fadeLeft) / static_cast<float>(kFadeFrames);
            --v.fadeLeft;
        }
        const auto idx = static_cast<std::size_t>(v.position);
        const float frac = static_cast<float>(v.position - static_cast<double>(idx));
        const float a = static_cast<float>(at(idx)) * k;
        // Past the last sample a loop continues into its first one, so the seam has no gap.
        const float b = static_cast<float>(idx + 1 < n ? at(idx + 1) : (v.loop ? at(0) : std::int16_t{0})) * k;
        // Linear interpolation: position 10.25 takes three quarters of sample 10 and one quarter
        // of sample 11.
        acc[i] += (a + (b - a) * frac) * g;
        v.position += static_cast<double>(v.pitch);
        if (v.position >= length) {
            if (!v.loop) {
                v.finished = true;
                return;
            }
            // One step can exceed a very short clip, so a single subtraction would not do: with
            // length 3, position 10 wraps to 1.
            v.position = std::fmod(v.position, length);
        }
    }
}

void Mixer::mixVoice(Voice& v, float* acc, int frames) {
    if (const PackedSamples* packed = v.clip->packed.get()) {
        // Packed samples are read through the block unpacked last.
        constexpr std::size_t kBlock = PackedSamples::kBlock;
        mixSamples(v, acc, frames, packed->size(), [&v, packed](std::size_t i) {
            // The index starts at SIZE_MAX, so the first read unpacks. Samples are returned by
            // value because the next read may cross into another block and overwrite this one.
            if (i / kBlock != v.blockIndex) {
                v.blockIndex = i / kBlock;
                packed->unpackBlock(v.blockIndex, v.block.data());
            }
            return v.block[i % kBlock];
        });
        return;
    }
    const std::vector<std::int16_t>& s = v.clip->samples;
    mixSamples(v, acc, frames, s.size(), [&s](std::size_t i) { return s[i]; });
}

void Mixer::mix(float* out, int frames, int channels) {
    if (!out || frames <= 0 || channels <= 0) return;
    constexpr int kChunk = 512;
    // A fixed buffer handles any request in pieces: 1200 frames are mixed as 512, 512 and 176.
    std::array<float, kChunk> acc;
    std::lock_guard lock(mutex_);
    for (int done = 0; done < frames; done += kChunk) {
        const int count = std::min(kChunk, frames - done);
        std::fill(acc.begin(), acc.begin() + count, 0.0f);
        for (Voice& v : voices_)
            if (!v.finished) mixVoice(v, acc.data(), count);
        float* dst = out + static_cast<std::ptrdiff_t>(done) * channels;
        for (int i = 0; i < count; ++i) {
            // Stepped once per frame, outside the channel loop, so the glide takes equally long
            // for any channel count and all channels stay identical.
            masterGain_ = slew(masterGain_, master_);
            const float y = softClip(acc[static_cast<std::size_t>(i)] * masterGain_);
            for (int c = 0; c < channels; ++c) *dst++ = y;
        }
    }
}

}  // namespace sr
