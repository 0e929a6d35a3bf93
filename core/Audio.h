#pragma once
// Sound emitters as the game sees them. The platform's mixer (or a recording sink in tests)
// reads the world's registry of emitters every frame: a new play() restarts the emitter's
// voice from the beginning. Emitters are not positional; the world's masterVolume scales all.
#include "core/AudioClip.h"
#include "core/Component.h"

namespace sr {

class SoundEmitter final : public Component {
public:
    AudioClipPtr clip;
    float volume = 1.0f;   ///< 0..1
    float pitch = 1.0f;    ///< playback speed factor (> 0)
    bool loop = false;
    bool playOnAwake = false;

    /// Plays the clip from its start (restarting it if it is playing).
    void play();
    void stop();
    /// Playing and, unless looping, not yet past the clip's end (in real time, by pitch).
    bool isPlaying() const;
    /// Counts play() calls: a mixer restarts its voice whenever this changes.
    unsigned playCount() const { return playCount_; }
    /// Real time of the latest play().
    double playStartTime() const { return playStart_; }

protected:
    void onActivated() override;
    void onDeactivated() override;

private:
    bool playing_ = false;
    unsigned playCount_ = 0;
    double playStart_ = 0.0;
};

}  // namespace sr
