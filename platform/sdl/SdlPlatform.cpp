#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <ctime>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/App.h"
#include "core/Settings.h"
#include "core/Quality.h"
#include "core/Files.h"
#include "core/UI.h"
#include "core/World.h"
#include "platform/gl/Renderer.h"
#include "platform/gl/Shaders.h"
#include "platform/gl/UiRenderer.h"
#include "platform/sdl/IdlePacer.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/PageBridge.h"
#include "platform/sdl/SdlInput.h"

namespace sr {

bool parseWindowSize(const std::string& text, int& width, int& height) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3) return false;
    if ((x != 'x' && x != 'X') || w < 160 || h < 120 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

namespace {

// Offscreen colour + depth target. With multisampling the scene renders into `msaaFbo`
// and is resolved into `fbo`, which is what the window and screenshots read. The colour of
// `fbo` is a texture, so that a scene drawn below the window's size can be drawn onto it.
struct SceneTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    int width = 0, height = 0, samples = 0;

    void release() {
        GLuint fbos[] = {fbo, msaaFbo};
        glDeleteFramebuffers(2, fbos);
        glDeleteTextures(1, &color);
        GLuint rbs[] = {depth, msaaColor, msaaDepth};
        glDeleteRenderbuffers(3, rbs);
        *this = SceneTarget{};
    }

    static void attach(GLuint& fbo, GLuint& color, GLuint& depth, int w, int h, int samples) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        if (samples > 0) {
            glGenRenderbuffers(1, &color);
            glBindRenderbuffer(GL_RENDERBUFFER, color);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        } else {
            glGenTextures(1, &color);
            glBindTexture(GL_TEXTURE_2D, color);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindTexture(GL_TEXTURE_2D, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        }
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        if (samples > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }

    bool ensure(int w, int h, int wantSamples) {
        if (fbo && w == width && h == height && wantSamples == samples) return true;
        release();
        width = w;
        height = h;
        samples = wantSamples;
        attach(fbo, color, depth, w, h, 0);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (ok && samples > 0) {
            attach(msaaFbo, msaaColor, msaaDepth, w, h, samples);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                // No multisampling then; a plain target still draws everything.
                GLuint f = msaaFbo;
                glDeleteFramebuffers(1, &f);
                GLuint rbs[] = {msaaColor, msaaDepth};
                glDeleteRenderbuffers(2, rbs);
                msaaFbo = msaaColor = msaaDepth = 0;
                samples = 0;
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return ok;
    }

    GLuint drawTarget() const { return msaaFbo ? msaaFbo : fbo; }
};

// Stretches a scene drawn below the window's size over the window, with a linear filter.
// On a software rasteriser a linear blit costs about 6 ns a window pixel, as much as a
// third of the lowest quality's frame; a textured rectangle that only reads its texture
// draws the same picture for about an eighth less. Its one triangle covers the window and
// comes from the vertex numbers alone, so the vertex array it binds is empty.
struct ScaleUp {
    std::unique_ptr<gl::ShaderProgram> program;
    GLuint vao = 0;
    bool failed = false;

    /// Draws `texture` over the whole of the bound frame buffer's `w` × `h`; false when the
    /// program could not be built (the caller blits instead).
    bool draw(GLuint texture, int w, int h) {
        if (failed) return false;
        if (!program) {
            program = std::make_unique<gl::ShaderProgram>();
            std::string error;
            failed = !program->build(gl::scaleUpVertexSource(), gl::scaleUpFragmentSource(), error);
            if (failed) {
                std::fprintf(stderr, "skyrain: scale-up shader: %s\n", error.c_str());
                return false;
            }
            glGenVertexArrays(1, &vao);
            glUseProgram(program->id());
            glUniform1i(program->uniform("u_tex"), 0);
        }
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glUseProgram(program->id());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(vao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glUseProgram(0);
        glDepthMask(GL_TRUE);
        return true;
    }

    void release() {
        glDeleteVertexArrays(1, &vao);
        vao = 0;
        program.reset();
        failed = false;
    }
};

}  // namespace

struct SdlPlatform::Impl {
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlStarted = false;
    std::unique_ptr<gl::Renderer> renderer;
    std::unique_ptr<gl::UiRenderer> ui;
    SceneTarget target;
    ScaleUp scaleUp;
    SceneTarget scaled;  // the scene at the quality level's render scale, when below 1
    int sceneW = 0, sceneH = 0;
    int samples = 0;
    SdlInput input;
    SdlAudio audio;
    bool audioOpen = false;
    bool controllersStarted = false;
    bool begun = false;  ///< a frame has begun: controllers start with the second
    bool quit = false;
    bool fullscreen = false;
    SDL_Rect windowed{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720};  ///< the size to come back to
    bool drawn = false;
    bool windowDepth = false;  // the window's own framebuffer has a depth buffer to draw into

    // Without screenshots the frame goes straight to the window: a software rasteriser pays
    // a full-screen copy for the offscreen target (about a tenth of a frame). A scene drawn
    // below the window's size has a depth buffer of its own, so its scale-up and the HUD
    // need none from the window. A full-size scene on a window granted without depth bits,
    // or drawn with several samples, draws through the target.
    bool drawsDirect(bool scaledDown) const {
        return !options.keepFrame && (scaledDown || (samples == 0 && windowDepth));
    }
    /// The scene's pixels per window pixel on each axis at `quality`.
    float sceneScale(int quality) const {
        return std::clamp(qualityLevel(quality).renderScale * seen.renderScale, 0.25f, 1.0f);
    }
    int windowW = 0, windowH = 0, drawableW = 0, drawableH = 0;
    float dpi = 96.0f;
    Uint64 lastCounter = 0;
    bool timed = false;  // a frame was measured already: the first one spans the loading
    // The settings as last applied: a change in the settings panel is applied once, so that
    // the command line's choices hold until the player changes the setting itself.
    DisplaySettings seen;
    bool focused = true;
    bool minimised = false;
    // In a page: the WebGL context is lost (nothing is drawn until it comes back), and a
    // fullscreen request is on its way (the switch keeps the player's choice until it settles).
    bool graphicsLost = false;
    bool fullscreenPending = false;
    bool pagePolled = false;
    bool touchScreen = false;  // the page says so; a key pressed on it makes it a keyboard's
    bool keyUsed = false;
    int ratioCap = 0;  // device pixels per CSS pixel asked of a phone's page, 0 before the first ask
    // Paused or in the background the picture is drawn only when it changes (see IdlePacer).
    IdlePacer pacer;
    bool exposed = false;  // a window event this frame may have spoilt what is on screen
    Uint64 frameStart = 0;  // for the frame-rate cap
    float frameSeconds = 1.0f / 60.0f;
    FrameStats stats;
    std::string rendererName;

    void updateSizes() {
        SDL_GetWindowSize(window, &windowW, &windowH);
        SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
        windowW = std::max(windowW, 1);
        windowH = std::max(windowH, 1);
        drawableW = std::max(drawableW, 1);
        drawableH = std::max(drawableH, 1);
        float ddpi = 0, hdpi = 0, vdpi = 0;
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) == 0 && hdpi > 1.0f)
            dpi = hdpi * static_cast<float>(windowW) / static_cast<float>(drawableW);
        else
            dpi = 96.0f;
        // A page's pixels are the window's: its safe area needs no conversion.
        float safe[4];
        page::safeArea(safe);
        UIRect::setSafeArea(safe[0], safe[1], safe[2], safe[3]);
    }

    // A restored WebGL context holds none of what the old one had: the renderers, their
    // programs, the uploaded meshes and textures and the frame targets are made again from
    // the game's own copies, as at the start.
    bool rebuildGpu(std::string& why) {
        page::reenableExtensions();
        // The old objects died with the old context: their names are forgotten, not deleted
        // (the renderers' own deletes below go to names the new context does not know).
        target = SceneTarget{};
        scaled = SceneTarget{};
        scaleUp = ScaleUp{};
        renderer = std::make_unique<gl::Renderer>();
        if (!renderer->init(why)) return false;
        const float ratio = static_cast<float>(drawableW) / static_cast<float>(windowW);
        ui = std::make_unique<gl::UiRenderer>();
        return ui->init(ratio, why);
    }

    // A pad in the player's hands answers the game's blows; not while the window is away.
    void rumble(World& world) {
        const Input::RumbleRequest r = world.input().takeRumble();
        if (r.strength > 0.0f && focused && !minimised) input.rumble(r.strength, r.seconds);
    }

    // Frames that stand for the wall clock; fixed-time runs (benchmarks, recordings) draw
    // every frame they are asked for.
    bool paced() const {
#ifdef __EMSCRIPTEN__
        // The page's frames come from the browser, which pauses them itself when hidden.
        return false;
#else
        return options.fixedFrameSeconds <= 0.0f;
#endif
    }
    double seconds() const {
        return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    }

    // Sound mutes while the window is in the background or minimised.
    void feedAudio(World& world) {
        if (!audioOpen) return;
        const float volume = world.masterVolume;
        if (!focused || minimised) world.masterVolume = 0.0f;
        audio.update(world);
        world.masterVolume = volume;
    }

    // Holds the frame rate at the cap (the aircraft turns by a fixed step per frame, so the
    // same rate on every display gives the same feel). Fixed-time runs go as fast as they can.
    void capFrameRate() {
        const Uint64 freq = SDL_GetPerformanceFrequency();
#ifdef __EMSCRIPTEN__
        // A page cannot sleep: waiting here would spin and starve the browser. Its frames come
        // from requestAnimationFrame, and the app's browser loop skips ticks above the cap.
        (void)freq;
        frameStart = SDL_GetPerformanceCounter();
        return;
#endif
        if (seen.frameCap > 0 && options.fixedFrameSeconds <= 0.0f && frameStart != 0) {
            const Uint64 period = freq / static_cast<Uint64>(seen.frameCap);
            const Uint64 due = frameStart + period;
            Uint64 now = SDL_GetPerformanceCounter();
            if (now < due) {
                const Uint64 ms = (due - now) * 1000 / freq;
                if (ms > 1) SDL_Delay(static_cast<Uint32>(ms - 1));
                while ((now = SDL_GetPerformanceCounter()) < due) {
                }
            }
            // A frame that ran long starts the next period from now, rather than hurrying after.
            frameStart = now > due + period ? now : due;
            return;
        }
        frameStart = SDL_GetPerformanceCounter();
    }

    void close() {
        ui.reset();
        renderer.reset();
        if (context) {
            target.release();
            scaled.release();
            scaleUp.release();
            SDL_GL_DeleteContext(context);
            context = nullptr;
        }
        if (window) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
        if (controllersStarted) {
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
            controllersStarted = false;
        }
        if (sdlStarted) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            sdlStarted = false;
        }
    }
};

SdlPlatform::SdlPlatform(WindowOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    // Read here, not in open(): the app builds its scene on a worker while open() runs, and
    // the settings' store is not shared between threads.
    impl_->seen = Settings::display();
}

SdlPlatform::~SdlPlatform() { impl_->close(); }

void SdlPlatform::closeWindow() { impl_->close(); }

namespace {

constexpr int kTopQuality = static_cast<int>(kQualityLevels.size()) - 1;

// Without X11 or Wayland, SDL falls back to drivers that draw nowhere a player could see.
// They count as a display only when asked for by name (SDL_VIDEODRIVER=offscreen).
bool onScreenVideo() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string d = driver;
    if (d != "offscreen" && d != "dummy") return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked && d == asked;
}

// Mesa's software rasteriser starts one shading thread per core. Past about six the frame
// gets hardly faster (the tiles' memory traffic and the hand-over between threads grow
// instead) while the CPU time of all threads keeps climbing: the level-12 battle at
// 1280 x 720 on 15 cores takes 9.0 ms a frame for 44 ms of CPU with 6 threads, 8.6 ms for
// 47 ms with 8, and 77-126 ms of CPU with 15. The lower quality levels shade so few pixels
// that three or four threads keep their frame well inside 60 Hz (Low: 7.7 ms with 3) for
// 10-20 % less CPU than six. The setting is read when the driver starts, so it goes in
// before the first window, for the level the game starts at; a value the player set is
// kept, and hardware drivers ignore it.
void limitSoftwareRasteriserThreads(int quality) {
#ifndef __EMSCRIPTEN__
    const unsigned useful = quality <= 0 ? 3u : quality == 1 ? 4u : 6u;
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores > useful) setenv("LP_NUM_THREADS", std::to_string(useful).c_str(), 0);
#else
    (void)quality;
#endif
}

// A display found by displayAvailable() stays connected for the open() that usually follows:
// connecting to an X server again (atoms, input method, extensions) costs tens of ms of the
// start. open() takes this reference over.
bool gVideoHeld = false;

}  // namespace

bool SdlPlatform::displayAvailable(int qualityLevel) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return SDL_GetNumVideoDisplays() > 0 && onScreenVideo();
    limitSoftwareRasteriserThreads(qualityLevel);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool ok = SDL_GetNumVideoDisplays() > 0 && onScreenVideo();
    if (ok) gVideoHeld = true;
    else SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

bool SdlPlatform::buildNextProgram() { return isOpen() && impl_->renderer->buildNextProgram(impl_->options.qualityLevel); }

bool SdlPlatform::isOpen() const { return impl_->window != nullptr && impl_->renderer != nullptr; }

bool SdlPlatform::open(std::string* error) {
    Impl& m = *impl_;
    if (isOpen()) return true;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        m.close();
        return false;
    };
    limitSoftwareRasteriserThreads(m.options.qualityLevel);
    // The fonts take some 30 ms to bake and need no GL: they bake while the window and the
    // context open. Baked for one screen pixel per window pixel, as X11 windows have; a
    // display of finer pixels bakes again in init().
    m.ui = std::make_unique<gl::UiRenderer>();
    m.ui->prebakeFonts(1.0f);
    // Game controllers start after the first frame (see beginFrame): looking for them reads
    // the system's device lists, and the first frame has no use for them.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("no display available (") + SDL_GetError() + ")");
    m.sdlStarted = true;
    if (gVideoHeld) {
        // Only drops the count to the one just taken: the connection stays.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        gVideoHeld = false;
    }
    App::startupMark("sdl video");
    if (!onScreenVideo()) return fail("no display available (no X11 or Wayland session)");
#ifdef __EMSCRIPTEN__
    // A page starts windowed whatever was stored: only a tap may make it fullscreen.
    m.options.fullscreen = false;
#endif

#ifdef __EMSCRIPTEN__
    // WebGL 2, which is OpenGL ES 3.0; the shaders are written for both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Drawn straight into the window (see keepFrame), a full-size scene needs the window's
    // own depth. A game that starts below full scale asks for none: its window then holds
    // only colour, and Mesa's software rasteriser sets up rectangles as rectangles (not as
    // triangle pairs) only in a frame buffer of colour alone. The lowest level's frame costs
    // about 5 % fewer instructions so, the middle one 3 %, and the window keeps 3.7 MB less
    // at 1280 x 720. Switched to full scale later, the game draws through the target.
    const bool scaledStart = m.sceneScale(m.options.qualityLevel) < 1.0f;
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, m.options.keepFrame || scaledStart ? 0 : 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    // The first window fits the screen's usable area (no taskbar or dock under it).
    SDL_Rect usable{};
    if (!m.options.fullscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const float fit = std::min({1.0f, static_cast<float>(usable.w) / static_cast<float>(std::max(m.options.width, 1)),
                                    static_cast<float>(usable.h) / static_cast<float>(std::max(m.options.height, 1))});
        if (fit < 1.0f) {
            m.options.width = static_cast<int>(static_cast<float>(m.options.width) * fit);
            m.options.height = static_cast<int>(static_cast<float>(m.options.height) * fit);
        }
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (m.options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (m.options.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (m.options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m.windowed = {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(m.options.width, 160), std::max(m.options.height, 120)};
    // Fullscreen from the start, the window is made the display's size where the display is:
    // without a window manager nobody else resizes it, and a window of the windowed size
    // would sit centred and cut off (1280 x 720 at -128, 24 on a 1024 x 768 screen).
    SDL_Rect at = m.windowed;
#ifndef __EMSCRIPTEN__  // a page's canvas is sized by the page
    if (SDL_Rect bounds{}; m.options.fullscreen && SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
        at = bounds;
#endif
    m.window = SDL_CreateWindow(m.options.title.c_str(), at.x, at.y, at.w, at.h, flags);
    if (!m.window) return fail(std::string("could not open a window: ") + SDL_GetError());
    m.fullscreen = m.options.fullscreen;
    App::startupMark("window");
    m.context = SDL_GL_CreateContext(m.window);
#ifdef __EMSCRIPTEN__
    if (!m.context) return fail("WebGL 2 is not available in this browser");
#else
    if (!m.context) return fail(std::string("OpenGL 3.3 core is not available: ") + SDL_GetError());
#endif
    SDL_GL_MakeCurrent(m.window, m.context);
#ifndef __EMSCRIPTEN__  // a WebGL 2 context is ES 3.0 by construction
    if (epoxy_gl_version() < 33) return fail("OpenGL 3.3 core is not available");
#endif
    SDL_GL_SetSwapInterval(m.options.vsync ? 1 : 0);
    // What the settings said when the window opened: only a change of them moves the window
    // later. The window itself may have been asked for more (--fullscreen for this run), and
    // must not be taken out of it on the first frame because the settings say "windowed".
    m.seen.fullscreen = Settings::display().fullscreen;
    m.seen.vsync = m.options.vsync;

    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    m.rendererName = name ? name : "";
    GLint depthBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    while (glGetError() != GL_NO_ERROR) {
    }  // a window without depth may answer the query with an error
    m.windowDepth = depthBits >= 16;
    const bool software = gl::Renderer::softwareRasteriser();
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A software rasteriser pays for every sample in full; a GPU barely notices four.
    const int wanted = m.options.msaa >= 0 ? m.options.msaa : (software ? 0 : 4);
    m.samples = std::clamp(wanted, 0, static_cast<int>(maxSamples));
    if (m.samples == 1) m.samples = 0;

    m.updateSizes();
    m.touchScreen = page::touchScreen();
    App::startupMark("gl context");
    std::string why;
    m.renderer = std::make_unique<gl::Renderer>();
    if (!m.renderer->init(why)) return fail("renderer: " + why);
    App::startupMark("renderer");
    const float ratio = static_cast<float>(m.drawableW) / static_cast<float>(m.windowW);
    if (!m.ui->init(ratio, why)) return fail("UI: " + why);
    // A frame drawn straight into the window (see endFrame) needs no offscreen target, whose
    // colour and depth a software rasteriser keeps in memory (7 MB at 1280 × 720).
    if (!m.drawsDirect(scaledStart) && !m.target.ensure(m.drawableW, m.drawableH, m.samples))
        return fail("could not create the frame buffer");
    App::startupMark("ui renderer");

    if (software) {
        // The software rasteriser allocates and frees its vertex buffers on every draw; with
        // the C library's default thresholds those pages go back to the system and fault in
        // again each frame. Keeping freed memory in the heap saves that churn.
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
    }
    m.audioOpen = m.audio.open();
    App::startupMark("audio");
    m.lastCounter = SDL_GetPerformanceCounter();
    return true;
}

bool SdlPlatform::beginFrame(World& world) {
    Impl& m = *impl_;
    if (!isOpen()) return false;
    Input& in = world.input();
    // Controllers plugged in already announce themselves as added devices on this frame.
    if (!m.controllersStarted && m.begun)
        m.controllersStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) == 0;
    m.begun = true;
#ifndef __EMSCRIPTEN__  // a page gets no frames while hidden: there is nothing to wait for
    // Minimised, nothing is drawn and the loop only waits for the window to come back.
    if (m.minimised) {
        SDL_WaitEventTimeout(nullptr, 100);
    } else if (m.paced()) {
        // An idle window whose picture has settled sleeps until an event or its next picture.
        const double wait = m.pacer.waitSeconds(m.seconds());
        if (wait > 0.0) SDL_WaitEventTimeout(nullptr, static_cast<int>(wait * 1000.0) + 1);
    }
#endif
    m.exposed = false;
    m.input.beginFrame(in);
    // Away and back between two frames (a hidden tab gets none, so both arrive in the first
    // frame back) still counts as away for this frame: the battle must see it to pause.
    bool wentAway = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: m.quit = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) m.quit = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) m.focused = false;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) m.focused = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                    e.window.event == SDL_WINDOWEVENT_HIDDEN)
                    wentAway = true;
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
                    m.minimised = true;
                if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                    m.minimised = false;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED ||
                    e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                    m.updateSizes();
                m.exposed = true;
                break;
            case SDL_KEYDOWN:
                m.keyUsed = true;
                if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                    if (page::inPage()) {
                        // Asked like the switch: the page answers (see below).
                        Settings::setFullscreen(!m.fullscreen);
                    } else {
                        setFullscreen(!m.fullscreen);
                        Settings::setFullscreen(m.fullscreen);
                        m.seen.fullscreen = m.fullscreen;
                    }
                }
                break;
            default: break;
        }
        m.input.handleEvent(e, in, m.windowW, m.windowH);
    }
    m.input.pollControllers(in);
    const page::Events pageNow = page::poll();
    if (pageNow.graphicsRestored) {
        std::string why;
        m.graphicsLost = false;
        if (!m.rebuildGpu(why)) {
            std::fprintf(stderr, "skyrain: the graphics could not be set up again: %s\n", why.c_str());
            m.graphicsLost = true;
        }
    } else if (pageNow.graphicsLost) {
        m.graphicsLost = true;
    }
    // Whatever covers the game or takes it from the player counts as the window losing focus:
    // the battle pauses, and the sound mutes meanwhile.
    in.windowFocused = m.focused && !wentAway && !pageNow.wentAway && !pageNow.covered && !m.graphicsLost;
    in.windowMinimised = m.minimised;
    in.touchFirst = m.touchScreen && !m.keyUsed;
    const DisplaySettings want = Settings::display();
    if (page::inPage()) {
        // The page's own state is the truth: a request may be refused (no tap to grant it, a
        // phone without the API), and a reload starts windowed whatever was stored. A change
        // of the switch is asked for at once, in the frame of the tap that made it, while the
        // browser still counts that tap as the player's.
        if (!m.pagePolled) m.seen.fullscreen = want.fullscreen;
        m.pagePolled = true;
        // A phone draws its screen's full pixels only at the top quality (see web/shell.html).
        const int ratioCap = world.qualityLevel >= kTopQuality ? 2 : 1;
        if (ratioCap != m.ratioCap) {
            page::setPixelRatioCap(ratioCap);
            m.ratioCap = ratioCap;
        }
        DisplaySettings shown = want;
        if (want.fullscreen != m.seen.fullscreen) {
            page::requestFullscreen(want.fullscreen);
            m.fullscreenPending = true;
        } else if (pageNow.fullscreenSettled) {
            m.fullscreenPending = false;
        }
        if (!m.fullscreenPending && pageNow.fullscreen != want.fullscreen) {
            Settings::setFullscreen(pageNow.fullscreen);
            shown.fullscreen = pageNow.fullscreen;
        }
        m.fullscreen = pageNow.fullscreen;
        if (want.vsync != m.seen.vsync) SDL_GL_SetSwapInterval(want.vsync ? 1 : 0);
        m.seen = shown;
    } else {
        if (want.fullscreen != m.seen.fullscreen) setFullscreen(want.fullscreen);
        if (want.vsync != m.seen.vsync) SDL_GL_SetSwapInterval(want.vsync ? 1 : 0);
        m.seen = want;
    }
    in.setScreenSize(m.windowW, m.windowH, m.dpi);
    world.processInput();

    const Uint64 now = SDL_GetPerformanceCounter();
    if (m.options.fixedFrameSeconds > 0.0f) {
        m.frameSeconds = m.options.fixedFrameSeconds;
    } else {
        const double dt = static_cast<double>(now - m.lastCounter) / static_cast<double>(SDL_GetPerformanceFrequency());
        // The wall time, stalls (window drags, breakpoints) included: real-time waits must
        // count them, and the world clamps the game's own step. Only the very first frame,
        // measured from start-up, counts as one 60 Hz frame.
        m.frameSeconds = (m.timed && dt > 0.0) ? static_cast<float>(dt) : 1.0f / 60.0f;
        m.timed = true;
    }
    m.lastCounter = now;
    return !m.quit && !App::quitRequested();
}

float SdlPlatform::frameSeconds() { return impl_->frameSeconds; }

void SdlPlatform::endFrame(World& world) {
    Impl& m = *impl_;
    if (!isOpen()) return;
    if (m.minimised || m.graphicsLost) {
        // Nothing to see (or nothing to draw with): no drawing, only silence.
        m.feedAudio(world);
        m.rumble(world);
        return;
    }
    SDL_GL_MakeCurrent(m.window, m.context);
    const int w = m.drawableW, h = m.drawableH;
    // A lower render scale shades fewer scene pixels; the frame is scaled up with a linear
    // filter before the HUD is drawn over it at full size, so text and widgets stay sharp.
    const float scale = m.sceneScale(world.qualityLevel);
    const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
    // The HUD is laid out first: whether anything in it changed decides, when the window is
    // idle, whether this frame is drawn at all.
    const auto u0 = std::chrono::steady_clock::now();
    const bool idle = !m.focused || world.clock().timeScale == 0.0f;
    World* overlay = world.presentation.overlay;
    std::uint64_t hud = 0;
    if (overlay && idle && m.paced()) {
        // A world's UI drawn over this one (a replay's controls) counts too; it is laid out
        // again, after this world's, when drawn.
        World::CurrentWorld current(*overlay);
        hud = m.ui->prepare(*overlay, m.renderer->textures(), m.windowW, m.windowH, m.drawableW, m.drawableH, m.frameSeconds, true);
    }
    if (world.presentation.drawUi)
        hud = hud * 1099511628211ull ^
              m.ui->prepare(world, m.renderer->textures(), m.windowW, m.windowH, m.drawableW, m.drawableH, m.frameSeconds, idle);
    auto uiTime = std::chrono::steady_clock::now() - u0;
    if (m.paced()) {
        IdlePacer::Frame f;
        f.now = m.seconds();
        f.idle = idle;
        f.away = !m.focused;
        f.exposed = m.exposed;
        f.hud = hud;
        f.view = ViewPose::of(world, sw, sh);
        if (!m.pacer.draw(f)) {
            // What is on screen stays; only the sound (and a pad's rumble) goes on.
            m.feedAudio(world);
            m.rumble(world);
            m.capFrameRate();
            return;
        }
    }
    const bool scaledDown = sw < w && sh < h;
    const bool direct = m.drawsDirect(scaledDown);
    const GLuint frame = direct ? 0 : m.target.fbo;
    if (direct && m.target.fbo) m.target.release();
    if (scaledDown) {
        if (!direct) m.target.ensure(w, h, 0);
        m.scaled.ensure(sw, sh, m.samples);
        glBindFramebuffer(GL_FRAMEBUFFER, m.scaled.drawTarget());
        m.renderer->render(world, sw, sh);
        if (m.scaled.msaaFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m.scaled.msaaFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.scaled.fbo);
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, frame);
        if (!m.scaleUp.draw(m.scaled.color, w, h)) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m.scaled.fbo);
            glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, frame);
        }
        glViewport(0, 0, w, h);
    } else {
        if (m.scaled.fbo) m.scaled.release();
        if (!direct) m.target.ensure(w, h, m.samples);
        glBindFramebuffer(GL_FRAMEBUFFER, direct ? 0 : m.target.drawTarget());
        m.renderer->render(world, w, h);
    }
    m.sceneW = scaledDown ? sw : w;
    m.sceneH = scaledDown ? sh : h;
    const auto u1 = std::chrono::steady_clock::now();
    if (world.presentation.drawUi) m.ui->submit(m.drawableW, m.drawableH);
    if (overlay) {
        World::CurrentWorld current(*overlay);
        m.ui->prepare(*overlay, m.renderer->textures(), m.windowW, m.windowH, m.drawableW, m.drawableH, m.frameSeconds, false);
        m.ui->submit(m.drawableW, m.drawableH);
    }
    uiTime += std::chrono::steady_clock::now() - u1;

    if (!direct) {
        if (m.target.msaaFbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m.target.msaaFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.target.fbo);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.target.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SDL_GL_SwapWindow(m.window);
    m.drawn = true;

    const gl::RenderStats& rs = m.renderer->stats();
    m.stats.drawCalls = rs.drawCalls;
    m.stats.uiDrawCalls = m.ui->drawCalls();
    m.stats.meshInstances = rs.meshInstances;
    m.stats.culled = rs.culled;
    m.stats.triangles = rs.triangles;
    m.stats.particles = rs.particles;
    m.stats.submitMs = rs.submitMs;
    m.stats.uiMs = std::chrono::duration<double, std::milli>(uiTime).count();

    m.feedAudio(world);
    m.rumble(world);
    m.capFrameRate();
}

bool SdlPlatform::capture(std::vector<unsigned char>& rgb, int& width, int& height) const {
    const Impl& m = *impl_;
    if (!isOpen() || !m.drawn || !m.target.fbo) return false;
    SDL_GL_MakeCurrent(m.window, m.context);
    const int w = m.target.width, h = m.target.height;
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m.target.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's rows start at the bottom; images' at the top. Alpha is dropped: the frame is opaque.
    rgb.resize(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const unsigned char* src = &rgba[static_cast<std::size_t>(h - 1 - y) * w * 4];
        unsigned char* dst = &rgb[static_cast<std::size_t>(y) * w * 3];
        for (int x = 0; x < w; ++x) {
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    width = w;
    height = h;
    return true;
}

bool SdlPlatform::screenshot(const std::string& path) {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    if (!capture(rgb, w, h)) return false;
    // Encode in memory, then write with every call checked: the encoder's own file writer
    // says nothing of a full disk.
    std::string png;
    const auto append = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, w, h, 3, rgb.data(), w * 3) == 0 || png.empty()) return false;
    return Files::writeWhole(path, png);
}

bool SdlPlatform::showErrorBox(const std::string& title, const std::string& message) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}

void SdlPlatform::setFullscreen(bool on) {
    Impl& m = *impl_;
    if (!m.window) return;
#ifndef __EMSCRIPTEN__  // a page's canvas goes fullscreen by the browser's own means
    if (on && !m.fullscreen) {
        // Covers the display the window is on before asking for fullscreen: a window manager
        // then makes it fullscreen as usual, and without one (a bare X server, a kiosk) the
        // window already fills the screen instead of keeping its windowed size and place.
        SDL_GetWindowSize(m.window, &m.windowed.w, &m.windowed.h);
        const int display = std::max(SDL_GetWindowDisplayIndex(m.window), 0);
        if (SDL_Rect bounds{}; SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
            SDL_SetWindowPosition(m.window, bounds.x, bounds.y);
            SDL_SetWindowSize(m.window, bounds.w, bounds.h);
        }
    }
#endif
    if (SDL_SetWindowFullscreen(m.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
#ifndef __EMSCRIPTEN__
        if (!on && m.fullscreen) {
            // Back to the window's size (or the one it would have had, when it started
            // fullscreen), centred on its display: a position read back under a window
            // manager's frame would creep down by the title bar at every round trip.
            const int display = std::max(SDL_GetWindowDisplayIndex(m.window), 0);
            SDL_SetWindowSize(m.window, m.windowed.w, m.windowed.h);
            SDL_SetWindowPosition(m.window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
        }
#endif
        m.fullscreen = on;
    }
    m.updateSizes();
}

bool SdlPlatform::fullscreen() const { return impl_->fullscreen; }
int SdlPlatform::windowWidth() const { return impl_->windowW; }
int SdlPlatform::windowHeight() const { return impl_->windowH; }
int SdlPlatform::drawableWidth() const { return impl_->drawableW; }
int SdlPlatform::drawableHeight() const { return impl_->drawableH; }
const FrameStats& SdlPlatform::stats() const { return impl_->stats; }
std::string SdlPlatform::rendererName() const { return impl_->rendererName; }
void SdlPlatform::setFlatShading(bool on) {
    if (impl_->renderer) impl_->renderer->flatShading = on;
}

bool SdlPlatform::buildAllPrograms(std::string& error) {
    if (!impl_->renderer) {
        error = "no window";
        return false;
    }
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    return impl_->renderer->buildAllPrograms(error);
}
int SdlPlatform::sceneWidth() const { return impl_->sceneW; }
int SdlPlatform::sceneHeight() const { return impl_->sceneH; }

}  // namespace sr
