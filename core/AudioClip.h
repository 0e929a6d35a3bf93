#pragma once
// A mono sound made by the game's content code, as float samples in -1..1.
#include <memory>
#include <string>
#include <vector>

namespace sr {

struct AudioClip {
    static constexpr int kSampleRate = 44100;  ///< every clip and the mixer use this rate

    std::string name;
    std::vector<float> samples;  ///< mono, kSampleRate per second
    float seconds() const { return static_cast<float>(samples.size()) / kSampleRate; }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

} // namespace sr
