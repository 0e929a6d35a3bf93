#pragma once
// A triangle-mesh collision shape that owns its copies of the vertices and indices. When only
// vertex positions change (a crater), the bounding-volume tree is refitted in place, which
// keeps the shape object, its broadphase entry and its pairs; a new topology rebuilds it.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>

#include "core/Mesh.h"
#include "platform/bullet/GroundCells.h"

namespace sr {

class BulletMeshShape {
public:
    BulletMeshShape();
    ~BulletMeshShape();
    BulletMeshShape(const BulletMeshShape&) = delete;
    BulletMeshShape& operator=(const BulletMeshShape&) = delete;

    /// Copies `mesh` with `scale` baked into the vertices. Triangles with an index outside the
    /// vertex array are dropped. False when no triangle is left (shape() is then null).
    bool build(const Mesh& mesh, const Vec3& scale);
    /// True when `mesh` has the triangles this shape was built from, so refit() can follow it.
    bool sameTopology(const Mesh& mesh) const;
    /// Copies the moved vertices and refits the tree in place (same shape object); false when
    /// no vertex moved. Only valid when sameTopology(mesh).
    bool refit(const Mesh& mesh, const Vec3& scale);

    btBvhTriangleMeshShape* shape() const;
    /// The shape behind `shape` when it is one of these (it carries it as its user pointer).
    static const BulletMeshShape* of(const btCollisionShape& shape);

    /// Hands `cb` the triangles along the segment `from` -> `to` (local space) exactly as
    /// btBvhTriangleMeshShape::performRaycast does: the same triangles in the same order, so
    /// that the nearest hit, ties included, is the same. Short segments take their triangles
    /// from a grid over the ground plane instead of walking the whole tree.
    void raycast(btTriangleCallback& cb, const btVector3& from, const btVector3& to) const;
    const btVector3& localMin() const { return min_; }
    const btVector3& localMax() const { return max_; }

private:
    class Shape;
    void fitQuantization();
    void measureBounds();

    // The tree's leaves by the cells of a grid over the local x-z plane that their quantised
    // boxes cover, each cell's list in tree order. Built at the first ray after a build or a
    // refit.
    struct LeafGrid {
        bool built = false;
        bool usable = false;  // a quantised tree walked stackless, as performRaycast walks it
        GroundCells cells;
        std::vector<int> start;  // nx * nz + 1 offsets into leaves
        std::vector<int> leaves;  // node indices
        // Each node's box as the tree's unQuantize gives it (two corners a node; the same
        // floats, computed once instead of with six divisions a ray).
        std::vector<btVector3> bounds;
    };
    void buildLeafGrid() const;
    mutable LeafGrid grid_;
    mutable std::vector<int> gathered_;
    mutable std::vector<std::uint64_t> marks_;

    std::vector<float> vertices_;  // xyz, scaled
    std::vector<int> indices_;     // three per triangle, all valid
    std::unique_ptr<btTriangleIndexVertexArray> array_;
    std::unique_ptr<btOptimizedBvh> ownBvh_;  // a copied tree (declared before the shape using it)
    std::unique_ptr<Shape> shape_;
    btVector3 min_{0, 0, 0}, max_{0, 0, 0};              // bounds of the vertices
    btVector3 quantMin_{0, 0, 0}, quantMax_{0, 0, 0};    // range the tree is quantised over
};

}  // namespace sr
