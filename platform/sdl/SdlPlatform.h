#pragma once
// The desktop platform: an SDL2 window with an OpenGL 3.3 core context. Each frame it pumps
// SDL events into the world's input (through SdlInput), lets the UI system handle pointers,
// then draws the scene and the UI, swaps, and feeds the audio mixer (SdlAudio). F11 toggles
// fullscreen. The scene is drawn into an offscreen framebuffer that is copied to the window,
// so the last frame stays readable for screenshots.
//
// This header stays free of SDL and GL types: the app, tests and benchmarks include it
// without seeing the platform's libraries.
#include <memory>
#include <string>
#include <vector>

#include "core/Quality.h"

#include "core/Platform.h"

namespace sr {

struct WindowOptions {
    int width = 1280;          ///< window size in screen coordinates
    int height = 720;
    bool fullscreen = false;   ///< desktop-sized borderless fullscreen
    bool vsync = true;
    bool resizable = true;
    bool hidden = false;       ///< no window on screen (rendering and screenshots still work)
    /// Keep each frame readable for screenshot() and capture() (an offscreen target copied
    /// to the window). Off, frames are drawn straight into the window and cannot be read back.
    bool keepFrame = true;
    int msaa = -1;             ///< samples per pixel; -1 picks 4 on a GPU, none on a software rasteriser
    float fixedFrameSeconds = 0.0f;  ///< > 0: every frame stands for this much time (tests, recordings)
    int qualityLevel = kDefaultQualityLevel;  ///< the level the game starts at (sizes a software rasteriser's threads)
    std::string title = "skyrain";
};

/// Parses "WxH" (e.g. "1280x720") into a size; false (and nothing written) otherwise.
bool parseWindowSize(const std::string& text, int& width, int& height);

/// Counters of the last drawn frame.
struct FrameStats {
    int drawCalls = 0;        ///< scene draw calls
    int uiDrawCalls = 0;
    int meshInstances = 0;    ///< mesh renderers drawn
    int culled = 0;           ///< mesh renderers skipped (outside the view or beyond the far clip)
    long long triangles = 0;
    int particles = 0;
    double submitMs = 0.0;    ///< CPU time building and issuing the scene's GL calls
    double uiMs = 0.0;        ///< CPU time of the UI drawing
};

class SdlPlatform final : public Platform {
public:
    explicit SdlPlatform(WindowOptions options = {});
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    /// True when a video display can be opened (X11 or Wayland reachable; SDL's offscreen
    /// driver only when SDL_VIDEODRIVER names it). Connects to the display; when there is
    /// one, the connection stays for the next open(). `qualityLevel` is the level the game
    /// starts at, as in WindowOptions.
    static bool displayAvailable(int qualityLevel = kDefaultQualityLevel);
    /// Shows a message box with an OK button (no window needed); false when there is no
    /// display to show it on. For the reasons the game cannot start.
    static bool showErrorBox(const std::string& title, const std::string& message);

    /// Opens the window, the GL context, the renderers and the audio device. False (with a
    /// one-line reason in `error`) when there is no display or no OpenGL 3.3; a missing audio
    /// device only means silence. Touches no world and no settings (those are read when the
    /// platform is made), so a scene may be built on another thread meanwhile.
    bool open(std::string* error = nullptr);
    /// After open(), while something else makes the first frame wait: compiles one more of
    /// the renderer's programs. False when none is left.
    bool buildNextProgram();
    bool isOpen() const;
    /// Closes the window, the GL context and the renderers now (the driver writes its shader
    /// cache as it goes); the sound device stays until the platform itself goes, since
    /// closing it waits out the audio thread. For a process about to end. Frames after it
    /// draw nothing.
    void closeWindow();

    bool beginFrame(World& world) override;
    float frameSeconds() override;
    void endFrame(World& world) override;
    /// Writes the last drawn frame (scene and UI, at drawable resolution) as a PNG.
    bool screenshot(const std::string& path) override;
    /// The last drawn frame as tightly packed RGB rows, top row first; false before the
    /// first frame.
    bool capture(std::vector<unsigned char>& rgb, int& width, int& height) const;

    void setFullscreen(bool on);
    bool fullscreen() const;
    int windowWidth() const;
    int windowHeight() const;
    /// Framebuffer size in pixels (larger than the window on high-DPI displays).
    int drawableWidth() const;
    int drawableHeight() const;
    const FrameStats& stats() const;
    /// The GL_RENDERER string, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    std::string rendererName() const;
    /// Benchmark baseline: the scene drawn with one trivial shader (same geometry and calls).
    void setFlatShading(bool on);
    /// Compiles every scene program now (see Renderer::buildAllPrograms); false, with the
    /// driver's log in `error`, when one does not build or the window is not open.
    bool buildAllPrograms(std::string& error);
    /// Scene pixels of the last frame (below the drawable size when the quality level
    /// renders the scene at a lower scale; the HUD is always drawn at full size).
    int sceneWidth() const;
    int sceneHeight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sr
