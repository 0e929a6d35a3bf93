#pragma once
// The tutorial's guide on the HUD. A hint line in the instruction box says what the lesson
// asks for now: where the next ring is (its distance, which way to turn, whether to climb or
// dive, measured from the aircraft's heading and the horizon, not from its banked nose),
// where the bombing lesson's targets are, what to do about the missile, or that a crash
// started the flight over. A mark sits on the next ring: brackets with the distance over it
// when it is in view, an arrow on the screen's edge pointing at it when it is not. Both are
// part of the in-play HUD, so they hide with it on every panel.
//
// What the guide shows is also its cue(): an autopilot that plays by what is on the screen
// reads the mark and the hint there, not the tutorial's insides.
#include <string>

#include "core/Behaviour.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Math.h"
#include "core/World.h"

class TutorialManager;

namespace sr {
class UIRect;
class UIText;
}  // namespace sr

namespace sr::scenes {

class TutorialGuide final : public Behaviour {
public:
    Ref<TutorialManager> manager;
    Ref<UIText> hintText;
    ObjectRef mark;       ///< the mark on (or towards) the next ring
    Ref<UIRect> markRect;
    Ref<UIText> markText;  ///< "RING 120 m"
    Ref<UIText> chevron;   ///< brackets over the ring, or the arrow towards it

    /// A crash notice stays this long (game seconds).
    static constexpr double kCrashNotice = 3.0;
    /// Reference pixels the instruction box takes up from the screen's bottom edge (the
    /// tutorial scene places it there): the ring's mark stays above it.
    static constexpr float kBoxSpace = 170.0f;

    struct Cue {
        bool ring = false;        ///< a ring is marked
        Vec3 target{0.0f};        ///< the marked ring's centre (world)
        float distance = 0.0f;    ///< from the aircraft
        float bearingDeg = 0.0f;  ///< off the aircraft's heading, positive to the right
        float elevationDeg = 0.0f;  ///< above (+) or below the aircraft's height, seen from it
        bool inView = false;      ///< bracketed on screen; otherwise an arrow on the edge
        Vec2 screen{0.0f};        ///< where the mark sits, -1..1 across each axis (y up)
        std::string hint;         ///< the hint line as shown
    };
    /// What the guide showed at its last update.
    const Cue& cue() const { return cue_; }

    /// The hint for a ring `distance` away, `bearingDeg` off the heading and `elevationDeg`
    /// above the aircraft, for an aircraft that climbs or dives at most `pitchDeg`; `tooTight`
    /// when the ring lies inside the aircraft's tightest turn, where no turn reaches it.
    static std::string ringHint(float distance, float bearingDeg, float elevationDeg, float pitchDeg,
                                bool tooTight = false);
    /// True when `to` lies inside the circle of the tightest turn (radius `radius`) on its
    /// side of an aircraft at `from` heading `yawDeg`.
    static bool insideTurn(const Vec3& from, float yawDeg, const Vec3& to, float radius);
    /// Bearing off `yawDeg` (positive to the right) and elevation of `to` seen from `from`.
    static Vec2 bearingAndElevation(const Vec3& from, float yawDeg, const Vec3& to);

    /// The guide of the scene in `world` while it shows, or nullptr (outside the tutorial,
    /// on a panel). Constant time: the autopilot asks every frame of every battle.
    static const TutorialGuide* find(World& world);

    void onEnable() override;
    void onDisable() override;
    void update() override;

    /// The HUD's parts the mark keeps clear of on a tall screen, where they are laid out
    /// otherwise than the wide layout's figures say.
    ObjectRef stick, bombButton, topRow, banner;
    /// The HUD's reach as the mark sees it (reference pixels): how deep the top bars come,
    /// and how high and how far in the lower corners' controls.
    struct Clearance {
        float topBars, controlsTop, controlsIn;
    };

private:
    std::string lessonHint(const TutorialManager& tm, const GameObject* plane);
    Clearance clearance(int screenW, int screenH) const;
    Cue cue_;
};

/// Builds the hint line into `box` (the instruction box, at its bottom) and the ring mark
/// under `hud` (the in-play HUD), with the guide that drives them; returns the guide.
TutorialGuide* buildTutorialGuide(World& world, GameObject& box, GameObject& hud, TutorialManager& manager);

}  // namespace sr::scenes
