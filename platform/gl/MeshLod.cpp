/*
 * Builds derived meshes on the CPU, without GL calls, and leaves the input mesh unchanged.
 * clusterMesh makes coarse versions and MeshLodCache stores them per mesh and version: levelFor
 * picks a level from the size on screen, get returns the mesh for it. The other functions are
 * separate preparation steps. sliceMesh and withViewOrders fit together: cutting at two heights
 * first lets the second put triangles wholly into an upper, middle or lower band, and viewOrderFor
 * then names the sorted block that suits a direction.
 */
#include "platform/gl/MeshLod.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace sr::gl {

namespace {

constexpr std::size_t kMinTriangles = 48;  // below this a mesh is cheap enough as it is
constexpr float kMinSaving = 0.7f;         // a level must keep at most this share of triangles
constexpr float kMinKept = 0.06f;          // ...and at least this share, or the shape is lost

}  // namespace

// Lays a grid of cubes over the mesh, moves each vertex to the mean of its cube and keeps
// triangles whose corners end in three different cubes. Empty input, cells below 1 or a mesh
// without extent give a result with no triangles, which MeshLodCache::get refuses by its minimum
// count.
MeshPtr clusterMesh(const Mesh& mesh, int cells) {
    auto out = std::make_shared<Mesh>();
    out->name = mesh.name + "_lod";
    const std::size_t n = mesh.vertices.size();
    if (n == 0 || cells < 1) return out;
    Vec3 lo = mesh.vertices[0], hi = mesh.vertices[0];
    for (const Vec3& v : mesh.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // The longest side sets one cube size for all axes. With 10 cells and a side of 5 the cube
    // edge is 0.5, so an offset of 1.2 falls in index 2.
    const float side = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    if (side <= 0.0f) return out;
    const float cell = side / static_cast<float>(cells);

    // Cell of every vertex and the average position of each cell.
    std::vector<std::uint32_t> cellOf(n);
    std::unordered_map<std::uint64_t, std::uint32_t> cellIndex;
    std::vector<Vec3> sum;
    std::vector<float> count;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 q = glm::floor((mesh.vertices[i] - lo) / cell);
        const auto ix = static_cast<std::uint64_t>(std::max(q.x, 0.0f));
        const auto iy = static_cast<std::uint64_t>(std::max(q.y, 0.0f));
        const auto iz = static_cast<std::uint64_t>(std::max(q.z, 0.0f));
        // Each axis has 21 bits, so cells must stay below 2^21. A vertex on the far side of the
        // longest axis gets index `cells` itself, not cells - 1.
        const std::uint64_t key = ix | (iy << 21) | (iz << 42);
        auto [it, fresh] = cellIndex.try_emplace(key, static_cast<std::uint32_t>(sum.size()));
        if (fresh) {
            sum.emplace_back(0.0f);
            count.push_back(0.0f);
        }
        sum[it->second] += mesh.vertices[i];
        count[it->second] += 1.0f;
        cellOf[i] = it->second;
    }
    for (std::size_t c = 0; c < sum.size(); ++c) sum[c] /= count[c];

    const bool hasColor = mesh.colors.size() == n, hasUv = mesh.uvs.size() == n;
    std::unordered_set<std::uint64_t> seen;
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const std::uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        if (a >= n || b >= n || c >= n) continue;
        std::uint32_t ca = cellOf[a], cb = cellOf[b], cc = cellOf[c];
        if (ca == cb || cb == cc || ca == cc) continue;
        const Vec3 before = glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
        const Vec3 pa = sum[ca], pb = sum[cb], pc = sum[cc];
        const Vec3 after = glm::cross(pb - pa, pc - pa);
        // Twice the area of the coarse triangle. The threshold below scales with the cube's face,
        // so it means the same for small and large meshes. A source triangle without area has a
        // zero dot product and is dropped too.
        const float len = glm::length(after);
        // Triangles that collapsed or turned over would show their back or flicker.
        if (len < 1e-6f * cell * cell || glm::dot(before, after) <= 0.0f) continue;
        // One triangle per oriented cell triple: the many small faces that merge into the
        // same coarse one are drawn once.
        std::uint32_t k0 = ca, k1 = cb, k2 = cc;
        // Rotates the smallest cell to the front, which keeps the winding: (5, 2, 9) becomes (2,
        // 9, 5), while the reverse (5, 9, 2) becomes (2, 5, 9) and counts as another triangle.
        while (k0 > k1 || k0 > k2) {
            const std::uint32_t tmp = k0;
            k0 = k1;
            k1 = k2;
            k2 = tmp;
        }
        const std::uint64_t key = static_cast<std::uint64_t>(k0) | (static_cast<std::uint64_t>(k1) << 21) |
                                  (static_cast<std::uint64_t>(k2) << 42);
        if (!seen.insert(key).second) continue;
        const Vec3 normal = after / len;
        // Corners are not shared, since each triangle carries its own flat normal. Neighbours
        // still meet because they take positions from the same cell means. Colour and uv come from
        // the first source triangle that claimed the cell triple.
        const std::uint32_t base = static_cast<std::uint32_t>(out->vertices.size());
        const std::uint32_t src[3] = {a, b, c};
        const Vec3 pos[3] = {pa, pb, pc};
        for (int k = 0; k < 3; ++k) {
            out->vertices.push_back(pos[k]);
            out->normals.push_back(normal);
            if (hasColor) out->colors.push_back(mesh.colors[src[k]]);
            if (hasUv) out->uvs.push_back(mesh.uvs[src[k]]);
        }
        out->triangles.insert(out->triangles.end(), {base, base + 1, base + 2});
    }
    out->recalculateBounds();
    return out;
}

// Returns the highest level whose cell, in pixels, fits the limit, or 0 when none does. A level of
// 20 cells on an object 60 pixels across can move a corner by 3 pixels, so it needs a limit of at
// least 3.
int MeshLodCache::levelFor(const Mesh& mesh, float sidePixels, float maxErrorPixels) {
    const Vec3 e = mesh.bounds.extents;
    const float largest = std::max({e.x, e.y, e.z});
    const float smallest = std::min({e.x, e.y, e.z});
    // Shapes without a thin side get a looser limit: extents of 1, 1 and 0.4 qualify, as 0.4 >
    // 0.35, and 1 pixel becomes 2.2. Flat or narrow meshes keep the strict one.
    if (largest > 0.0f && smallest > 0.35f * largest) maxErrorPixels *= 2.2f;
    // A level snaps corners by up to one cell: the largest side over its cell count.
    int level = 0;
    for (int l = 1; l < kLevels; ++l)
        if (sidePixels / static_cast<float>(kCells[l]) <= maxErrorPixels) level = l;
    return level;
}

// Level 0 hands back the caller's own pointer by reference, so the argument must outlive the
// result. Other levels refer to a slot in the entry, whose content changes when an edited mesh is
// rebuilt.
const MeshPtr& MeshLodCache::get(const MeshPtr& mesh, int level) {
    if (!mesh || level <= 0) return mesh;
    level = std::min(level, kLevels - 1);
    auto [it, fresh] = entries_.try_emplace(mesh.get());
    Entry& e = it->second;
    if (fresh || e.source.lock() != mesh || e.version != mesh->version()) {
        e.source = mesh;
        e.version = mesh->version();
        e.levels[0] = mesh;
        for (int l = 1; l < kLevels; ++l) {
            // Starting from the next finer level means a slot still holds a mesh when its coarse
            // version is refused.
            e.levels[static_cast<std::size_t>(l)] = e.levels[static_cast<std::size_t>(l - 1)];
            if (mesh->triangleCount() < kMinTriangles) continue;
            // Clustered from the full mesh, not from the finer level, so snapping errors do not
            // add up.
            MeshPtr coarse = clusterMesh(*mesh, kCells[l]);
            const auto finer = e.levels[static_cast<std::size_t>(l - 1)]->triangleCount();
            const auto kept = static_cast<float>(coarse->triangleCount());
            // Of 1000 triangles a level must keep at least 60. If level 1 keeps 600 it passes,
            // being under 700; a level 2 with 500 then exceeds 0.7 * 600 = 420 and stays on level
            // 1's mesh. The floor of 4 counts for small meshes, where 6 percent of 50 is 3.
            if (kept >= std::max(4.0f, kMinKept * static_cast<float>(mesh->triangleCount())) &&
                kept <= kMinSaving * static_cast<float>(finer))
                e.levels[static_cast<std::size_t>(l)] = std::move(coarse);
        }
    }
    return e.levels[static_cast<std::size_t>(level)];
}

void MeshLodCache::sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.source.expired()) it = entries_.erase(it);
        else ++it;
    }
}

}  // namespace sr::gl

namespace sr::gl {

// Cuts triangles into four at their edge midpoints, round by round, until the edges fit maxEdge or
// a bound is reached. A right triangle with legs of 4 and maxEdge 1 has a long side of 5.66, then
// 2.83, 1.41 and 0.71: three rounds give 64 triangles and the fourth ends the loop.
MeshPtr subdivideMesh(const Mesh& mesh, float maxEdge) {
    auto out = std::make_shared<Mesh>(mesh);
    out->name = mesh.name + "_cut";
    const std::size_t n = mesh.vertices.size();
    const bool hasN = mesh.normals.size() == n, hasUv = mesh.uvs.size() == n, hasC = mesh.colors.size() == n;
    // mid() appends to these arrays in step with the vertices, so one of the wrong length is
    // emptied.
    if (!hasN) out->normals.clear();
    if (!hasUv) out->uvs.clear();
    if (!hasC) out->colors.clear();
    // Written as a negation so that NaN ends here too, along with zero and negative lengths.
    if (!(maxEdge > 0.0f)) return out;
    const float limit = maxEdge * maxEdge;
    // Midpoints are shared between the triangles on either side of an edge. A triangle is cut
    // whole (all three edges) when any edge is too long, so neighbours of equal size stay
    // watertight; the surfaces this serves (planes, flat water) are of that kind.
    std::unordered_map<std::uint64_t, std::uint32_t> midpoints;
    auto mid = [&](std::uint32_t a, std::uint32_t b) {
        // The smaller index goes first, so a-b and b-a find the same midpoint.
        const std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
        auto [it, fresh] = midpoints.try_emplace(key, static_cast<std::uint32_t>(out->vertices.size()));
        if (fresh) {
            out->vertices.push_back(0.5f * (out->vertices[a] + out->vertices[b]));
            if (hasN) out->normals.push_back(safeNormalize(out->normals[a] + out->normals[b]));
            if (hasUv) out->uvs.push_back(0.5f * (out->uvs[a] + out->uvs[b]));
            if (hasC) out->colors.push_back(0.5f * (out->colors[a] + out->colors[b]));
        }
        return it->second;
    };
    constexpr std::size_t kMaxVertices = 1u << 18;  // a bound for absurd inputs
    for (int round = 0; round < 16; ++round) {
        std::vector<std::uint32_t> next;
        next.reserve(out->triangles.size() * 2);
        bool cutAny = false;
        // Refers to the vector, not to its data, so it stays valid while mid() makes the array
        // grow.
        const auto& v = out->vertices;
        for (std::size_t t = 0; t + 2 < out->triangles.size(); t += 3) {
            const std::uint32_t a = out->triangles[t], b = out->triangles[t + 1], c = out->triangles[t + 2];
            if (a >= v.size() || b >= v.size() || c >= v.size()) continue;
            const auto len2 = [&](std::uint32_t p, std::uint32_t q) {
                const Vec3 d = v[p] - v[q];
                return glm::dot(d, d);
            };
            // The vertex bound is tested before a cut that can add three points, so the total may
            // pass it slightly. After that the remaining triangles are kept whole, however long.
            if (std::max({len2(a, b), len2(b, c), len2(c, a)}) <= limit || out->vertices.size() > kMaxVertices) {
                next.insert(next.end(), {a, b, c});
                continue;
            }
            cutAny = true;
            const std::uint32_t ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
            next.insert(next.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
        }
        out->triangles.swap(next);
        midpoints.clear();
        if (!cutAny) break;
    }
    out->recalculateBounds();
    return out;
}

// Height here is the dot product of heightRow and (x, y, z, 1), so the cuts are planes of any
// tilt. New points are appended and the original vertices keep their indices. Without a finite
// level the result is an uncut copy.
MeshPtr sliceMesh(const Mesh& mesh, Vec4 heightRow, std::span<const float> levels) {
    auto out = std::make_shared<Mesh>(mesh);
    out->name = mesh.name + "_sliced";
    const std::size_t n = mesh.vertices.size();
    const bool hasN = mesh.normals.size() == n, hasUv = mesh.uvs.size() == n, hasC = mesh.colors.size() == n;
    std::vector<float> cuts;
    for (float l : levels)
        if (std::isfinite(l)) cuts.push_back(l);
    // Ascending order is required: the loop below emits what lies under a level and passes just
    // the rest on to the next.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    if (cuts.empty()) return out;
    std::vector<float> height(n);
    for (std::size_t i = 0; i < n; ++i) height[i] = glm::dot(heightRow, Vec4(mesh.vertices[i], 1.0f));
    // The point where the edge p-q crosses `level`, worked out from its lower end whichever
    // way round the triangle lists it: the neighbour across the edge gets the same point.
    auto cut = [&](std::uint32_t p, std::uint32_t q, float level) {
        // The edge has one end below the level and the other not, so after the swap p is strictly
        // lower and the division cannot be by zero. Heights 1 and 5 cut at 2 give t = 0.25.
        if (height[p] > height[q]) std::swap(p, q);
        if (height[q] == level) return q;
        const float t = (level - height[p]) / (height[q] - height[p]);
        const auto k = static_cast<std::uint32_t>(out->vertices.size());
        out->vertices.push_back(glm::mix(out->vertices[p], out->vertices[q], t));
        if (hasN) out->normals.push_back(glm::mix(out->normals[p], out->normals[q], t));
        if (hasUv) out->uvs.push_back(glm::mix(out->uvs[p], out->uvs[q], t));
        if (hasC) out->colors.push_back(glm::mix(out->colors[p], out->colors[q], t));
        // Stored as the exact level, not recomputed, so rounding cannot put the point on the wrong
        // side. It also keeps height parallel to the vertices, which later cuts rely on.
        height.push_back(level);
        return k;
    };
    std::vector<std::uint32_t> tris;
    tris.reserve(mesh.triangles.size() * 2);
    std::vector<std::uint32_t> poly, below, above;
    auto emit = [&](const std::vector<std::uint32_t>& pg) {
        for (std::size_t i = 1; i + 1 < pg.size(); ++i) tris.insert(tris.end(), {pg[0], pg[i], pg[i + 1]});
    };
    // Keeps a point once where a cut falls on a corner.
    auto add = [](std::vector<std::uint32_t>& pg, std::uint32_t v) {
        if (pg.empty() || pg.back() != v) pg.push_back(v);
    };
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const std::uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        if (a >= n || b >= n || c >= n) continue;
        poly.assign({a, b, c});
        // Each level takes off the piece below it (the polygon stays convex and in order).
        for (float level : cuts) {
            below.clear();
            above.clear();
            // Each corner goes to its side and each crossing point to both. Heights 0, 0 and 4 cut
            // at 1 give a quad below and a triangle above, so three triangles after the fan in
            // emit(). A corner exactly on the level counts as above.
            for (std::size_t i = 0; i < poly.size(); ++i) {
                const std::uint32_t p = poly[i], q = poly[(i + 1) % poly.size()];
                const bool pBelow = height[p] < level, qBelow = height[q] < level;
                add(pBelow ? below : above, p);
                if (pBelow != qBelow) {
                    const std::uint32_t k = cut(p, q, level);
                    add(below, k);
                    add(above, k);
                }
            }
            // add() compares neighbours in the list; this catches the same point at both ends, as
            // when the first corner lies on the level.
            for (auto* pg : {&below, &above})
                if (pg->size() > 1 && pg->front() == pg->back()) pg->pop_back();
            if (below.size() >= 3) emit(below);
            poly.swap(above);
            if (poly.size() < 3) break;
        }
        if (poly.size() >= 3) emit(poly);
    }
    out->triangles.swap(tris);
    return out;
}

// Writes the triangles kViewOrders times into one index array, each block sorted for another
// direction. Blocks are equally long: with 10 kept triangles, block k starts at index 30 * k. The
// returned counts are the triangles in the upper band, which opens a block, and in the lower band,
// which closes it.
ViewOrders withViewOrders(const Mesh& mesh, Vec4 heightRow, float lower, float upper) {
    auto out = std::make_shared<Mesh>(mesh);
    out->name = mesh.name + "_ordered";
    const std::size_t n = mesh.vertices.size();
    std::vector<std::uint32_t> tris;
    std::vector<Vec2> centre;
    // 0: wholly at or above `upper`, 1: in between, 2: wholly at or below `lower`. Corners
    // that a cut put on a level may miss it by a rounding error.
    std::vector<char> part;
    const float slack = 1e-3f;
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const std::uint32_t a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
        if (a >= n || b >= n || c >= n) continue;
        tris.push_back(static_cast<std::uint32_t>(t));
        const Vec3 m = mesh.vertices[a] + mesh.vertices[b] + mesh.vertices[c];
        // The sum of the corners is not divided by three, since sorting needs the order alone.
        centre.emplace_back(m.x, m.z);
        const float ha = glm::dot(heightRow, Vec4(mesh.vertices[a], 1.0f)), hb = glm::dot(heightRow, Vec4(mesh.vertices[b], 1.0f)),
                    hc = glm::dot(heightRow, Vec4(mesh.vertices[c], 1.0f));
        part.push_back(std::min({ha, hb, hc}) >= upper - slack ? 0 : std::max({ha, hb, hc}) <= lower + slack ? 2 : 1);
    }
    out->triangles.clear();
    out->triangles.reserve(tris.size() * 3 * kViewOrders);
    std::vector<std::size_t> order(tris.size());
    for (int k = 0; k < kViewOrders; ++k) {
        // These signs must match viewOrderFor. Triangles further along the direction come later in
        // their band: for k = 2 a centre of (1, 0) scores -1 and precedes (-2, 1), which scores 3.
        const Vec2 along((k & 2) ? -1.0f : 1.0f, (k & 1) ? -1.0f : 1.0f);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            if (part[x] != part[y]) return part[x] < part[y];
            return glm::dot(centre[x], along) < glm::dot(centre[y], along);
        });
        for (std::size_t i : order)
            for (std::size_t c = 0; c < 3; ++c) out->triangles.push_back(mesh.triangles[tris[i] + c]);
    }
    return {out, static_cast<std::size_t>(std::count(part.begin(), part.end(), char{0})),
            static_cast<std::size_t>(std::count(part.begin(), part.end(), char{2}))};
}

// Height is ignored, and zero counts as positive: (-3, 7, 5) gives block 2.
int viewOrderFor(Vec3 towards) { return (towards.x < 0.0f ? 2 : 0) + (towards.z < 0.0f ? 1 : 0); }

// Gives each triangle three vertices of its own with one face normal, and puts into red how far
// the original corner normal points up. The mesh's own colours are not carried over. MeshCache's
// welding ignores normals, so it could merge corners of different facets and keep one normal for
// them.
MeshPtr facetMesh(const Mesh& mesh) {
    auto out = std::make_shared<Mesh>();
    out->name = mesh.name + "_facets";
    const std::size_t n = mesh.vertices.size();
    const bool hasN = mesh.normals.size() == n, hasUv = mesh.uvs.size() == n;
    out->vertices.reserve(mesh.triangles.size());
    out->normals.reserve(mesh.triangles.size());
    out->colors.reserve(mesh.triangles.size());
    if (hasUv) out->uvs.reserve(mesh.triangles.size());
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const std::uint32_t corner[3] = {mesh.triangles[t], mesh.triangles[t + 1], mesh.triangles[t + 2]};
        if (corner[0] >= n || corner[1] >= n || corner[2] >= n) continue;
        const Vec3 &a = mesh.vertices[corner[0]], &b = mesh.vertices[corner[1]], &c = mesh.vertices[corner[2]];
        Vec3 face = glm::cross(b - a, c - a);
        // Where winding and stored normals disagree, the normals decide the direction; the index
        // order is left alone. Just the sign counts, so nothing needs normalising first.
        if (hasN && glm::dot(face, mesh.normals[corner[0]] + mesh.normals[corner[1]] + mesh.normals[corner[2]]) < 0.0f)
            face = -face;
        face = safeNormalize(face);
        const auto first = static_cast<std::uint32_t>(out->vertices.size());
        for (std::uint32_t k : corner) {
            out->vertices.push_back(mesh.vertices[k]);
            out->normals.push_back(face);
            // A corner normal of (0, 0.8, 0.6) gives 0.8, and one pointing down is clamped to 0.
            // Without stored normals the three corners share the facet's own value.
            const float up = hasN ? safeNormalize(mesh.normals[k]).y : face.y;
            out->colors.emplace_back(std::clamp(up, 0.0f, 1.0f), 0.0f, 0.0f, 1.0f);
            if (hasUv) out->uvs.push_back(mesh.uvs[k]);
        }
        out->triangles.insert(out->triangles.end(), {first, first + 1, first + 2});
    }
    out->recalculateBounds();
    return out;
}

}  // namespace sr::gl
