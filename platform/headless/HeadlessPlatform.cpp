/*
 * Runs frames with no output: opens the input frame, sets the fixed screen size before input is
 * processed, and returns false once quitting is requested.
 */
#include "platform/headless/HeadlessPlatform.h"

#include "core/App.h"
#include "core/UI.h"
#include "core/World.h"

namespace sr {

bool HeadlessPlatform::beginFrame(World& world) {
    world.drawn = false;  // nothing here ever draws it
    Input& in = world.input();
    in.beginFrame();
    in.setScreenSize(width_, height_);
    world.processInput();
    return !App::quitRequested();
}

void HeadlessPlatform::endFrame(World&) {}

}  // namespace sr
