#pragma once
// A world for tests: steps whole frames of a fixed length, as the headless platform does.
#include "core/World.h"

namespace sr::test {

struct TestWorld {
    World world;
    float frameSeconds = 1.0f / 60.0f;

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(frameSeconds);
    }
    /// Runs frames until `seconds` of real time have passed.
    void seconds(double s) { frames(static_cast<int>(s / frameSeconds + 0.5)); }
};

}  // namespace sr::test
