#include "content/MusicGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "content/Rng.h"
#include "content/Synth.h"

namespace sr::content {

namespace {

using namespace synth;

constexpr int kTonic = 62;  // D4

struct Chord {
    int root;    // semitones above the tonic
    bool minor;
};

// Eight-bar sections, one chord per bar. A ends at home, B leans on the flat seventh,
// C turns to the relative minor; every section ends on a chord that leads into the next,
// and the loop's last bar (V) resolves into its first (I).
constexpr Chord I{0, false}, IV{5, false}, V{7, false}, vi{9, true}, bVII{10, false};
constexpr std::array<std::array<Chord, 8>, 4> kSections{{
    {I, V, vi, IV, I, V, IV, I},
    {IV, I, bVII, I, IV, I, V, V},
    {I, V, vi, IV, I, V, IV, I},
    {vi, IV, I, V, vi, IV, bVII, V},
}};

std::array<int, 3> chordTones(const Chord& c) {
    return {c.root, c.root + (c.minor ? 3 : 4), c.root + 7};
}

bool inChord(int midi, const Chord& c) {
    const int pc = ((midi - kTonic) % 12 + 12) % 12;
    for (int t : chordTones(c)) {
        if (pc == t % 12) return true;
    }
    return false;
}

// D major, with C natural instead of C sharp over the flat-seventh chord.
bool inScale(int midi, const Chord& c) {
    static constexpr bool kMajor[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
    const int pc = ((midi - kTonic) % 12 + 12) % 12;
    if (c.root == 10) return pc == 10 || (pc != 11 && kMajor[pc]);
    return kMajor[pc];
}

struct Note {
    int start;   // in eighths from the start of the loop
    int length;  // in eighths
    int midi;
};

// Rhythms of one bar, as (onset, length) in eighths.
struct Rhythm {
    int count;
    std::array<std::array<int, 2>, 5> notes;
};
constexpr std::array<Rhythm, 5> kRhythms{{
    {4, {{{0, 2}, {2, 2}, {4, 3}, {7, 1}}}},
    {4, {{{0, 3}, {3, 1}, {4, 2}, {6, 2}}}},
    {4, {{{0, 1}, {1, 1}, {2, 2}, {4, 4}}}},
    {5, {{{0, 2}, {2, 1}, {3, 1}, {4, 2}, {6, 2}}}},
    {3, {{{0, 2}, {2, 2}, {4, 4}}}},
}};
constexpr Rhythm kEnding{1, {{{0, 6}}}};

class Melody {
public:
    explicit Melody(std::uint64_t seed) : rng_(seed) {}

    // Writes one bar over `chord`; strong beats take chord tones, the rest move by step.
    void bar(int barIndex, const Chord& chord, const Rhythm& rhythm, std::vector<Note>& out) {
        for (int k = 0; k < rhythm.count; ++k) {
            const int onset = rhythm.notes[k][0];
            const bool strong = onset == 0 || onset == 4;
            int midi = strong ? nearestChordTone(chord, prev_ + rng_.range(-3, 4)) : step(chord);
            midi = std::clamp(midi, 69, 86);
            while (!inScale(midi, chord)) --midi;
            out.push_back({barIndex * 8 + onset, rhythm.notes[k][1], midi});
            prev_ = midi;
        }
    }
    // A long closing note on the chord tone `pc` (semitones above the tonic) nearest to the line.
    void ending(int barIndex, int pc, std::vector<Note>& out) {
        int best = 0, bestDist = 1000;
        for (int m = 69; m <= 86; ++m) {
            if (((m - kTonic) % 12 + 12) % 12 != pc) continue;
            if (std::abs(m - prev_) < bestDist) {
                best = m;
                bestDist = std::abs(m - prev_);
            }
        }
        out.push_back({barIndex * 8, kEnding.notes[0][1], best});
        prev_ = best;
    }
    const Rhythm& rhythm() { return kRhythms[static_cast<std::size_t>(rng_.range(0, static_cast<int>(kRhythms.size())))]; }

private:
    int nearestChordTone(const Chord& c, int around) const {
        for (int d = 0; d < 12; ++d) {
            if (inChord(around + d, c) && around + d <= 86) return around + d;
            if (inChord(around - d, c) && around - d >= 69) return around - d;
        }
        return around;
    }
    int step(const Chord& c) {
        int dir = rng_.unit() < 0.5f ? -1 : 1;
        if (prev_ > 82) dir = -1;
        if (prev_ < 72) dir = 1;
        const int steps = rng_.unit() < 0.75f ? 1 : 2;
        int m = prev_;
        for (int s = 0; s < steps; ++s) {
            m += dir;
            while (!inScale(m, c)) m += dir;
        }
        return m;
    }
    Rng rng_;
    int prev_ = 78;  // F#5
};

// Adds `voice(t)` for `count` samples from `start`, wrapping round the loop.
template <typename Voice>
void addWrapped(std::vector<float>& mix, long start, long count, Voice&& voice, float gain = 1.0f) {
    const auto n = static_cast<long>(mix.size());
    long idx = ((start % n) + n) % n;
    for (long i = 0; i < count; ++i) {
        mix[static_cast<std::size_t>(idx)] += voice(static_cast<float>(i) / kRate) * gain;
        if (++idx == n) idx = 0;
    }
}

}  // namespace

namespace {

// The tune is made of eight-bar sections, so the loop always holds a whole number of them.
int wholeSections(int bars) { return std::max(8, bars / 8 * 8); }

long eighthSamples(float bpm) { return std::lround(kRate * 30.0 / bpm); }

}  // namespace

double MusicGenerator::loopSeconds() const {
    return static_cast<double>(eighthSamples(settings_.bpm) * 8 * wholeSections(settings_.bars)) / kRate;
}

std::vector<float> MusicGenerator::render() const {
    const int bars = wholeSections(settings_.bars);
    const long eighth = eighthSamples(settings_.bpm);
    const long barLen = eighth * 8;
    const auto total = static_cast<std::size_t>(barLen * bars);
    // Every part is mixed in at its level as it is played; only the lead, which has an echo
    // of its own, gets a buffer of its own. A loop is about 11 MB of samples, and a buffer
    // per part would hold seven of them at once while the game starts.
    constexpr float kPads = 0.07f, kBass = 0.32f, kArp = 0.07f, kLead = 0.2f, kDrums = 0.3f;
    std::vector<float> mix(total), lead(total);

    auto chordAt = [&](int bar) { return kSections[static_cast<std::size_t>((bar / 8) % 4)][static_cast<std::size_t>(bar % 8)]; };

    // Pad: close-voiced triads held for the bar, soft attack, tails overlapping the next bar.
    std::array<int, 3> voicing{66, 69, 74};
    for (int bar = 0; bar < bars; ++bar) {
        const Chord c = chordAt(bar);
        int v = 0;
        for (int tone : chordTones(c)) {
            int m = kTonic + tone;
            while (m < 57) m += 12;
            while (m >= 69) m -= 12;
            voicing[static_cast<std::size_t>(v++)] = m;
        }
        const float held = static_cast<float>(barLen) / kRate;
        for (int m : voicing) {
            Osc a(0.1f * static_cast<float>(m % 7)), b(0.5f);
            LowPass lp;
            const float hz = noteHz(static_cast<float>(m));
            const float fall = std::exp(-1.0f / (0.18f * kRate));
            float release = 1.0f;
            addWrapped(mix, bar * barLen, barLen + samples(0.6f), [&](float t) {
                if (t >= held) release *= fall;
                const float env = clamp01(t / 0.35f) * release;
                return lp.process(a.saw(hz * 0.997f) + b.saw(hz * 1.003f), 900.0f) * env;
            }, kPads);
        }
    }

    // Bass: a bouncing root-fifth-octave figure in eighths.
    static constexpr int kBassFigure[8] = {0, -1, 0, 7, 0, -1, 12, 7};
    for (int bar = 0; bar < bars; ++bar) {
        const int root = kTonic - 24 + chordAt(bar).root + (chordAt(bar).root > 7 ? -12 : 0);
        for (int e = 0; e < 8; ++e) {
            if (kBassFigure[e] < 0) continue;
            const float hz = noteHz(static_cast<float>(root + kBassFigure[e]));
            Osc tri;
            SinePhasor sub(hz);
            Envelope env(0.004f, 0.2f);
            const float end = static_cast<float>(eighth) / kRate + 0.05f;
            addWrapped(mix, bar * barLen + e * eighth, eighth + samples(0.05f), [&](float t) {
                return (tri.triangle(hz) * 0.7f + sub.next() * 0.6f) * env.next() * clamp01((end - t) / 0.05f);
            }, kBass);
        }
    }

    // Arpeggio over the chord in sixteenths from the second section on; the first section
    // stays sparse so the loop breathes.
    static constexpr int kArpOrder[8] = {0, 1, 2, 3, 2, 1, 0, 2};
    for (int bar = 8; bar < bars; ++bar) {
        const auto tones = chordTones(chordAt(bar));
        for (int s = 0; s < 16; ++s) {
            const int k = kArpOrder[s % 8];
            const int m = kTonic + 12 + (k == 3 ? tones[0] + 12 : tones[static_cast<std::size_t>(k)]);
            const float hz = noteHz(static_cast<float>(m));
            Osc o;
            Envelope env(0.002f, 0.07f);
            addWrapped(mix, bar * barLen + s * eighth / 2, samples(0.3f), [&](float) {
                return o.triangle(hz) * env.next();
            }, kArp);
        }
    }

    // Lead melody: each section is an antecedent of four bars, its first two bars again,
    // and a two-bar close; the third section repeats the first, so the tune comes home.
    std::vector<Note> notes;
    Melody gen(settings_.seed);
    std::vector<Note> firstSection;
    int firstSectionBar = 0;
    for (int section = 0; section < bars / 8; ++section) {
        const int b0 = section * 8;
        if (section % 4 == 2 && !firstSection.empty()) {
            for (Note n : firstSection) {
                n.start += (b0 - firstSectionBar) * 8;
                notes.push_back(n);
            }
            continue;
        }
        const std::size_t from = notes.size();
        for (int bar = b0; bar < b0 + 4; ++bar) gen.bar(bar, chordAt(bar), bar % 4 == 3 ? kRhythms[4] : gen.rhythm(), notes);
        const std::size_t motifEnd = notes.size();
        for (std::size_t i = from; i < motifEnd; ++i) {
            if (notes[i].start < (b0 + 2) * 8) notes.push_back({notes[i].start + 32, notes[i].length, notes[i].midi});
        }
        gen.bar(b0 + 6, chordAt(b0 + 6), gen.rhythm(), notes);
        // A sections come home to the tonic; the others close on the fifth, which leads on.
        gen.ending(b0 + 7, section % 4 == 0 ? 0 : 7, notes);
        if (section % 4 == 0) {
            firstSection.assign(notes.begin() + static_cast<std::ptrdiff_t>(from), notes.end());
            firstSectionBar = b0;
        }
    }
    for (const Note& n : notes) {
        const float hz = noteHz(static_cast<float>(n.midi));
        const float held = static_cast<float>(n.length * eighth) / kRate * 0.92f;
        Osc p, tr;
        LowPass lp;
        SinePhasor lfo(5.0f);
        Envelope accent(0.012f, 0.1f);
        const float fall = std::exp(-1.0f / (0.04f * kRate));
        float release = 1.0f;
        addWrapped(lead, n.start * eighth, n.length * eighth + samples(0.15f), [&](float t) {
            if (t >= held) release *= fall;
            const float a = accent.next();
            const float env = clamp01(t / 0.012f) * (0.75f + 0.25f * a) * release;
            const float vib = 1.0f + 0.004f * lfo.next() * clamp01((t - 0.2f) / 0.3f);
            return lp.process(p.pulse(hz * vib, 0.3f) * 0.5f + tr.triangle(hz * vib), 2600.0f) * env;
        });
    }
    // Echo on the lead, three eighths back; two passes round the loop settle the feedback
    // that crosses the loop point. Done in place: the first pass is the plain recurrence
    // (reading, before the loop point, the dry tail saved beforehand); the second only adds
    // what the first pass's wet tail changes, which decays by the feedback every echo.
    {
        const long d = eighth * 3;
        const auto n = static_cast<long>(total);
        std::vector<float> tail(lead.end() - d, lead.end());
        for (long i = 0; i < n; ++i) {
            const float back = i < d ? tail[static_cast<std::size_t>(i)] : lead[static_cast<std::size_t>(i - d)];
            lead[static_cast<std::size_t>(i)] += 0.3f * back;
        }
        for (long j = 0; j < d; ++j)
            tail[static_cast<std::size_t>(j)] = 0.3f * (lead[static_cast<std::size_t>(n - d + j)] - tail[static_cast<std::size_t>(j)]);
        for (long i = 0; i < n; ++i) {
            float& delta = tail[static_cast<std::size_t>(i % d)];
            lead[static_cast<std::size_t>(i)] += delta;
            delta *= 0.3f;
        }
        for (long i = 0; i < n; ++i) mix[static_cast<std::size_t>(i)] += lead[static_cast<std::size_t>(i)] * kLead;
        std::vector<float>().swap(lead);
    }

    // Drums, rendered once and stamped: kick on 1 and 3, snare on 2 and 4, hats on the eighths.
    Rng noise(99);
    std::vector<float> kick(static_cast<std::size_t>(samples(0.3f))), snare(static_cast<std::size_t>(samples(0.2f))),
        hat(static_cast<std::size_t>(samples(0.05f)));
    {
        Osc o;
        for (std::size_t i = 0; i < kick.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            kick[i] = o.sine(45.0f + 90.0f * std::exp(-t / 0.03f)) * hit(t, 0.002f, 0.12f);
        }
        BandPass bp;
        Osc tone;
        for (std::size_t i = 0; i < snare.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            snare[i] = bp.process(noise.signedUnit(), 1800.0f, 0.8f) * hit(t, 0.001f, 0.06f) * 0.8f +
                       tone.sine(190.0f) * hit(t, 0.001f, 0.04f) * 0.5f;
        }
        HighPass hp;
        for (std::size_t i = 0; i < hat.size(); ++i) {
            const float t = static_cast<float>(i) / kRate;
            hat[i] = hp.process(noise.signedUnit(), 7000.0f) * hit(t, 0.0005f, 0.012f);
        }
    }
    auto stamp = [&](const std::vector<float>& s, long at, float gain) {
        addWrapped(mix, at, static_cast<long>(s.size()), [&, i = std::size_t{0}](float) mutable { return s[i++] * gain; }, kDrums);
    };
    for (int bar = 0; bar < bars; ++bar) {
        const long b = bar * barLen;
        const bool breakdown = (bar / 8) % 4 == 3 && bar % 8 < 4;  // the minor section opens without kick
        for (int beat = 0; beat < 4; ++beat) {
            if (!breakdown && beat % 2 == 0) stamp(kick, b + beat * 2 * eighth, 1.0f);
            if (beat % 2 == 1) stamp(snare, b + beat * 2 * eighth, 0.55f);
        }
        if (!breakdown && bar % 4 == 3) stamp(kick, b + 5 * eighth, 0.7f);
        for (int e = 0; e < 8; ++e) stamp(hat, b + e * eighth, e % 2 == 1 ? 0.35f : 0.2f);
    }

    normalize(mix, 0.8f);
    return mix;
}

}  // namespace sr::content
