#pragma once
// Vectors, rotations and the game's geometric conventions: Y up, Z forward, X right.
// Euler angles are degrees, applied z (roll about forward), then x (pitch about right),
// then y (yaw about up); angles read back lie in [0, 360). Positive x pitches the nose
// down, positive y turns it right, positive z lifts the right wing, as a
// left-handed engine reports them.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sr {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;
/// Two points closer than this count as the same point.
constexpr float kPointEpsilon = 0.00001f;

namespace vec3 {
inline const Vec3 zero{0.0f, 0.0f, 0.0f};
inline const Vec3 one{1.0f, 1.0f, 1.0f};
inline const Vec3 up{0.0f, 1.0f, 0.0f};
inline const Vec3 down{0.0f, -1.0f, 0.0f};
inline const Vec3 forward{0.0f, 0.0f, 1.0f};
inline const Vec3 back{0.0f, 0.0f, -1.0f};
inline const Vec3 right{1.0f, 0.0f, 0.0f};
inline const Vec3 left{-1.0f, 0.0f, 0.0f};
}  // namespace vec3

/// The identity rotation (glm's constructor argument order is w, x, y, z).
inline Quat identityQuat() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

/// Rotation from Euler angles in degrees: z about forward, then x about right, then y about up.
Quat euler(float xDeg, float yDeg, float zDeg);
inline Quat euler(const Vec3& deg) { return euler(deg.x, deg.y, deg.z); }
/// Euler angles in degrees of a rotation, each in [0, 360), inverse of euler().
Vec3 eulerAngles(const Quat& q);
/// eulerAngles(q).y alone, the same float, without the other two angles' work.
float eulerYaw(const Quat& q);
/// eulerAngles(q) with y left at 0: x and z the same floats, without the yaw's work.
Vec3 eulerPitchRoll(const Quat& q);
/// Rotation of `deg` degrees about `axis` (need not be unit length).
Quat angleAxis(float deg, const Vec3& axis);
/// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
/// A zero forward gives the identity; a forward parallel to up picks a stable right axis.
Quat lookRotation(const Vec3& forward, const Vec3& up = vec3::up);
/// The shortest rotation taking direction `from` to direction `to`.
Quat fromToRotation(const Vec3& from, const Vec3& to);
/// Turns `from` toward `to` by at most `maxDeg` degrees (lands exactly on `to` when closer).
Quat rotateTowards(const Quat& from, const Quat& to, float maxDeg);
/// Angle between two rotations in degrees, 0..180.
float angle(const Quat& a, const Quat& b);
/// Shortest-path spherical interpolation; t is clamped to [0, 1]; the result is normalised.
Quat slerp(const Quat& a, const Quat& b, float t);
/// Turns the direction of `a` toward `b` by the fraction t of the angle and moves its length
/// the fraction t of the way; t clamped to [0, 1].
Vec3 slerp(const Vec3& a, const Vec3& b, float t);
/// a + (b − a)(3t² − 2t³) with t clamped to [0, 1].
float smoothStep(float a, float b, float t);
/// Linear interpolation with t clamped to [0, 1].
inline float lerp(float a, float b, float t) { return a + (b - a) * glm::clamp(t, 0.0f, 1.0f); }
inline Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * glm::clamp(t, 0.0f, 1.0f); }
/// Moves `current` toward `target` by at most `maxDelta`.
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta);
/// True when the points are closer than kPointEpsilon.
bool pointsEqual(const Vec3& a, const Vec3& b);
/// Unsigned angle in degrees between two directions, 0..180.
float angleBetween(const Vec3& a, const Vec3& b);
/// Normalised vector, or zero when its length is (nearly) zero.
Vec3 safeNormalize(const Vec3& v);
/// Rotates a vector by a rotation.
inline Vec3 rotate(const Quat& q, const Vec3& v) { return q * v; }

}  // namespace sr
