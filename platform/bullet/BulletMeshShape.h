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
    const btVector3& localMin() const { return min_; }
    const btVector3& localMax() const { return max_; }

private:
    class Shape;
    void fitQuantization();
    void measureBounds();

    std::vector<float> vertices_;  // xyz, scaled
    std::vector<int> indices_;     // three per triangle, all valid
    std::unique_ptr<btTriangleIndexVertexArray> array_;
    std::unique_ptr<btOptimizedBvh> ownBvh_;  // a copied tree (declared before the shape using it)
    std::unique_ptr<Shape> shape_;
    btVector3 min_{0, 0, 0}, max_{0, 0, 0};              // bounds of the vertices
    btVector3 quantMin_{0, 0, 0}, quantMax_{0, 0, 0};    // range the tree is quantised over
};

}  // namespace sr
