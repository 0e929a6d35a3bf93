#pragma once
// The raw arrays of one terrain chunk's last build: vertex positions relative to the chunk,
// triangle indices and UVs. The chunk keeps it after uploading, so that craters and building
// pads can edit the heights and upload again without sampling the noise anew.
#include <vector>

#include "core/Math.h"

class MeshData {
public:
    /// Sizes the arrays for a meshWidth × meshHeight vertex grid: that many vertices and UVs,
    /// 6 × (meshWidth − 1) × (meshHeight − 1) triangle indices (all zero until written).
    MeshData(int meshWidth, int meshHeight);

    std::vector<sr::Vec3> vertices;  ///< chunk-local positions, row by row
    std::vector<int> triangles;      ///< three vertex indices per triangle
    std::vector<sr::Vec2> uvs;       ///< one per vertex
    int triangleIndex = 0;           ///< next free slot in `triangles`

    /// Writes a, b, c at triangleIndex … triangleIndex + 2 and advances it by 3. A triangle
    /// beyond the sized array grows it rather than writing past its end.
    void AddTriangle(int a, int b, int c);
};
