#pragma once
// Assembles flat-shaded, vertex-coloured meshes from simple solids so that the game's models
// read as a list of parts. Every face gets its own vertices with the face normal, so the
// low-poly facets stay crisp; colour is baked per vertex, so one mesh carries its palette.
//
// Parts are described in their own local frame and placed by the current transform
// (see push/Scope). Mirroring transforms are allowed: the winding is flipped for them so
// faces keep pointing outwards.
#include <array>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Mesh.h"

namespace sr::content {

/// RGB colour from 0..255 components, opaque.
Vec4 rgb(int r, int g, int b);

class MeshBuilder {
public:
    /// Colour given to the parts added from now on (RGBA 0..1).
    MeshBuilder& color(const Vec4& c) { color_ = c; return *this; }
    const Vec4& currentColor() const { return color_; }

    // ---- transform stack -------------------------------------------------------------
    /// Multiplies `m` onto the current transform until the matching pop().
    void push(const Mat4& m);
    void pop();
    /// Pops the transform it pushed when it goes out of scope.
    class Scope {
    public:
        Scope(MeshBuilder& b, const Mat4& m) : b_(b) { b_.push(m); }
        ~Scope() { b_.pop(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    private:
        MeshBuilder& b_;
    };
    Scope scope(const Mat4& m) { return Scope(*this, m); }

    /// Translation, then rotation by right-handed angles in degrees about x, y, z (applied
    /// z, then y, then x to the part), then scale.
    static Mat4 at(const Vec3& position, const Vec3& rotationDeg = Vec3(0.0f),
                   const Vec3& scale = Vec3(1.0f));
    /// Mirror across the x = 0 plane (left/right).
    static Mat4 mirrorX();
    /// Turns a part built along +y (lathe, cylinder) to run along +z.
    static Mat4 yToZ();
    /// Turns a part built along +y to run along +x.
    static Mat4 yToX();

    // ---- faces -----------------------------------------------------------------------
    /// One triangle; its front is the side cross(b − a, c − a) points to.
    void triangle(const Vec3& a, const Vec3& b, const Vec3& c);
    /// A planar quad a, b, c, d in the same winding as triangle().
    void quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d);
    /// A planar convex polygon, fan-triangulated, same winding as triangle().
    void polygon(const std::vector<Vec3>& points);

    // ---- solids (local frame, before the current transform) --------------------------
    /// Axis-aligned box.
    void box(const Vec3& center, const Vec3& size);
    /// Convex solid from 8 corners; corner i has x = bit 0, y = bit 1, z = bit 2 of a box.
    void hexahedron(const std::array<Vec3, 8>& corners);
    /// Box whose top (y = height) is a smaller or shifted rectangle: a truncated pyramid.
    void taperedBox(const Vec3& baseCenter, const Vec2& baseSizeXZ, const Vec2& topSizeXZ,
                    float height, const Vec2& topOffsetXZ = Vec2(0.0f));
    /// Triangular prism: a box of `size` whose top edge runs along x at the back (z−) end,
    /// sloping down to the front (ramps, roofs on their side, tail fins).
    void wedge(const Vec3& center, const Vec3& size);
    /// Surface of revolution about +y: profile points are (radius, y), bottom to top;
    /// ends with a radius above zero are capped. `sides` facets around.
    /// A closed profile traced counter-clockwise in the (radius, y) plane makes a hollow ring;
    /// pass capEnds = false for it.
    void lathe(const std::vector<Vec2>& profile, int sides, float startAngleDeg = 0.0f,
               const Vec3& base = Vec3(0.0f), bool capEnds = true);
    /// Cylinder standing on `base` along +y.
    void cylinder(const Vec3& base, float radius, float height, int sides);
    /// Cone standing on `base` along +y.
    void cone(const Vec3& base, float radius, float height, int sides);
    /// Truncated cone standing on `base` along +y.
    void frustum(const Vec3& base, float bottomRadius, float topRadius, float height, int sides);
    /// Icosahedron subdivided `subdivisions` times, projected onto the sphere; `jitter` moves
    /// each corner in or out by up to that fraction of the radius (lumpy rocks, foliage).
    void icosphere(const Vec3& center, float radius, int subdivisions, float jitter = 0.0f,
                   std::uint32_t seed = 0);
    /// Ring about +y through the xz plane.
    void torus(const Vec3& center, float majorRadius, float minorRadius, int majorSides,
               int minorSides);
    /// Flat ring in the xz plane facing +y (both sides when `doubleSided`).
    void annulus(const Vec3& center, float innerRadius, float outerRadius, int sides,
                 bool doubleSided = false);
    /// Simple polygon in the xy plane (counter-clockwise or clockwise, may be concave)
    /// extruded from z = −depth/2 to z = +depth/2.
    void extrude(const std::vector<Vec2>& outline, float depth);

    /// Number of vertices so far.
    std::size_t vertexCount() const { return vertices_.size(); }
    /// The finished mesh with bounds; the builder is left empty.
    MeshPtr build(const std::string& name);

private:
    Vec3 apply(const Vec3& p) const;
    void emit(const std::vector<Vec3>& worldPoints, const std::vector<std::uint32_t>& fan);

    std::vector<Mat4> stack_{Mat4(1.0f)};
    std::vector<bool> flipped_{false};
    Vec4 color_{1.0f};
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uvs_;
    std::vector<Vec4> colors_;
    std::vector<std::uint32_t> triangles_;
};

/// Triangulates a simple polygon (either winding) by ear clipping; returns index triples
/// in counter-clockwise order.
std::vector<std::uint32_t> triangulatePolygon(const std::vector<Vec2>& outline);

}  // namespace sr::content
