/*
 * Builds meshes out of simple shapes by reducing each one to flat faces. The solids work out
 * corners in their local frame and hand them to polygon(), directly or through triangle(), quad()
 * or orientedAwayFrom(). polygon() moves them by the top of the transform stack, drops collapsed
 * corners, restores the winding under a mirror and passes the result to emit(), which alone
 * appends to the vertex, normal, colour, uv and index arrays. push() and pop() keep the transforms
 * and mirror flags at the same height. build() moves the arrays into a Mesh, after which the next
 * one can be started.
 */
#include "content/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace sr::content {

namespace {

constexpr float kTwoPi = 6.283185307179586f;

// Newell's normal: robust for any planar polygon, its length is twice the area.
Vec3 newellNormal(const std::vector<Vec3>& p) {
    // Summed over the edges, including the closing one from the last point to the first.
    // Counter-clockwise points give a normal towards the viewer: (0,0,0), (1,0,0), (0,1,0) gives
    // (0,0,1), and the triangle's area is 0.5.
    Vec3 n(0.0f);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec3& a = p[i];
        const Vec3& b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Emits the polygon so its front faces away from `inside` (convex solids).
void orientedAwayFrom(MeshBuilder& b, std::vector<Vec3> pts, const Vec3& inside) {
    // The test compares the face normal with the direction from `inside` to the face's centre, so
    // callers may list corners in either winding. It runs in the local frame; a mirroring
    // transform is dealt with later, in polygon().
    Vec3 c(0.0f);
    for (const auto& p : pts) c += p;
    c /= static_cast<float>(pts.size());
    if (glm::dot(newellNormal(pts), c - inside) < 0.0f) std::reverse(pts.begin(), pts.end());
    b.polygon(pts);
}

// Measures how far each point lies from the plane through p[0]. The tolerance grows with the
// polygon, so the answer does not depend on model scale: a face reaching 10 units from p[0] may be
// off by 0.01.
bool planar(const std::vector<Vec3>& p) {
    const Vec3 raw = newellNormal(p);
    if (glm::length(raw) < 1e-10f) return true;  // degenerate: emit() drops it anyway
    const Vec3 n = glm::normalize(raw);
    float size = 0.0f;
    for (const auto& q : p) size = std::max(size, glm::distance(q, p[0]));
    for (const auto& q : p) {
        if (std::fabs(glm::dot(q - p[0], n)) > 1e-3f * size) return false;
    }
    return true;
}

// Shoelace formula: positive for a counter-clockwise outline, negative for a clockwise one. The
// unit square (0,0), (1,0), (1,1), (0,1) sums to 2 and returns 1. extrude() and
// triangulatePolygon() use just the sign.
float signedArea(const std::vector<Vec2>& p) {
    float a = 0.0f;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return 0.5f * a;
}

}  // namespace

// Components are not clamped, so values outside 0..255 give colours outside 0..1.
Vec4 rgb(int r, int g, int b) {
    return Vec4(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                static_cast<float>(b) / 255.0f, 1.0f);
}

void MeshBuilder::push(const Mat4& m) {
    // The new matrix goes on the right, so it acts on a part before the transforms pushed earlier
    // do.
    stack_.push_back(stack_.back() * m);
    // A negative determinant means the whole product mirrors space. Testing the product rather
    // than `m` lets two nested mirrors cancel out, leaving the winding alone.
    flipped_.push_back(glm::determinant(glm::mat3(stack_.back())) < 0.0f);
}

void MeshBuilder::pop() {
    // The identity at the bottom stays, since apply() and polygon() read the back of both stacks
    // without checking for an empty one.
    if (stack_.size() > 1) {
        stack_.pop_back();
        flipped_.pop_back();
    }
}

Mat4 MeshBuilder::at(const Vec3& position, const Vec3& rotationDeg, const Vec3& scale) {
    // Each glm call multiplies on the right, so the last one written reaches the part first:
    // scale, then z, y and x rotation, then translation.
    Mat4 m = glm::translate(Mat4(1.0f), position);
    m = glm::rotate(m, glm::radians(rotationDeg.x), Vec3(1, 0, 0));
    m = glm::rotate(m, glm::radians(rotationDeg.y), Vec3(0, 1, 0));
    m = glm::rotate(m, glm::radians(rotationDeg.z), Vec3(0, 0, 1));
    return glm::scale(m, scale);
}

// Its determinant is -1, which push() detects and polygon() answers by reversing the corners.
Mat4 MeshBuilder::mirrorX() { return glm::scale(Mat4(1.0f), Vec3(-1.0f, 1.0f, 1.0f)); }

// The same quarter turn carries +z to -y, which matters for parts that are not symmetric about
// their axis.
Mat4 MeshBuilder::yToZ() { return glm::rotate(Mat4(1.0f), glm::radians(90.0f), Vec3(1, 0, 0)); }

Mat4 MeshBuilder::yToX() { return glm::rotate(Mat4(1.0f), glm::radians(-90.0f), Vec3(0, 0, 1)); }

Vec3 MeshBuilder::apply(const Vec3& p) const { return Vec3(stack_.back() * Vec4(p, 1.0f)); }

void MeshBuilder::triangle(const Vec3& a, const Vec3& b, const Vec3& c) { polygon({a, b, c}); }

void MeshBuilder::quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    polygon({a, b, c, d});
}

void MeshBuilder::polygon(const std::vector<Vec3>& points) {
    std::vector<Vec3> world;
    world.reserve(points.size());
    for (const auto& p : points) {
        // Distances are compared after the transform, so what counts as collapsed depends on the
        // final size of the part, not on its local one.
        const Vec3 w = apply(p);
        // Collapsed corners (cone tips, lathe poles) would only add slivers.
        if (!world.empty() && glm::distance(world.back(), w) < 1e-6f) continue;
        world.push_back(w);
    }
    while (world.size() > 1 && glm::distance(world.front(), world.back()) < 1e-6f) world.pop_back();
    // Dropping equal neighbours may leave a triangle, which is fine, or fewer than three corners,
    // which has no area and adds nothing.
    if (world.size() < 3) return;
    // Mirroring turns a counter-clockwise face clockwise. Reversing it here, before any normal is
    // computed, keeps both the normal and the index order facing outwards.
    if (flipped_.back()) std::reverse(world.begin(), world.end());
    if (world.size() > 3 && !planar(world)) {
        // A warped quad has no single face normal: shade its triangles separately.
        for (std::size_t i = 1; i + 1 < world.size(); ++i) emit({world[0], world[i], world[i + 1]}, {0u, 1u, 2u});
        return;
    }
    // Every triangle starts at corner 0, so five corners give (0,1,2), (0,2,3), (0,3,4). This
    // covers the polygon properly only if it is convex; concave outlines go through
    // triangulatePolygon() instead.
    std::vector<std::uint32_t> fan;
    for (std::uint32_t i = 1; i + 1 < world.size(); ++i) {
        fan.insert(fan.end(), {0u, i, i + 1});
    }
    emit(world, fan);
}

// Expects points already transformed and wound, with `tris` indexing into `pts`. All points share
// one normal, so a caller with a bent face has to split it first.
void MeshBuilder::emit(const std::vector<Vec3>& pts, const std::vector<std::uint32_t>& tris) {
    const Vec3 nRaw = newellNormal(pts);
    const float len = glm::length(nRaw);
    if (len < 1e-10f) return;
    const Vec3 n = nRaw / len;
    // Planar projection along the dominant axis: good enough for detail textures on models.
    const Vec3 an = glm::abs(n);
    // Projects along the axis the normal leans to most, which stretches the texture least. A face
    // looking mostly up or down has axis 1 and takes (x, z). The coordinates are transformed
    // positions, so texture density follows world size.
    const int axis = (an.x >= an.y && an.x >= an.z) ? 0 : (an.y >= an.z ? 1 : 2);
    // Must be read before the points are appended: it turns the face's local indices into mesh
    // indices. With 12 vertices stored, local triangle (0,1,2) becomes (12,13,14).
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    for (const auto& p : pts) {
        vertices_.push_back(p);
        normals_.push_back(n);
        colors_.push_back(color_);
        uvs_.push_back(axis == 0 ? Vec2(p.z, p.y) : axis == 1 ? Vec2(p.x, p.z) : Vec2(p.x, p.y));
    }
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        const Vec3& a = pts[tris[t]];
        const Vec3& b = pts[tris[t + 1]];
        const Vec3& c = pts[tris[t + 2]];
        // A fan can hold a flat triangle when three corners lie on one line, even though the whole
        // face has area. Only its indices are left out; the vertices remain, as other triangles
        // may use them.
        if (glm::length(glm::cross(b - a, c - a)) < 1e-10f) continue;
        triangles_.insert(triangles_.end(), {base + tris[t], base + tris[t + 1], base + tris[t + 2]});
    }
}

void MeshBuilder::box(const Vec3& center, const Vec3& size) {
    const Vec3 h = size * 0.5f;
    std::array<Vec3, 8> c;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the index choose the high side in x, y and z, the order hexahedron()
        // expects. Corner 5 (binary 101) is at +x, -y, +z.
        c[i] = center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    }
    hexahedron(c);
}

void MeshBuilder::hexahedron(const std::array<Vec3, 8>& c) {
    // The mean of the corners is the inner point the faces are turned away from, which holds for a
    // convex solid.
    Vec3 mid(0.0f);
    for (const auto& p : c) mid += p;
    mid /= 8.0f;
    // Each row lists the four corners that share one bit value, walked around the rim: 1, 5, 7, 3
    // all have bit 0 set. The walk must not cross the face diagonally, but its direction is free
    // because orientedAwayFrom() settles it.
    static constexpr int kFaces[6][4] = {
        {0, 2, 6, 4}, {1, 5, 7, 3},  // x− and x+
        {0, 4, 5, 1}, {2, 3, 7, 6},  // y− and y+
        {0, 1, 3, 2}, {4, 6, 7, 5},  // z− and z+
    };
    for (const auto& f : kFaces) {
        orientedAwayFrom(*this, {c[f[0]], c[f[1]], c[f[2]], c[f[3]]}, mid);
    }
}

void MeshBuilder::taperedBox(const Vec3& base, const Vec2& bs, const Vec2& ts, float height,
                             const Vec2& off) {
    std::array<Vec3, 8> c;
    for (int i = 0; i < 8; ++i) {
        const bool top = (i & 2) != 0;
        // Sizes are full widths, halved here; the y component of these 2D values runs along z. The
        // offset moves only the top four corners, so the base stays centred on `base`.
        const Vec2 s = (top ? ts : bs) * 0.5f;
        const Vec2 o = top ? off : Vec2(0.0f);
        c[i] = base + Vec3(((i & 1) ? s.x : -s.x) + o.x, top ? height : 0.0f,
                           ((i & 4) ? s.y : -s.y) + o.y);
    }
    hexahedron(c);
}

void MeshBuilder::wedge(const Vec3& center, const Vec3& size) {
    const Vec3 h = size * 0.5f;
    // This is the prism's centroid: two of the three profile corners are at -h.y and two at -h.z,
    // averaging a third of the way down and back. The box centre would not do, because it lies on
    // the slope and gives that face no outward direction.
    const Vec3 mid = center + Vec3(0.0f, -h.y / 3.0f, -h.z / 3.0f);
    const Vec3 p[6] = {
        center + Vec3(-h.x, -h.y, -h.z), center + Vec3(-h.x, -h.y, h.z), center + Vec3(-h.x, h.y, -h.z),
        center + Vec3(h.x, -h.y, -h.z),  center + Vec3(h.x, -h.y, h.z),  center + Vec3(h.x, h.y, -h.z),
    };
    orientedAwayFrom(*this, {p[0], p[1], p[2]}, mid);
    orientedAwayFrom(*this, {p[3], p[4], p[5]}, mid);
    orientedAwayFrom(*this, {p[0], p[1], p[4], p[3]}, mid);  // bottom
    orientedAwayFrom(*this, {p[0], p[2], p[5], p[3]}, mid);  // back
    orientedAwayFrom(*this, {p[1], p[2], p[5], p[4]}, mid);  // slope
}

void MeshBuilder::lathe(const std::vector<Vec2>& profile, int sides, float startAngleDeg,
                        const Vec3& base, bool capEnds) {
    // With fewer than two profile points there is no band to build, and fewer than three sides
    // enclose nothing.
    if (profile.size() < 2 || sides < 3) return;
    const float a0 = glm::radians(startAngleDeg);
    auto point = [&](std::size_t i, int j) {
        // The modulo makes the last facet end on exactly the same corners as the first one starts
        // with, so no rounding gap opens at the seam.
        const float a = a0 + kTwoPi * static_cast<float>(j % sides) / static_cast<float>(sides);
        return base + Vec3(profile[i].x * std::cos(a), profile[i].y, profile[i].x * std::sin(a));
    };
    // Traced bottom to top with the solid towards the axis, this order faces outwards.
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int j = 0; j < sides; ++j) {
            // Where a radius is zero, the two corners on that ring coincide and polygon() reduces
            // the quad to a triangle. Cones rely on this for their tip.
            quad(point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1));
        }
    }
    // An end that already closes at the axis needs no cap. Angles increasing from x towards z face
    // -y, which suits the bottom; the top cap is walked backwards to face +y.
    if (capEnds && profile.front().x > 1e-6f) {
        std::vector<Vec3> cap;
        for (int j = 0; j < sides; ++j) cap.push_back(point(0, j));
        polygon(cap);
    }
    if (capEnds && profile.back().x > 1e-6f) {
        std::vector<Vec3> cap;
        for (int j = sides - 1; j >= 0; --j) cap.push_back(point(profile.size() - 1, j));
        polygon(cap);
    }
}

void MeshBuilder::cylinder(const Vec3& base, float radius, float height, int sides) {
    lathe({{radius, 0.0f}, {radius, height}}, sides, 0.0f, base);
}

void MeshBuilder::cone(const Vec3& base, float radius, float height, int sides) {
    lathe({{radius, 0.0f}, {0.0f, height}}, sides, 0.0f, base);
}

void MeshBuilder::frustum(const Vec3& base, float r0, float r1, float height, int sides) {
    lathe({{r0, 0.0f}, {r1, height}}, sides, 0.0f, base);
}

void MeshBuilder::icosphere(const Vec3& center, float radius, int subdivisions, float jitter,
                            std::uint32_t seed) {
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                           {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                           {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    // The 12 icosahedron corners are scaled to unit length, so from here on each one is a pure
    // direction and the radius is applied only in surface().
    for (auto& p : v) p = glm::normalize(p);
    std::vector<std::array<Vec3, 3>> faces;
    static constexpr int kIdx[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                        {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                        {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                        {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (const auto& f : kIdx) faces.push_back({v[f[0]], v[f[1]], v[f[2]]});
    // Every round splits a triangle into three corner ones and a middle one, pushing edge
    // midpoints out to the unit sphere. The count is 20 times 4 per round, so two subdivisions
    // give 320 faces.
    for (int s = 0; s < subdivisions; ++s) {
        std::vector<std::array<Vec3, 3>> next;
        next.reserve(faces.size() * 4);
        for (const auto& f : faces) {
            const Vec3 ab = glm::normalize(f[0] + f[1]);
            const Vec3 bc = glm::normalize(f[1] + f[2]);
            const Vec3 ca = glm::normalize(f[2] + f[0]);
            next.push_back({f[0], ab, ca});
            next.push_back({f[1], bc, ab});
            next.push_back({f[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        faces.swap(next);
    }
    // Displacement depends only on the direction, so neighbouring faces keep sharing corners.
    auto surface = [&](const Vec3& dir) {
        if (jitter == 0.0f) return center + dir * radius;
        // Directions are rounded to thousandths before hashing. Negative values wrap into
        // unsigned, where the overflowing multiplications below are well defined.
        const auto q = [](float v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 1000.0f))); };
        std::uint32_t h = seed * 0x9E3779B9u ^ q(dir.x) * 0x85EBCA6Bu ^ q(dir.y) * 0xC2B2AE35u ^ q(dir.z) * 0x27D4EB2Fu;
        h ^= h >> 15; h *= 0x2C1B3C6Du; h ^= h >> 12; h *= 0x297A2D39u; h ^= h >> 15;
        // Maps the low 16 bits of the hash to -1..1. With a radius of 5 and a jitter of 0.2,
        // corners end up between 4 and 6 from the centre.
        const float u = static_cast<float>(h & 0xFFFFu) / 65535.0f * 2.0f - 1.0f;
        return center + dir * radius * (1.0f + jitter * u);
    };
    for (const auto& f : faces) {
        orientedAwayFrom(*this, {surface(f[0]), surface(f[1]), surface(f[2])}, center);
    }
}

void MeshBuilder::torus(const Vec3& center, float R, float r, int majorSides, int minorSides) {
    auto point = [&](int i, int j) {
        const float a = kTwoPi * static_cast<float>(i % majorSides) / static_cast<float>(majorSides);
        const float b = kTwoPi * static_cast<float>(j % minorSides) / static_cast<float>(minorSides);
        const float rr = R + r * std::cos(b);
        return center + Vec3(rr * std::cos(a), r * std::sin(b), rr * std::sin(a));
    };
    for (int i = 0; i < majorSides; ++i) {
        const float a = kTwoPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(majorSides);
        // The reference point is on the tube's centre circle, halfway along this segment. The
        // torus centre would not work: faces around the hole must look towards it.
        const Vec3 tube = center + Vec3(R * std::cos(a), 0.0f, R * std::sin(a));
        for (int j = 0; j < minorSides; ++j) {
            orientedAwayFrom(*this, {point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1)},
                             tube);
        }
    }
}

void MeshBuilder::annulus(const Vec3& center, float ri, float ro, int sides, bool doubleSided) {
    for (int j = 0; j < sides; ++j) {
        const float a = kTwoPi * static_cast<float>(j) / static_cast<float>(sides);
        const float b = kTwoPi * static_cast<float>(j + 1) / static_cast<float>(sides);
        const Vec3 i0 = center + Vec3(ri * std::cos(a), 0.0f, ri * std::sin(a));
        const Vec3 i1 = center + Vec3(ri * std::cos(b), 0.0f, ri * std::sin(b));
        const Vec3 o0 = center + Vec3(ro * std::cos(a), 0.0f, ro * std::sin(a));
        const Vec3 o1 = center + Vec3(ro * std::cos(b), 0.0f, ro * std::sin(b));
        // This order faces +y. With an inner radius of zero, i0 and i1 coincide and the ring
        // becomes a disc of triangles.
        quad(i0, i1, o1, o0);
        // The underside is a separate face with its own vertices, because its normal points down.
        if (doubleSided) quad(i0, o0, o1, i1);
    }
}

void MeshBuilder::extrude(const std::vector<Vec2>& outlineIn, float depth) {
    if (outlineIn.size() < 3) return;
    std::vector<Vec2> outline = outlineIn;
    // The caps and side walls below assume a counter-clockwise outline. The copy is reversed
    // before triangulating so that the returned indices match it.
    if (signedArea(outline) < 0.0f) std::reverse(outline.begin(), outline.end());
    const float h = depth * 0.5f;
    const auto tris = triangulatePolygon(outline);
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        const Vec2 a = outline[tris[t]], b = outline[tris[t + 1]], c = outline[tris[t + 2]];
        triangle(Vec3(a, h), Vec3(b, h), Vec3(c, h));
        // Swapping b and c turns the back cap towards -z.
        triangle(Vec3(a, -h), Vec3(c, -h), Vec3(b, -h));
    }
    for (std::size_t k = 0; k < outline.size(); ++k) {
        const Vec2 p = outline[k], q = outline[(k + 1) % outline.size()];
        // Going along a counter-clockwise edge and then up z puts the front on the outer side.
        quad(Vec3(p, -h), Vec3(q, -h), Vec3(q, h), Vec3(p, h));
    }
}

MeshPtr MeshBuilder::build(const std::string& name) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    mesh->vertices = std::move(vertices_);
    mesh->normals = std::move(normals_);
    mesh->uvs = std::move(uvs_);
    mesh->colors = std::move(colors_);
    mesh->triangles = std::move(triangles_);
    // The arrays grew a face at a time and keep up to twice the room they use; models live
    // for the whole run, so they are cut to size once here.
    mesh->vertices.shrink_to_fit();
    mesh->normals.shrink_to_fit();
    mesh->uvs.shrink_to_fit();
    mesh->colors.shrink_to_fit();
    mesh->triangles.shrink_to_fit();
    mesh->recalculateBounds();
    mesh->markChanged();
    // A moved-from vector is only guaranteed to be valid, not empty, so each is cleared. The
    // current colour and transform stack are kept and carry over to the next mesh.
    vertices_.clear();
    normals_.clear();
    uvs_.clear();
    colors_.clear();
    triangles_.clear();
    return mesh;
}

std::vector<std::uint32_t> triangulatePolygon(const std::vector<Vec2>& outline) {
    std::vector<std::uint32_t> out;
    const std::size_t n = outline.size();
    if (n < 3) return out;
    std::vector<std::uint32_t> idx(n);
    for (std::uint32_t i = 0; i < n; ++i) idx[i] = i;
    // Reversing the index list rather than the points gives counter-clockwise triangles while the
    // indices still refer to the caller's order.
    if (signedArea(outline) < 0.0f) std::reverse(idx.begin(), idx.end());
    auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    auto inside = [&](const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
        // Points on the border count as inside, so a corner touching the candidate triangle also
        // blocks it.
        return cross(a, b, p) >= 0.0f && cross(b, c, p) >= 0.0f && cross(c, a, p) >= 0.0f;
    };
    std::size_t guard = 0;
    // Each pass cuts off one ear, a convex corner whose triangle holds no other remaining corner.
    // For a counter-clockwise square the first ear is (3,0,1), leaving 1, 2, 3 as the final
    // triangle.
    while (idx.size() > 3 && guard < n * n) {
        ++guard;
        bool clipped = false;
        for (std::size_t i = 0; i < idx.size(); ++i) {
            const std::uint32_t ia = idx[(i + idx.size() - 1) % idx.size()];
            const std::uint32_t ib = idx[i];
            const std::uint32_t ic = idx[(i + 1) % idx.size()];
            const Vec2 &a = outline[ia], &b = outline[ib], &c = outline[ic];
            if (cross(a, b, c) <= 1e-9f) continue;  // reflex corner
            bool empty = true;
            for (const auto k : idx) {
                if (k == ia || k == ib || k == ic) continue;
                if (inside(outline[k], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            // The index list has just changed, so the search starts again from its first corner.
            break;
        }
        if (!clipped) break;  // not simple: leave the rest rather than loop forever
    }
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    return out;
}

}  // namespace sr::content
