#pragma once
// Where world points fall on the screen, for HUD marks that follow things in the world (the
// missile warning, the target guidance, the money pop-ups): the camera's projection, the
// point on the screen's edge in the direction of something out of view, and the size of the
// screen in the HUD's reference pixels.
#include "core/Math.h"

namespace sr {
class GameObject;
class Transform;
class World;
}  // namespace sr

namespace sr::scenes {

/// A camera as the HUD sees it.
struct View {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fovDeg = 60.0f;  ///< vertical
    float aspect = 16.0f / 9.0f;

    /// The main camera of `world` (the object tagged "MainCamera"), at the screen's shape;
    /// false when there is none.
    static bool of(const World& world, View& out);
};

/// A world point on screen: -1..1 across each axis (y up), whether it lies in front of the
/// camera and inside the view, and its depth along the view (world units, negative behind).
struct ScreenPoint {
    Vec2 ndc{0.0f};
    bool inView = false;
    float depth = 0.0f;
};

/// Projects `world` through `view`. A point behind the camera keeps only its direction
/// (pushed far outside the screen); straight behind reads as below.
ScreenPoint project(const View& view, const Vec3& world);
/// The same for the camera on `camera`'s object, from where it is drawn (Camera::drawnPosition).
ScreenPoint project(const Transform& camera, float fovDeg, float aspect, const Vec3& world);

/// The point on the screen's edge towards an off-screen point, inset to `margin` of the
/// half-size across and `marginY` up and down: the direction from the centre, pushed out to
/// that border.
Vec2 edgePoint(const ScreenPoint& p, float margin, float marginY);

/// Half the screen's width and height in the in-play HUD's reference pixels (what a
/// full-screen rect's anchoredPosition counts in), for any shape and UI scale: landscape is
/// 720 high, and upright, where the HUD takes the tall reference, 720 wide.
Vec2 referenceHalfSize(int screenW, int screenH);

/// A screen point as an anchoredPosition from the screen's centre (reference pixels, y down).
Vec2 toReference(const Vec2& ndc, const Vec2& halfSize);

}  // namespace sr::scenes
