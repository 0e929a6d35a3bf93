#include "platform/sdl/PageBridge.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sr::page {

#ifdef __EMSCRIPTEN__

Events poll() {
    // One call into the page a frame; the bits are web/shell.html's skyrainPage.poll().
    const int bits = EM_ASM_INT({ return Module.skyrainPage ? Module.skyrainPage.poll() : 0; });
    Events e;
    e.wentAway = (bits & 1) != 0;
    e.covered = (bits & 2) != 0;
    e.graphicsLost = (bits & 4) != 0;
    e.graphicsRestored = (bits & 8) != 0;
    e.fullscreen = (bits & 16) != 0;
    e.fullscreenSettled = (bits & 32) != 0;
    return e;
}

void requestFullscreen(bool on) {
    EM_ASM({ if (Module.skyrainPage) Module.skyrainPage.requestFullscreen(!!$0); }, on ? 1 : 0);
}

void setPixelRatioCap(int ratio) {
    EM_ASM({ if (Module.skyrainPage) Module.skyrainPage.setRatioCap($0); }, ratio);
}

void reenableExtensions() {
    // A restored context starts with no extension enabled; emscripten enables them once per
    // context, and this is still the same context object.
    EM_ASM({
        var c = GL.currentContext;
        if (c) { c.initExtensionsDone = false; GL.initExtensions(c); }
    });
}

void safeArea(float out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>(EM_ASM_INT({
            return Module.skyrainPage ? Module.skyrainPage.insets()[$0] : 0;
        }, i));
}

bool touchScreen() { return EM_ASM_INT({ return Module.skyrainPage ? Module.skyrainPage.touchScreen() : 0; }) != 0; }

bool inPage() { return true; }

#else

Events poll() { return {}; }
void requestFullscreen(bool) {}
void setPixelRatioCap(int) {}
void reenableExtensions() {}
void safeArea(float out[4]) { out[0] = out[1] = out[2] = out[3] = 0.0f; }
bool touchScreen() { return false; }
bool inPage() { return false; }

#endif

}  // namespace sr::page
