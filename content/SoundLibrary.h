#pragma once
// Every sound of the game and the background music, generated once and looked up by name.
// One-shots are normalised to a peak of 0.8 with short fades at both ends; the engine sound
// and the music are seamless loops.
#include <string>
#include <string_view>
#include <vector>

#include "core/AudioClip.h"

namespace sr::content {

class SoundLibrary {
public:
    /// Number of the battle manager's sound slots that slotClip() names.
    static constexpr int kSlotCount = 10;

    /// How shared() fills its clips.
    enum class Mode {
        Synthesise,  ///< generate every clip (or read it back from the content cache)
        Silent,      ///< names only, no samples: for runs that play nothing (headless)
    };

    /// Builds every clip, the music included; the result is the same on every run.
    SoundLibrary();
    /// One library for the whole program run, built on first use; scenes that load again
    /// share it instead of generating everything anew. Thread-safe; a caller on another
    /// thread waits for the one building it.
    static const SoundLibrary& shared();
    /// Picks what shared() builds; takes effect only before its first call.
    static void setSharedMode(Mode mode);

    /// The clip of that name, or an empty pointer when there is none.
    const AudioClipPtr& clip(std::string_view name) const;
    /// Every clip name, in table order.
    const std::vector<std::string>& names() const { return names_; }
    /// Name of the clip for battle sound slot 0..9 (bomb, missile, bullet, vehicle, building,
    /// warning, victory, defeat, button, pickup); empty outside that range.
    static std::string_view slotClip(int slot);

private:
    SoundLibrary(Mode mode, bool cached);
    std::vector<std::string> names_;
    std::vector<AudioClipPtr> clips_;
};

}  // namespace sr::content
