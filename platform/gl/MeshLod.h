#pragma once
// Coarser copies of meshes for objects that cover few pixels: thousands of distant trees
// cost vertices and triangle setup (which a software rasteriser pays on the submitting
// thread) without showing their detail. The copies are made once per mesh version by vertex
// clustering and kept while the source mesh lives.
#include <array>
#include <cstdint>
#include <memory>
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

/// A copy of `mesh` whose triangle list holds its triangles `kViewOrders` times over, each
/// time sorted by their centres along one of the horizontal diagonals (+x+z, +x-z, -x+z,
/// -x-z), lowest first. Drawn in the order that runs the way the eye looks, a height field
/// comes nearest first, so the depth test rejects the hidden slopes behind a ridge before
/// they are shaded.
MeshPtr withViewOrders(const Mesh& mesh);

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
