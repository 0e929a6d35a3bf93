#pragma once
// The floating health bar that ground targets, vehicles and enemy aircraft carry: a copy of
// the manager's bar template, a child of its owner, whose first child is the fill.
#include "core/Math.h"

namespace sr {
class GameObject;
}

namespace healthbar {

/// Copies the manager's bar 10 units above `owner` and makes it a child (world pose kept);
/// nullptr when the manager has no bar. `pooled`: from the object pool rather than a fresh copy.
sr::GameObject* attach(sr::GameObject& owner, bool pooled = true);
/// Colours the fill's sprite, if the bar and its fill are there.
void tint(sr::GameObject* bar, const sr::Vec4& colour);
/// Turns the bar to face `camera`, level with the camera's own up (its front is its back,
/// hence the half turn), and grows it
/// with the distance beyond kFullSizeDistance, so that it keeps a readable size on screen
/// seen from high above; either may be null. A world that is not drawn (headless) leaves
/// the bar as it is.
void faceCamera(sr::GameObject* bar, const sr::GameObject* camera);
/// Up to this distance from the camera a bar has its own size.
inline constexpr float kFullSizeDistance = 140.0f;
/// Shows `fraction` of full health on the fill.
void setFill(sr::GameObject* bar, float fraction);

}  // namespace healthbar
