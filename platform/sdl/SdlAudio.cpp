#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/sdl/Mixer.h"

namespace sr {

namespace {

void SDLCALL pull(void* userdata, Uint8* stream, int bytes) {
    const int channels = 2;
    const int frames = bytes / static_cast<int>(sizeof(float) * channels);
    static_cast<Mixer*>(userdata)->mix(reinterpret_cast<float*>(stream), frames, channels);
}

// Sound libraries below SDL (ALSA above all) print a screenful of their own errors when
// there is no sound card. Those go nowhere while the device opens; our one notice says it.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

bool SdlAudio::open() {
    if (device_) return true;
    if (!mixer_) mixer_ = std::make_unique<Mixer>();
    SDL_AudioSpec want{};
    want.freq = Mixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 12 ms: short enough that a bomb sounds with its flash
    want.callback = pull;
    want.userdata = mixer_.get();
    {
        QuietStderr quiet;
        if (!subsystem_) subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the device really runs at.
        if (subsystem_) device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (!device_) {
        // The subsystem stays up until the end: quitting it waits for SDL's device watcher to
        // wake from its first sleep, which held the first frame back by 100-130 ms on every
        // machine without a sound card.
        std::fprintf(stderr, "skyrain: no audio device (%s); playing silent\n", SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::update(World& world) {
    if (device_ && mixer_) mixer_->sync(world);
}

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace sr
