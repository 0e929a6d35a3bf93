#include "core/Audio.h"

#include "core/GameObject.h"
#include "core/World.h"

namespace sr {

void SoundEmitter::play() {
    // Counted even while the emitter is not live (a behaviour's awake may run before its
    // sibling emitter joins the world): the mixer picks up a playing emitter when it registers.
    playing_ = true;
    ++playCount_;
    playStart_ = world().clock().realtime;
}

void SoundEmitter::stop() { playing_ = false; }

bool SoundEmitter::isPlaying() const {
    if (!playing_ || !clip || clip->frames() == 0) return false;
    if (loop || pitch <= 0.0f) return true;  // pitch 0 holds the sound where it is
    const double length = static_cast<double>(clip->seconds()) / static_cast<double>(pitch);
    return world().clock().realtime - playStart_ < length;
}

void SoundEmitter::onActivated() {
    world().registerLive(this);
    if (playOnAwake && playCount_ == 0) play();
}

void SoundEmitter::onDeactivated() {
    // A switched-off object falls silent; switching it on again does not resume the sound.
    playing_ = false;
    world().unregisterLive(this);
}

}  // namespace sr
