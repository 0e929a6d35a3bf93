#pragma once
// The null platform: no window, no sound, a fixed frame time. Tests, simulations and
// benchmarks run the same world code as the game through it, and since real time advances
// by the fixed frame time too, a run with the same seed and inputs repeats exactly.
#include "core/Platform.h"

namespace sr {

class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(float frameSeconds = 1.0f / 60.0f, int width = 1280, int height = 720)
        : frameSeconds_(frameSeconds), width_(width), height_(height) {}
    bool beginFrame(World& world) override;
    float frameSeconds() override { return frameSeconds_; }
    void endFrame(World& world) override;

private:
    float frameSeconds_;
    int width_;
    int height_;
};

}  // namespace sr
