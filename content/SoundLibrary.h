#pragma once
// Every sound of the game and the background music, generated once and looked up by name.
// One-shots are normalised to a peak of 0.8 with short fades at both ends; the engine sound
// and the music are seamless loops.
#include <memory>
#include <mutex>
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
        /// each clip made when clip() first asks for it: for a page, which has no thread to
        /// make them on beside its first frames (the menu asks for its two a frame apart)
        OnDemand,
    };

    /// Builds every clip, the music included; the result is the same on every run.
    SoundLibrary();
    /// With `cached` (and the content cache on), clips are read back from the cache when it
    /// holds them and stored there when it does not; clips a run may never play (the music,
    /// which a battle opened directly never plays: 5.6 MB) then stay out of memory until clip()
    /// first asks for them, read back from their own cache entries, or made anew should an
    /// entry be gone by then.
    SoundLibrary(Mode mode, bool cached);
    /// One library for the whole program run, built on first use; scenes that load again
    /// share it instead of generating everything anew. Thread-safe; a caller on another
    /// thread waits for the one building it.
    static const SoundLibrary& shared();
    /// Picks what shared() builds; takes effect only before its first call.
    static void setSharedMode(Mode mode);

    /// The clip of that name, or an empty pointer when there is none. A clip kept out of
    /// memory is loaded by the first call that asks for it (others asking meanwhile wait).
    const AudioClipPtr& clip(std::string_view name) const;
    /// Every clip name, in table order.
    const std::vector<std::string>& names() const { return names_; }
    /// Name of the clip for battle sound slot 0..9 (bomb, missile, bullet, vehicle, building,
    /// warning, victory, defeat, button, pickup); empty outside that range.
    static std::string_view slotClip(int slot);

private:
    void loadOnDemand(std::size_t index) const;
    std::vector<std::string> names_;
    // Filled at construction, except the entries of clips kept out of memory: those are set
    // once, under their flag, by the first clip() that asks.
    mutable std::vector<AudioClipPtr> clips_;
    std::unique_ptr<std::once_flag[]> loaded_;
    std::vector<bool> onDemand_;
    bool madeWhenAsked_ = false;  // Mode::OnDemand: a clip is made, not read back, when asked for
};

}  // namespace sr::content
