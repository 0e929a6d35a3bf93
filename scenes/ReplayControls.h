#pragma once
// The controls of a replay watched in a window, built into the viewer's controls world: a
// bar along the bottom with the timeline (a mark where each battle begins), the time, pause,
// the speed, the camera, SAVE and EXIT, a line for the viewer's messages, and the keys and
// pad buttons that do the same (Space / A pause, the arrows / d-pad seek and change speed,
// C / Y the camera, S / X save, Escape / B leave). A drag on the open screen turns the
// orbiting camera.
#include "core/World.h"
#include "replay/Viewer.h"

namespace sr::scenes {

void buildReplayControls(World& world, replay::Viewer& viewer);

}  // namespace sr::scenes
