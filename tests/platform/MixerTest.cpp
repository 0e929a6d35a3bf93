/*
 * Drives the software mixer without a sound device by asking it for blocks of frames and comparing
 * them with what the clip, volume, pitch and loop flag predict. The first group starts voices
 * directly with play(); the second goes through sync(), which carries the state of the world's
 * emitters into the mixer. Each mix call moves the voices on, so the order of calls decides which
 * sample comes next. An emitter change is heard only after the next sync(), and sounding voices
 * fade rather than cut off, hence the checks against the fade length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/World.h"
#include "platform/sdl/Mixer.h"
#include "support/TestWorld.h"

using namespace sr;

namespace {

AudioClipPtr clipOf(const std::vector<float>& samples) {
    auto c = std::make_shared<AudioClip>();
    c->name = "test";
    c->assign(samples);
    return c;
}

AudioClipPtr constant(int n, float v) { return clipOf(std::vector<float>(static_cast<std::size_t>(n), v)); }

// Distinct values, so that a frame tells which sample of the clip it came from.
AudioClipPtr ramp(int n) {
    std::vector<float> s(static_cast<std::size_t>(n));
    // Values run from 0.05 to just under 0.55, so even the first frame is non-zero and counts as
    // sounding.
    for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = 0.05f + 0.5f * static_cast<float>(i) / static_cast<float>(n);
    return clipOf(s);
}

std::vector<float> mono(Mixer& m, int frames) {
    // The buffer starts at 99 so that a frame the mixer failed to write would stand out; silence
    // has to be written as zeros.
    std::vector<float> out(static_cast<std::size_t>(frames), 99.0f);
    m.mix(out.data(), frames, 1);
    return out;
}

// Counts up to the last non-zero frame, so silence inside the sound is included: {0, 0.2, 0, 0.3,
// 0} gives 4. A silent block leaves last at -1 and gives 0.
int soundingFrames(const std::vector<float>& out) {
    int last = -1;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0.0f) last = static_cast<int>(i);
    return last + 1;
}

}  // namespace

TEST(Mixer, ClipsHoldSixteenBitSamplesThatReadBackWithinHalfAStep) {
    // Stored values are the input times 32767, rounded to nearest: 0.5 gives 16383.5 and is held
    // as 16384, and 0.4 of a step falls to 0. NaN is held as silence.
    struct Case { float in; std::int16_t stored; } cases[] = {
        {0.0f, 0}, {1.0f, 32767}, {-1.0f, -32767}, {0.5f, 16384}, {-0.25f, -8192},
        {1.0f / 32767.0f, 1}, {0.4f / 32767.0f, 0},
        {1.5f, 32767}, {-7.0f, -32767},  // beyond full scale clamps instead of wrapping round
        {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        AudioClip clip;
        clip.assign({c.in});
        ASSERT_EQ(clip.samples.size(), 1u);
        EXPECT_EQ(clip.samples[0], c.stored) << c.in;
        // Clamped inputs cannot read back as they were, so they are left out; NaN fails the
        // comparison and is left out too.
        if (std::fabs(c.in) <= 1.0f) EXPECT_NEAR(clip.sample(0), c.in, 0.5f / AudioClip::kFullScale) << c.in;
    }
}

TEST(Mixer, VolumeScalesEveryChannelAlike) {
    for (float volume : {1.0f, 0.5f, 0.25f, 0.0f}) {
        Mixer m;
        const AudioClipPtr clip = constant(1000, 0.6f);
        m.play(1, clip, volume, 1.0f, false);
        std::vector<float> out(200 * 2);
        m.mix(out.data(), 200, 2);
        // The expected level is read back from the clip, since 0.6 itself is not exactly what
        // sixteen bits hold. The 400 floats are 200 interleaved stereo frames.
        for (std::size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], clip->sample(0) * volume) << "volume " << volume;
    }
}

TEST(Mixer, PitchChangesHowLongAClipLasts) {
    struct Case { float pitch; int frames; } cases[] = {{1.0f, 1000}, {2.0f, 500}, {0.5f, 2000}, {4.0f, 250}};
    for (const Case& c : cases) {
        Mixer m;
        m.play(1, constant(1000, 0.5f), 1.0f, c.pitch, false);
        // 4000 frames outlast even the slowest case, 1000 / 0.5 = 2000, so each voice reaches its
        // end inside this one mix and must then be released without a stop.
        EXPECT_EQ(soundingFrames(mono(m, 4000)), c.frames) << "pitch " << c.pitch;
        EXPECT_EQ(m.activeVoices(), 0);
    }
}

TEST(Mixer, SlowPitchInterpolatesBetweenSamples) {
    Mixer m;
    m.play(1, clipOf({0.0f, 0.4f, 0.2f}), 1.0f, 0.5f, false);
    const std::vector<float> out = mono(m, 8);
    // At half pitch frame i reads position i / 2: frame 3 lies between 0.4 and 0.2, giving 0.3.
    // Frame 5 is past the last sample and blends it towards silence, giving 0.1.
    const float want[] = {0.0f, 0.2f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f, 0.0f};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[static_cast<std::size_t>(i)], want[i], 2.0f / AudioClip::kFullScale) << "frame " << i;
}

TEST(Mixer, LoopWrapsWithoutAGap) {
    const AudioClipPtr clip = ramp(100);
    Mixer m;
    m.play(1, clip, 1.0f, 1.0f, true);
    // Ten and a half passes over the 100 samples, so the seam is crossed ten times and the voice
    // is left in mid-clip.
    const std::vector<float> out = mono(m, 1050);
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], clip->sample(i % 100)) << "frame " << i;
    EXPECT_TRUE(m.isPlaying(1));
}

// A packed clip plays from one unpacked block at a time: it must sound exactly as the same
// clip held plainly, across block edges and the loop's seam, at any pitch.
TEST(Mixer, PackedClipsSoundAsPlainOnes) {
    // Three full blocks and a partial one, so the short last block is covered as well.
    const std::size_t n = 3 * PackedSamples::kBlock + 123;
    std::vector<float> wave(n);
    for (std::size_t i = 0; i < n; ++i) wave[i] = 0.6f * std::sin(static_cast<float>(i) * 0.013f) + 0.2f * std::sin(static_cast<float>(i) * 0.31f);
    auto plain = std::make_shared<AudioClip>();
    plain->assign(wave);
    // Copied from the plain clip after its conversion to sixteen bits, so both start from
    // identical samples and the frames can be compared exactly.
    auto packed = std::make_shared<AudioClip>(*plain);
    packed->pack();
    ASSERT_TRUE(packed->samples.empty());
    ASSERT_EQ(packed->frames(), n);
    for (const float pitch : {1.0f, 0.37f, 1.9f, 8.0f})
        for (const bool loop : {false, true}) {
            SCOPED_TRACE(testing::Message() << "pitch " << pitch << (loop ? ", looping" : ""));
            Mixer a, b;
            a.play(1, plain, 0.8f, pitch, loop);
            b.play(1, packed, 0.8f, pitch, loop);
            // Odd-sized periods, so that block edges fall anywhere within one.
            for (int period = 0; period < 40; ++period) {
                const int frames = 333 + 97 * (period % 5);
                const auto x = mono(a, frames), y = mono(b, frames);
                for (int i = 0; i < frames; ++i) ASSERT_EQ(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)]) << "period " << period << " frame " << i;
            }
        }
}

TEST(Mixer, MasterVolumeZeroSilences) {
    Mixer m;
    m.setMasterVolume(0.0f);
    m.play(1, constant(2000, 0.5f), 1.0f, 1.0f, true);
    EXPECT_EQ(soundingFrames(mono(m, 500)), 0);

    // Turned down while sounding, it glides out within the fade length and then stays silent.
    Mixer live;
    live.play(1, constant(2000, 0.5f), 1.0f, 1.0f, true);
    // Lets the voice sound at full level first; the silent start above has no level to glide down
    // from.
    mono(live, 100);
    live.setMasterVolume(0.0f);
    EXPECT_LE(soundingFrames(mono(live, 1000)), Mixer::kFadeFrames);
}

TEST(Mixer, LoudSumIsLimitedSmoothly) {
    // Returns the first mixed frame of several equal voices, each under its own key. Unlimited,
    // the sums would be 2 × 0.45 = 0.9 and 4 × 0.9 = 3.6.
    auto sum = [](int voices, float level) {
        Mixer m;
        for (int k = 1; k <= voices; ++k) m.play(static_cast<Mixer::VoiceKey>(k), constant(100, level), 1.0f, 1.0f, false);
        return mono(m, 1)[0];
    };
    const float bent = sum(2, 0.45f), pile = sum(4, 0.9f);
    EXPECT_LT(bent, 0.9f);  // above the knee: bent down...
    EXPECT_GT(bent, 0.8f);  // ...but not flattened
    EXPECT_GT(pile, bent);
    EXPECT_LE(pile, 1.0f);
}

// ---- the bridge from the world's emitters -------------------------------------------------

class MixerSync : public ::testing::Test {
protected:
    test::TestWorld tw;
    Mixer mixer;
    // Long enough that no test here runs off its end, so a voice that falls silent was stopped.
    AudioClipPtr clip = ramp(44100);
    SoundEmitter* emitter = nullptr;
    GameObject* go = nullptr;

    void SetUp() override {
        go = tw.world.create("speaker");
        emitter = go->addComponent<SoundEmitter>();
        emitter->clip = clip;
    }
};

TEST_F(MixerSync, PlayStartsAndReplayRestartsFromTheTop) {
    mixer.sync(tw.world);
    EXPECT_EQ(soundingFrames(mono(mixer, 64)), 0) << "nothing plays before play()";

    emitter->play();
    mixer.sync(tw.world);
    std::vector<float> out = mono(mixer, 1000);
    EXPECT_FLOAT_EQ(out[0], clip->sample(0));
    EXPECT_FLOAT_EQ(out[999], clip->sample(999));

    emitter->play();
    mixer.sync(tw.world);
    out = mono(mixer, 1000);
    // The old voice fades out over the first frames; after that only the restarted one sounds.
    EXPECT_FLOAT_EQ(out[600], clip->sample(600));

    mixer.sync(tw.world);  // no new play(): the voice just runs on
    // The last block ended at sample 999, so the next frame is sample 1000; a sync that wrongly
    // restarted the voice would give sample 0.
    EXPECT_FLOAT_EQ(mono(mixer, 1)[0], clip->sample(1000));
}

TEST_F(MixerSync, VoiceFollowsVolumeAndMasterVolume) {
    emitter->play();
    emitter->loop = true;
    mixer.sync(tw.world);
    mono(mixer, 100);
    emitter->volume = 0.5f;
    tw.world.masterVolume = 0.5f;
    mixer.sync(tw.world);
    const std::vector<float> out = mono(mixer, 1000);
    // 100 + 999 = 1099 frames have gone by, and the two halves multiply to 0.25. Only the last
    // frame is checked, which leaves the gain time to settle.
    EXPECT_FLOAT_EQ(out[999], clip->sample(1099) * 0.25f);
}

TEST_F(MixerSync, VoiceStopsWhenTheEmitterGoesAway) {
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"stop", [this] { emitter->stop(); }},
        {"deactivate", [this] { go->setActive(false); }},
        {"disable", [this] { emitter->setEnabled(false); }},
        {"destroy", [this] { tw.world.destroy(go); tw.frames(1); }},
    };
    // "destroy" comes last: the object is gone afterwards.
    for (const auto& [name, silence] : ways) {
        emitter->loop = true;
        emitter->play();
        mixer.sync(tw.world);
        ASSERT_GT(soundingFrames(mono(mixer, 100)), 0) << name;
        silence();
        mixer.sync(tw.world);
        EXPECT_LE(soundingFrames(mono(mixer, 1000)), Mixer::kFadeFrames) << name;
        // The fade has been mixed out by now, so after this sync no voice may be left over.
        mixer.sync(tw.world);
        EXPECT_EQ(mixer.activeVoices(), 0) << name;
        // Leaves before the lines below, which would reach through pointers to the destroyed
        // object.
        if (std::string_view(name) == "destroy") break;
        // Undoes deactivate and disable, so that the next way starts from an emitter able to play.
        go->setActive(true);
        emitter->setEnabled(true);
    }
}

TEST_F(MixerSync, PlayOnAwakeStartsOnFirstActivationOnly) {
    GameObject* music = tw.world.create("music");
    // Inactive while it is set up, so the clip and playOnAwake are in place before the first
    // activation acts on them.
    music->setActive(false);
    auto* e = music->addComponent<SoundEmitter>();
    e->clip = clip;
    e->loop = true;
    e->playOnAwake = true;
    EXPECT_EQ(e->playCount(), 0u);
    music->setActive(true);
    EXPECT_EQ(e->playCount(), 1u);
    mixer.sync(tw.world);
    EXPECT_GT(soundingFrames(mono(mixer, 100)), 0);
    music->setActive(false);
    music->setActive(true);
    EXPECT_EQ(e->playCount(), 1u);
    // Switching the object off ended the looping sound, and switching it on again does not bring
    // it back.
    EXPECT_FALSE(e->isPlaying());
}

TEST_F(MixerSync, EmitterIsPlayingByRealTimeAndPitch) {
    emitter->clip = constant(AudioClip::kSampleRate, 0.1f);  // one second
    emitter->pitch = 2.0f;
    emitter->play();
    // One second of samples at pitch 2 lasts 0.5 s: still playing at 0.4 s, over at 0.6 s. The
    // mixer is never synced here, so the answer comes from the emitter and the world's clock
    // alone.
    tw.seconds(0.4);
    EXPECT_TRUE(emitter->isPlaying());
    tw.seconds(0.2);
    EXPECT_FALSE(emitter->isPlaying());
    emitter->loop = true;
    emitter->play();
    // Six times the length of one pass: a looping emitter has no end of its own and plays until
    // stop().
    tw.seconds(3.0);
    EXPECT_TRUE(emitter->isPlaying());
    emitter->stop();
    EXPECT_FALSE(emitter->isPlaying());
}
