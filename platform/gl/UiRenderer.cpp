/*
 * Draws the game's UI components through ImGui draw lists and sends those lists to OpenGL. After
 * init(), a frame is prepare() and then submit(): prepare() opens the ImGui frame, lets
 * drawObject() paint each active object into the background list, puts the focus ring, open
 * dropdown lists and fade on the foreground list, and closes the frame; submit() passes the result
 * to renderDrawData(). Fonts take two steps, bakeFonts() on the CPU and uploadFonts() into a
 * texture, so prebakeFonts() can start the first before a context exists. Pointer, dropdown and
 * fade fields are reset by prepare() and hold for one frame.
 */
#include "platform/gl/UiRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/GameObject.h"
#include "core/World.h"
#include "platform/gl/GpuCache.h"
#include "platform/gl/UiShapes.h"

namespace sr::gl {

namespace {

// The regular face decides whether a size can be baked from these files; a missing bold face only
// means that bakeFonts() puts the regular font in the bold slot.
constexpr const char* kFontRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kFontBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Sizes (in window pixels) baked into the atlas; text in between is drawn from the next
// larger size scaled down, which keeps edges clean.
constexpr float kBakedSizes[] = {14.0f, 20.0f, 28.0f, 40.0f, 56.0f, 80.0f};

// The whole file, or nothing when it cannot be read (the UI falls back to ImGui's own font).
std::vector<char> readFontFile(const char* path) {
    // Opening at the end lets tellg() give the file's size before anything is read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    // tellg() gives -1 on failure, which the first test catches together with empty files. The
    // upper limit is 64 << 20 = 67,108,864 bytes, which also keeps the later cast to int in range.
    if (size <= 0 || size > (64 << 20)) return {};
    std::vector<char> data(static_cast<std::size_t>(size));
    in.seekg(0);
    // A short read gives an empty vector rather than a partial font, so callers need only test for
    // empty.
    if (!in.read(data.data(), size)) return {};
    return data;
}

// Components run from 0 to 1 with w as straight (not premultiplied) alpha, which is what the blend
// function in renderDrawData() expects.
const Vec4 kAccent{0.22f, 0.58f, 0.98f, 1.0f};
const Vec4 kFocus{0.4f, 0.93f, 1.0f, 1.0f};
const Vec4 kTrack{0.04f, 0.07f, 0.11f, 0.62f};
const Vec4 kField{0.08f, 0.12f, 0.18f, 0.92f};

ImU32 col(const Vec4& c, float alphaMul = 1.0f) {
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(b(c.x), b(c.y), b(c.z), b(c.w * alphaMul));
}

// Scales the colour and keeps the alpha. Nothing is clamped here; col() does that when the colour
// is packed.
Vec4 shade(const Vec4& c, float f) { return {c.x * f, c.y * f, c.z * f, c.w}; }

// Shortens the many conversions from plain floats to ImGui's vector type.
ImVec2 iv(float x, float y) { return ImVec2(x, y); }

// ImGui's AddConvexPolyFilled with the inside cut by cutConvex (see there): the same outline
// and the same one-pixel fringe. Takes the current path.
void fillConvexPath(ImDrawList* dl, ImU32 colour) {
    // The path must be convex and run clockwise on screen (y down), since the normals below point
    // outwards only for that direction.
    const int n = dl->_Path.Size;
    // Without antialiasing there is no fringe to build, and under three points there is no area.
    // ImGui's own call handles both and also empties the path.
    if (n < 3 || !(dl->Flags & ImDrawListFlags_AntiAliasedFill)) {
        dl->PathFillConvex(colour);
        return;
    }
    // This points into the path's own storage, so nothing may be added to the path until
    // PathClear() at the end.
    const ImVec2* p = dl->_Path.Data;
    // The scratch vectors keep their capacity between calls, so a frame full of shapes does not
    // allocate for each one. They therefore have to be cleared before use.
    static thread_local std::vector<Vec2> outline;
    static thread_local std::vector<int> inside;
    outline.clear();
    for (int i = 0; i < n; ++i) outline.emplace_back(p[i].x, p[i].y);
    inside.clear();
    cutConvex(outline, inside);

    // Every vertex gets exactly this uv. renderDrawData() compares against it to send such
    // triangles to the program that reads no texture.
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    // The outer fringe keeps the fill's red, green and blue with zero alpha, so the edge fades out
    // without shifting towards black.
    const ImU32 clear = colour & ~IM_COL32_A_MASK;
    // Room for n - 2 inner triangles and two fringe triangles per side, over an inner and an outer
    // vertex per point: n = 4 takes 6 + 24 = 30 indices and 8 vertices. cutConvex() must therefore
    // supply exactly (n - 2) * 3 corners.
    dl->PrimReserve((n - 2) * 3 + n * 6, n * 2);
    // Read after PrimReserve(), which may start a new vertex range and reset the current index.
    // Inner and outer vertices alternate, so outline point i has its inner vertex at inner + 2i
    // and its outer one at outer + 2i.
    const unsigned int inner = dl->_VtxCurrentIdx, outer = inner + 1;
    for (int corner : inside) *dl->_IdxWritePtr++ = static_cast<ImDrawIdx>(inner + (static_cast<unsigned int>(corner) << 1));

    // The fringe, as ImGui lays it: inner and outer points half a fringe either side of the
    // outline, along the mean of the two sides' normals.
    static thread_local std::vector<ImVec2> normals;
    // normals[i] belongs to the side that runs from point i to the next point.
    normals.resize(static_cast<std::size_t>(n));
    // Starting with i0 at the last point makes the closing side the first one handled, with no
    // special case after the loop.
    for (int i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
        float dx = p[i1].x - p[i0].x, dy = p[i1].y - p[i0].y;
        const float d2 = dx * dx + dy * dy;
        // Two coincident points leave a zero normal here instead of a division by zero.
        if (d2 > 0.0f) {
            const float inv = 1.0f / std::sqrt(d2);
            dx *= inv, dy *= inv;
        }
        // A quarter turn of the side's direction. The top side of a clockwise outline runs along
        // (1, 0) and gets (0, -1), which is up and so outwards.
        normals[i0] = ImVec2(dy, -dx);
    }
    const float half = dl->_FringeScale * 0.5f;
    for (int i0 = n - 1, i1 = 0; i1 < n; i0 = i1++) {
        // Dividing the mean by its squared length lengthens it at corners so that the fringe keeps
        // its width along both sides. At a right angle (0, -1) and (1, 0) average to (0.5, -0.5),
        // whose squared length is 0.5, giving (1, -1).
        float mx = (normals[i0].x + normals[i1].x) * 0.5f, my = (normals[i0].y + normals[i1].y) * 0.5f;
        const float d2 = mx * mx + my * my;
        // Nearly opposite normals average to almost nothing and are left unscaled. The cap of 100
        // below limits a sharp corner's spike to ten times the half fringe.
        if (d2 > 0.000001f) {
            const float inv2 = std::min(1.0f / d2, 100.0f);
            mx *= inv2, my *= inv2;
        }
        mx *= half, my *= half;
        // The solid vertex goes half a fringe inwards and the clear one half a fringe outwards, so
        // the ramp is centred on the true outline.
        dl->_VtxWritePtr[0] = ImDrawVert{ImVec2(p[i1].x - mx, p[i1].y - my), uv, colour};
        dl->_VtxWritePtr[1] = ImDrawVert{ImVec2(p[i1].x + mx, p[i1].y + my), uv, clear};
        dl->_VtxWritePtr += 2;
        // Doubled because each outline point owns two vertices; the six indices below make the two
        // triangles of the fringe between points i0 and i1.
        const auto a = static_cast<unsigned int>(i0) << 1, b = static_cast<unsigned int>(i1) << 1;
        const ImDrawIdx quad[6] = {static_cast<ImDrawIdx>(inner + b), static_cast<ImDrawIdx>(inner + a), static_cast<ImDrawIdx>(outer + a),
                                   static_cast<ImDrawIdx>(outer + a), static_cast<ImDrawIdx>(outer + b), static_cast<ImDrawIdx>(inner + b)};
        std::memcpy(dl->_IdxWritePtr, quad, sizeof quad);
        dl->_IdxWritePtr += 6;
    }
    // Writing through the raw pointers does not move this counter, so it is advanced by hand.
    // Without it the next shape's indices would refer to these vertices.
    dl->_VtxCurrentIdx += static_cast<unsigned int>(n * 2);
    // The path is used up here; left in place, its points would join the next shape.
    dl->PathClear();
}

// AddRectFilled and AddCircleFilled with the inside cut by fillConvexPath.
void fillRect(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 colour, float rounding, ImDrawFlags flags = 0) {
    // Tested before the path is built, so a transparent rectangle leaves no points behind and adds
    // no vertices.
    if ((colour & IM_COL32_A_MASK) == 0) return;
    // Square rectangles need no cut or fringe and go out as two triangles. Flags of 0 do not equal
    // RoundCornersNone, so the default rounds all four corners.
    if (rounding <= 0.0f || (flags & ImDrawFlags_RoundCornersMask_) == ImDrawFlags_RoundCornersNone) {
        dl->AddRectFilled(a, b, colour);
        return;
    }
    // PathRect() itself reduces a rounding too large for the rectangle, so callers may pass a
    // generous radius.
    dl->PathRect(a, b, rounding, flags);
    fillConvexPath(dl, colour);
}

// Same early exit as fillRect(), and a zero or negative radius draws nothing as well.
void fillCircle(ImDrawList* dl, ImVec2 centre, float radius, ImU32 colour, int segments) {
    if ((colour & IM_COL32_A_MASK) == 0 || radius <= 0.0f) return;
    // At least 3 keeps segments - 1 positive below; PathArcTo() would take 0 as a request to
    // choose the count itself.
    segments = std::clamp(segments, 3, 512);
    // The arc stops one step short of the full turn, because the fill closes the outline and a
    // repeated first point would make a side of no length. With 12 segments it ends at 11/12 of
    // the turn and gives 12 points.
    dl->PathArcTo(centre, radius, 0.0f, glm::two_pi<float>() * (static_cast<float>(segments) - 1.0f) / static_cast<float>(segments), segments - 1);
    fillConvexPath(dl, colour);
}

// A round drop shadow's rim beside its body (see shadowRim), with ImGui's one-pixel fringe
// on its outer edge. False, with nothing drawn, where the rim does not apply.
bool fillShadowRim(ImDrawList* dl, ImVec2 body, ImVec2 shadow, float radius, ImU32 colour, int segments) {
    // A transparent shadow counts as handled: returning false would make the caller draw the whole
    // shadow circle instead.
    if ((colour & IM_COL32_A_MASK) == 0) return true;
    static thread_local std::vector<Vec2> edge, inner;
    const float fringe = dl->_FringeScale;
    const Vec2 s(shadow.x, shadow.y);
    // On success, edge and inner hold matching points, paired by index, that run along the rim.
    // Nothing has been reserved in the draw list yet, so returning false leaves it untouched.
    if (!shadowRim(Vec2(body.x, body.y), s, radius, fringe, segments, edge, inner)) return false;
    const int n = static_cast<int>(edge.size());
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    const ImU32 clear = colour & ~IM_COL32_A_MASK;
    // Each point has three vertices, and each of the n - 1 gaps between points has four triangles.
    // Ten points make 30 vertices and 108 indices.
    dl->PrimReserve((n - 1) * 12, n * 3);
    const unsigned int first = dl->_VtxCurrentIdx;
    for (int i = 0; i < n; ++i) {
        const Vec2 e = edge[static_cast<std::size_t>(i)];
        // Dividing the offset from the shadow's centre by its radius gives the outward direction
        // of length one, for a point on the shadow's circle; half a fringe along it goes to either
        // side of the edge.
        const Vec2 out = (e - s) / radius * (fringe * 0.5f);
        const Vec2 in = inner[static_cast<std::size_t>(i)];
        dl->PrimWriteVtx(ImVec2(in.x, in.y), uv, colour);
        dl->PrimWriteVtx(ImVec2(e.x - out.x, e.y - out.y), uv, colour);
        dl->PrimWriteVtx(ImVec2(e.x + out.x, e.y + out.y), uv, clear);
    }
    // The rim is an open strip, so the last point is not joined to the first.
    for (int i = 0; i + 1 < n; ++i) {
        // a is point i's inner vertex, a + 1 its solid edge and a + 2 its clear edge; b is the
        // same for the next point, three vertices further on.
        const auto a = static_cast<ImDrawIdx>(first + static_cast<unsigned int>(i) * 3), b = static_cast<ImDrawIdx>(a + 3);
        // The strip under the rim, then its fringe.
        const ImDrawIdx tris[12] = {a, b, static_cast<ImDrawIdx>(b + 1), a, static_cast<ImDrawIdx>(b + 1), static_cast<ImDrawIdx>(a + 1),
                                    static_cast<ImDrawIdx>(a + 1), static_cast<ImDrawIdx>(b + 1), static_cast<ImDrawIdx>(b + 2),
                                    static_cast<ImDrawIdx>(a + 1), static_cast<ImDrawIdx>(b + 2), static_cast<ImDrawIdx>(a + 2)};
        for (ImDrawIdx t : tris) dl->PrimWriteIdx(t);
    }
    return true;
}

// Shows whole numbers without decimals and others with one: 2.996 lies within 0.005 of 3 and reads
// "3", while 2.5 reads "2.5". From 1000 upwards, on either side of zero, decimals are dropped, so
// 1234.6 reads "1235".
std::string captionText(float v) {
    char buf[32];
    if (std::fabs(v - std::round(v)) < 0.005f || std::fabs(v) >= 1000.0f)
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
    else
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

}  // namespace

UiRenderer::UiRenderer() = default;

// The GL context must still be current for the deletions. Handles still at zero were not created
// by init() and are skipped. The atlas was handed to the ImGui context as a shared one, so
// destroying the context does not free it; atlas_ does.
UiRenderer::~UiRenderer() {
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (ctx_) ImGui::DestroyContext(ctx_);
}

// Optional head start for init(). It needs neither a GL nor an ImGui context, so it can be called
// while those are still being made.
void UiRenderer::prebakeFonts(float pixelRatio) {
    // Does nothing once init() has made the context or while an earlier bake is waiting to be
    // collected, as replacing the atlas then would pull it from under its user.
    if (ctx_ || prebaked_.valid()) return;
    atlas_ = std::make_unique<ImFontAtlas>();
    // Only the atlas is touched there; init() waits for it before making the context. A page
    // has no threads to spare: there the fonts bake when init() asks for them.
#ifdef __EMSCRIPTEN__
    constexpr auto kWhen = std::launch::deferred;
#else
    constexpr auto kWhen = std::launch::async;
#endif
    // bakeFonts() also writes pixelRatio_, fonts_ and fontSizes_. Until init() has collected the
    // result, other code must leave these and the atlas alone, and this object must stay where it
    // is, since the task holds its address.
    prebaked_ = std::async(kWhen, [this, pixelRatio] { return bakeFonts(*atlas_, pixelRatio); });
}

bool UiRenderer::init(float pixelRatio, std::string& error) {
    IMGUI_CHECKVERSION();
    // get() waits for the worker, or runs the deferred bake on this thread, and may be called only
    // on a valid future. The flag is false both when nothing was prebaked and when the bake
    // failed; either way the fonts are built further down.
    const bool prebaked = prebaked_.valid() && prebaked_.get();
    if (!atlas_) atlas_ = std::make_unique<ImFontAtlas>();
    // Passing the atlas in makes the context use the glyphs already baked instead of creating an
    // empty atlas of its own.
    ctx_ = ImGui::CreateContext(atlas_.get());
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from reading or writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendRendererName = "skyrain_gl3";
    // Promises that each command's VtxOffset is honoured, which lets one list pass 65,536 vertices
    // with 16-bit indices. renderDrawData() keeps that promise in both its GLES and its desktop
    // branch.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;

    program_ = std::make_unique<ShaderProgram>();
    // On failure `error` holds the driver's log. The ImGui context already exists then and is left
    // to the destructor.
    if (!program_->build(vertexSource(Program::Ui), fragmentSource(Program::Ui), error)) return false;
    solidProgram_ = std::make_unique<ShaderProgram>();  // built when first drawn with

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array is bound first because it records the index buffer binding and, for each
    // attribute, the vertex buffer bound when its pointer is set. renderDrawData() relies on this
    // layout.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(kAttribUv);
    glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(kAttribColor);
    // The four colour bytes are normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    // Unbound so that index buffers bound later elsewhere do not end up recorded in this vertex
    // array.
    glBindVertexArray(0);
    // The prebaked atlas is good only for the ratio it was baked at. The argument is clamped as
    // bakeFonts() clamps it, so a request of 5 matches a stored 4. A failed or mismatched bake is
    // done again here, on this thread.
    if (prebaked && std::clamp(pixelRatio, 1.0f, 4.0f) == pixelRatio_) return uploadFonts(error);
    return buildFonts(pixelRatio, error);
}

// Bakes and uploads in one go, for init() without a usable prebake and for prepare() when the
// pixel ratio changes. It needs the ImGui context made by init() and a current GL context.
bool UiRenderer::buildFonts(float pixelRatio, std::string& error) {
    ImGui::SetCurrentContext(ctx_);
    if (!bakeFonts(*ImGui::GetIO().Fonts, pixelRatio)) {
        error = "could not build the font atlas";
        return false;
    }
    return uploadFonts(error);
}

// Rebuilds the atlas and the font tables from nothing. It uses neither GL nor the current ImGui
// context, which is what lets prebakeFonts() run it on another thread. The regular, bold and size
// lists grow together, one entry per baked size in rising order, and font() depends on that.
bool UiRenderer::bakeFonts(ImFontAtlas& atlas, float pixelRatio) {
    pixelRatio_ = std::clamp(pixelRatio, 1.0f, 4.0f);
    // Clearing destroys the fonts from the last bake, so the pointers to them are dropped just
    // below.
    atlas.Clear();
    // The atlas is as tall as its glyphs need (about 1560 rows at 1×), not the next power
    // of two: a quarter of its texture memory was empty rows.
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    fonts_ = {};
    fontSizes_.clear();
    // Each face is read once and shared by every size: loaded by file name, ImGui keeps a
    // copy of the file per size and face (9 MB of DejaVu). The data is needed only while the
    // atlas builds; ClearInputData() below drops ImGui's references to it.
    std::vector<char> regular = readFontFile(kFontRegular), bold = readFontFile(kFontBold);
    auto addFont = [&](std::vector<char>& data, float px, const ImFontConfig& cfg) -> ImFont* {
        // A null result tells the loop below to use a fallback for this face.
        if (data.empty()) return nullptr;
        return atlas.AddFontFromMemoryTTF(data.data(), static_cast<int>(data.size()), px, &cfg);
    };
    for (float size : kBakedSizes) {
        ImFontConfig cfg;
        // Text is often drawn scaled and at fractional positions, where a second horizontal sample
        // per pixel keeps stems even; leaving snapping off keeps the glyph advances fractional.
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        cfg.PixelSnapH = false;
        // The two vectors in this function own the bytes. Left at its default, this would make the
        // atlas free memory it did not allocate.
        cfg.FontDataOwnedByAtlas = false;
        // Glyphs are baked in drawable pixels: size 14 at a ratio of 2 is rasterised at 28.
        const float px = size * pixelRatio_;
        ImFont* r = addFont(regular, px, cfg);
        ImFont* b = addFont(bold, px, cfg);
        if (!r) {
#ifdef __EMSCRIPTEN__
            // The page carries both faces in its own data file, so a face that cannot be read
            // is a broken download: say so. ImGui's own font (and its decoder) would be 10 KB
            // more to download for a case that cannot otherwise come up.
            atlas.Clear();
            return false;
#else
            // Without DejaVu (fonts-dejavu-core) the UI still reads, in ImGui's own font.
            ImFontConfig def;
            def.SizePixels = px;
            r = atlas.AddFontDefault(&def);
#endif
        }
        fonts_.regular.push_back(r);
        // Storing the regular font where bold is missing keeps both lists the same length, so
        // font() needs no null test.
        fonts_.bold.push_back(b ? b : r);
        // The table holds window pixels, without the ratio, because font() is asked in window
        // pixels.
        fontSizes_.push_back(size);
    }
    if (!atlas.Build()) {
        // Also needed on failure: the font bytes go away with this function's vectors.
        atlas.ClearInputData();
        return false;
    }
    // The atlas (2048 wide for every size) is coverage only: one byte per texel, read back
    // as white with that alpha. As RGBA it took 16 MB on the GPU side and ImGui kept two
    // more copies on ours, which are dropped once it is uploaded.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
    // Has to come before the return, which frees the bytes the atlas still refers to.
    atlas.ClearInputData();
    return true;
}

// Copies the baked coverage into the font texture and then releases it, so each upload needs a
// fresh bake before it. The GL context must be current.
bool UiRenderer::uploadFonts(std::string& error) {
    ImGui::SetCurrentContext(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    if (!pixels) {
        error = "could not build the font atlas";
        return false;
    }
    // A rebuild keeps the texture name and replaces its storage, so fontTexture_ stays the same
    // for the atlas test in renderDrawData().
    if (!fontTexture_) glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are packed with one byte per texel; the default alignment of 4 would skew an image
    // whose width is not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    // WebGL 2 has no texture swizzles: luminance-alpha texels read back as white with the
    // coverage as alpha, at two bytes a texel.
    {
        // Filled with 255 so that the luminance bytes are already white. Texel i occupies bytes 2i
        // and 2i + 1, and the loop only has to write the second, its coverage.
        std::vector<unsigned char> la(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2, 255);
        for (std::size_t i = 0, n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h); i < n; ++i)
            la[i * 2 + 1] = pixels[i];
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, w, h, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, la.data());
    }
#else
    // One parameter per channel: GLES 3.0 has no GL_TEXTURE_SWIZZLE_RGBA.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    // Coverage is stored in the red channel and read as alpha, while the other three read as one.
    // The vertex colour alone then tints the glyph.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
#endif
    // Text and solid shapes carry this id in their commands, which is how renderDrawData()
    // recognises the atlas.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(fontTexture_)));
    io.Fonts->ClearTexData();
    return true;
}

// Picks the first baked size that is at least 95% of the wanted one, accepting a slight
// enlargement over a much larger font. 21 pixels needs 19.95 and takes 20; 22 needs 20.9 and takes
// 28.
ImFont* UiRenderer::font(float pixels, bool bold) const {
    const auto& list = bold ? fonts_.bold : fonts_.regular;
    for (std::size_t i = 0; i < fontSizes_.size(); ++i)
        if (fontSizes_[i] >= pixels * 0.95f) return list[i];
    // Beyond the largest size the last font is scaled up. The lists must not be empty here, so a
    // bake has to have succeeded first.
    return list.back();
}

void UiRenderer::drawText(ImDrawList* dl, const std::string& text, const Rect& r, float size, const Vec4& color,
                          TextAlign align, bool shadow, bool bold) {
    // This shorter form wraps at the rectangle's width rather than shrinking the text, and cannot
    // ask for an outline.
    drawText(dl, text, r, size, color, align, shadow ? Backing::Shadow : Backing::None, bold, false);
}

void UiRenderer::drawText(ImDrawList* dl, const std::string& text, const Rect& r, float size, const Vec4& color,
                          TextAlign align, Backing backing, bool bold, bool fitWidth) {
    if (text.empty() || size <= 0.5f || color.w <= 0.0f) return;
    ImFont* f = font(size, bold);
    if (fitWidth && r.w > 0.0f) {
        // One line, made smaller rather than wrapped or run past the rect's ends.
        const float wide = f->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str(), text.c_str() + text.size()).x;
        if (wide > r.w) {
            // Width grows in proportion to size, so one step is enough: text 300 wide at size 30
            // in a rectangle of 200 becomes size 20. The font is then chosen again, as a smaller
            // baked size may now be nearer.
            size *= r.w / wide;
            f = font(size, bold);
        }
    }
    // The word wrap call takes a scale relative to the baked size, unlike the measuring calls,
    // which take the size itself.
    const float scale = size / f->FontSize;
    // Lines: explicit breaks first, then word wrap inside the rectangle's width.
    struct Line { const char* first; const char* last; float w; };
    // Lines are pointers into `text` rather than copies, so the string must stay unchanged until
    // the last AddText().
    std::vector<Line> lines;
    const char* s = text.c_str();
    const char* end = s + text.size();
    // Wrapping at no less than one font size gives very narrow rectangles room for about a glyph
    // per line.
    const float wrap = fitWidth ? FLT_MAX : std::max(r.w, size);
    // The test includes `end` so that a trailing line break still counts as a line: "a\n" gives
    // two lines, the second empty, and is centred as such.
    while (s <= end) {
        const char* nl = std::find(s, end, '\n');
        const char* p = s;
        // An empty line has no glyphs to measure but still takes up its height.
        if (p == nl) lines.push_back({p, p, 0.0f});
        while (p < nl) {
            const float full = f->CalcTextSizeA(size, FLT_MAX, 0.0f, p, nl).x;
            const char* e = nl;
            if (full > wrap) {
                e = f->CalcWordWrapPositionA(scale, p, nl, wrap);
                // At least one byte is taken per line, since the loop would not end if a break
                // were placed at its own start.
                if (e <= p) e = p + 1;
            }
            const char* trimmed = e;
            while (trimmed > p && trimmed[-1] == ' ') --trimmed;
            // Measured without the trailing spaces, so centred and right-aligned lines line up by
            // what can be seen.
            lines.push_back({p, trimmed, f->CalcTextSizeA(size, FLT_MAX, 0.0f, p, trimmed).x});
            // The spaces at the break are then skipped, so a wrapped line starts with its next
            // word.
            p = e;
            while (p < nl && *p == ' ') ++p;
        }
        if (nl == end) break;
        s = nl + 1;
    }
    const float lineH = size * 1.12f;
    // Centres the block of lines, then each glyph row within its line. Two lines at size 20 are
    // 44.8 tall; in a height of 100 the first starts 27.6 + 1.2 = 28.8 below the top. A block
    // taller than the rectangle runs over equally above and below.
    float y = r.y + (r.h - lineH * static_cast<float>(lines.size())) * 0.5f + (lineH - size) * 0.5f;
    const float off = std::max(1.0f, size * 0.06f);
    // An outline is the text drawn dark a little way off in four diagonals under it: it
    // reads on white fog as on dark water, at any size, without a plate hiding the view.
    const float ring = std::max(1.2f, size * 0.075f);
    static constexpr float kRound[4][2] = {{0.8f, 0.8f}, {-0.8f, 0.8f}, {0.8f, -0.8f}, {-0.8f, -0.8f}};
    // The backing's alpha follows the text's, so both fade together.
    const ImU32 dark = col({0.02f, 0.03f, 0.05f, std::min(1.0f, 0.9f * color.w)});
    for (const Line& l : lines) {
        float x = r.x;
        if (align == TextAlign::Center) x = r.x + (r.w - l.w) * 0.5f;
        else if (align == TextAlign::Right) x = r.x + r.w - l.w;
        if (backing == Backing::Outline) {
            // These copies go in before the text itself, as later entries of a draw list cover
            // earlier ones.
            for (const auto& d : kRound) dl->AddText(f, size, iv(x + d[0] * ring, y + d[1] * ring), dark, l.first, l.last);
        } else if (backing == Backing::Shadow) {
            dl->AddText(f, size, iv(x + off, y + off), col({0, 0, 0, 0.55f * color.w}), l.first, l.last);
        }
        dl->AddText(f, size, iv(x, y), col(color), l.first, l.last);
        y += lineH;
    }
}

// Builds the whole frame's draw lists without drawing them; submit() does that. With `fingerprint`
// set it returns a hash of what would be drawn, so two frames can be compared without rendering,
// and otherwise 0.
std::uint64_t UiRenderer::prepare(World& world, TextureCache& textures, int windowW, int windowH, int drawableW,
                                  int drawableH, float dt, bool fingerprint) {
    ImGui::SetCurrentContext(ctx_);
    const float ratio = windowW > 0 ? static_cast<float>(drawableW) / static_cast<float>(windowW) : 1.0f;
    // Moving to a display of another density rebuilds the glyphs to keep them sharp. Ratios under
    // 1 are passed over, since bakeFonts() would raise them to 1 anyway. This must happen before
    // NewFrame(), which locks the atlas.
    if (std::fabs(ratio - pixelRatio_) > 0.01f && ratio >= 1.0f) {
        std::string ignored;
        buildFonts(ratio, ignored);
    }
    ImGuiIO& io = ImGui::GetIO();
    // A size of at least 1 keeps the projection in renderDrawData() from dividing by zero while
    // the window is minimised.
    io.DisplaySize = ImVec2(static_cast<float>(std::max(windowW, 1)), static_cast<float>(std::max(windowH, 1)));
    io.DisplayFramebufferScale = ImVec2(ratio, windowH > 0 ? static_cast<float>(drawableH) / static_cast<float>(windowH) : 1.0f);
    // ImGui asserts on a time step that is not positive, so a paused or first frame is given a
    // sixtieth of a second.
    io.DeltaTime = dt > 0.0f ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();

    scale_ = UIRect::scaleFor(windowW, windowH);
    const Input& in = world.input();
    mouse_ = in.mousePosition();
    mouseDown_ = in.getMouseButton(0);
    // Ended touches are left out, so a control stops looking pressed in the frame the finger
    // lifts.
    touchPoints_.clear();
    for (const Touch& t : in.touches())
        if (t.phase != TouchPhase::Ended) touchPoints_.push_back(t.position);
    // Cleared before the walk because drawObject() adds to the list and raises fade_ as it meets
    // dropdowns and animators.
    openDropdowns_.clear();
    fade_ = 0.0f;

    // Objects share one background list, so this order is the stacking order: later ones cover
    // earlier ones.
    for (GameObject* go : UISystem::drawOrder(world))
        if (go && go->activeInHierarchy()) drawObject(*go, textures, windowW, windowH);

    // ImGui draws this list over the background list, which puts what follows above every control.
    ImDrawList* fg = ImGui::GetForegroundDrawList();
    // The keyboard or controller focus: a cyan ring with a dark rim, standing clear of the
    // control. A choice made (the red or gold frames of the menus' selectors) sits closer in
    // and in other colours, so focus and selection never blend into one orange edge.
    if (GameObject* f = UISystem::focused(world))
        if (const UIRect* fr = f->getComponent<UIRect>()) {
            const Rect r = fr->screenRect(windowW, windowH);
            const float fs = fr->scale(windowW, windowH);
            const float pad = 9.0f * fs, width = 3.0f * fs;
            // Half the ring's height is the largest radius that fits, so low controls get a
            // capsule: at scale 1 a height of 10 gives min(18, 14) = 14.
            const float round = std::min(18.0f * fs, (r.h + 2 * pad) * 0.5f);
            fg->AddRect(iv(r.x - pad - width, r.y - pad - width), iv(r.x + r.w + pad + width, r.y + r.h + pad + width),
                        col({0.02f, 0.05f, 0.1f, 0.85f}), round + width, 0, 2.0f * fs);
            fg->AddRect(iv(r.x - pad, r.y - pad), iv(r.x + r.w + pad, r.y + r.h + pad), col(kFocus), round, 0, width);
        }
    // Open lists wait until all objects are drawn, or controls placed below the box would cover
    // them. Each row is as tall as the closed box, so three options under a box of height 40 make
    // a list of 120.
    for (const auto& [dd, r] : openDropdowns_) {
        const float rowH = r.h;
        const float rad = std::min(10.0f * scale_, rowH * 0.3f);
        const float listTop = r.y + r.h;
        const float listH = rowH * static_cast<float>(dd->options.size());
        fillRect(fg, iv(r.x + 3 * scale_, listTop + 4 * scale_), iv(r.x + r.w + 3 * scale_, listTop + listH + 4 * scale_),
                          col({0, 0, 0, 0.35f}), rad);
        fillRect(fg, iv(r.x, listTop), iv(r.x + r.w, listTop + listH), col(kField), rad);
        for (std::size_t i = 0; i < dd->options.size(); ++i) {
            const Rect row{r.x, listTop + rowH * static_cast<float>(i), r.w, rowH};
            const bool current = static_cast<int>(i) == dd->value;
            const bool hover = row.contains(mouse_);
            if (current || hover)
                fillRect(fg, iv(row.x + 2, row.y + 2), iv(row.x + row.w - 2, row.y + row.h - 2),
                                  col(current ? kAccent : Vec4(1, 1, 1, 0.12f), current ? 0.85f : 1.0f), rad * 0.7f);
            const float pad = 14.0f * scale_;
            drawText(fg, dd->options[i], {row.x + pad, row.y, row.w - 2 * pad, row.h}, std::min(rowH * 0.55f, 28.0f * scale_),
                     Vec4(1.0f), TextAlign::Left, false, current);
        }
    }
    // Added last, so the fade also covers the focus ring and open lists.
    if (fade_ > 0.0f)
        fg->AddRectFilled(iv(0, 0), io.DisplaySize, col({0, 0, 0, std::clamp(fade_, 0.0f, 1.0f)}));

    // Closes the frame. The draw data stays valid until the next NewFrame(), so submit() has to
    // come before the next prepare().
    ImGui::Render();
    if (!fingerprint) return 0;
    // FNV-1a, eight bytes a step, over everything the lists draw: vertices, indices and each
    // command's texture, clip and range. A few thousand vertices a frame: some microseconds.
    std::uint64_t h = 1469598103934665603ull;
    // Each call carries on from the current h, so the order of the data counts as well as its
    // content.
    auto mix = [&h](const void* data, std::size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        std::uint64_t word = 0;
        for (; bytes >= 8; bytes -= 8, p += 8) {
            std::memcpy(&word, p, 8);
            h = (h ^ word) * 1099511628211ull;
        }
        word = 0;
        std::memcpy(&word, p, bytes);
        // The remaining 0 to 7 bytes are padded with zeros, and mixing in their count tells a
        // short tail from a longer one that ends in zeros. A four-byte value goes through this
        // step alone.
        h = (h ^ word ^ bytes) * 1099511628211ull;
    };
    const ImDrawData* data = ImGui::GetDrawData();
    // The drawable size is part of the hash because the same lists cover different pixels at
    // another size.
    mix(&drawableW, sizeof drawableW);
    mix(&drawableH, sizeof drawableH);
    for (int n = 0; data && n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        mix(list->VtxBuffer.Data, static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
        mix(list->IdxBuffer.Data, static_cast<std::size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
        // Fields are mixed one at a time so that padding and callback pointers in the command stay
        // out of the hash.
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            const ImTextureID tex = cmd.GetTexID();
            mix(&tex, sizeof tex);
            mix(&cmd.ClipRect, sizeof cmd.ClipRect);
            mix(&cmd.ElemCount, sizeof cmd.ElemCount);
            mix(&cmd.IdxOffset, sizeof cmd.IdxOffset);
            mix(&cmd.VtxOffset, sizeof cmd.VtxOffset);
        }
    }
    return h;
}

// Draws what the last prepare() built into the frame buffer now bound, so the GL context must be
// current.
void UiRenderer::submit(int drawableW, int drawableH) {
    ImGui::SetCurrentContext(ctx_);
    renderDrawData(ImGui::GetDrawData(), drawableW, drawableH);
}

// Paints one object's components. The blocks are independent: an object with several gets them
// all, in the order written here, with the panel at the bottom and text on top. Without a UIRect
// nothing is done, and an animator's fade is not counted either.
void UiRenderer::drawObject(GameObject& go, TextureCache& textures, int w, int h) {
    const UIRect* rt = go.getComponent<UIRect>();
    if (!rt) return;
    const Rect r = rt->screenRect(w, h);
    const float s = rt->scale(w, h);  // menus keep their designed size under a large UI scale
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    const ImVec2 a = iv(r.x, r.y), b = iv(r.x + r.w, r.y + r.h);
    const Vec2 center{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    // Mouse and touches are treated alike, and any live touch inside the area will do. This
    // affects looks only; no component's value changes here.
    auto pressedAt = [&](const Rect& area) {
        if (mouseDown_ && area.contains(mouse_)) return true;
        for (const Vec2& t : touchPoints_)
            if (area.contains(t)) return true;
        return false;
    };

    if (auto* panel = go.getComponent<UIPanel>(); panel && panel->isActiveAndEnabled())
        fillRect(dl, a, b, col(panel->color), panel->cornerRadius * s);

    if (auto* img = go.getComponent<UIImage>(); img && img->isActiveAndEnabled() && img->color.w > 0.0f) {
        const float fill = std::clamp(img->fillAmount, 0.0f, 1.0f);
        if (fill > 0.0f) {
            // A partly filled image is cut off on the right. The texture's u range ends at the
            // same fraction, so the picture is cropped rather than squeezed: a fill of 0.25 on a
            // width of 200 shows the left quarter in 50 pixels.
            const ImVec2 fb = iv(r.x + r.w * fill, r.y + r.h);
            const float rad = img->cornerRadius * s;
            if (img->texture) {
                const GLuint id = textures.get(img->texture);
                // Textures are stored bottom row first (see TextureCache), so v runs upwards.
                dl->AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id)), a, fb, iv(0, 1),
                                    iv(fill, 0), col(img->color), rad);
            } else {
                fillRect(dl, a, fb, col(img->color), rad);
            }
        }
    }

    if (auto* shape = go.getComponent<UIShape>(); shape && shape->isActiveAndEnabled() && shape->color.w > 0.0f)
        drawShape(dl, *shape, r, s);

    if (auto* bar = go.getComponent<UIFillBar>(); bar && bar->isActiveAndEnabled()) {
        const float rad = std::min(r.h * 0.5f, 12.0f * s);
        fillRect(dl, a, b, col(bar->backColor), rad);
        const float f = std::clamp(bar->shown(), 0.0f, 1.0f);
        if (f > 0.0f) {
            // The border takes at most a tenth of the height, so thin bars keep most of their
            // fill: at scale 1 a height of 10 has an inset of 1.
            const float inset = std::min(2.0f * s, r.h * 0.1f);
            const ImVec2 fa = iv(r.x + inset, r.y + inset);
            const ImVec2 fbb = iv(r.x + inset + (r.w - 2 * inset) * f, r.y + r.h - inset);
            // Reducing the radius by the inset keeps the two rounded outlines parallel, so the
            // border looks equally thick around the corners.
            fillRect(dl, fa, fbb, col(bar->fillColor), std::max(rad - inset, 0.0f));
            // A lighter top half gives the bar some volume.
            fillRect(dl, fa, iv(fbb.x, r.y + r.h * 0.45f), col({1, 1, 1, 0.14f * bar->fillColor.w}),
                              std::max(rad - inset, 0.0f), ImDrawFlags_RoundCornersTop);
        }
        if (bar->hasCaption())
            drawText(dl, captionText(bar->caption()), r, std::clamp(r.h * 0.72f, 10.0f * s, 30.0f * s), Vec4(1.0f),
                     TextAlign::Center, true, true);
    }

    if (auto* sl = go.getComponent<UISlider>(); sl && sl->isActiveAndEnabled()) {
        const float alpha = sl->interactable ? 1.0f : 0.45f;
        const float range = sl->maxValue - sl->minValue;
        // A range of zero shows an empty track instead of dividing by zero. Reversed limits work
        // too: from 10 to 0, a value of 5 gives -5 / -10 = 0.5.
        const float f = range != 0.0f ? std::clamp((sl->value - sl->minValue) / range, 0.0f, 1.0f) : 0.0f;
        const float trackH = std::max(r.h * 0.28f, 6.0f * s);
        const float ty = center.y - trackH * 0.5f;
        fillRect(dl, iv(r.x, ty), iv(r.x + r.w, ty + trackH), col(kTrack, alpha), trackH * 0.5f);
        const float kx = r.x + r.w * f;
        fillRect(dl, iv(r.x, ty), iv(kx, ty + trackH), col(kAccent, alpha), trackH * 0.5f);
        const float knob = std::max(r.h * 0.5f, 14.0f * s);
        // The area that counts as holding is a square three knob radii wide, centred on the knob,
        // larger than the knob so that a finger beside it still shows as holding.
        const bool held = sl->interactable && pressedAt({kx - knob * 1.5f, center.y - knob * 1.5f, knob * 3, knob * 3});
        fillCircle(dl, iv(kx + 2 * s, center.y + 3 * s), knob, col({0, 0, 0, 0.3f}, alpha), roundSegments(knob));
        const float knobNow = knob * (held ? 1.08f : 1.0f);
        fillCircle(dl, iv(kx, center.y), knobNow, col({1, 1, 1, 1}, alpha), roundSegments(knobNow));
        dl->AddCircle(iv(kx, center.y), knobNow, col(kAccent, alpha), roundSegments(knobNow), 3.0f * s);
    }

    if (auto* tg = go.getComponent<UIToggle>(); tg && tg->isActiveAndEnabled()) {
        const float ph = std::min(r.h * 0.8f, 40.0f * s);
        const float pw = ph * 1.85f;
        const float px = r.x, py = center.y - ph * 0.5f;
        fillRect(dl, iv(px, py), iv(px + pw, py + ph), col(tg->isOn ? kAccent : kTrack), ph * 0.5f);
        dl->AddRect(iv(px, py), iv(px + pw, py + ph), col({1, 1, 1, 0.35f}), ph * 0.5f, 0, 1.5f * s);
        const float kr = ph * 0.5f - 3.0f * s;
        // The knob's centre sits half the pill's height from either end, concentric with the
        // rounded cap. At scale 1 and a height of 40 the pill is 32 × 59.2, putting the centre at
        // 16 or 43.2 from the left.
        const float kx = tg->isOn ? px + pw - ph * 0.5f : px + ph * 0.5f;
        fillCircle(dl, iv(kx, center.y), kr, col({1, 1, 1, 1}), roundSegments(kr));
        if (!tg->label.empty())
            drawText(dl, tg->label, {px + pw + 14 * s, r.y, r.w - pw - 14 * s, r.h}, std::min(r.h * 0.6f, 28.0f * s),
                     Vec4(1.0f), TextAlign::Left, true, false);
    }

    if (auto* dd = go.getComponent<UIDropdown>(); dd && dd->isActiveAndEnabled()) {
        const float rad = std::min(10.0f * s, r.h * 0.3f);
        fillRect(dl, a, b, col(kField), rad);
        dl->AddRect(a, b, col({1, 1, 1, 0.3f}), rad, 0, 1.5f * s);
        const float pad = 14.0f * s;
        const float arrow = std::min(r.h * 0.22f, 12.0f * s);
        // A value outside the options shows an empty box instead of indexing past the list.
        const std::string current = dd->value >= 0 && dd->value < static_cast<int>(dd->options.size())
                                        ? dd->options[static_cast<std::size_t>(dd->value)] : std::string();
        drawText(dl, current, {r.x + pad, r.y, r.w - 3 * pad - arrow, r.h}, std::min(r.h * 0.55f, 28.0f * s),
                 Vec4(1.0f), TextAlign::Left, false, false);
        const float ax = r.x + r.w - pad - arrow, ay = center.y;
        if (dd->expanded)
            dl->AddTriangleFilled(iv(ax - arrow, ay + arrow * 0.5f), iv(ax + arrow, ay + arrow * 0.5f), iv(ax, ay - arrow * 0.6f), col(Vec4(1.0f)));
        else
            dl->AddTriangleFilled(iv(ax - arrow, ay - arrow * 0.5f), iv(ax + arrow, ay - arrow * 0.5f), iv(ax, ay + arrow * 0.6f), col(Vec4(1.0f)));
        // Only noted here; prepare() draws the list after the last object. The stored pointer is
        // used within the same frame.
        if (dd->expanded && !dd->options.empty()) openDropdowns_.emplace_back(dd, r);
    }

    if (auto* btn = go.getComponent<UIButton>(); btn && btn->isActiveAndEnabled()) {
        const float rad = std::min(r.h * 0.3f, 16.0f * s);
        Vec4 c = btn->color;
        const bool pressed = btn->interactable && pressedAt(r);
        const bool hover = btn->interactable && r.contains(mouse_);
        // A disabled button takes neither the pressed nor the hover look, and pressed wins over
        // hover, since a held pointer is usually inside as well.
        if (!btn->interactable) c = Vec4(shade(c, 0.55f).x, shade(c, 0.55f).y, shade(c, 0.55f).z, c.w * 0.7f);
        else if (pressed) c = shade(c, 0.78f);
        else if (hover) c = Vec4(std::min(c.x * 1.12f, 1.0f), std::min(c.y * 1.12f, 1.0f), std::min(c.z * 1.12f, 1.0f), c.w);
        // Pressing moves the body down by 3 and pulls the shadow in to 1 (times the scale), which
        // reads as the button being pushed in.
        const float drop = pressed ? 1.0f * s : 4.0f * s;
        const float sink = pressed ? 3.0f * s : 0.0f;
        // The drop shadow shows only in a strip below the body, so only that strip is drawn
        // and most of the button's area is not shaded twice. A translucent body, which let the
        // shadow under it show through, takes the colour of the two layers together. The strip
        // starts where the body's sides stop being straight and keeps the shadow's corners; a
        // pressed button, or one too short for that, draws the whole shadow.
        const Vec4 shadow(Vec3(shade(c, 0.55f)), c.w * 0.9f);
        // At scale 1 with r.y = 0 and height 50, a raised button has its body end at 50 and its
        // shadow run from 4 to 54, leaving a strip of 4. Pressed, the body ends at 53 and the
        // shadow at 51, so no strip is left and the whole shadow is drawn.
        const float bodyBottom = r.y + r.h + sink, shadowTop = r.y + drop + sink, shadowBottom = r.y + r.h + drop;
        // This is the radius PathRect() would settle on for the full shadow, whose height is r.h -
        // sink, so the strip's corners match those of the shadow it replaces.
        const float corner = std::min({rad, r.w * 0.5f - 1.0f, (r.h - sink) * 0.5f - 1.0f});
        Vec4 body = c;
        if (shadowTop + corner > bodyBottom - corner || shadowBottom - bodyBottom < 1.0f) {
            fillRect(dl, iv(r.x, shadowTop), iv(r.x + r.w, shadowBottom), col(shadow), rad);
        } else {
            fillRect(dl, iv(r.x, bodyBottom - corner), iv(r.x + r.w, shadowBottom), col(shadow), corner, ImDrawFlags_RoundCornersBottom);
            body = over(c, shadow);
        }
        fillRect(dl, iv(r.x, r.y + sink), iv(r.x + r.w, r.y + r.h + sink), col(body), rad);
        fillRect(dl, iv(r.x + 2 * s, r.y + sink + 2 * s), iv(r.x + r.w - 2 * s, r.y + sink + r.h * 0.48f),
                          col({1, 1, 1, 0.10f * c.w}), std::max(rad - 2 * s, 0.0f), ImDrawFlags_RoundCornersTop);
        if (!btn->label.empty()) {
            const Vec4 tc = btn->interactable ? btn->textColor : Vec4(Vec3(btn->textColor) * 0.8f, btn->textColor.w * 0.7f);
            const float pad = 8.0f * s;
            drawText(dl, btn->label, {r.x + pad, r.y + sink, r.w - 2 * pad, r.h}, btn->fontSize * s, tc,
                     TextAlign::Center, true, true);
        }
    }

    if (auto* js = go.getComponent<UIJoystick>(); js && js->isActiveAndEnabled()) {
        // Any finger id but -2 counts as held. While held, the base is drawn around knobCenter
        // instead of the middle of its rectangle.
        const bool held = js->fingerId != -2;
        const Vec2 c = held ? js->knobCenter : center;
        const float rad = js->radius * s;
        fillCircle(dl, iv(c.x, c.y), rad, col({1, 1, 1, held ? 0.22f : 0.14f}), roundSegments(rad));
        dl->AddCircle(iv(c.x, c.y), rad, col({1, 1, 1, 0.55f}), roundSegments(rad), 3.0f * s);
        // Each axis is clamped by itself, so a full diagonal of (1, 1) puts the knob about 1.41
        // radii from the centre.
        const Vec2 stick = glm::clamp(js->stick, Vec2(-1.0f), Vec2(1.0f));
        // Stick y is positive upwards while screen y runs down, hence the minus.
        const ImVec2 k = iv(c.x + stick.x * rad, c.y - stick.y * rad);
        fillCircle(dl, iv(k.x + 2 * s, k.y + 3 * s), rad * 0.42f, col({0, 0, 0, 0.25f}), roundSegments(rad * 0.42f));
        fillCircle(dl, k, rad * 0.42f, col({1, 1, 1, held ? 0.85f : 0.6f}), roundSegments(rad * 0.42f));
    }

    if (auto* hb = go.getComponent<UIHoldButton>(); hb && hb->isActiveAndEnabled()) {
        const float rad = std::min(r.w, r.h) * 0.5f * (hb->held ? 1.06f : 1.0f);
        const Vec4 base = hb->held ? Vec4(1.0f, 0.45f, 0.25f, 0.95f) : Vec4(0.86f, 0.22f, 0.18f, 0.78f);
        // Only the shadow's rim beside the body is drawn, and the body takes the colour of
        // the two layers: the whole shadow under the translucent body cost a second layer
        // over the HUD's largest shape.
        const Vec4 shadow{0, 0, 0, 0.3f};
        const ImVec2 shadowAt = iv(center.x + 2 * s, center.y + 4 * s);
        Vec4 body = base;
        // Body and shadow must match: with only the rim drawn, the body carries the blended
        // colour; with the full circle under it, it keeps its own, or the shadow would count
        // twice.
        if (fillShadowRim(dl, iv(center.x, center.y), shadowAt, rad, col(shadow), roundSegments(rad)))
            body = over(base, shadow);
        else
            fillCircle(dl, shadowAt, rad, col(shadow), roundSegments(rad));
        fillCircle(dl, iv(center.x, center.y), rad, col(body), roundSegments(rad));
        dl->AddCircle(iv(center.x, center.y), rad, col({1, 1, 1, hb->held ? 0.95f : 0.55f}), roundSegments(rad), (hb->held ? 5.0f : 3.0f) * s);
        if (!hb->label.empty())
            drawText(dl, hb->label, {center.x - rad, center.y - rad, rad * 2, rad * 2}, std::min(rad * 0.42f, 30.0f * s),
                     Vec4(1.0f), TextAlign::Center, true, true);
    }

    if (auto* tx = go.getComponent<UIText>(); tx && tx->isActiveAndEnabled()) {
        const Backing backing = !tx->shadow ? Backing::None : rt->textOutlined() ? Backing::Outline : Backing::Shadow;
        // inset.x is taken from the left and inset.y from the right, both scaled. With a width of
        // 200, insets of 10 and 30 and a scale of 2, the text starts 20 in and has 120 left.
        const Rect inside{r.x + tx->inset.x * s, r.y, std::max(r.w - (tx->inset.x + tx->inset.y) * s, 0.0f), r.h};
        drawText(dl, tx->text, inside, tx->fontSize * s, tx->color, tx->align, backing, tx->fontSize >= 40.0f, tx->fitWidth);
    }

    // When several animators are fading, the strongest wins. A state time from 0 to 1 maps
    // straight to opacity and stays at full after that; prepare() paints the result over the
    // screen.
    if (auto* an = go.getComponent<UIAnimator>(); an && an->isActiveAndEnabled() && an->state() == "fadeTransition")
        fade_ = std::max(fade_, std::clamp(an->stateTime() / 1.0f, 0.0f, 1.0f));
}

void UiRenderer::drawShape(ImDrawList* dl, const UIShape& shape, const Rect& r, float s) {
    const Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    const float side = std::min(r.w, r.h);
    // The outline's alpha is multiplied by the shape's, so fading the shape fades both.
    const ImU32 fill = col(shape.color), edge = col(shape.outline, shape.color.w);
    const float line = std::max(1.0f, shape.thickness * s);
    const float rim = line + std::max(2.0f, 2.0f * s);  // the outline shows a pixel or two either side
    switch (shape.kind) {
        case UIShape::Kind::Arrow: {
            const float a = shape.angle * kDeg2Rad;
            // Angle 0 points right and 90 points up.
            const Vec2 d{std::cos(a), -std::sin(a)};  // screen y runs down
            const Vec2 n{-d.y, d.x};
            const float h = side * 0.5f;
            const Vec2 tip = c + d * h, notch = c - d * (h * 0.35f);
            const Vec2 left = c - d * h + n * (h * 0.85f), right = c - d * h - n * (h * 0.85f);
            const ImVec2 pts[4] = {iv(tip.x, tip.y), iv(left.x, left.y), iv(notch.x, notch.y), iv(right.x, right.y)};
            // Drawn first, so the fill then covers the inner half of this line and leaves only its
            // outside as a border.
            if ((edge & IM_COL32_A_MASK) != 0) dl->AddPolyline(pts, 4, edge, ImDrawFlags_Closed, std::max(2.0f, 3.0f * s));
            // The notch makes the arrow concave, which a convex fill cannot take, so it is split
            // from tip to notch into two triangles.
            dl->AddTriangleFilled(pts[0], pts[1], pts[2], fill);
            dl->AddTriangleFilled(pts[0], pts[2], pts[3], fill);
            break;
        }
        case UIShape::Kind::Brackets: {
            // Limited to half the shorter side, so the legs of neighbouring corners can meet but
            // not overlap.
            const float leg = side * std::clamp(shape.corner, 0.05f, 0.5f);
            const float x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
            const ImVec2 corners[4][3] = {{iv(x0, y0 + leg), iv(x0, y0), iv(x0 + leg, y0)},
                                          {iv(x1 - leg, y0), iv(x1, y0), iv(x1, y0 + leg)},
                                          {iv(x1, y1 - leg), iv(x1, y1), iv(x1 - leg, y1)},
                                          {iv(x0 + leg, y1), iv(x0, y1), iv(x0, y1 - leg)}};
            // All four dark outlines go in before any bright line; where long legs meet, one
            // corner's outline would otherwise cover its neighbour's line.
            if ((edge & IM_COL32_A_MASK) != 0)
                for (const auto& k : corners) dl->AddPolyline(k, 3, edge, ImDrawFlags_None, rim);
            for (const auto& k : corners) dl->AddPolyline(k, 3, fill, ImDrawFlags_None, line);
            break;
        }
        case UIShape::Kind::Ring: {
            // Pulled in by half the stroke so that the ring stays inside the rectangle: a side of
            // 40 with a rim of 4 gives radius 18 and an outer edge at 20.
            const float rad = side * 0.5f - rim * 0.5f;
            if (rad <= 0.0f) break;
            if ((edge & IM_COL32_A_MASK) != 0) dl->AddCircle(iv(c.x, c.y), rad, edge, roundSegments(rad), rim);
            dl->AddCircle(iv(c.x, c.y), rad, fill, roundSegments(rad), line);
            break;
        }
    }
}

// Draws the lists in order without depth testing, so order alone decides what covers what. It
// expects the frame buffer to be bound already, and sets the blend, cull, depth, scissor and
// viewport state it needs.
void UiRenderer::renderDrawData(ImDrawData* data, int drawableW, int drawableH) {
    drawCalls_ = 0;
    if (!data || data->CmdListsCount == 0) return;
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colour is blended with straight alpha. Alpha has its own factors, since weighting the source
    // alpha by itself would lower the frame buffer's stored coverage under translucent shapes.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableW, drawableH);
    const float l = data->DisplayPos.x, r = data->DisplayPos.x + data->DisplaySize.x;
    const float t = data->DisplayPos.y, btm = data->DisplayPos.y + data->DisplaySize.y;
    // Column-major, mapping window pixels to clip space with y flipped: on an 800 × 600 display x
    // = 400 lands at 0, y = 0 at +1 and y = 600 at -1.
    const float proj[16] = {2.0f / (r - l), 0, 0, 0, 0, 2.0f / (t - btm), 0, 0, 0, 0, -1, 0,
                            (r + l) / (l - r), (t + btm) / (btm - t), 0, 1};
    // Built on first use. A failure is remembered, so it is reported once and not retried each
    // frame; program_ then draws the solid runs too, with the same result through the white texel.
    if (!solidProgram_->id() && !solidFailed_) {
        std::string why;
        solidFailed_ = !solidProgram_->build(vertexSource(Program::UiSolid), fragmentSource(Program::UiSolid), why);
        if (solidFailed_) std::fprintf(stderr, "skyrain: UI shader: %s\n", why.c_str());
    }
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const ShaderProgram* current = nullptr;
    // Switches program only when it changes. The uniforms are set again at each switch because the
    // projection may differ from the last frame's.
    auto use = [&](ShaderProgram& p) {
        if (current == &p) return;
        current = &p;
        glUseProgram(p.id());
        glUniformMatrix4fv(p.uniform("u_proj"), 1, GL_FALSE, proj);
        glUniform1i(p.uniform("u_tex"), 0);
    };
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const ImVec2 clipOff = data->DisplayPos;
    const ImVec2 clipScale = data->FramebufferScale;
#ifdef SKYRAIN_GLES
    // The starting value matches no real offset, so the first command sets the pointers whatever
    // the last frame left in the vertex array. They stay right from list to list, as each list
    // refills the same buffer.
    unsigned int vtxOffset = ~0u;  // where the attributes point now; unknown at first
#endif
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        // Each list replaces the whole buffer, so its draws must be issued before the next list is
        // uploaded, as this loop does.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            // Callback commands carry no geometry of their own and are passed over here, not run.
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            const float x0 = (cmd.ClipRect.x - clipOff.x) * clipScale.x, y0 = (cmd.ClipRect.y - clipOff.y) * clipScale.y;
            const float x1 = (cmd.ClipRect.z - clipOff.x) * clipScale.x, y1 = (cmd.ClipRect.w - clipOff.y) * clipScale.y;
            if (x1 <= x0 || y1 <= y0) continue;
            // GL measures the scissor from the bottom edge, so the clip's lower side y1 becomes
            // its origin: with a height of 1080, y1 = 100 gives 980.
            glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(drawableH) - y1),
                      static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID())));
#ifdef SKYRAIN_GLES
            // ES 3.0 has no base-vertex draws: the attributes start at the command's first vertex.
            if (cmd.VtxOffset != vtxOffset) {
                // Moving the attribute pointers by whole vertices does what the base vertex
                // argument does in the desktop call below.
                vtxOffset = cmd.VtxOffset;
                const auto stride = static_cast<GLsizei>(sizeof(ImDrawVert));
                const std::uintptr_t base = static_cast<std::uintptr_t>(vtxOffset) * sizeof(ImDrawVert);
                glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(ImDrawVert, pos)));
                glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(ImDrawVert, uv)));
                glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(base + offsetof(ImDrawVert, col)));
            }
#endif
            // Panels, bars and buttons are most of the HUD's pixels and read only the atlas's
            // white texel: runs of such triangles go to a program without the texture read, in
            // the same order, so the blend comes out the same.
            const bool atlas = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID())) == fontTexture_;
            const ImDrawIdx* idx = list->IdxBuffer.Data + cmd.IdxOffset;
            // The indices count from the command's first vertex, so this pointer starts there as
            // well.
            const ImDrawVert* vtx = list->VtxBuffer.Data + cmd.VtxOffset;
            // True when all three corners of triangle t sit exactly on the white texel. Exact
            // comparison works because solid shapes copy that uv unchanged. With any other texture
            // each triangle answers false, and the command goes out as one draw.
            auto solid = [&](unsigned int t) {
                if (!atlas) return false;
                for (unsigned int k = 0; k < 3; ++k) {
                    const ImVec2& uv = vtx[idx[t * 3 + k]].uv;
                    if (uv.x != white.x || uv.y != white.y) return false;
                }
                return true;
            };
            const unsigned int triangles = cmd.ElemCount / 3;
            // Kind of the first run; the triangle count is tested first so that a command without
            // a whole triangle does not read past its indices.
            bool plain = triangles > 0 && solid(0);
            for (unsigned int first = 0; first < triangles;) {
                // The run ends at the first triangle of the other kind, which starts the next.
                unsigned int end = first + 1;
                bool next = plain;
                while (end < triangles && (next = solid(end)) == plain) ++end;
                use(plain && !solidFailed_ ? *solidProgram_ : *program_);
                // A byte offset into the index buffer: the run starts `first` triangles, at three
                // indices each, after the command's own start.
                const auto offset = static_cast<std::uintptr_t>(cmd.IdxOffset + first * 3) * sizeof(ImDrawIdx);
                const auto count = static_cast<GLsizei>((end - first) * 3);
#ifdef SKYRAIN_GLES
                glDrawElements(GL_TRIANGLES, count, sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(offset));
#else
                glDrawElementsBaseVertex(GL_TRIANGLES, count, sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                         reinterpret_cast<void*>(offset), static_cast<GLint>(cmd.VtxOffset));
#endif
                ++drawCalls_;
                first = end;
                // `next` already holds the kind of the triangle at `end`, so it is not tested
                // twice. After the last run the value goes unused.
                plain = next;
            }
        }
    }
    // Blending, scissor and depth writes go back to GL's defaults. Depth testing and face culling
    // stay off, so a pass that needs them has to turn them on itself.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace sr::gl
