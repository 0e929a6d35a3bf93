#pragma once
// The desktop sound output: opens an SDL audio device (44100 Hz, stereo, float, a short
// buffer) whose callback pulls from the game's Mixer, and mirrors the world's sound
// emitters into the mixer once per frame. Without a device the game runs silent.
#include <cstdint>
#include <memory>

#include "platform/sdl/Mixer.h"

namespace sr {

class World;

class SdlAudio {
public:
    /// Opens the device and starts playback; false (after one notice on stderr) when there
    /// is no audio device, in which case update() does nothing.
    bool open();
    /// Hands this frame's emitter state to the mixer. Main thread, once per frame.
    void update(World& world);
    ~SdlAudio();

private:
    std::unique_ptr<Mixer> mixer_;
    std::uint32_t device_ = 0;
    bool subsystem_ = false;
};

}  // namespace sr
