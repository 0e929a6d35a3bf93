#pragma once
// Exact ray and sphere tests against one collision object's shape (sphere, box, capsule or
// triangle mesh), in world space. The scene queries use these instead of Bullet's convex casts:
// they are cheaper, have no collision margin, and a ray that starts inside a solid shape does
// not hit it (so a probe cast from an object's own centre passes through its own collider).
#include <btBulletCollisionCommon.h>

namespace sr::shapequery {

/// First hit of the ray o + t·d (d unit length) with 0 <= t < maxT; `n` faces the ray origin.
bool ray(const btCollisionObject& obj, const btVector3& o, const btVector3& d, btScalar maxT, btScalar& t,
         btVector3& n);
/// True when the sphere and the shape share a point.
bool overlapsSphere(const btCollisionObject& obj, const btVector3& c, btScalar r);
/// True when a sphere of radius `r` moving from p0 to p1 touches the shape on the way.
/// Exact for sphere and capsule shapes; meshes are tested along the centre line, which is
/// what catches a fast body crossing a surface much larger than itself. For other shapes
/// `handled` is set false and the caller falls back to Bullet's convex cast.
bool sweptSphere(const btCollisionObject& obj, const btVector3& p0, const btVector3& p1, btScalar r, bool& handled);

/// Squared distance between segments p1q1 and p2q2.
btScalar segmentSegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2);
/// Squared distance from point p to segment ab.
btScalar pointSegmentDistance2(const btVector3& p, const btVector3& a, const btVector3& b);

}  // namespace sr::shapequery
