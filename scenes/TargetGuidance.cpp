#include "scenes/TargetGuidance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "battle/BattleState.h"
#include "combat/EnemyAircraft.h"
#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "core/Prefs.h"
#include "core/UI.h"
#include "scenes/UiBuild.h"

namespace sr::scenes {

namespace {

const Vec4 kEnemy{1.0f, 0.8f, 0.2f, 1.0f};
const Vec4 kFriendly{0.35f, 0.95f, 0.45f, 1.0f};
constexpr double kScanSeconds = 0.25;  // real seconds between looks for new or gone targets

// The target's middle: its object stands on the ground.
Vec3 middleOf(const GameObject& go, float size) { return go.transform().position() + Vec3(0.0f, 0.3f * size, 0.0f); }

std::string metres(float d) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%d m", static_cast<int>(std::lround(d)));
    return buf;
}

}  // namespace

TargetGuidance::Plan TargetGuidance::plan(const View& view, const Vec2& half, const Vec3& from,
                                          const std::vector<Target>& targets, int maxArrows, int maxMarks,
                                          const std::vector<Box>& keepOut) {
    struct Seen {
        int index;
        ScreenPoint sp;
        float distance;
    };
    std::vector<Seen> seen;
    seen.reserve(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i)
        seen.push_back({static_cast<int>(i), project(view, targets[i].position), glm::distance(from, targets[i].position)});
    std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.distance < b.distance; });

    const float tanHalf = std::tan(0.5f * view.fovDeg * kDeg2Rad);
    const float ex = std::max(half.x - kInsetSide, 40.0f);
    const float up = std::max(half.y - kInsetTop, 40.0f), down = std::max(half.y - kInsetBottom, 40.0f);
    Plan out;
    int enemyArrows = 0;
    for (const Seen& s : seen) {
        const Target& t = targets[static_cast<std::size_t>(s.index)];
        const Vec2 v(s.sp.ndc.x * half.x, s.sp.ndc.y * half.y);
        if (s.sp.inView) {
            if (static_cast<int>(out.marks.size()) >= maxMarks) continue;
            const float radius = s.sp.depth > 0.01f ? 0.6f * t.size / (s.sp.depth * tanHalf) * half.y : 0.0f;
            out.marks.push_back({s.index, v, std::clamp(radius, 24.0f, 80.0f), s.distance});
            continue;
        }
        if (!t.friendly && enemyArrows >= maxArrows) continue;
        // Out to the inset border, along the direction from the centre.
        float reach = std::numeric_limits<float>::infinity();
        if (std::abs(v.x) > 1e-6f) reach = std::min(reach, ex / std::abs(v.x));
        if (v.y > 1e-6f) reach = std::min(reach, up / v.y);
        if (v.y < -1e-6f) reach = std::min(reach, down / -v.y);
        Vec2 at = std::isfinite(reach) ? v * reach : Vec2(0.0f, -down);
        // Off the controls, along the border to the nearer side of what is in the way that is
        // still on the border. What must stay clear is the arrow itself and its distance, set
        // in towards the centre: the places the arrow may not stand are each control grown by
        // the arrow's margin, and grown by the label's size and moved out along the arrow.
        auto blocking = [&](const Vec2& p, Box& region) {
            const Vec2 dir = glm::length(p) > 1e-3f ? glm::normalize(p) : Vec2(0.0f, -1.0f);
            const Vec2 labelShift = dir * labelClearance(dir, kArrowSideNearest);
            for (const Box& b : keepOut) {
                region = {b.min - Vec2(kControlMargin), b.max + Vec2(kControlMargin)};
                if (region.contains(p)) return true;
                region = {b.min - kLabelHalf + labelShift, b.max + kLabelHalf + labelShift};
                if (region.contains(p)) return true;
            }
            return false;
        };
        // A step past the edge each time: the label's shift turns with the arrow, so that the
        // next pass finds it a little further in.
        constexpr float kStep = 2.0f;
        auto exit = [&](float p, float lo, float hi, float least, float most) {
            const float before = lo - kStep, after = hi + kStep;
            const bool beforeOn = before >= least, afterOn = after <= most;
            if (beforeOn && afterOn) return std::abs(before - p) <= std::abs(after - p) ? before : after;
            if (beforeOn) return before;
            if (afterOn) return after;
            return std::clamp(p > 0.0f ? before : after, least, most);
        };
        Box region;
        // Passes until clear: moving off one may land on the next.
        for (int pass = 0; pass < 16 && blocking(at, region); ++pass) {
            if (std::abs(std::abs(at.x) - ex) < 0.5f)
                at.y = exit(at.y, region.min.y, region.max.y, -down, up);
            else
                at.x = exit(at.x, region.min.x, region.max.x, -ex, ex);
        }
        // A second target just behind the first one's arrow adds nothing but clutter.
        const bool crowded = std::any_of(out.arrows.begin(), out.arrows.end(), [&](const Arrow& a) {
            return targets[static_cast<std::size_t>(a.target)].friendly == t.friendly && glm::distance(a.at, at) < kArrowGap;
        });
        if (crowded) continue;
        // The way to the target, wherever the arrow had to stand.
        const float angle = std::atan2(v.y, v.x) / kDeg2Rad;
        out.arrows.push_back({s.index, at, angle, s.distance});
        if (!t.friendly) ++enemyArrows;
    }
    return out;
}

void TargetGuidance::rescan() {
    tracked_.clear();
    World& w = world();
    auto take = [&](GameObject* go, bool friendly) {
        if (go->destroyPending()) return;
        const bool building = go->getComponent<GroundTarget>() != nullptr;
        const bool vehicle = go->getComponent<GroundVehicle>() != nullptr;
        const auto* aircraft = go->getComponent<EnemyAircraft>();
        if (!building && !vehicle && !(aircraft && aircraft->alive && !friendly)) return;
        tracked_.push_back({go, BattleState::drawnSize(*go), friendly});
    };
    for (GameObject* go : w.findAllWithTag("Enemy")) take(go, false);
    // In a defend battle the base is what the player comes back to.
    if (Prefs::getInt("Playmode", 0) == 0)
        for (GameObject* go : w.findAllWithTag("Friendly")) take(go, true);
}

void TargetGuidance::update() {
    World& w = world();
    const double now = w.clock().realtime;
    if (now >= nextScan_) {
        rescan();
        nextScan_ = now + kScanSeconds;
    }
    targets_.clear();
    for (const Tracked& t : tracked_) {
        const GameObject* go = t.object.get();
        if (!go || go->destroyPending() || !go->activeInHierarchy()) continue;
        targets_.push_back({middleOf(*go, t.size), t.size, t.friendly});
    }

    View view;
    plan_ = {};
    if (View::of(w, view)) {
        const GameObject* plane = w.findWithTag("Player");
        const Vec3 from = plane ? plane->transform().position() : view.position;
        const int sw = w.input().screenWidth(), sh = w.input().screenHeight();
        const Vec2 half = referenceHalfSize(sw, sh);
        // The controls' places in the same reference pixels, from their laid-out rects: the
        // touch layout and the upright one put them elsewhere.
        keepOut_.clear();
        const float perRef = sw > 0 ? static_cast<float>(sw) / (2.0f * half.x) : 1.0f;
        for (const ObjectRef& ref : controls) {
            const GameObject* go = ref.get();
            const UIRect* rect = go && go->activeInHierarchy() ? go->getComponent<UIRect>() : nullptr;
            if (!rect) continue;
            const Rect r = rect->screenRect(sw, sh);
            keepOut_.push_back({Vec2((r.x - 0.5f * sw) / perRef, (0.5f * sh - r.y - r.h) / perRef),
                                Vec2((r.x + r.w - 0.5f * sw) / perRef, (0.5f * sh - r.y) / perRef)});
        }
        plan_ = plan(view, half, from, targets_, kArrows, kMarks, keepOut_);
    }

    // Each slot shows its entry of the plan, or hides; the marks' colour and words follow the
    // side of the target they stand for.
    auto show = [&](Slot& slot, bool on, int target, float distance) -> bool {
        GameObject* go = slot.object.get();
        if (!go) return false;
        go->setActive(on);
        if (!on) return false;
        const bool friendly = targets_[static_cast<std::size_t>(target)].friendly;
        const Vec4 colour = friendly ? kFriendly : kEnemy;
        if (UIShape* s = slot.shape.get()) s->color = colour;
        if (UIText* t = slot.label.get()) {
            t->text = friendly ? "BASE " + metres(distance) : metres(distance);
            t->color = colour;
        }
        return true;
    };
    for (std::size_t i = 0; i < arrowSlots.size(); ++i) {
        Slot& slot = arrowSlots[i];
        const Arrow* a = i < plan_.arrows.size() ? &plan_.arrows[i] : nullptr;
        if (!show(slot, a != nullptr, a ? a->target : 0, a ? a->distance : 0.0f)) continue;
        // The nearest target's arrow stands out from the others.
        const float side = i == 0 ? kArrowSideNearest : kArrowSide;
        if (UIRect* r = slot.rect.get()) r->at(Vec2(a->at.x, -a->at.y), Vec2(side));
        if (UIShape* s = slot.shape.get()) s->angle = a->angleDeg;
        const Vec2 dir = glm::length(a->at) > 1e-3f ? glm::normalize(a->at) : Vec2(0.0f, -1.0f);
        // The distance sits on the inside of the arrow, clear of its back whichever way it points.
        const float clear = labelClearance(dir, side);
        if (UIRect* r = slot.labelRect.get()) r->anchoredPosition = Vec2(-dir.x, dir.y) * clear;
    }
    for (std::size_t i = 0; i < markSlots.size(); ++i) {
        Slot& slot = markSlots[i];
        const Mark* m = i < plan_.marks.size() ? &plan_.marks[i] : nullptr;
        if (!show(slot, m != nullptr, m ? m->target : 0, m ? m->distance : 0.0f)) continue;
        if (UIRect* r = slot.rect.get()) r->at(Vec2(m->at.x, -m->at.y), Vec2(2.0f * m->halfSize));
        // Only the nearest target in view says how far it is.
        if (UIRect* label = slot.labelRect.get()) label->gameObject().setActive(i == 0);
    }
}

GameObject* buildTargetGuidance(World& w, GameObject& parent, TouchVariants* touch) {
    GameObject* root = fullScreen(w, &parent, "TargetGuidance");
    auto* guidance = root->addComponent<TargetGuidance>();
    auto label = [&](GameObject& owner, const std::string& name, Vec2 anchor, Vec2 pivot, Vec2 pos) {
        GameObject* go = uiObject(w, &owner, name, anchor, anchor, pivot, pos, Vec2(110.0f, 28.0f));
        // Readable on a phone (see TouchVariants).
        if (touch) touch->adjust(go, pos, Vec2(130.0f, 32.0f), 23.0f);
        auto* plate = go->addComponent<UIImage>();
        plate->color = Vec4(0.0f, 0.0f, 0.0f, 0.45f);
        plate->cornerRadius = 8.0f;
        UIText* t = addText(go, "", 18.0f, TextAlign::Center, kEnemy);
        return std::make_pair(go, t);
    };
    for (int i = 0; i < TargetGuidance::kMarks; ++i) {
        const std::string name = "TargetGuidance Mark " + std::to_string(i);
        GameObject* go = centred(w, root, name, Vec2(0.0f), Vec2(40.0f));
        auto* shape = go->addComponent<UIShape>();
        shape->kind = UIShape::Kind::Brackets;
        shape->thickness = 3.0f;
        shape->corner = 0.3f;
        auto [labelObject, text] = label(*go, name + " Distance", Vec2(0.5f, 1.0f), Vec2(0.5f, 0.0f), Vec2(0.0f, 6.0f));
        go->setActive(false);
        guidance->markSlots.push_back({go, go->getComponent<UIRect>(), shape, labelObject->getComponent<UIRect>(), text});
    }
    // The arrows after the marks: they draw over them.
    for (int i = 0; i < TargetGuidance::kArrows + 1; ++i) {
        const std::string name = "TargetGuidance Arrow " + std::to_string(i);
        GameObject* go = centred(w, root, name, Vec2(0.0f), Vec2(44.0f));
        auto* shape = go->addComponent<UIShape>();
        shape->kind = UIShape::Kind::Arrow;
        auto [labelObject, text] = label(*go, name + " Distance", Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), Vec2(0.0f));
        go->setActive(false);
        guidance->arrowSlots.push_back({go, go->getComponent<UIRect>(), shape, labelObject->getComponent<UIRect>(), text});
    }
    return root;
}

}  // namespace sr::scenes
