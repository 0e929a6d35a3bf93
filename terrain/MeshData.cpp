/*
 * Sizes the arrays for a vertex grid up front, then fills the triangles through a running index.
 */
#include "terrain/MeshData.h"

#include <algorithm>
#include <cstddef>

MeshData::MeshData(int meshWidth, int meshHeight) {
    const int w = std::max(meshWidth, 0), h = std::max(meshHeight, 0);
    const auto count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    vertices.resize(count);
    uvs.resize(count);
    // A single row or column encloses no cell and gets no triangles; a 7 × 7 grid gets 6 × 6 × 6 =
    // 216 indices.
    if (w > 1 && h > 1) triangles.resize(static_cast<std::size_t>(6) * static_cast<std::size_t>(w - 1) * static_cast<std::size_t>(h - 1));
}

void MeshData::AddTriangle(int a, int b, int c) {
    const auto at = static_cast<std::size_t>(std::max(triangleIndex, 0));
    if (at + 3 > triangles.size()) triangles.resize(at + 3);
    triangles[at] = a;
    triangles[at + 1] = b;
    triangles[at + 2] = c;
    triangleIndex = static_cast<int>(at) + 3;
}
