#pragma once
// Draws a world's scene with OpenGL 3.3 core: the sky gradient, every live mesh renderer
// (grouped by mesh and material and drawn instanced, culled by the view frustum and the far
// clip), water and transparent meshes, a cloud layer, world-space sprites, trails and
// particles. UI is drawn separately (UiRenderer) on top of what this leaves behind.
// The game's axes and the mirrored view are explained in View.h; the mirror turns front
// faces clockwise on screen, hence glFrontFace(GL_CW).
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Math.h"
#include "core/Quality.h"
#include "core/Render.h"
#include "platform/gl/GpuCache.h"
#include "platform/gl/MeshLod.h"
#include "platform/gl/Shaders.h"
#include "platform/gl/View.h"

namespace sr {
class World;
}

namespace sr::gl {

/// Counters of the last rendered frame.
struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;      ///< mesh renderers drawn
    int culled = 0;             ///< mesh renderers skipped by frustum or distance
    long long triangles = 0;
    int particles = 0;
    double submitMs = 0.0;      ///< CPU time spent building and issuing this frame's GL calls
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// True when the current context renders on the CPU (Mesa llvmpipe and the like).
    static bool softwareRasteriser();
    /// Builds programs and buffers; needs a current GL 3.3 context.
    bool init(std::string& error);
    /// Compiles every program the renderer may draw with, both variants and the flat ones
    /// (they are otherwise built when first drawn with): false with the first failure's log.
    bool buildAllPrograms(std::string& error);
    /// Compiles one more of the programs that frames at quality level `qualityLevelIndex` draw
    /// with (not the flat ones), so that a wait before the first frame can take over the
    /// compiling the first frame would do. False once every one is built or has failed (a
    /// failure says why on stderr, once).
    bool buildNextProgram(int qualityLevelIndex);
    /// Whether frames at quality level `q` draw with `kind` (its variant: haze per pixel, or
    /// the sky's under the clouds), as far as that is known before the scene is seen.
    static bool drawsWith(const QualityLevel& q, Program kind, bool variant);
    /// Draws the world into the bound framebuffer (width × height pixels).
    void render(World& world, int width, int height);
    const RenderStats& stats() const { return stats_; }
    TextureCache& textures() { return *textures_; }

    bool cloudsEnabled = true;   ///< the cloud layer (never at quality level 0)
    /// Benchmark baseline: every scene surface is drawn by a trivial constant-colour shader,
    /// with the same geometry, state and draw calls (programs built on first use).
    bool flatShading = false;
    float cloudHeight = 420.0f;  ///< world y of the cloud layer

private:
    struct Group {
        MeshPtr mesh;
        const Material* material = nullptr;
        std::vector<Mat4> matrices;
        float nearest = 0.0f;
        float largest = 0.0f;  ///< biggest bounding radius among the instances
        GLint firstInstance = 0;
    };
    struct EffectVertex {
        float pos[3];
        std::uint8_t color[4];
        float uv[2];
    };
    struct ParticleInstance {
        float centerSize[4];
        std::uint8_t color[4];
        float spin;
    };
    struct EffectBatch {
        GLuint texture = 0;
        bool additive = false;
        bool doubleSided = true;
        GLint first = 0;
        GLsizei count = 0;
    };

    void setFrameUniforms(ShaderProgram& p);
    ShaderProgram& use(Program p, bool pixelFog = false);
    void collectMeshes(World& world);
    /// Which of the baked terrain's triangles a draw takes: all of them with the shore's
    /// program, or those above the shore band (TerrainDry), those under the water
    /// (TerrainSeabed) or those in between (TerrainBaked).
    enum class GroundPart { All, Dry, Shore, Seabed };
    void drawGroup(const Group& g, bool transparent, GroundPart part = GroundPart::All);
    void bindMaterial(ShaderProgram& p, Program kind, const Material& m);
    void drawSky();
    /// The sun's patch over the grid sky, under the cloud layer when `clouds`.
    void drawSun(bool clouds);
    /// Whether the sky shows the cloud layer this frame; binds its texture when it does.
    bool bindClouds();
    void setCloudUniforms(ShaderProgram& p);
    void buildSprites(World& world);
    void buildTrails(World& world);
    /// The wind streaks, as thin ribbons added to the trails' batches.
    void buildStreaks(World& world);
    void drawEffects(const std::vector<EffectBatch>& batches);
    void drawParticles(World& world);
    static Program programFor(ShaderKind k);
    /// The program for a material at the frame's quality level.
    Program programFor(const Material& m) const;
    /// Compiles program slot `slot` (normal ones first, then the flat ones).
    bool buildProgram(std::size_t slot, std::string& error);
    ShaderProgram& programAt(std::size_t slot) { return slot < kPrograms ? programs_[slot] : flatPrograms_[slot - kPrograms]; }
    /// `mesh` cut until no triangle edge is longer than kCutEdge (kept per mesh version).
    const MeshPtr& finelyCut(const MeshPtr& mesh);
    static constexpr float kCutEdge = 150.0f;
    struct CutMesh {
        std::weak_ptr<Mesh> source;
        std::uint64_t version = 0;
        MeshPtr mesh;
    };
    std::unordered_map<const Mesh*, CutMesh> cut_;
    /// Terrain with corners of its own per triangle, lit per vertex (see facetMesh), cut at
    /// the heights `lower` and `upper` and listed in its view orders by the parts they bound
    /// (see sliceMesh, withViewOrders).
    struct FacetedMesh {
        std::weak_ptr<Mesh> source;
        std::uint64_t version = 0;
        Vec4 heightRow{0.0f};
        float lower = 0.0f, upper = 0.0f;
        ViewOrders orders;
    };
    const FacetedMesh& faceted(const MeshPtr& mesh, Vec4 heightRow, float lower, float upper);
    std::unordered_map<const Mesh*, FacetedMesh> facets_;

    static constexpr std::size_t kPrograms = static_cast<std::size_t>(Program::Count) * 2;
    std::array<ShaderProgram, kPrograms> programs_;  ///< per-vertex fog, then per-pixel fog
    std::array<ShaderProgram, kPrograms> flatPrograms_;  ///< the same, drawn by flatFragmentSource
    std::array<bool, kPrograms * 2> buildFailed_{};
    static constexpr std::size_t kNoProgram = kPrograms * 2;
    std::size_t current_ = kNoProgram;
    std::array<long long, kPrograms * 2> uniformsFrame_{};
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<MeshCache> meshes_;
    MeshLodCache lods_;
    bool software_ = false;
    float pixelsPerUnit_ = 600.0f;  // projected pixels of one world unit at distance 1
    float lodScale_ = 1.0f;
    GLuint instanceVbo_ = 0;
    GLsizeiptr instanceCapacity_ = 0;
    GLuint skyGridVao_ = 0, skyGridVbo_ = 0;
    GLuint sunVao_ = 0, sunVbo_ = 0;
    std::vector<float> skyPoints_, cloudyPoints_;
    GroundCover ground_;  ///< the terrain seen this frame, for drawSky
    GLuint effectVao_ = 0, effectVbo_ = 0;
    GLsizeiptr effectCapacity_ = 0;
    GLuint particleVao_ = 0, particleQuadVbo_ = 0, particleVbo_ = 0;
    GLsizeiptr particleCapacity_ = 0;
    GLuint cloudTexture_ = 0;

    QualityLevel quality_ = qualityLevel(kDefaultQualityLevel);
    struct BakedGround {
        std::array<const Texture*, 4> sources{};
        std::array<std::uint64_t, 4> versions{};
        std::array<std::weak_ptr<Texture>, 4> alive;
        GLuint id = 0;
        int size = 1;  ///< texels along each side
        Mat4 meanColors{0.0f};
    };
    std::vector<BakedGround> baked_;
    /// The ground textures of a terrain material baked into one (see TerrainBaked).
    const BakedGround& bakedGround(const Material& m);
    ViewState view_;
    Vec3 sunDir_{0.0f, 1.0f, 0.0f};
    Vec3 sunColor_{1.0f};
    Vec3 ambSky_{0.5f}, ambGround_{0.3f};
    Vec3 skyTop_{0.35f, 0.58f, 0.9f}, skyHorizon_{0.78f, 0.87f, 0.96f};
    Vec3 cloudColor_{1.0f};
    Vec4 cloudShadow_{0.0f};  ///< see u_cloudShadow in the shaders
    static constexpr GLint kCloudShadowUnit = 5;
    /// The share of the sunlight a whole cloud takes away.
    static constexpr float kCloudShadowDarkness = 0.7f;
    float fogStart_ = 400.0f, fogEnd_ = 1000.0f;
    float time_ = 0.0f;
    long long frame_ = 0;

    std::vector<Group> groups_;
    std::size_t groupCount_ = 0;
    struct GroupKey {
        const Mesh* mesh;
        const Material* material;
        bool operator==(const GroupKey&) const = default;
    };
    struct GroupKeyHash {
        std::size_t operator()(const GroupKey& k) const {
            const auto a = reinterpret_cast<std::uintptr_t>(k.mesh);
            const auto b = reinterpret_cast<std::uintptr_t>(k.material);
            return std::hash<std::uintptr_t>()(a * 0x9E3779B97F4A7C15ull ^ (b + (a >> 7)));
        }
    };
    std::unordered_map<GroupKey, std::size_t, GroupKeyHash> groupIndex_;
    std::array<GLuint, 4> terrainFallback_{};
    std::vector<Mat4> instanceStaging_;
    std::vector<EffectVertex> effectVerts_;
    std::vector<EffectBatch> spriteBatches_, trailBatches_;
    std::vector<ParticleInstance> particleStaging_;
    Material defaultMaterial_;
    RenderStats stats_;
};

}  // namespace sr::gl
