/*
 * Finishing steps for generated samples, both working in place on the caller's buffer.
 */
#include "content/Synth.h"

#include <algorithm>

namespace sr::content::synth {

void normalize(std::vector<float>& s, float peak) {
    float m = 0.0f;
    for (float v : s) m = std::max(m, std::fabs(v));
    // An empty or all but silent buffer returns unscaled, so the division below never meets a zero
    // peak.
    if (m < 1e-9f) return;
    const float g = peak / m;
    for (float& v : s) v *= g;
}

void fadeEdges(std::vector<float>& s, float inSeconds, float outSeconds) {
    const auto n = static_cast<int>(s.size());
    const int in = std::min(n, samples(inSeconds));
    const int out = std::min(n, samples(outSeconds));
    for (int i = 0; i < in; ++i) s[static_cast<std::size_t>(i)] *= static_cast<float>(i) / static_cast<float>(in);
    for (int i = 0; i < out; ++i) {
        // Counts back from the last sample, which becomes exactly 0.
        s[static_cast<std::size_t>(n - 1 - i)] *= static_cast<float>(i) / static_cast<float>(out);
    }
}

}  // namespace sr::content::synth
