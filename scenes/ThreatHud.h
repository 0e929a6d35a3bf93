#pragma once
// The incoming-missile warning: while a missile homes on the aircraft, a warning tone repeats
// (faster as it closes), a "MISSILE" banner blinks at the top of the screen, and a mark with
// the distance sits over the missile on screen, or on the screen edge in its direction with a
// chevron pointing at it when it is out of view. Shape, text and position carry the warning,
// not its colour alone.
#include "core/Behaviour.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Math.h"
#include "core/World.h"
#include "scenes/ScreenPoint.h"

namespace sr {
class SoundEmitter;
class UIRect;
class UIText;
}  // namespace sr

namespace sr::scenes {

class ThreatHud final : public Behaviour {
public:
    /// Missiles nearer than this (world units) raise the warning.
    static constexpr float kWarnDistance = 220.0f;

    ObjectRef banner;   ///< the blinking "MISSILE" banner
    ObjectRef mark;     ///< the mark over (or towards) the nearest missile
    Ref<UIRect> markRect;
    Ref<UIText> markText;
    Ref<UIText> chevron;
    SoundEmitter* tone = nullptr;

    void update() override;

    /// Where a world point lies on screen for a camera (see scenes/ScreenPoint.h).
    using ScreenPoint = scenes::ScreenPoint;
    static ScreenPoint project(const Transform& camera, float fovDeg, float aspect, const Vec3& world) {
        return scenes::project(camera, fovDeg, aspect, world);
    }
    /// The point on the screen's edge (inset by `margin` of the half-size) in the direction of
    /// an off-screen point: the direction from the centre, pushed out to the border.
    static Vec2 edgePoint(const ScreenPoint& p, float margin) { return scenes::edgePoint(p, margin, margin); }

    /// Number of missiles warned of at the last update, and the distance of the nearest.
    int warned() const { return warned_; }
    float nearest() const { return nearest_; }

private:
    int warned_ = 0;
    float nearest_ = 0.0f;
    double nextTone_ = 0.0;
    float blink_ = 0.0f;
};

/// Builds the warning under `parent` (the in-play HUD panel, so it shows only in play).
GameObject* buildThreatHud(World& world, GameObject& parent);

}  // namespace sr::scenes
