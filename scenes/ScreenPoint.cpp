#include "scenes/ScreenPoint.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/Render.h"
#include "core/Transform.h"
#include "core/UI.h"
#include "core/World.h"

namespace sr::scenes {

bool View::of(const World& world, View& out) {
    const GameObject* camObject = world.findWithTag("MainCamera");
    if (!camObject) return false;
    const Camera* cam = camObject->getComponent<Camera>();
    const Input& in = world.input();
    // As drawn: pulled in front of what would hide the aircraft (Camera::viewOffset).
    out.position = cam ? cam->drawnPosition() : camObject->transform().position();
    out.rotation = camObject->transform().rotation();
    out.aspect = in.screenHeight() > 0 ? static_cast<float>(in.screenWidth()) / static_cast<float>(in.screenHeight())
                                       : 16.0f / 9.0f;
    // As drawn: a narrow screen's view opens up (Camera::keepsWidthOf).
    out.fovDeg = cam ? cam->drawnFieldOfView(out.aspect) : 60.0f;
    return true;
}

ScreenPoint project(const View& view, const Vec3& world) {
    ScreenPoint out;
    const Vec3 local = glm::inverse(view.rotation) * (world - view.position);
    const float t = std::tan(0.5f * view.fovDeg * kDeg2Rad);
    out.depth = local.z;
    if (local.z > 0.01f) {
        out.ndc = Vec2(local.x / (local.z * t * view.aspect), local.y / (local.z * t));
        out.inView = std::abs(out.ndc.x) <= 1.0f && std::abs(out.ndc.y) <= 1.0f;
    } else {
        // Behind the camera: only the direction counts; straight behind reads as below.
        Vec2 d(local.x, local.y);
        if (glm::length(d) < 1e-4f) d = Vec2(0.0f, -1.0f);
        out.ndc = glm::normalize(d) * 10.0f;
    }
    return out;
}

ScreenPoint project(const Transform& camera, float fovDeg, float aspect, const Vec3& world) {
    View v;
    const Camera* cam = camera.gameObject().getComponent<Camera>();
    v.position = cam ? cam->drawnPosition() : camera.position();
    v.rotation = camera.rotation();
    v.fovDeg = fovDeg;
    v.aspect = aspect;
    return project(v, world);
}

Vec2 edgePoint(const ScreenPoint& p, float margin, float marginY) {
    const Vec2 d = p.ndc;
    const float m = std::max(std::abs(d.x) / margin, std::abs(d.y) / marginY);
    if (m < 1e-6f) return Vec2(0.0f, -marginY);
    return d / m;
}

Vec2 referenceHalfSize(int screenW, int screenH) {
    // A screen of unknown size (none yet, or headless) is taken as the reference 16:9 one.
    if (screenW <= 0 || screenH <= 0) return Vec2(0.5f * UIRect::kReferenceWidth, 0.5f * UIRect::kReferenceHeight);
    // Upright, the in-play HUD lays out by the tall reference, and so do the marks on it.
    const float scale = UIRect::tallScreen(screenW, screenH) ? UIRect::tallScaleFor(screenW, screenH)
                                                             : UIRect::scaleFor(screenW, screenH);
    if (!(scale > 0.0f)) return Vec2(0.5f * UIRect::kReferenceWidth, 0.5f * UIRect::kReferenceHeight);
    return Vec2(0.5f * static_cast<float>(screenW) / scale, 0.5f * static_cast<float>(screenH) / scale);
}

Vec2 toReference(const Vec2& ndc, const Vec2& halfSize) { return Vec2(ndc.x * halfSize.x, -ndc.y * halfSize.y); }

}  // namespace sr::scenes
