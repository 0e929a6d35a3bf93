#pragma once
// Keeps the battle's look on the current level's (LevelLook): the sky, the haze and the cloud
// layer on the main camera, the sun (its direction, colour and the ambient light) on the
// light it sits beside, the ground's palette, the water, the trees and the cloud puffs. When
// the level changes (the next level, rebuilt in place) the look turns to the new one over a
// couple of seconds. Reads the preference "Level"; changes only what is drawn.
#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Render.h"
#include "scenes/LevelLook.h"

namespace sr::scenes {

class Atmosphere final : public Behaviour {
public:
    /// The shared materials it recolours; any may be empty.
    MaterialPtr terrain, water, scenery;
    /// Seconds of real time a change of level takes to show.
    float blendSeconds = 2.5f;

    void start() override;
    void update() override;

    /// The look shown now.
    const LevelLook& shown() const { return shown_; }

private:
    void apply();
    int level_ = 0;
    LevelLook from_, to_, shown_;
    float blend_ = 1.0f;
    ObjectRef clouds_;
};

}  // namespace sr::scenes
