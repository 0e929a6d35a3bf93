#pragma once
// Draws the world's UI widgets (core/UI.h) with Dear ImGui draw lists, used purely as a
// vector-drawing and text library: no ImGui windows or widgets, and no ImGui input (pointer
// handling belongs to UISystem in core). Layout comes from UIRect::screenRect in window
// coordinates; the draw data is rasterised by a small GL 3.3 renderer of our own at the
// drawable's resolution, with fonts baked at the display's pixel ratio so text stays crisp.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/UI.h"
#include "platform/gl/Shaders.h"

struct ImDrawData;
struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace sr {
class World;
}

namespace sr::gl {

class TextureCache;

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Creates the ImGui context, bakes the fonts and the GL objects. Needs a current context.
    bool init(float pixelRatio, std::string& error);
    /// Draws every visible widget over the bound framebuffer. The window size is the layout
    /// space (the one input positions use); the drawable size is the framebuffer's.
    void render(World& world, TextureCache& textures, int windowW, int windowH, int drawableW,
                int drawableH, float dt);
    int drawCalls() const { return drawCalls_; }

private:
    struct FontSet {
        std::vector<ImFont*> regular;
        std::vector<ImFont*> bold;
    };
    bool buildFonts(float pixelRatio, std::string& error);
    ImFont* font(float pixels, bool bold) const;
    void drawObject(GameObject& go, TextureCache& textures, int w, int h);
    void drawText(ImDrawList* dl, const std::string& text, const Rect& r, float size, const Vec4& color,
                  TextAlign align, bool shadow, bool bold);
    void renderDrawData(ImDrawData* data, int drawableW, int drawableH);

    ImGuiContext* ctx_ = nullptr;
    FontSet fonts_;
    std::vector<float> fontSizes_;
    float pixelRatio_ = 1.0f;
    GLuint fontTexture_ = 0;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::unique_ptr<ShaderProgram> program_;
    int drawCalls_ = 0;
    float scale_ = 1.0f;
    Vec2 mouse_{-1.0f};
    bool mouseDown_ = false;
    std::vector<Vec2> touchPoints_;
    // Drawn after everything else: open drop-down lists and the scene fade.
    std::vector<std::pair<const UIDropdown*, Rect>> openDropdowns_;
    float fade_ = 0.0f;
};

}  // namespace sr::gl
