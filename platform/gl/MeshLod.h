#pragma once
// Coarser copies of meshes for objects that cover few pixels: thousands of distant trees
// cost vertices and triangle setup (which a software rasteriser pays on the submitting
// thread) without showing their detail. The copies are made once per mesh version by vertex
// clustering and kept while the source mesh lives.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>

#include "core/Mesh.h"

namespace sr::gl {

/// Simplifies `mesh` by snapping its vertices to a grid of `cells` cubes across its largest
/// side (each cell's vertices merge at their average) and keeping the triangles that stay
/// proper and face the way they did. Faces keep their corner colours and get flat normals.
MeshPtr clusterMesh(const Mesh& mesh, int cells);

/// Cuts every triangle of `mesh` into four (at its edges' midpoints, interpolating normals,
/// colours and uvs) until no edge is longer than `maxEdge`: per-vertex work then holds on
/// huge flat surfaces. The corners are shared, so the surface keeps its exact shape.
MeshPtr subdivideMesh(const Mesh& mesh, float maxEdge);

/// Gives every triangle of `mesh` corners of its own, whose normal is the triangle's (facing
/// the way the mesh's normals do), so that flat lighting can be worked out per vertex instead
/// of per pixel. The smooth normal's upward part, which a slope test still wants, goes into
/// the red channel of the colours (clamped to 0..1); uvs are kept.
MeshPtr facetMesh(const Mesh& mesh);

/// How many orders `withViewOrders` lists a mesh's triangles in.
inline constexpr int kViewOrders = 4;

/// Cuts the triangles of `mesh` that cross any of the heights `levels` along them, so that
/// each piece lies between two neighbouring levels; a corner's height is
/// dot(heightRow, (position, 1)), the model matrix's height row. A cut corner takes its
/// edge's values (position, normal, colour, uv) in between, the pieces keep their triangle's
/// winding, and the two triangles beside an edge cut it at the same point, so the surface
/// keeps its exact shape without cracks. Levels that are not finite are ignored.
MeshPtr sliceMesh(const Mesh& mesh, Vec4 heightRow, std::span<const float> levels);

/// A mesh listed in several orders by `withViewOrders`.
struct ViewOrders {
    MeshPtr mesh;
    /// Each order lists first the triangles wholly at or above the upper level (`above` of
    /// them), then those in between, then those wholly at or below the lower level (`below`).
    std::size_t above = 0, below = 0;
};

/// A copy of `mesh` whose triangle list holds its triangles `kViewOrders` times over, each
/// time sorted by their centres along one of the horizontal diagonals (+x+z, +x-z, -x+z,
/// -x-z), lowest first. Drawn in the order that runs the way the eye looks, a height field
/// comes nearest first, so the depth test rejects the hidden slopes behind a ridge before
/// they are shaded.
///
/// Each order is split by height (see ViewOrders; heights as for sliceMesh) into parts that
/// keep that order within them, so that each part can be drawn with a program of its own.
/// Seen from above, ridges hide low ground more often than the other way round, so the high
/// part comes first and keeps most of the depth test's savings.
ViewOrders withViewOrders(const Mesh& mesh, Vec4 heightRow = Vec4(0.0f, 1.0f, 0.0f, 0.0f),
                          float lower = -std::numeric_limits<float>::infinity(),
                          float upper = std::numeric_limits<float>::infinity());

/// The order of `withViewOrders` to draw with for a horizontal view direction `towards`
/// (mesh space).
int viewOrderFor(Vec3 towards);

class MeshLodCache {
public:
    static constexpr int kLevels = 5;  ///< 0 the mesh itself, then four coarser copies
    /// Grid cells across the largest side at each level (0: not simplified).
    static constexpr int kCells[kLevels] = {0, 12, 8, 5, 3};
    /// The coarsest level whose snapping error stays below `maxErrorPixels` for an object
    /// whose largest side spans `sidePixels` on screen. Compact, blobby meshes (trees,
    /// rocks) hide the error better than thin ones (wings), so they are allowed more.
    static int levelFor(const Mesh& mesh, float sidePixels, float maxErrorPixels);
    /// The mesh for a detail level (0 = `mesh`); falls back to a finer level when a coarse
    /// copy would not save enough to be worth a separate draw.
    const MeshPtr& get(const MeshPtr& mesh, int level);
    /// Drops the copies of meshes that no longer exist.
    void sweep();

private:
    struct Entry {
        std::weak_ptr<Mesh> source;
        std::uint64_t version = 0;
        std::array<MeshPtr, kLevels> levels;
    };
    std::unordered_map<const Mesh*, Entry> entries_;
};

}  // namespace sr::gl
