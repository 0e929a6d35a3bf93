#pragma once
// Triangle mesh data shared by rendering and mesh colliders. The renderer and the physics
// backend notice edits through `version`, so changing vertices never needs a new mesh.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"

namespace sr {

struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};  ///< half size along each axis
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
};

class Mesh {
public:
    std::string name;
    std::vector<Vec3> vertices;     ///< local space
    std::vector<Vec3> normals;      ///< one per vertex, or empty
    std::vector<Vec2> uvs;          ///< one per vertex, or empty
    std::vector<Vec4> colors;       ///< per-vertex RGBA 0..1, or empty (white)
    std::vector<std::uint32_t> triangles;  ///< three indices per triangle
    Bounds bounds;

    /// Empties every array and bumps the version.
    void clear();
    /// Smooth per-vertex normals from the triangles (area weighted).
    void recalculateNormals();
    /// Axis-aligned bounds of the vertices.
    void recalculateBounds();
    /// Call after editing the arrays directly; consumers re-upload when it changes.
    void markChanged() { ++version_; }
    std::uint64_t version() const { return version_; }
    std::size_t triangleCount() const { return triangles.size() / 3; }

private:
    std::uint64_t version_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace sr
