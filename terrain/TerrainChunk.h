#pragma once
// One square terrain chunk: turns the seeded octave noise into a 13 × 13 height grid (fewer
// vertices at coarser detail), uploads it as the chunk's render and collision mesh, and puts
// the grid's texture choice on the terrain material that every chunk shares. Chunks are
// copies of one template, laid out and rebuilt by ChunkGrid. A chunk also digs the craters of
// blasts into itself, flattens the pads buildings stand on and places its own trees through
// the object pool; what else stands on it is the mission population's business.
#include <array>
#include <vector>

#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Mesh.h"
#include "core/Physics.h"
#include "core/Sequence.h"
#include "core/Template.h"
#include "core/Texture.h"
#include "terrain/MeshData.h"

/// The four texture lists of the terrain material; slot k shows entry textureIndex[k] of list k.
struct TerrainTextures {
    std::vector<sr::TexturePtr> ZerothTexture;
    std::vector<sr::TexturePtr> firstTexture;
    std::vector<sr::TexturePtr> secondTexture;
    std::vector<sr::TexturePtr> thirdTexture;

    /// List k (0 … 3) in declaration order; an empty list for any other k.
    const std::vector<sr::TexturePtr>& list(int k) const;
};

/// What a chunk template gives each of its copies. A template is a builder function, so the
/// values the grid changes on "the template" (the texture indices it draws at start-up) are
/// kept here, where the builder reads them for every new copy.
struct ChunkTemplateValues {
    float density = 1.0f;
    float scale1 = 2.0f;
    float minimumTerrainHeight = 0.0f;
    float maximumTerrainHeight = 0.0f;
    int treesNum = 80;
    std::vector<sr::TemplateRef> buildings;
    std::vector<sr::TemplateRef> vehicles;
    std::vector<sr::TemplateRef> trees;
    std::vector<sr::TemplateRef> friendlies;
    int levelOfDetail = 1;
    std::array<int, 4> textureIndex{0, 0, 0, 0};
    TerrainTextures presets;
};

class TerrainChunk final : public sr::Behaviour {
public:
    /// Grid cells per chunk edge at full detail (13 vertices), and the UV divisor: one more
    /// than the cells, so the UVs of a chunk run from 0 to 12/13 and the next starts at 0.
    static constexpr int kCells = 12;
    static constexpr float kUvDivisor = 13.0f;

    sr::MeshPtr mesh_gl;           ///< render mesh, made when first enabled; also the collision mesh
    MeshData meshData{0, 0};       ///< arrays of the last build (empty before it)
    float density = 1.0f;          ///< world units between neighbouring grid vertices
    float scale1 = 2.0f;           ///< height per unit of octave noise
    float minimumTerrainHeight = 0.0f;
    float maximumTerrainHeight = 0.0f;
    int treesNum = 80;             ///< trees placed per build
    std::vector<sr::TemplateRef> trees;
    sr::Ref<sr::MeshCollider> meshCollider;  ///< fetched when first enabled
    int levelOfDetail = 1;         ///< vertex step of the grid; 0 counts as 1
    std::array<int, 4> textureIndex{0, 0, 0, 0};
    TerrainTextures presets;

    /// First enable: makes mesh_gl, hands it to the MeshRenderer, fetches the MeshCollider
    /// and builds (buildAll). Later enables change nothing.
    void onEnable() override;

    /// CreateShape, applyTextures, then the chunk's own SpawnTrees sequence.
    void buildAll();
    /// Samples the height grid at the chunk's world position and the grid's current noise
    /// frequency, fills a fresh meshData (vertices, triangles, UVs) and uploads it.
    void CreateShape();
    /// Uploads meshData into mesh_gl (vertices, triangles, UVs, normals, bounds) and refits
    /// the collision mesh. Does nothing before the first enable.
    void UpdateMesh();
    /// Puts presets' entry textureIndex[k] of list k into terrain slot k of the material the
    /// chunks share (the MeshRenderer's sharedMaterial, never a per-chunk copy).
    void applyTextures();
    /// Places the chunk's trees at its first step (treesNum random vertices above −25, a
    /// random entry of `trees` each, the chunk as parent), waits one frame and ends. Started
    /// by buildAll and by the grid's rebuild.
    sr::Sequence SpawnTrees();

    /// A random vertex of the chunk in world space: index drawn from 0 … count − 2 (the
    /// last vertex never), drawn again while its local position is (0, 0, 0).
    sr::Vec3 GetRandomLocation();
    /// Levels a building's pad: every vertex above −15 within 20 units (horizontally) of
    /// `site` takes the site's height. The mesh is not uploaded (UpdateMesh does that).
    void flattenPad(const sr::Vec3& site);

    // ---- craters -----------------------------------------------------------------------
    /// Lowers every vertex closer (3D, world space) than blastRadius to the centre by
    /// blastRadius minus its distance, without a floor, and uploads render and collision
    /// meshes together (nothing to upload when no vertex moved). True when a vertex moved.
    bool CreateCrater(const sr::Vec3& centerOfExplosion, int blastRadius);

    /// Copies a template's values into the fields (the chunk template's builder calls it).
    void takeTemplateValues(const ChunkTemplateValues& values);
    /// The values of a chunk template, made at the defaults on first use; kept for the run.
    static ChunkTemplateValues& templateValues(sr::TemplateRef chunkTemplate);
    /// The values of a chunk template, or nullptr when none were ever made for it.
    static ChunkTemplateValues* findTemplateValues(sr::TemplateRef chunkTemplate);

    /// The vertex step CreateShape uses for a level of detail: 1 for 0 and below, otherwise
    /// the largest divisor of 12 not above it (so 5 builds as 4 and anything over 12 as 12).
    static int detailStep(int levelOfDetail);

private:
    bool initialised_ = false;
};
