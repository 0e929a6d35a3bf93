#include "platform/gl/UiShapes.h"

#include <algorithm>
#include <cmath>

namespace sr::gl {

void cutConvex(const std::vector<Vec2>& points, std::vector<int>& out) {
    const int n = static_cast<int>(points.size());
    if (n < 3) return;
    auto side = [&](int i) { return glm::length(points[static_cast<std::size_t>((i + 1) % n)] - points[static_cast<std::size_t>(i)]); };
    float perimeter = 0.0f;
    for (int i = 0; i < n; ++i) perimeter += side(i);
    // Both ends of every side much longer than the average are corners of the inner polygon.
    const float longSide = 2.0f * perimeter / static_cast<float>(n);
    static thread_local std::vector<int> keys;  // called for every HUD shape in every frame
    keys.clear();
    for (int i = 0; i < n; ++i)
        if (side((i + n - 1) % n) > longSide || side(i) > longSide) keys.push_back(i);
    if (keys.size() < 3) {
        keys.clear();
        for (int i = 0, step = std::max(1, n / 8); i < n; i += step) keys.push_back(i);
    }
    auto tri = [&](int a, int b, int c) { out.insert(out.end(), {a, b, c}); };
    const int m = static_cast<int>(keys.size());
    auto key = [&](int k) { return keys[static_cast<std::size_t>(k)]; };
    for (int l = 0, r = m - 1; r - l >= 2;) {
        tri(key(l), key(l + 1), key(r));
        if (r - ++l >= 2) tri(key(l), key(r - 1), key(r)), --r;
    }
    for (int k = 0; k < m; ++k) {
        const int from = key(k), to = k + 1 < m ? key(k + 1) : key(0) + n;
        for (int i = from + 1; i < to; ++i) tri(from, i % n, (i + 1) % n);
    }
}

int roundSegments(float radius) {
    const float r = std::max(radius, 1.0f);
    const float step = std::acos(std::max(1.0f - 0.5f / r, -1.0f));
    return std::clamp(static_cast<int>(std::ceil(glm::pi<float>() / step)), 12, 64);
}

Vec4 over(const Vec4& top, const Vec4& under) {
    const float a = top.w + under.w * (1.0f - top.w);
    if (a <= 0.0f) return Vec4(0.0f);
    return {(Vec3(top) * top.w + Vec3(under) * (under.w * (1.0f - top.w))) / a, a};
}

bool shadowRim(Vec2 body, Vec2 shadow, float radius, float fringe, int segments, std::vector<Vec2>& edge,
               std::vector<Vec2>& inner) {
    edge.clear();
    inner.clear();
    const Vec2 offset = shadow - body;
    const float d = glm::length(offset);
    if (radius <= 0.0f || d < 1e-3f || d >= 0.5f * radius) return false;
    // A point of the shadow's outline in direction u lies outside the body's circle where
    // u . offset / d > -d / (2 radius): a little over half of the outline.
    const float half = std::acos(-d / (2.0f * radius));
    const float mid = std::atan2(offset.y, offset.x);
    auto add = [&](float a) {
        const Vec2 u(std::cos(a), std::sin(a));
        edge.push_back(shadow + radius * u);
        inner.push_back(body + std::max(radius - fringe, 0.0f) * u);
    };
    // Between its ends the rim takes the corners of the whole shadow's circle (every
    // 1/segments of a turn from angle 0, as ImGui lays them), so its edge falls where that
    // circle's did.
    const float from = mid - half, to = mid + half, step = glm::two_pi<float>() / static_cast<float>(std::max(segments, 3));
    add(from);
    for (int k = static_cast<int>(std::floor(from / step)) + 1; static_cast<float>(k) * step < to; ++k)
        add(static_cast<float>(k) * step);
    add(to);
    return true;
}

}  // namespace sr::gl
