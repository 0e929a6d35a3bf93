#pragma once
// Leads the player to the targets. Targets in view wear corner brackets sized to them (the
// nearest one with its distance); at the screen's edge an arrow points towards each of the
// nearest targets out of view, with its distance. In a defend battle the friendly base gets a
// green mark or arrow of its own. Edge arrows were chosen over a radar: the corners are
// taken by the bars, the stick, the items and the bomb button (in portrait there is no room
// for a dial at all), and an arrow says where to turn in the picture the player is looking at,
// where a radar would need a second glance and a mental turn. Built for a window only
// (World::presented).
#include <cmath>
#include <vector>

#include "core/Behaviour.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Math.h"
#include "core/World.h"
#include "scenes/ScreenPoint.h"

namespace sr {
class UIRect;
class UIShape;
class UIText;
}  // namespace sr

namespace sr::scenes {

class TouchVariants;

class TargetGuidance final : public Behaviour {
public:
    struct Target {
        Vec3 position{0.0f};
        float size = 10.0f;   ///< world units across
        bool friendly = false;
    };
    /// An arrow at the edge: which target, where (reference pixels from the screen's centre,
    /// y up), which way it points (degrees counter-clockwise from right) and how far it is.
    struct Arrow {
        int target = -1;
        Vec2 at{0.0f};
        float angleDeg = 0.0f;
        float distance = 0.0f;
    };
    /// Brackets on a target in view: where (reference pixels from the centre, y up), how big.
    struct Mark {
        int target = -1;
        Vec2 at{0.0f};
        float halfSize = 0.0f;
        float distance = 0.0f;
    };
    struct Plan {
        std::vector<Arrow> arrows;  ///< nearest first
        std::vector<Mark> marks;    ///< nearest first
    };
    /// A part of the screen an arrow keeps off (reference pixels from the centre, y up): a
    /// control the player's thumb or eye is on, such as the stick, the bomb button or an item.
    struct Box {
        Vec2 min{0.0f}, max{0.0f};
        bool contains(const Vec2& p) const { return p.x > min.x && p.x < max.x && p.y > min.y && p.y < max.y; }
    };

    static constexpr int kArrows = 3;
    static constexpr int kMarks = 8;
    /// Reference pixels the edge arrows keep from the screen's sides, top and bottom: clear of
    /// the item buttons and the top bars.
    static constexpr float kInsetSide = 170.0f;
    static constexpr float kInsetTop = 130.0f;
    static constexpr float kInsetBottom = 110.0f;
    /// Arrows closer together than this (reference pixels) show the nearer target only.
    static constexpr float kArrowGap = 80.0f;

    /// What to show for `targets` seen through `view` on a screen of `halfSize` reference
    /// pixels, distances measured from `from` (the aircraft): marks on the nearest targets in
    /// view, arrows to the nearest ones out of view. A friendly target out of view always has
    /// its arrow. An arrow that would stand, or put its distance, on one of `keepOut` (the
    /// controls' rects) slides along the border to the nearer side of it, until both are
    /// clear; it still points at its target.
    static Plan plan(const View& view, const Vec2& halfSize, const Vec3& from, const std::vector<Target>& targets,
                     int maxArrows = kArrows, int maxMarks = kMarks, const std::vector<Box>& keepOut = {});

    /// The arrows' size in reference pixels: the nearest target's stands out from the others.
    static constexpr float kArrowSideNearest = 54.0f;
    static constexpr float kArrowSide = 42.0f;
    /// Reference pixels an arrow keeps from a control's edge (its own half size and a gap).
    static constexpr float kControlMargin = 34.0f;
    /// Half the size of an arrow's distance label, with a gap (the touch layout's, the larger).
    static constexpr Vec2 kLabelHalf{69.0f, 20.0f};
    /// How far an arrow of `side` reference pixels pointing along `dir` (a unit vector, y up)
    /// sets its distance label in from its centre: clear of its back whichever way it points.
    static float labelClearance(const Vec2& dir, float side) {
        return side * 0.5f + 6.0f + std::abs(dir.x) * 55.0f + std::abs(dir.y) * 14.0f;
    }
    /// The controls the arrows keep off, wherever the layout of the moment has put them.
    std::vector<ObjectRef> controls;

    /// The arrows' pieces, filled by buildTargetGuidance.
    struct Slot {
        ObjectRef object;
        Ref<UIRect> rect;
        Ref<UIShape> shape;
        Ref<UIRect> labelRect;
        Ref<UIText> label;
    };
    std::vector<Slot> arrowSlots;
    std::vector<Slot> markSlots;

    void update() override;
    /// The plan shown at the last update.
    const Plan& shown() const { return plan_; }
    const std::vector<Target>& targets() const { return targets_; }

private:
    void rescan();
    struct Tracked {
        ObjectRef object;
        float size = 10.0f;
        bool friendly = false;
    };
    std::vector<Tracked> tracked_;
    std::vector<Target> targets_;
    std::vector<Box> keepOut_;
    Plan plan_;
    double nextScan_ = 0.0;
};

/// Builds the guidance under `parent` (the in-play HUD panel, so it shows only in play).
GameObject* buildTargetGuidance(World& world, GameObject& parent, TouchVariants* touch = nullptr);

}  // namespace sr::scenes
