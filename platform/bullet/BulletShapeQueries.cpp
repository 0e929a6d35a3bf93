/*
 * Tests a ray, a resting sphere or a moving sphere against one Bullet collision object, using only
 * its shape and world transform. The entry points switch on Bullet's shape type: spheres, boxes
 * and capsules are solved in closed form, while meshes are moved into local space and handed to
 * triangle callbacks. Nothing is kept between calls. Ray directions must have unit length, because
 * the quadratics leave out the d·d factor and t is read as a distance. Shape types without a case
 * report no hit.
 */
#include "platform/bullet/BulletShapeQueries.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/bullet/BulletMeshShape.h"

namespace sr::shapequery {

namespace {

btVector3 closestPointOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    // Voronoi-region walk (Ericson, Real-Time Collision Detection 5.1.5).
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    // For a=(0,0,0), b=(2,0,0), c=(0,2,0) and p=(1,-1,0), d1=2, d2=-2, d3=-2 and d4=-2. That gives
    // vc=-8, so the ab edge test answers with a + ab * (2/4) = (1,0,0).
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    // Here d4 - d3 is (c-b)·bp and d5 - d6 is (b-c)·cp, so their ratio is the position of the
    // projection along bc.
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const btScalar denom = va + vb + vc;
    if (std::fabs(denom) < SIMD_EPSILON) return a;  // degenerate triangle
    // v and w are the barycentric weights of b and c; the weight of a is implied as 1 - v - w.
    const btScalar v = vb / denom, w = vc / denom;
    return a + ab * v + ac * w;
}

// Takes the smaller root of t² + 2bt + cc = 0, which is the entry point. From (0,0,-5) along +z at
// a unit sphere on the origin, b=-5, cc=24 and disc=1, so t=4. t may be written even when the
// result is false.
bool raySphere(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r, btScalar& t) {
    const btVector3 oc = o - c;
    const btScalar b = oc.dot(d);
    const btScalar cc = oc.length2() - r * r;
    if (cc <= 0) return false;  // starts inside
    const btScalar disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}

// Keeps the nearest hit of a mesh walk. Bullet calls reportHit only for a fraction below
// m_hitFraction and stores the returned value there, so the last normal recorded belongs to the
// closest triangle.
struct RayCollector : btTriangleRaycastCallback {
    btVector3 normal{0, 1, 0};
    bool hit = false;
    // Flags of 0 leave back faces in the test, and Bullet then turns the reported normal towards
    // the ray's start.
    RayCollector(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, 0) {}
    btScalar reportHit(const btVector3& n, btScalar fraction, int, int) override {
        normal = n;
        hit = true;
        return fraction;
    }
};

// center and radius2 have no defaults and must be set before the walk, in the mesh's local space.
// The callback cannot stop Bullet's walk, so triangles after the first hit are merely skipped.
struct SphereTriangleProbe : btTriangleCallback {
    btVector3 center;
    btScalar radius2;
    bool hit = false;
    void processTriangle(btVector3* tri, int, int) override {
        if (hit) return;
        if ((closestPointOnTriangle(center, tri[0], tri[1], tri[2]) - center).length2() <= radius2) hit = true;
    }
};

// Clips the local ray to the mesh's bounds: long rays lose precision in the triangle test,
// and the tree walk gets shorter.
bool clipToBounds(const btVector3& o, const btVector3& d, const btVector3& lo, const btVector3& hi, btScalar& t0,
                  btScalar& t1) {
    // t0 and t1 come in holding the allowed range and are only ever narrowed. With o.x=-5, d.x=1
    // and bounds of -1 to 1, the x slab gives 4 to 6. An origin inside the bounds leaves t0 as it
    // was.
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to a slab cannot be divided by d[i]; it either stays between the two
        // planes or misses the box.
        if (std::fabs(d[i]) < btScalar(1e-12)) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        btScalar a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

bool rayMesh(const btBvhTriangleMeshShape& mesh, const btTransform& tr, const btVector3& o, const btVector3& d,
             btScalar maxT, btScalar& t, btVector3& n) {
    const btTransform inv = tr.inverse();
    const btVector3 lo = inv(o);
    // The direction is rotated but not translated. Rotation keeps its length, so t means the same
    // distance in local and world space.
    const btVector3 ld = tr.getBasis().transpose() * d;
    // The pad makes the clipped segment begin and end slightly off the bounds, so a triangle lying
    // in a face of them is crossed instead of just touched by an endpoint.
    const btVector3 pad(btScalar(0.01), btScalar(0.01), btScalar(0.01));
    btScalar t0 = 0, t1 = maxT;
    if (!clipToBounds(lo, ld, mesh.getLocalAabbMin() - pad, mesh.getLocalAabbMax() + pad, t0, t1)) return false;
    const btVector3 from = lo + ld * t0, to = lo + ld * t1;
    RayCollector cb(from, to);
    if (const BulletMeshShape* own = BulletMeshShape::of(mesh))
        own->raycast(cb, from, to);
    else
        const_cast<btBvhTriangleMeshShape&>(mesh).performRaycast(&cb, from, to);
    if (!cb.hit) return false;
    // The fraction refers to the clipped segment, not the whole ray: with t0=4, t1=6 and a
    // fraction of 0.5, t is 5.
    t = t0 + cb.m_hitFraction * (t1 - t0);
    if (t >= maxT) return false;
    n = tr.getBasis() * cb.normal;
    return true;
}

// Yields the centres of the two end spheres. Bullet's half height leaves out the round caps, so
// the radius must be added by the caller's distance test.
void capsuleAxis(const btCapsuleShape& cap, const btTransform& tr, btVector3& a, btVector3& b) {
    const btVector3 axis = tr.getBasis().getColumn(cap.getUpAxis());
    a = tr.getOrigin() - axis * cap.getHalfHeight();
    b = tr.getOrigin() + axis * cap.getHalfHeight();
}

}  // namespace

// Clamping s makes points beyond an end measure to that end, and a segment of almost no length
// counts as the point a. The result is squared, so callers compare it with a squared radius.
btScalar pointSegmentDistance2(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 ab = b - a;
    const btScalar len2 = ab.length2();
    btScalar s = len2 > SIMD_EPSILON ? (p - a).dot(ab) / len2 : 0;
    s = std::clamp(s, btScalar(0), btScalar(1));
    return (a + ab * s - p).length2();
}

btScalar segmentSegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    // Ericson 5.1.9.
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    btScalar s = 0, t = 0;
    const btScalar eps = btScalar(1e-12);
    if (a <= eps && e <= eps) return r.length2();
    if (a <= eps) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= eps) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2);
            const btScalar denom = a * e - b * b;
            // For parallel segments denom vanishes and s cannot be solved for; starting from 0
            // works because t is then derived from s and clamped.
            s = denom > eps ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            // Once t is clamped to an end, s has to be solved again for that fixed point, or the
            // pair would no longer be the closest.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Accepts hits with t from 0 up to but not including maxT. A start inside or on a sphere, box or
// capsule is no hit. Use t and n only when the result is true.
bool ray(const btCollisionObject& obj, const btVector3& o, const btVector3& d, btScalar maxT, btScalar& t,
         btVector3& n) {
    const btCollisionShape* shape = obj.getCollisionShape();
    const btTransform& tr = obj.getWorldTransform();
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
            if (!raySphere(o, d, tr.getOrigin(), r, t) || t >= maxT) return false;
            n = (o + d * t - tr.getOrigin()) / r;
            return true;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            const btMatrix3x3 rt = tr.getBasis().transpose();
            const btVector3 lo = rt * (o - tr.getOrigin());
            const btVector3 ld = rt * d;
            if (std::fabs(lo.x()) <= h.x() && std::fabs(lo.y()) <= h.y() && std::fabs(lo.z()) <= h.z()) return false;
            btScalar tNear = -BT_LARGE_FLOAT, tFar = BT_LARGE_FLOAT;
            // axis remembers the slab entered last, since the face of that slab is the one the ray
            // hits. On a tie the lower axis keeps it.
            int axis = -1;
            for (int i = 0; i < 3; ++i) {
                if (std::fabs(ld[i]) < btScalar(1e-12)) {
                    if (std::fabs(lo[i]) > h[i]) return false;
                    continue;
                }
                btScalar t1 = (-h[i] - lo[i]) / ld[i], t2 = (h[i] - lo[i]) / ld[i];
                if (t1 > t2) std::swap(t1, t2);
                if (t1 > tNear) {
                    tNear = t1;
                    axis = i;
                }
                tFar = std::min(tFar, t2);
                if (tNear > tFar) return false;
            }
            if (axis < 0 || tNear < 0 || tNear >= maxT) return false;
            t = tNear;
            btVector3 ln(0, 0, 0);
            // The normal opposes the travel direction along the entered axis: moving towards +x
            // hits the -x face.
            ln[axis] = ld[axis] > 0 ? btScalar(-1) : btScalar(1);
            n = tr.getBasis() * ln;
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& cap = *static_cast<const btCapsuleShape*>(shape);
            const btScalar r = cap.getRadius();
            btVector3 a, b;
            capsuleAxis(cap, tr, a, b);
            if (pointSegmentDistance2(o, a, b) <= r * r) return false;
            // The capsule is the union of a finite cylinder and two end spheres; seen from
            // outside, its first hit is the earliest first hit of the three.
            btScalar best = maxT;
            bool found = false;
            const btVector3 ba = b - a, oa = o - a;
            const btScalar baba = ba.length2(), bard = ba.dot(d), baoa = ba.dot(oa), rdoa = d.dot(oa),
                           oaoa = oa.length2();
            // qa falls to zero when the ray runs along the axis or the capsule has no length; the
            // cylinder is then skipped and the end spheres decide alone.
            const btScalar qa = baba - bard * bard;
            if (qa > btScalar(1e-9) * std::max(baba, btScalar(1e-12))) {
                const btScalar qb = baba * rdoa - baoa * bard;
                const btScalar qc = baba * oaoa - baoa * baoa - r * r * baba;
                const btScalar h = qb * qb - qa * qc;
                if (h >= 0) {
                    const btScalar tc = (-qb - std::sqrt(h)) / qa;
                    // y is the position along the axis scaled by baba: 0 at a, baba at b. For
                    // a=(0,-1,0), b=(0,1,0), r=0.5 and a ray from (-3,0.5,0) along +x, qa=4,
                    // qb=-12, qc=35 and h=4, so tc=2.5 and y=3 of 4, a hit on the side.
                    const btScalar y = baoa + tc * bard;
                    if (tc >= 0 && y > 0 && y < baba && tc < best) {
                        best = tc;
                        found = true;
                        const btVector3 p = o + d * tc;
                        n = (p - (a + ba * (y / baba))) / r;
                    }
                }
            }
            for (const btVector3* c : {&a, &b}) {
                btScalar ts;
                if (raySphere(o, d, *c, r, ts) && ts < best) {
                    best = ts;
                    found = true;
                    n = (o + d * ts - *c) / r;
                }
            }
            if (!found) return false;
            t = best;
            return true;
        }
        case TRIANGLE_MESH_SHAPE_PROXYTYPE:
            return rayMesh(*static_cast<const btBvhTriangleMeshShape*>(shape), tr, o, d, maxT, t, n);
        default:
            return false;
    }
}

// Touching counts as overlap, since each comparison includes equality.
bool overlapsSphere(const btCollisionObject& obj, const btVector3& c, btScalar r) {
    const btCollisionShape* shape = obj.getCollisionShape();
    const btTransform& tr = obj.getWorldTransform();
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar rr = r + static_cast<const btSphereShape*>(shape)->getRadius();
            return (c - tr.getOrigin()).length2() <= rr * rr;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            const btVector3 lc = tr.getBasis().transpose() * (c - tr.getOrigin());
            btVector3 q;
            // Clamping the local centre to the box gives its closest point; a centre inside is its
            // own closest point, at distance zero.
            for (int i = 0; i < 3; ++i) q[i] = std::clamp(lc[i], -h[i], h[i]);
            return (lc - q).length2() <= r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& cap = *static_cast<const btCapsuleShape*>(shape);
            btVector3 a, b;
            capsuleAxis(cap, tr, a, b);
            const btScalar rr = r + cap.getRadius();
            return pointSegmentDistance2(c, a, b) <= rr * rr;
        }
        case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
            const auto& mesh = *static_cast<const btBvhTriangleMeshShape*>(shape);
            SphereTriangleProbe probe;
            probe.center = tr.invXform(c);
            probe.radius2 = r * r;
            const btVector3 ext(r, r, r);
            // The box around the sphere only limits which triangles are offered; the probe makes
            // the exact test.
            mesh.processAllTriangles(&probe, probe.center - ext, probe.center + ext);
            return probe.hit;
        }
        default:
            return false;
    }
}

// Check handled before the result: false there means the shape has no sweep test here, as with
// boxes, and the returned false says nothing about a hit.
bool sweptSphere(const btCollisionObject& obj, const btVector3& p0, const btVector3& p1, btScalar r, bool& handled) {
    const btCollisionShape* shape = obj.getCollisionShape();
    const btTransform& tr = obj.getWorldTransform();
    handled = true;
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar rr = r + static_cast<const btSphereShape*>(shape)->getRadius();
            // Growing the target by r reduces the moving sphere to its centre's path.
            return pointSegmentDistance2(tr.getOrigin(), p0, p1) <= rr * rr;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& cap = *static_cast<const btCapsuleShape*>(shape);
            btVector3 a, b;
            capsuleAxis(cap, tr, a, b);
            const btScalar rr = r + cap.getRadius();
            return segmentSegmentDistance2(p0, p1, a, b) <= rr * rr;
        }
        case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
            const btVector3 dir = p1 - p0;
            const btScalar len = dir.length();
            if (len < SIMD_EPSILON) return false;
            btScalar t;
            btVector3 n;
            // Dividing by len gives rayMesh its unit direction, and len as the maximum ends the
            // cast at p1.
            return rayMesh(*static_cast<const btBvhTriangleMeshShape*>(shape), tr, p0, dir / len, len, t, n);
        }
        default:
            handled = false;
            return false;
    }
}

}  // namespace sr::shapequery
