#pragma once
// In the browser the renderer talks to WebGL 2, which is OpenGL ES 3.0 through emscripten's
// own headers; libepoxy (a desktop GL loader) has no part there.
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
