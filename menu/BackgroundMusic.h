#pragma once
// The background music player, on the object named "BackgroundMusicAllScene" that also carries
// the music's sound emitter. The first one created survives every later scene load; copies
// that come with a later load of a scene holding it remove themselves at once, so the music
// plays on without a restart and there is only ever one player. Its volume is the "Music"
// preference.
#include "core/Behaviour.h"
#include "core/Handle.h"

class BackgroundMusic final : public sr::Behaviour {
public:
    /// The surviving player, or nothing before the first one is created (or after it is gone).
    static BackgroundMusic* Instance() { return instance.get(); }

    void awake() override;
    void onEnable() override;
    void onDestroy() override;
    /// The emitter's volume := "Music" (0 when never stored).
    void SetAudioVolume();
    /// The surviving player's handle, to be put back as it was after a replay's world came
    /// and went beside the game's.
    static sr::Ref<BackgroundMusic> survivor() { return instance; }
    static void setSurvivor(sr::Ref<BackgroundMusic> music) { instance = music; }

private:
    static inline sr::Ref<BackgroundMusic> instance;
};
