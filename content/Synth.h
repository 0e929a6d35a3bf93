#pragma once
// Small building blocks of the generated sounds and music: oscillators, filters,
// envelopes and the finishing steps every clip goes through. Internal to content/.
#include <algorithm>
#include <cmath>
#include <vector>

#include "content/Rng.h"
#include "core/AudioClip.h"

namespace sr::content::synth {

constexpr float kRate = static_cast<float>(AudioClip::kSampleRate);
constexpr float kTwoPi = 6.283185307179586f;

/// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz).
inline float noteHz(float midi) { return 440.0f * std::exp2((midi - 69.0f) / 12.0f); }
/// Sample count of `seconds`.
inline int samples(float seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

/// Correction that takes the aliasing edge off a naive saw or pulse (phase and step in cycles).
inline float polyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

/// Band-limited oscillator; advance with next(), frequency may change per sample.
class Osc {
public:
    /// Starting phase in cycles, 0..1.
    explicit Osc(float phase = 0.0f) : phase_(phase) {}
    float sine(float hz) { return std::sin(kTwoPi * step(hz)); }
    float saw(float hz) {
        const float dt = hz / kRate;
        const float p = step(hz);
        return 2.0f * p - 1.0f - polyBlep(p, dt);
    }
    float pulse(float hz, float duty) {
        const float dt = hz / kRate;
        const float p = step(hz);
        float q = p + (1.0f - duty);
        if (q >= 1.0f) q -= 1.0f;
        return (p < duty ? 1.0f : -1.0f) + polyBlep(p, dt) - polyBlep(q, dt);
    }
    float triangle(float hz) {
        const float p = step(hz);
        return 4.0f * std::fabs(p - 0.5f) - 1.0f;
    }

private:
    float step(float hz) {
        const float p = phase_;
        // Audible frequencies move the phase by less than a cycle per sample, so one
        // subtraction wraps it (and is far cheaper than floor() in the inner loops).
        phase_ += hz * (1.0f / kRate);
        if (phase_ >= 1.0f) phase_ -= 1.0f;
        return p;
    }
    float phase_;
};

/// One-pole low-pass; cutoff may change per sample.
class LowPass {
public:
    float process(float x, float cutoffHz) {
        if (cutoffHz != cutoff_) {
            cutoff_ = cutoffHz;
            a_ = 1.0f - std::exp(-kTwoPi * cutoffHz / kRate);
        }
        z_ += a_ * (x - z_);
        return z_;
    }

private:
    float z_ = 0.0f;
    float cutoff_ = -1.0f;
    float a_ = 0.0f;
};

/// One-pole high-pass built on the low-pass.
class HighPass {
public:
    float process(float x, float cutoffHz) { return x - lp_.process(x, cutoffHz); }

private:
    LowPass lp_;
};

/// Resonant band-pass (state-variable filter).
class BandPass {
public:
    float process(float x, float hz, float q) {
        const float f = 2.0f * std::sin(3.14159265f * std::min(hz, kRate * 0.2f) / kRate);
        low_ += f * band_;
        const float high = x - low_ - band_ / q;
        band_ += f * high;
        return band_;
    }

private:
    float low_ = 0.0f, band_ = 0.0f;
};

inline float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

/// Attack then exponential decay with time constant `decay`, at t seconds.
inline float hit(float t, float attack, float decay) {
    if (t < 0.0f) return 0.0f;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

/// hit() computed incrementally, one sample per next(): cheap enough for thousands of notes.
class Envelope {
public:
    Envelope(float attack, float decay)
        : step_(1.0f / std::max(1.0f, attack * kRate)), factor_(std::exp(-1.0f / (decay * kRate))) {}
    float next() {
        if (attacking_) {
            value_ += step_;
            if (value_ >= 1.0f) {
                value_ = 1.0f;
                attacking_ = false;
            }
            return value_;
        }
        return value_ *= factor_;
    }

private:
    float step_, factor_;
    float value_ = 0.0f;
    bool attacking_ = true;
};

/// Fixed-frequency sine by rotating a phasor: no sin() per sample.
class SinePhasor {
public:
    explicit SinePhasor(float hz) : cr_(std::cos(kTwoPi * hz / kRate)), sr_(std::sin(kTwoPi * hz / kRate)) {}
    float next() {
        const float v = s_;
        const float c = c_ * cr_ - s_ * sr_;
        s_ = s_ * cr_ + c_ * sr_;
        c_ = c;
        return v;
    }

private:
    float cr_, sr_;
    float s_ = 0.0f, c_ = 1.0f;
};

/// Scales the clip so its largest sample is `peak` (a silent clip stays silent).
void normalize(std::vector<float>& s, float peak = 0.8f);
/// Short linear fades at both ends, so a one-shot starts and stops without a click.
void fadeEdges(std::vector<float>& s, float inSeconds = 0.003f, float outSeconds = 0.01f);

}  // namespace sr::content::synth
