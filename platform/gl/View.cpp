#include "platform/gl/View.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace sr::gl {

ViewState makeView(const Vec3& position, const Quat& rotation, float fovDeg, float nearClip,
                   float farClip, float aspect) {
    ViewState v;
    v.position = position;
    v.right = rotation * vec3::right;
    v.up = rotation * vec3::up;
    v.forward = rotation * vec3::forward;
    v.nearClip = std::max(nearClip, 0.01f);
    v.farClip = std::max(farClip, v.nearClip + 1.0f);
    const Mat4 camToWorld = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
    v.view = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camToWorld);
    v.proj = glm::perspective(glm::radians(std::clamp(fovDeg, 1.0f, 179.0f)), std::max(aspect, 1e-3f),
                              v.nearClip, v.farClip);
    v.viewProj = v.proj * v.view;
    v.invViewProj = glm::inverse(v.viewProj);
    // Planes straight from the clip matrix's rows (Gribb and Hartmann).
    const Mat4& m = v.viewProj;
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    v.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (auto& p : v.planes) p /= std::max(glm::length(Vec3(p)), 1e-12f);
    return v;
}

bool coneScreenBox(const ViewState& v, const Vec3& dir, float angle, Vec2& lo, Vec2& hi) {
    // Wholly outside one of the side planes (all four pass through the eye): off screen.
    const float reach = std::sin(std::min(angle, glm::half_pi<float>()));
    for (int i = 0; i < 4; ++i)
        if (glm::dot(dir, Vec3(v.planes[static_cast<std::size_t>(i)])) < -reach) return false;
    const Vec3 side = safeNormalize(glm::cross(dir, std::abs(dir.y) < 0.9f ? vec3::up : vec3::right));
    const Vec3 other = glm::cross(dir, side);
    lo = Vec2(1.0f);
    hi = Vec2(-1.0f);
    // Points on the cone's rim, opened a little wider so that the box's straight sides also
    // hold the rim between them.
    constexpr int kSteps = 16;
    const float open = angle * 1.1f;
    for (int i = 0; i < kSteps; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / kSteps;
        const Vec3 ray = std::cos(open) * dir + std::sin(open) * (std::cos(a) * side + std::sin(a) * other);
        const Vec4 clip = v.viewProj * Vec4(v.position + ray * (v.farClip * 0.5f), 1.0f);
        if (clip.w <= 1e-4f) {
            lo = Vec2(-1.0f);
            hi = Vec2(1.0f);
            return true;
        }
        const Vec2 ndc = Vec2(clip) / clip.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    lo = glm::max(lo, Vec2(-1.0f));
    hi = glm::min(hi, Vec2(1.0f));
    return lo.x < hi.x && lo.y < hi.y;
}

bool sphereVisible(const std::array<Vec4, 6>& planes, const Vec3& c, float r) {
    for (const auto& p : planes)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    return true;
}

void GroundCover::add(const Vec3& boxLo, const Vec3& boxHi) {
    const Vec2 l(boxLo.x, boxLo.z), h(boxHi.x, boxHi.z);
    lo = any_ ? glm::min(lo, l) : l;
    hi = any_ ? glm::max(hi, h) : h;
    floor = any_ ? std::min(floor, boxLo.y) : boxLo.y;
    area_ += std::max(h.x - l.x, 0.0f) * std::max(h.y - l.y, 0.0f);
    any_ = true;
}

void GroundCover::finish() {
    const float box = (hi.x - lo.x) * (hi.y - lo.y);
    // A missing piece leaves a hole worth a whole piece's area; rounding leaves far less.
    valid = any_ && box > 0.0f && std::abs(area_ - box) <= box * 1e-3f;
    area_ = 0.0f;
    any_ = false;
}

Vec3 rayThrough(const ViewState& v, const Vec2& ndc) {
    const Vec4 far = v.invViewProj * Vec4(ndc, 1.0f, 1.0f);
    return std::abs(far.w) < 1e-12f ? v.forward * v.farClip : Vec3(far) / far.w - v.position;
}

bool groundHides(const ViewState& v, const GroundCover& g, const Vec3& dir) {
    if (!g.valid) return false;
    // A little inside every bound: the surface between vertices, rounding, the far plane.
    constexpr float kMargin = 1.0f;
    const Vec3& eye = v.position;
    if (eye.x <= g.lo.x + kMargin || eye.x >= g.hi.x - kMargin || eye.y <= g.floor || eye.z <= g.lo.y + kMargin ||
        eye.z >= g.hi.y - kMargin)
        return false;
    const float drop = eye.y - (g.floor - kMargin);
    if (dir.y >= -1e-6f * glm::length(dir)) return false;
    const float t = drop / -dir.y;  // in units of dir, which reaches the far plane at t = 1
    if (t >= 0.98f) return false;
    const Vec3 p = eye + dir * t;
    return p.x > g.lo.x + kMargin && p.x < g.hi.x - kMargin && p.z > g.lo.y + kMargin && p.z < g.hi.y - kMargin;
}

}  // namespace sr::gl
