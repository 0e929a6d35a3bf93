#pragma once
// GLSL programs of the renderer. Sources are written once for GLSL ES 3.0 / GLSL 3.30 core:
// a small prefix picks the version line and precision, so the same text runs on desktop GL
// and on a phone's GLES.
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace sr::gl {

/// Which world shader variant a material is drawn with.
enum class Program {
    Lit,        ///< flat-shaded sun + ambient + fog, vertex colour × colour × main texture
    Unlit,      ///< colour × vertex colour × texture, fogged
    Terrain,    ///< lit, four textures blended by height and slope, haze per pixel
    Water,      ///< lit, transparent, two scrolling texture layers, sky reflection and glint per pixel
    Sky,        ///< full-screen gradient behind everything
    Billboard,  ///< particles: camera-facing quads from per-instance data
    Ribbon,     ///< trails, sprites and clouds: world-space coloured, textured triangles
    Ui,         ///< ImGui draw lists in screen pixels
    TerrainBaked,  ///< the terrain's look for one texture read: a baked detail texture, blend and haze per vertex
    WaterPlain,    ///< one texture layer, reflection from the view angle alone, no glint
    SkyGrid,       ///< the sky gradient worked out per vertex of a screen grid
    LitPlain,      ///< Lit for materials without a texture: no texture read
    UiSolid,       ///< Ui for shapes that read only the atlas's white texel: no texture read
    SkySun,        ///< the sun's disc and glow, added over SkyGrid on a patch around the sun
    BillboardDot,  ///< Billboard for the default round particle, its soft edge worked out rather than read
    TerrainDry,    ///< TerrainBaked for ground wholly above the shore band: no shore to blend in
    TerrainSeabed, ///< TerrainBaked for ground under the water: its mean colours per vertex, no pattern
    Count
};

/// The programs that draw the baked ground: the shore's and its two cheaper parts.
inline bool drawsBakedGround(Program p) { return p == Program::TerrainBaked || p == Program::TerrainDry || p == Program::TerrainSeabed; }

/// The terrain's shore band reaches this far above and below its low band's height
/// (Material::terrainBands.x); above it the ground shows no trace of the shore.
inline constexpr float kShoreHalfBand = 1.5f;

/// A linked program with its uniform locations looked up once.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    /// Compiles and links; on failure `error` holds the driver's log and false is returned.
    bool build(const std::string& vertex, const std::string& fragment, std::string& error);
    GLuint id() const { return id_; }
    /// Location of a uniform (-1 when the driver optimised it away).
    GLint uniform(const char* name);

private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> locations_;
};

/// Vertex and fragment sources of one program, with the version prefix applied. With
/// `pixelFog` the fog is worked out per pixel instead of per vertex (for huge triangles).
std::string vertexSource(Program p, bool pixelFog = false);
std::string fragmentSource(Program p, bool pixelFog = false);
/// The benchmarks' baseline: one constant colour per draw (the material's), no texture, light
/// or fog. Paired with vertexSource(p), it costs what rasterising the same triangles costs.
std::string flatFragmentSource(Program p);
/// A rectangle over the whole frame buffer (its corners at vertex slot 0, in clip space)
/// showing texture unit u_tex, filtered as the texture is.
std::string scaleUpVertexSource();
std::string scaleUpFragmentSource();

/// Attribute slots shared by every mesh VAO and the programs.
enum Attrib : GLuint {
    kAttribPosition = 0,
    kAttribNormal = 1,
    kAttribColor = 2,
    kAttribUv = 3,
    kAttribInstance0 = 4,  ///< four columns of the instance matrix: 4..7
};

}  // namespace sr::gl
