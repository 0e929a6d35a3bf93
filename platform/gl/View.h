#pragma once
// The camera's view and projection in the game's axes, and the frustum test the renderer
// culls with. Plain math, no GL: the game looks along +Z with +Y up and +X to the right (a
// left-handed world), while GL's eye space looks along −Z. The view matrix therefore
// mirrors Z, which keeps +X on the right of the screen and reverses the on-screen winding
// of every triangle.
#include <array>

#include "core/Math.h"

namespace sr::gl {

/// The camera pose and projection a frame is drawn with.
struct ViewState {
    Mat4 view{1.0f};
    Mat4 proj{1.0f};
    Mat4 viewProj{1.0f};
    Mat4 invViewProj{1.0f};
    Vec3 position{0.0f};
    Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    float nearClip = 0.5f;
    float farClip = 1000.0f;
    /// Left, right, bottom, top, near, far; normals point inwards, unit length.
    std::array<Vec4, 6> planes{};
};

/// View and projection for a camera at `position` turned by `rotation` (world space), with a
/// vertical field of view in degrees and the clip distances; `aspect` is width / height.
ViewState makeView(const Vec3& position, const Quat& rotation, float fovDeg, float nearClip,
                   float farClip, float aspect);

/// The screen box, in normalised device coordinates clamped to the screen, of the directions
/// within `angle` radians of `dir` (unit length) seen from `v`: false when none of them is on
/// screen. A cone reaching behind the eye gives the whole screen.
bool coneScreenBox(const ViewState& v, const Vec3& dir, float angle, Vec2& lo, Vec2& hi);

/// Ground that hides everything behind it: a rectangle of world x and z that terrain covers
/// without a gap, its surface nowhere below `floor`. Built from the terrain pieces' boxes.
struct GroundCover {
    Vec2 lo{0.0f}, hi{0.0f};  ///< world (x, z) corners
    float floor = 0.0f;
    bool valid = false;

    /// Adds one terrain piece by its world-space box.
    void add(const Vec3& boxLo, const Vec3& boxHi);
    /// Ends the adding: the cover holds only when the pieces fill the rectangle around them
    /// (their areas add up to its area; pieces of a grid do not overlap).
    void finish();

private:
    float area_ = 0.0f;
    bool any_ = false;
};

/// The view ray through `ndc` (normalised device x, y): from the eye to the far plane.
Vec3 rayThrough(const ViewState& v, const Vec2& ndc);

/// True when the view ray `dir` (from the eye to the far plane, see rayThrough) certainly meets the ground
/// in front of the far clip: it falls below the ground's floor inside the rectangle, and the
/// eye is over the rectangle, so the ray has crossed the surface on its way there. Whatever
/// lies behind such a ray (the sky) is hidden. Rays through a screen rectangle whose four
/// corners are hidden are all hidden: the set of such rays is convex.
bool groundHides(const ViewState& v, const GroundCover& g, const Vec3& dir);

/// False when the sphere lies wholly outside one of the planes.
bool sphereVisible(const std::array<Vec4, 6>& planes, const Vec3& center, float radius);

}  // namespace sr::gl
