#pragma once
// What runs the world on a machine: the headless platform (fixed frame time, no window, no
// sound) and the SDL/OpenGL one implement this. The app's loop is
//   while (platform.beginFrame(world)) { world.frame(platform.frameSeconds()); platform.endFrame(world); }
#include <string>

namespace sr {

class World;

class Platform {
public:
    virtual ~Platform() = default;
    /// Reads input for the next frame into world.input() and runs world.processInput();
    /// false when the app should quit.
    virtual bool beginFrame(World& world) = 0;
    /// Real seconds the coming frame stands for.
    virtual float frameSeconds() = 0;
    /// Draws the world and its UI, feeds the audio device.
    virtual void endFrame(World& world) = 0;
    /// Writes what was drawn last to a PNG file; false when this platform draws nothing.
    virtual bool screenshot(const std::string& /*path*/) { return false; }
};

}  // namespace sr
