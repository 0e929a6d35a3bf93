#include "content/SoundLibrary.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <future>
#include <memory>
#include <optional>

#include "content/ContentCache.h"
#include "content/MusicGenerator.h"
#include "content/Synth.h"

namespace sr::content {

namespace {

using namespace synth;

struct Blast {
    float seconds;
    float cutoffStart, cutoffEnd;  // noise low-pass sweep, Hz
    float decay;                   // noise body time constant, s
    float thumpStart, thumpEnd;    // falling sine under the noise, Hz
    float thumpDecay;
    float crackle;                 // debris clicks per second at the start
    std::uint64_t seed;
};

// Explosions: a low-passed noise burst whose cutoff falls as it dies away, a falling sine
// for the punch, and sparse debris clicks in the tail.
std::vector<float> blast(const Blast& p) {
    Rng rng(p.seed);
    std::vector<float> s(static_cast<std::size_t>(samples(p.seconds)));
    LowPass lp1, lp2;
    Osc thump;
    float crackleEnv = 0.0f;
    BandPass crackleTone;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float k = t / p.seconds;
        const float cutoff = p.cutoffStart * std::pow(p.cutoffEnd / p.cutoffStart, std::sqrt(k));
        const float noise = lp2.process(lp1.process(rng.signedUnit(), cutoff), cutoff);
        float v = noise * hit(t, 0.004f, p.decay) * 1.6f;
        const float hz = p.thumpEnd + (p.thumpStart - p.thumpEnd) * std::exp(-t / 0.12f);
        v += thump.sine(hz) * hit(t, 0.002f, p.thumpDecay) * 0.9f;
        if (rng.unit() < p.crackle / kRate * std::exp(-t / (p.seconds * 0.35f))) crackleEnv = rng.range(0.3f, 1.0f);
        crackleEnv *= 0.996f;
        v += crackleTone.process(rng.signedUnit() * crackleEnv, 1800.0f, 2.0f) * 0.5f;
        s[i] = v;
    }
    return s;
}

std::vector<float> bombExplosion() { return blast({2.2f, 2600.0f, 140.0f, 0.45f, 110.0f, 36.0f, 0.4f, 30.0f, 11}); }
std::vector<float> missileExplosion() { return blast({1.3f, 5200.0f, 300.0f, 0.22f, 150.0f, 55.0f, 0.22f, 50.0f, 12}); }

std::vector<float> buildingExplosion() {
    // Two blasts a beat apart, the second deeper, then a long rumble of falling debris.
    auto a = blast({3.0f, 3000.0f, 120.0f, 0.5f, 100.0f, 32.0f, 0.5f, 40.0f, 13});
    const auto b = blast({2.7f, 1800.0f, 90.0f, 0.8f, 70.0f, 28.0f, 0.6f, 25.0f, 14});
    const int off = samples(0.28f);
    for (std::size_t i = 0; i < b.size() && i + static_cast<std::size_t>(off) < a.size(); ++i) a[i + off] += b[i] * 0.8f;
    return a;
}

std::vector<float> vehicleExplosion() {
    auto s = blast({1.8f, 4000.0f, 200.0f, 0.3f, 130.0f, 45.0f, 0.3f, 60.0f, 15});
    // A metallic clang: inharmonic partials ringing through the blast.
    static constexpr float kPartials[4] = {312.0f, 523.0f, 817.0f, 1244.0f};
    Osc osc[4];
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float c = 0.0f;
        for (int k = 0; k < 4; ++k) c += osc[k].sine(kPartials[k]) * hit(t, 0.001f, 0.25f / (1.0f + 0.5f * k));
        s[i] += c * 0.22f;
    }
    return s;
}

std::vector<float> bulletImpact() {
    Rng rng(21);
    std::vector<float> s(static_cast<std::size_t>(samples(0.28f)));
    BandPass bp;
    Osc ping;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float v = bp.process(rng.signedUnit(), 2400.0f, 1.5f) * hit(t, 0.0005f, 0.03f) * 2.0f;
        // Ricochet whine, falling in pitch.
        v += ping.sine(2600.0f - 1400.0f * std::min(1.0f, t / 0.25f)) * hit(t - 0.01f, 0.004f, 0.07f) * 0.35f;
        s[i] = v;
    }
    return s;
}

std::vector<float> warningBeep() {
    std::vector<float> s(static_cast<std::size_t>(samples(0.5f)));
    Osc osc;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Two short beeps; square-ish for urgency, soft-edged and filtered so it does not grate.
        const float local = t < 0.25f ? t : t - 0.25f;
        const float env = clamp01(local / 0.008f) * clamp01((0.16f - local) / 0.012f);
        s[i] = osc.pulse(988.0f, 0.5f) * env;
    }
    LowPass lp;
    for (float& v : s) v = lp.process(v, 3500.0f);
    return s;
}

// A brassy note: a saw whose brightness follows its envelope, as a horn's does.
void brass(std::vector<float>& out, float start, float length, float midi, float gain, float vibrato) {
    Osc a, b(0.37f);
    LowPass lp;
    const float hz = noteHz(midi);
    const int from = samples(start);
    const int count = samples(length + 0.25f);
    for (int i = 0; i < count && from + i < static_cast<int>(out.size()); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float env = clamp01(t / 0.03f) * (t < length ? 1.0f - 0.25f * t / length : 0.75f * std::exp(-(t - length) / 0.08f));
        const float vib = 1.0f + vibrato * std::sin(kTwoPi * 5.5f * t) * clamp01(t / 0.3f);
        const float v = a.saw(hz * vib) + b.saw(hz * vib * 1.004f);
        out[static_cast<std::size_t>(from + i)] += lp.process(v, 400.0f + 3200.0f * env) * env * gain;
    }
}

std::vector<float> victorySting() {
    std::vector<float> s(static_cast<std::size_t>(samples(2.6f)));
    // Rising fanfare in C, landing on a held major chord.
    const float run[4] = {67.0f, 72.0f, 76.0f, 79.0f};
    for (int k = 0; k < 4; ++k) brass(s, 0.13f * static_cast<float>(k), 0.11f, run[k], 0.5f, 0.0f);
    for (float m : {72.0f, 76.0f, 79.0f, 84.0f}) brass(s, 0.56f, 1.6f, m, 0.35f, 0.006f);
    brass(s, 0.56f, 1.6f, 48.0f, 0.4f, 0.0f);
    return s;
}

std::vector<float> defeatSting() {
    std::vector<float> s(static_cast<std::size_t>(samples(2.7f)));
    // The falling "wah-wah" everyone knows means it is over, gently.
    const float run[4] = {67.0f, 66.0f, 65.0f, 64.0f};
    for (int k = 0; k < 3; ++k) brass(s, 0.4f * static_cast<float>(k), 0.34f, run[k] - 12.0f, 0.6f, 0.0f);
    brass(s, 1.2f, 1.2f, run[3] - 12.0f, 0.6f, 0.02f);
    brass(s, 1.2f, 1.2f, 48.0f - 12.0f, 0.35f, 0.0f);
    return s;
}

// A bell: a sine with a quieter inharmonic partial, decaying.
void bell(std::vector<float>& out, float start, float midi, float decay, float gain) {
    Osc a, b;
    const float hz = noteHz(midi);
    const int from = samples(start);
    for (int i = 0; from + i < static_cast<int>(out.size()); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float v = a.sine(hz) * hit(t, 0.002f, decay) + b.sine(hz * 2.76f) * hit(t, 0.001f, decay * 0.3f) * 0.3f;
        out[static_cast<std::size_t>(from + i)] += v * gain;
    }
}

std::vector<float> pickupChime() {
    std::vector<float> s(static_cast<std::size_t>(samples(0.7f)));
    const float run[4] = {88.0f, 92.0f, 95.0f, 100.0f};
    for (int k = 0; k < 4; ++k) bell(s, 0.06f * static_cast<float>(k), run[k], 0.18f, 0.5f);
    return s;
}

std::vector<float> purchaseSound() {
    std::vector<float> s(static_cast<std::size_t>(samples(0.75f)));
    // Coin: a short low note jumping to a ringing high one, with a sparkle on top.
    Osc osc;
    LowPass lp;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float midi = t < 0.08f ? 83.0f : 88.0f;
        const float env = t < 0.08f ? clamp01(t / 0.003f) : hit(t - 0.08f, 0.002f, 0.22f);
        s[i] = lp.process(osc.pulse(noteHz(midi), 0.25f), 5000.0f) * env * 0.5f;
    }
    for (int k = 0; k < 3; ++k) bell(s, 0.12f + 0.05f * static_cast<float>(k), 100.0f + 3.0f * static_cast<float>(k), 0.1f, 0.15f);
    return s;
}

std::vector<float> buttonClick() {
    Rng rng(31);
    std::vector<float> s(static_cast<std::size_t>(samples(0.06f)));
    Osc osc;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        s[i] = osc.sine(1500.0f - 500.0f * t / 0.06f) * hit(t, 0.0005f, 0.012f) + rng.signedUnit() * hit(t, 0.0002f, 0.002f) * 0.4f;
    }
    return s;
}

// Propeller engine drone. Every partial completes a whole number of cycles in the loop and
// the noise is filtered around the loop, so the last sample runs straight into the first.
std::vector<float> engineLoop() {
    constexpr float kLoop = 2.0f;
    constexpr float kBase = 48.0f;    // cycles per second; kBase * kLoop is whole
    constexpr float kBlades = 12.0f;  // propeller beat, also whole over the loop
    const auto n = static_cast<std::size_t>(samples(kLoop));
    std::vector<float> s(n);
    static constexpr float kHarmonics[8] = {1.0f, 0.7f, 0.5f, 0.42f, 0.25f, 0.18f, 0.1f, 0.06f};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0.0;
        for (int h = 0; h < 8; ++h) v += kHarmonics[h] * std::sin(kTwoPi * kBase * (h + 1) * t + 0.7 * h);
        const double beat = 1.0 + 0.3 * std::sin(kTwoPi * kBlades * t);
        s[i] = static_cast<float>(v * beat * 0.3);
    }
    Rng rng(41);
    std::vector<float> noise(n);
    for (auto& v : noise) v = rng.signedUnit();
    LowPass lp;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < n; ++i) {
            const float f = lp.process(noise[i], 700.0f);
            if (pass == 1) s[i] += f * 0.9f;
        }
    }
    normalize(s, 0.8f);
    return s;
}

// Jet engine: a roar of filtered noise under a turbine whine. As with the propeller loop,
// the whine's partials are whole over the loop and the noise is filtered round it.
std::vector<float> jetEngineLoop() {
    constexpr float kLoop = 2.0f;
    const auto n = static_cast<std::size_t>(samples(kLoop));
    Rng rng(42);
    std::vector<float> noise(n);
    for (auto& v : noise) v = rng.signedUnit();
    std::vector<float> s(n);
    LowPass roar1, roar2;
    BandPass hiss;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < n; ++i) {
            const float low = roar2.process(roar1.process(noise[i], 500.0f), 500.0f);
            const float high = hiss.process(noise[i], 2500.0f, 0.7f);
            if (pass == 1) s[i] = low * 3.0f + high * 0.25f;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double whine = std::sin(kTwoPi * 1250.0 * t) + 0.4 * std::sin(kTwoPi * 2500.0 * t + 1.0) +
                             0.25 * std::sin(kTwoPi * 3125.0 * t + 2.0);
        const double wobble = 1.0 + 0.15 * std::sin(kTwoPi * 3.0 * t);
        s[i] += static_cast<float>(whine * wobble * 0.05);
    }
    normalize(s, 0.8f);
    return s;
}

struct ClipEntry {
    std::string_view name;
    std::vector<float> (*make)();
    bool loops;
    bool onDemand = false;  // kept out of memory until asked for, when the cache can give it back
};

constexpr std::array kClips{
    ClipEntry{"explosion_bomb", bombExplosion, false},
    ClipEntry{"explosion_missile", missileExplosion, false},
    ClipEntry{"bullet_impact", bulletImpact, false},
    ClipEntry{"explosion_vehicle", vehicleExplosion, false},
    ClipEntry{"explosion_building", buildingExplosion, false},
    ClipEntry{"warning_beep", warningBeep, false},
    ClipEntry{"victory", victorySting, false},
    ClipEntry{"defeat", defeatSting, false},
    ClipEntry{"button_click", buttonClick, false},
    ClipEntry{"pickup", pickupChime, false},
    // Rows marked on demand are clips that a run may never play: the workshop's, one engine
    // per aircraft, and the music, which only the start menu plays (on into the battles
    // that follow).
    ClipEntry{"purchase", purchaseSound, false, true},
    ClipEntry{"engine_loop", engineLoop, true, true},
    ClipEntry{"engine_jet_loop", jetEngineLoop, true, true},
    ClipEntry{"music", [] { return MusicGenerator().render(); }, true, true},
};

}  // namespace

namespace {

std::atomic<SoundLibrary::Mode> sharedMode{SoundLibrary::Mode::Synthesise};

// With the cache, clips are held packed (see PackedSamples: 7.4 MB of samples in 4.4 MB),
// and packed once, when first made. Without it, packing at every start would cost a tenth of
// a second, so they stay plain.
struct Samples {
    std::vector<std::int16_t> plain;
    PackedSamples packed;
};

// The cached forms: the clips always held, in table order, under "sounds"; each clip kept out
// of memory under its own name. Each is, per clip, the byte count of its packed form and
// that form as held in memory.
std::uint64_t cacheVersion(const std::vector<std::size_t>& clips) {
    std::string key = "sounds-3|";
    key += std::to_string(AudioClip::kSampleRate);
    for (std::size_t i : clips) (key += '|') += kClips[i].name;
    return ContentCache::hash(key, ContentCache::buildStamp());
}

std::uint64_t clipVersion(std::size_t i) {
    std::string key = "sound-2|";
    key += std::to_string(AudioClip::kSampleRate);
    (key += '|') += kClips[i].name;
    return ContentCache::hash(key, ContentCache::buildStamp());
}

std::string pack(const std::vector<Samples*>& clips) {
    std::vector<const PackedSamples*> forms;
    for (const Samples* c : clips) forms.push_back(&c->packed);
    return PackedSamples::joinBytes(forms);
}

bool unpack(const std::string& in, const std::vector<Samples*>& clips) {
    std::vector<PackedSamples*> forms;
    for (Samples* c : clips) forms.push_back(&c->packed);
    return PackedSamples::splitBytes(in, forms);
}

// Each clip goes to its packed 16 bits as soon as it is made, so only the clips being made
// are ever held as floats.
Samples make(const ClipEntry& e, bool packIt) {
    std::vector<float> s = e.make();
    if (!e.loops) {
        fadeEdges(s);
        normalize(s, 0.8f);
    }
    AudioClip out;
    out.assign(s);
    std::vector<float>().swap(s);
    if (!packIt) return {std::move(out.samples), {}};
    return {{}, PackedSamples(out.samples)};
}

// Makes the clips `which` into made[i].
void makeClips(std::vector<Samples>& made, const std::vector<std::size_t>& which, bool packIt) {
#ifdef __EMSCRIPTEN__
    for (std::size_t i : which) made[i] = make(kClips[i], packIt);
#else
    // Every clip has generators of its own, so they are made side by side: the wait is
    // the music's (about half of the work) instead of the sum.
    std::vector<std::future<void>> jobs;
    for (std::size_t i : which) jobs.push_back(std::async(std::launch::async, [&made, i, packIt] { made[i] = make(kClips[i], packIt); }));
    for (auto& j : jobs) j.get();
#endif
}

}  // namespace

SoundLibrary::SoundLibrary() : SoundLibrary(Mode::Synthesise, false) {}

SoundLibrary::SoundLibrary(Mode mode, bool cached)
    : loaded_(std::make_unique<std::once_flag[]>(kClips.size())), onDemand_(kClips.size(), false) {
    madeWhenAsked_ = mode == Mode::OnDemand;
    const bool synthesise = mode == Mode::Synthesise;
    const bool caching = cached && ContentCache::enabled();
    // Without a cache to read them back from, every clip is held from the start.
    const bool keepOut = synthesise && caching;
    std::vector<std::size_t> held, later;
    for (std::size_t i = 0; i < kClips.size(); ++i) (keepOut && kClips[i].onDemand ? later : held).push_back(i);
    std::vector<Samples> made(kClips.size());
    auto refs = [&made](const std::vector<std::size_t>& which) {
        std::vector<Samples*> out;
        for (std::size_t i : which) out.push_back(&made[i]);
        return out;
    };
    if (synthesise) {
        std::optional<std::string> hit;
        if (cached) hit = ContentCache::load("sounds", cacheVersion(held));
        const bool unpacked = hit && unpack(*hit, refs(held));
        hit.reset();
        // What must be made now: everything the cache could not give, and the clips kept out
        // of memory whose entries are missing, so that none is ever made while a player waits.
        std::vector<std::size_t> todo;
        if (!unpacked) {
            for (std::size_t i : held) made[i] = Samples();
            todo = held;
        }
        for (std::size_t i : later)
            if (!unpacked || !ContentCache::holds(kClips[i].name, clipVersion(i))) todo.push_back(i);
        makeClips(made, todo, caching);
        if (cached && !unpacked) ContentCache::store("sounds", cacheVersion(held), pack(refs(held)));
        for (std::size_t i : later) {
            const bool fresh = std::find(todo.begin(), todo.end(), i) != todo.end();
            // A clip the cache cannot take stays in memory.
            if (fresh && !ContentCache::store(kClips[i].name, clipVersion(i), pack({&made[i]}))) continue;
            made[i] = Samples();
            onDemand_[i] = true;
        }
    }
    if (madeWhenAsked_) onDemand_.assign(kClips.size(), true);
    for (std::size_t i = 0; i < kClips.size(); ++i) {
        names_.emplace_back(kClips[i].name);
        if (onDemand_[i]) {
            clips_.emplace_back();
            continue;
        }
        auto clip = std::make_shared<AudioClip>();
        clip->name = names_.back();
        if (made[i].packed.size() > 0) clip->packed = std::make_shared<const PackedSamples>(std::move(made[i].packed));
        else clip->samples = std::move(made[i].plain);
        clips_.push_back(std::move(clip));
    }
}

void SoundLibrary::loadOnDemand(std::size_t i) const {
    if (madeWhenAsked_) {
        Samples made = make(kClips[i], false);
        auto clip = std::make_shared<AudioClip>();
        clip->name = names_[i];
        clip->samples = std::move(made.plain);
        clips_[i] = std::move(clip);
        return;
    }
    Samples samples;
    std::optional<std::string> hit = ContentCache::load(kClips[i].name, clipVersion(i));
    if (!(hit && unpack(*hit, {&samples}))) {
        // The entry went missing or was damaged since the start: made again, and kept for the
        // next run.
        hit.reset();
        samples = make(kClips[i], true);
        ContentCache::store(kClips[i].name, clipVersion(i), pack({&samples}));
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = names_[i];
    clip->packed = std::make_shared<const PackedSamples>(std::move(samples.packed));
    clips_[i] = std::move(clip);
}

void SoundLibrary::setSharedMode(Mode mode) { sharedMode = mode; }

const AudioClipPtr& SoundLibrary::clip(std::string_view name) const {
    static const AudioClipPtr kNone;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] != name) continue;
        if (onDemand_[i]) std::call_once(loaded_[i], [this, i] { loadOnDemand(i); });
        return clips_[i];
    }
    return kNone;
}

std::string_view SoundLibrary::slotClip(int slot) {
    // The first ten rows of the table are the battle slots, in slot order.
    if (slot < 0 || slot >= kSlotCount) return {};
    return kClips[static_cast<std::size_t>(slot)].name;
}

const SoundLibrary& SoundLibrary::shared() {
    static const SoundLibrary instance(sharedMode.load(), true);
    return instance;
}

}  // namespace sr::content
