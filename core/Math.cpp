/*
 * Builds, reads back and blends rotations, and does the matching work on vectors, on top of glm.
 * Angles are degrees at the interface and radians inside. Degenerate input such as a zero
 * direction takes an explicit fallback before any division by its length, and dot products are
 * limited to the range of acos, because rounding can push them just past 1 and yield NaN.
 */
#include "core/Math.h"

#include <algorithm>
#include <cmath>

namespace sr {

Quat angleAxis(float deg, const Vec3& axis) {
    const Vec3 a = safeNormalize(axis);
    // The exact comparison is sound because safeNormalize returns vec3::zero itself for short
    // vectors. glm::angleAxis expects a unit axis.
    if (a == vec3::zero) return identityQuat();
    return glm::angleAxis(deg * kDeg2Rad, a);
}

Quat euler(float xDeg, float yDeg, float zDeg) {
    // qy · qx · qz (z applied first) multiplied out by hand: this runs for every spinning
    // object every frame.
    const float hx = xDeg * kDeg2Rad * 0.5f, hy = yDeg * kDeg2Rad * 0.5f, hz = zDeg * kDeg2Rad * 0.5f;
    // Half angles, as quaternions need: a yaw of 90 gives sy = cy = 0.7071 and the result w =
    // 0.7071, y = 0.7071.
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    return Quat(cx * cy * cz + sx * sy * sz, sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz,
                cx * cy * sz - sx * sy * cz);
}

namespace {
// fmod keeps the sign, so -30 becomes 330 by the first correction. The second is for tiny
// negatives: -0.000001 + 360 rounds to 360 in float and must become 0.
float wrap360(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

// The angles one by one: a caller that needs only some of them skips the others' inverse
// trigonometry, and each one it gets is the very float eulerAngles gives.
template <bool X, bool Y, bool Z>
Vec3 eulerParts(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    // Matrix of R = Ry * Rx * Rz; m[col][row] in glm.
    const glm::mat3 m = glm::mat3_cast(q);
    // Row 1, column 2 holds -sin(x).
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // Beyond this limit, pitch is within about 0.06 degrees of straight up or down, and both
    // arguments of the usual atan2 calls are close to zero.
    if (std::abs(sx) < 0.9999995f) {
        if constexpr (X) x = std::asin(sx);
        if constexpr (Y) y = std::atan2(m[2][0], m[2][2]);
        if constexpr (Z) z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        // Yaw and roll now turn about the same line, so only their combination can be recovered. z
        // stays 0: euler(90, 30, 10) reads back as x = 90, y = 20.
        if constexpr (Y) y = std::atan2(-m[0][2], m[0][0]);
    }
    return {X ? wrap360(x * kRad2Deg) : 0.0f, Y ? wrap360(y * kRad2Deg) : 0.0f, Z ? wrap360(z * kRad2Deg) : 0.0f};
}

}  // namespace

Vec3 eulerAngles(const Quat& q) { return eulerParts<true, true, true>(q); }
float eulerYaw(const Quat& q) { return eulerParts<false, true, false>(q).y; }
Vec3 eulerPitchRoll(const Quat& q) { return eulerParts<true, false, true>(q); }

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    Vec3 f = safeNormalize(forwardIn);
    if (f == vec3::zero) return identityQuat();
    Vec3 r = glm::cross(upIn, f);
    // An up of zero also lands here, since its cross product vanishes too.
    if (glm::dot(r, r) < 1e-12f) {
        // Forward parallel to up: any right axis perpendicular to forward will do.
        r = glm::cross(std::abs(f.x) < 0.9f ? vec3::right : vec3::forward, f);
        r = glm::cross(f, r);
        r = glm::cross(r, f);
    }
    r = glm::normalize(r);
    // f and r are perpendicular unit vectors, so u needs no normalising. The three form the
    // columns of a pure rotation, which quat_cast requires.
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = safeNormalize(from), b = safeNormalize(to);
    if (a == vec3::zero || b == vec3::zero) return identityQuat();
    const float d = glm::dot(a, b);
    if (d > 0.999999f) return identityQuat();
    // For opposite directions the cross product and 1 + d both approach zero, leaving nothing to
    // normalise. A half turn about any perpendicular axis serves; up replaces right when a itself
    // lies along x.
    if (d < -0.999999f) {
        Vec3 axis = glm::cross(vec3::right, a);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(vec3::up, a);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const Vec3 c = glm::cross(a, b);
    // (1 + cos, sin · axis) points the same way as the half-angle quaternion, so normalising
    // replaces the trigonometry. At 90 degrees, (1, axis) becomes 0.7071 of each.
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

float angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the abs. The dot is the cosine of half the angle:
    // 0.7071 gives 45, doubled to 90.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDeg) {
    const float total = angle(from, to);
    if (total < 1e-6f || total <= maxDeg) return glm::normalize(to);
    // A negative maxDeg holds still instead of turning away. With 90 degrees to go and maxDeg 30,
    // t is 1/3.
    return slerp(from, to, std::max(0.0f, maxDeg) / total);
}

Quat slerp(const Quat& aIn, const Quat& bIn, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const Quat a = glm::normalize(aIn);
    Quat b = glm::normalize(bIn);
    float d = glm::dot(a, b);
    if (d < 0.0f) {  // the shorter way round
        b = -b;
        d = -d;
    }
    // Nearly equal rotations make sin(theta) too small to divide by; a normalised straight blend
    // is close enough there.
    if (d > 0.9995f) return glm::normalize(a + (b - a) * t);
    const float theta = std::acos(d);
    const float s = std::sin(theta);
    return glm::normalize(a * (std::sin((1.0f - t) * theta) / s) + b * (std::sin(t * theta) / s));
}

Vec3 slerp(const Vec3& a, const Vec3& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float la = glm::length(a), lb = glm::length(b);
    // A vector without length has no direction to turn, so it is blended in a straight line.
    if (la < 1e-12f || lb < 1e-12f) return lerp(a, b, t);
    const Vec3 da = a / la, db = b / lb;
    const float d = std::clamp(glm::dot(da, db), -1.0f, 1.0f);
    const float theta = std::acos(d);
    Vec3 dir;
    if (theta < 1e-5f) {
        dir = da;
    } else {
        Vec3 axis = glm::cross(da, db);
        if (glm::dot(axis, axis) < 1e-12f) {  // opposite: any perpendicular axis
            axis = glm::cross(std::abs(da.x) < 0.9f ? vec3::right : vec3::up, da);
        }
        dir = glm::angleAxis(theta * t, glm::normalize(axis)) * da;
    }
    // Direction and length move separately: halfway from (2, 0, 0) to (0, 4, 0) is 45 degrees
    // round with length 3.
    return dir * (la + (lb - la) * t);
}

float smoothStep(float a, float b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * (3.0f * t * t - 2.0f * t * t * t);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    // Returning target itself makes the arrival exact, with no overshoot, and the second test
    // keeps the division below away from zero.
    if (len <= maxDelta || len < 1e-12f) return target;
    return current + d / len * maxDelta;
}

bool pointsEqual(const Vec3& a, const Vec3& b) { return glm::length(a - b) < kPointEpsilon; }

float angleBetween(const Vec3& a, const Vec3& b) {
    const Vec3 na = safeNormalize(a), nb = safeNormalize(b);
    if (na == vec3::zero || nb == vec3::zero) return 0.0f;
    return std::acos(std::clamp(glm::dot(na, nb), -1.0f, 1.0f)) * kRad2Deg;
}

Vec3 safeNormalize(const Vec3& v) {
    const float len2 = glm::dot(v, v);
    // The limit is on the squared length, so vectors shorter than 1e-10 count as zero.
    if (len2 < 1e-20f) return vec3::zero;
    return v / std::sqrt(len2);
}

}  // namespace sr
