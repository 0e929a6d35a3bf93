#pragma once
// Draws the world's UI widgets (core/UI.h) with Dear ImGui draw lists, used purely as a
// vector-drawing and text library: no ImGui windows or widgets, and no ImGui input (pointer
// handling belongs to UISystem in core). Layout comes from UIRect::screenRect in window
// coordinates; the draw data is rasterised by a small GL 3.3 renderer of our own at the
// drawable's resolution, with fonts baked at the display's pixel ratio so text stays crisp.
#include <epoxy/gl.h>

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/UI.h"
#include "platform/gl/Shaders.h"

struct ImDrawData;
struct ImDrawList;
struct ImFont;
struct ImFontAtlas;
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

    /// Starts baking the fonts for `pixelRatio` on a worker (no GL context needed), for an
    /// init() soon after: it waits for them, and bakes anew when its own ratio differs.
    void prebakeFonts(float pixelRatio);
    /// Creates the ImGui context, bakes the fonts and the GL objects. Needs a current context.
    bool init(float pixelRatio, std::string& error);
    /// Lays every visible widget out into draw lists, without drawing them yet (new textures
    /// are uploaded). The window size is the layout space (the one input positions use); the
    /// drawable size is the framebuffer's. With `fingerprint`, returns a fingerprint of the
    /// lists (equal fingerprints draw the same picture); 0 otherwise.
    std::uint64_t prepare(World& world, TextureCache& textures, int windowW, int windowH, int drawableW,
                          int drawableH, float dt, bool fingerprint);
    /// Draws what the last prepare() laid out over the bound framebuffer.
    void submit(int drawableW, int drawableH);
    int drawCalls() const { return drawCalls_; }

private:
    struct FontSet {
        std::vector<ImFont*> regular;
        std::vector<ImFont*> bold;
    };
    bool buildFonts(float pixelRatio, std::string& error);
    /// The CPU side of buildFonts: fills `atlas` and the font lists. Touches no GL.
    bool bakeFonts(ImFontAtlas& atlas, float pixelRatio);
    /// The GL side: the context's atlas becomes the font texture.
    bool uploadFonts(std::string& error);
    ImFont* font(float pixels, bool bold) const;
    void drawObject(GameObject& go, TextureCache& textures, int w, int h);
    /// An arrowhead, brackets or a ring in `r`, with its outline; `s` screen pixels per reference pixel.
    void drawShape(ImDrawList* dl, const UIShape& shape, const Rect& r, float s);
    /// How a text stands off what is behind it.
    enum class Backing { None, Shadow, Outline };
    void drawText(ImDrawList* dl, const std::string& text, const Rect& r, float size, const Vec4& color,
                  TextAlign align, bool shadow, bool bold);
    void drawText(ImDrawList* dl, const std::string& text, const Rect& r, float size, const Vec4& color,
                  TextAlign align, Backing backing, bool bold, bool fitWidth);
    void renderDrawData(ImDrawData* data, int drawableW, int drawableH);

    std::unique_ptr<ImFontAtlas> atlas_;  ///< shared into the context, which does not own it
    std::future<bool> prebaked_;  ///< after atlas_: a bake still running ends before the atlas goes
    ImGuiContext* ctx_ = nullptr;
    FontSet fonts_;
    std::vector<float> fontSizes_;
    float pixelRatio_ = 1.0f;
    GLuint fontTexture_ = 0;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::unique_ptr<ShaderProgram> program_;
    std::unique_ptr<ShaderProgram> solidProgram_;  ///< the same without the texture read
    bool solidFailed_ = false;  ///< then everything goes through program_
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
