#include "core/UI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/GameObject.h"
#include "core/World.h"

namespace sr {

// ---- layout ----------------------------------------------------------------------------

void UIRect::onActivated() { world().registerLive(this); }
void UINavigation::onActivated() { world().registerLive(this); }
void UINavigation::onDeactivated() { world().unregisterLive(this); }
void UIRect::onDeactivated() { world().unregisterLive(this); }
void UIJoystick::onActivated() { world().registerLive(this); }
void UIJoystick::onDeactivated() { world().unregisterLive(this); }
void UIHoldButton::onActivated() { world().registerLive(this); }
void UIHoldButton::onDeactivated() { world().unregisterLive(this); }

namespace {
float gUserScale = 1.0f;
// The screen's margins that controls keep clear of (notches, rounded corners), in pixels.
float gSafeLeft = 0.0f, gSafeTop = 0.0f, gSafeRight = 0.0f, gSafeBottom = 0.0f;
}  // namespace

void UIRect::setUserScale(float s) { gUserScale = std::isfinite(s) ? std::clamp(s, 0.5f, 2.0f) : 1.0f; }
float UIRect::userScale() { return gUserScale; }

void UIRect::setSafeArea(float left, float top, float right, float bottom) {
    auto clean = [](float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; };
    gSafeLeft = clean(left);
    gSafeTop = clean(top);
    gSafeRight = clean(right);
    gSafeBottom = clean(bottom);
}

float UIRect::scaleFor(int screenW, int screenH) {
    // The tighter side decides: a wide screen shows more room at the sides, a tall one more
    // room above and below, and neither ever cuts the reference layout off. Anchored widgets
    // still spread to the edges of whatever shape the screen has.
    if (screenW <= 0 || screenH <= 0) return gUserScale;
    const float fitH = static_cast<float>(screenH) / kReferenceHeight;
    const float s = std::min(static_cast<float>(screenW) / kReferenceWidth, fitH) * gUserScale;
    // A UI scale above 1 may use spare height (4:3, portrait) but never more than the screen
    // has: on a wide screen the reference height is already all of it.
    return gUserScale > 1.0f ? std::min(s, fitH) : s;
}

float UIRect::tallScaleFor(int screenW, int screenH) {
    if (screenW <= 0 || screenH <= 0) return gUserScale;
    const float fit = std::min(static_cast<float>(screenW) / kTallReferenceWidth,
                               static_cast<float>(screenH) / kTallReferenceHeight);
    // A tall layout fills the width already: a UI scale above 1 would push its rows into
    // each other, so only a smaller one applies.
    return fit * std::min(gUserScale, 1.0f);
}

bool UIRect::usesTallLayout(int screenW, int screenH) const {
    if (!tallScreen(screenW, screenH)) return false;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (const auto* r = t->gameObject().getComponent<UIRect>(); r && r->tall) return true;
    return false;
}

bool UIRect::textOutlined() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (const auto* r = t->gameObject().getComponent<UIRect>(); r && r->outlinesText) return true;
    return false;
}

UIRect& UIRect::tallAt(Vec2 pos, Vec2 size) { return tallAt(anchorMin, anchorMax, pivot, pos, size); }

UIRect& UIRect::tallAt(Vec2 mn, Vec2 mx, Vec2 pv, Vec2 pos, Vec2 size) {
    tall = Placement{mn, mx, pv, pos, size};
    return *this;
}

UIRect::Placement UIRect::placement(int screenW, int screenH) const {
    if (tall && tallScreen(screenW, screenH)) return *tall;
    return {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta};
}

void UIRect::placePivotAt(Vec2 point, int screenW, int screenH) {
    const bool useTall = tall && tallScreen(screenW, screenH);
    Vec2& pos = useTall ? tall->anchoredPosition : anchoredPosition;
    const Vec2 pv = useTall ? tall->pivot : pivot;
    pos = Vec2(0.0f);
    const Rect r = screenRect(screenW, screenH);
    const float s = scale(screenW, screenH);
    if (s <= 0.0f) return;
    pos = (point - Vec2(r.x + pv.x * r.w, r.y + pv.y * r.h)) / s;
}

float UIRect::scale(int screenW, int screenH) const {
    const bool tallRef = usesTallLayout(screenW, screenH);
    if (tallRef) return tallScaleFor(screenW, screenH);
    const float s = scaleFor(screenW, screenH);
    if (gUserScale <= 1.0f) return s;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (const auto* r = t->gameObject().getComponent<UIRect>(); r && r->keepsDesignScale)
            return std::min(s, std::min(static_cast<float>(screenW) / kReferenceWidth,
                                        static_cast<float>(screenH) / kReferenceHeight));
    return s;
}

Rect UIRect::screenRect(int screenW, int screenH) const {
    // Objects without a rect in between are plain groups: a widget lays out inside the
    // nearest ancestor that has one, or the screen.
    const Rect screen{0.0f, 0.0f, static_cast<float>(std::max(screenW, 0)), static_cast<float>(std::max(screenH, 0))};
    Rect parent = screen;
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (const auto* pr = t->gameObject().getComponent<UIRect>()) {
            parent = pr->screenRect(screenW, screenH);
            break;
        }
    // What spans the whole screen (backgrounds, dimming, fades) keeps spanning it; what is
    // placed on it (the HUD's controls, panels) stays inside the safe area.
    const bool stretched = anchorMin == Vec2(0.0f) && anchorMax == Vec2(1.0f);
    if (!stretched && parent.x == screen.x && parent.y == screen.y && parent.w == screen.w && parent.h == screen.h &&
        gSafeLeft + gSafeTop + gSafeRight + gSafeBottom > 0.0f) {
        parent.x += gSafeLeft;
        parent.y += gSafeTop;
        parent.w = std::max(0.0f, parent.w - gSafeLeft - gSafeRight);
        parent.h = std::max(0.0f, parent.h - gSafeTop - gSafeBottom);
    }
    const float s = scale(screenW, screenH);
    const Placement p = placement(screenW, screenH);
    const float minX = parent.x + p.anchorMin.x * parent.w, maxX = parent.x + p.anchorMax.x * parent.w;
    const float minY = parent.y + p.anchorMin.y * parent.h, maxY = parent.y + p.anchorMax.y * parent.h;
    Rect r;
    r.w = (maxX - minX) + p.sizeDelta.x * s;
    r.h = (maxY - minY) + p.sizeDelta.y * s;
    // The pivot sits at the same fraction of the anchor span, moved by anchoredPosition.
    const float px = minX + (maxX - minX) * p.pivot.x + p.anchoredPosition.x * s;
    const float py = minY + (maxY - minY) * p.pivot.y + p.anchoredPosition.y * s;
    r.x = px - p.pivot.x * r.w;
    r.y = py - p.pivot.y * r.h;
    return r;
}

// ---- fill bar --------------------------------------------------------------------------

void UIFillBar::setFraction(float f, bool instantly) {
    if (!std::isfinite(f)) f = 0.0f;
    target_ = f;
    if (instantly) shown_ = f;
}

void UIFillBar::update() {
    // Real time, so that bars keep moving while the game is paused or slowed.
    const float dt = World::current().clock().unscaledDeltaTime;
    const float step = std::max(animationSpeed, 0.0f) * dt;
    if (shown_ < target_) shown_ = std::min(shown_ + step, target_);
    else if (shown_ > target_) shown_ = std::max(shown_ - step, target_);
}

// ---- value widgets ---------------------------------------------------------------------

void UISlider::set(float v, bool notify) {
    if (!std::isfinite(v)) return;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (v == value) return;
    value = v;
    if (notify && onValueChanged) onValueChanged(value);
}

void UIToggle::set(bool on, bool notify) {
    if (on == isOn) return;
    isOn = on;
    if (notify && onValueChanged) onValueChanged(isOn);
}

void UIDropdown::set(int index, bool notify) {
    if (options.empty()) index = 0;
    else index = std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    if (index == value) return;
    value = index;
    if (notify && onValueChanged) onValueChanged(value);
}

// ---- button ----------------------------------------------------------------------------

void UIButton::bind(std::function<void(const std::string&)> call, std::string arg) {
    argument = arg;
    onClick = [call = std::move(call), arg = std::move(arg)] {
        if (call) call(arg);
    };
}

void UIButton::bind(std::function<void(int)> call, int arg) {
    argument = std::to_string(arg);
    onClick = [call = std::move(call), arg] {
        if (call) call(arg);
    };
}

void UIButton::click() {
    // Copy first: the call may rebind or destroy this very button.
    if (auto call = onClick) call();
}

// ---- animator --------------------------------------------------------------------------

void UIAnimator::setTrigger(const std::string& name) {
    state_ = name;
    stateTime_ = 0.0f;
}

void UIAnimator::update() { stateTime_ += World::current().clock().unscaledDeltaTime; }

}  // namespace sr
