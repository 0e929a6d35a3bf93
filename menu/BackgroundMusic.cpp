#include "menu/BackgroundMusic.h"

#include "core/Audio.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/World.h"

void BackgroundMusic::awake() {
    if (BackgroundMusic* other = instance.get(); other && other != this) {
        // Renamed as well, so that a look-up by name during the rest of this frame finds the
        // player that stays.
        gameObject().setName("BackgroundMusicAllScene (duplicate)");
        if (auto* e = gameObject().getComponent<sr::SoundEmitter>()) {
            e->playOnAwake = false;
            e->stop();
        }
        world().destroy(&gameObject());
        return;
    }
    instance = this;
    world().dontDestroyOnLoad(&gameObject());
}

void BackgroundMusic::onEnable() {
    if (instance.get() != this) return;  // a duplicate on its way out sets nothing
    SetAudioVolume();
}

void BackgroundMusic::onDestroy() {
    if (instance.get() == this) instance.reset();
}

void BackgroundMusic::SetAudioVolume() {
    if (auto* e = gameObject().getComponent<sr::SoundEmitter>()) e->volume = sr::Prefs::getFloat("Music", 0.0f);
}
