#include "scenes/TutorialGuide.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "aircraft/PlaneController.h"
#include "combat/GroundTarget.h"
#include "combat/Missile.h"
#include "core/Input.h"
#include "core/Render.h"
#include "core/Settings.h"
#include "core/Time.h"
#include "core/UI.h"
#include "scenes/Glyphs.h"
#include "scenes/ThreatHud.h"
#include "scenes/UiBuild.h"
#include "tutorial/TutorialManager.h"

namespace sr::scenes {

namespace {

// The way to turn, in words: a few degrees either side is "straight ahead".
std::string wayTo(float bearingDeg) {
    if (std::abs(bearingDeg) <= 10.0f) return "straight ahead";
    if (std::abs(bearingDeg) >= 150.0f) return "behind you, turn round";
    return bearingDeg > 0.0f ? "turn right" : "turn left";
}

// What presses a command, in brackets after its name, for the device the player uses: the
// key, the pad's button, or nothing on a touch screen, whose buttons are under the finger.
std::string pressedBy(const Input& in, Settings::Action a, PadButton pad) {
    if (padInUse(in)) return std::string(" (") + padButtonName(pad) + ")";
    if (in.touchFirst) return "";
    std::string key = Settings::key(a);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return " (" + key + ")";
}

// Rings stand out from sky, grass and water alike; the mark takes their colour.
const Vec4 kRingColour{1.0f, 0.86f, 0.2f, 1.0f};
constexpr float kRingRadius = 12.0f;

// Where the mark may stand, in reference pixels from the screen's centre (y down): under the
// top bars, the pause button and the missile warning's banner (to 203 from the top), above
// the instruction box (which takes
// kBoxSpace from the bottom), off the screen's sides, and clear of the stick and the bomb
// button in the lower corners. The mark is 170 × 68.
constexpr float kMarkHalfW = 85.0f, kMarkHalfH = 34.0f, kMarkGap = 8.0f;
constexpr float kTopBars = 204.0f;
constexpr float kEdge = 12.0f;
// The lower corners' controls reach this high and this far in from the sides.
constexpr float kControlsTop = 340.0f, kControlsIn = 345.0f;
constexpr float kMarkHiddenWithin = 35.0f;

using Clearance = TutorialGuide::Clearance;

float clearTop(const Vec2& half, const Clearance& c) { return -half.y + c.topBars + kMarkGap + kMarkHalfH; }
float clearBottom(const Vec2& half) { return half.y - TutorialGuide::kBoxSpace - kMarkGap - kMarkHalfH; }

Vec2 keepClear(Vec2 at, const Vec2& half, const Clearance& c) {
    const float side = half.x - kEdge - kMarkHalfW;
    at.x = std::clamp(at.x, -side, side);
    at.y = std::clamp(at.y, clearTop(half, c), std::max(clearTop(half, c), clearBottom(half)));
    if (at.y + kMarkHalfH > half.y - c.controlsTop) {
        const float between = half.x - c.controlsIn - kMarkHalfW;
        if (between >= 0.0f) at.x = std::clamp(at.x, -between, between);
        // No room between them (a narrow screen): over them, then.
        else at.y = std::max(clearTop(half, c), half.y - c.controlsTop - kMarkGap - kMarkHalfH);
    }
    return at;
}

// Where a direction from the screen's centre (y down) leaves the area the mark may use.
Vec2 edgeOfClearArea(Vec2 direction, const Vec2& half, const Clearance& c) {
    if (glm::length(direction) < 1e-6f) direction = Vec2(0.0f, 1.0f);
    const float side = half.x - kEdge - kMarkHalfW;
    const float up = -clearTop(half, c), down = std::max(0.0f, clearBottom(half));
    float s = 1e30f;
    if (std::abs(direction.x) > 1e-6f) s = std::min(s, side / std::abs(direction.x));
    if (direction.y < -1e-6f) s = std::min(s, up / -direction.y);
    if (direction.y > 1e-6f) s = std::min(s, down / direction.y);
    return direction * s;
}

}  // namespace

Vec2 TutorialGuide::bearingAndElevation(const Vec3& from, float yawDeg, const Vec3& to) {
    // In the frame of the heading alone: the bank and the pitch of the nose do not count.
    const Vec3 d = to - from;
    const float y = yawDeg * kDeg2Rad;
    const float across = d.x * std::cos(y) - d.z * std::sin(y), along = d.x * std::sin(y) + d.z * std::cos(y);
    return Vec2(std::atan2(across, along) * kRad2Deg, std::atan2(d.y, std::hypot(d.x, d.z)) * kRad2Deg);
}

bool TutorialGuide::insideTurn(const Vec3& from, float yawDeg, const Vec3& to, float radius) {
    const float y = yawDeg * kDeg2Rad;
    const Vec2 right(std::cos(y), -std::sin(y));
    const Vec2 d(to.x - from.x, to.z - from.z);
    const Vec2 centre = right * (glm::dot(d, right) >= 0.0f ? radius : -radius);
    return glm::length(d - centre) < radius;
}

std::string TutorialGuide::ringHint(float distance, float bearingDeg, float elevationDeg, float pitchDeg,
                                    bool tooTight) {
    std::string up;
    // Steeper than the aircraft climbs or dives: only a circle gets it there.
    if (elevationDeg > pitchDeg) up = "circle to climb";
    else if (elevationDeg < -pitchDeg) up = "circle down";
    else if (elevationDeg > 4.0f) up = "climb";
    else if (elevationDeg < -4.0f) up = "dive";
    else up = "hold your height";
    // Turning in now would circle round it for ever: the way in is to fly on first.
    const std::string way = tooTight ? std::string("too close to turn in, fly on and come round") : wayTo(bearingDeg);
    return "Next ring " + std::to_string(static_cast<int>(distance)) + " m: " + way + ", " + up;
}

void TutorialGuide::onEnable() { world().registerLive(this); }
void TutorialGuide::onDisable() { world().unregisterLive(this); }

const TutorialGuide* TutorialGuide::find(World& world) {
    const auto& live = world.registry<TutorialGuide>();
    return live.empty() ? nullptr : live.front();
}

std::string TutorialGuide::lessonHint(const TutorialManager& tm, const GameObject* plane) {
    if (tm.lastCrashAt() >= 0.0 && world().clock().time - tm.lastCrashAt() < kCrashNotice)
        return "Crashed! Flying again from the start: keep clear of the ground";
    if (!plane) return "";
    const Vec3 p = plane->transform().position();
    const float yaw = plane->transform().eulerAngles().y;
    if (tm.step() == TutorialManager::kBombStep) {
        const GameObject* nearest = nullptr;
        float best = 0.0f;
        for (const GameObject* go : world().findAllWithTag("Enemy")) {
            if (!go->getComponent<GroundTarget>()) continue;
            const Vec3 q = go->transform().position();
            const float d = std::hypot(q.x - p.x, q.z - p.z);
            if (!nearest || d < best) {
                nearest = go;
                best = d;
            }
        }
        if (!nearest) return "";
        const float bearing = bearingAndElevation(p, yaw, nearest->transform().position()).x;
        const std::string key = pressedBy(world().input(), Settings::Action::Bomb, Input::padBindings().bomb);
        return "Target " + std::to_string(static_cast<int>(best)) + " m, " + wayTo(bearing) + ": hold BOMB" + key +
               " as you pass over";
    }
    if (tm.step() == TutorialManager::kMissileStep && !Missile::inFlight(world()).empty())
        return "Turn hard as it closes, or fire FLARES" +
               pressedBy(world().input(), Settings::Action::Flares, Input::padBindings().flares);
    return "";
}

// Held upright the HUD lays out for a tall screen and reaches further than the wide
// layout's figures: the mark keeps clear of where its parts really are.
namespace {
float lowestEdge(const ObjectRef& part, int w, int h) {
    const GameObject* go = part.get();
    const auto* r = go ? go->getComponent<UIRect>() : nullptr;
    if (!r) return 0.0f;
    const Rect rect = r->screenRect(w, h);
    return rect.y + rect.h;
}
}  // namespace

TutorialGuide::Clearance TutorialGuide::clearance(int w, int h) const {
    Clearance c{kTopBars, kControlsTop, kControlsIn};
    const UIRect* own = markRect.get();
    if (!own || !UIRect::tallScreen(w, h)) return c;
    const float s = own->scale(w, h);
    if (!(s > 0.0f)) return c;
    c.topBars = std::max(c.topBars, std::max(lowestEdge(banner, w, h), lowestEdge(topRow, w, h)) / s + kMarkGap);
    for (const ObjectRef& corner : {stick, bombButton})
        if (const GameObject* go = corner.get())
            if (const auto* r = go->getComponent<UIRect>()) {
                const Rect rect = r->screenRect(w, h);
                c.controlsTop = std::max(c.controlsTop, (static_cast<float>(h) - rect.y) / s);
                const float in = rect.x + rect.w * 0.5f < static_cast<float>(w) * 0.5f ? rect.x + rect.w
                                                                                      : static_cast<float>(w) - rect.x;
                c.controlsIn = std::max(c.controlsIn, in / s);
            }
    return c;
}

void TutorialGuide::update() {
    cue_ = Cue{};
    TutorialManager* tm = manager.get();
    GameObject* plane = world().findWithTag("Player");
    GameObject* mk = mark.get();
    const GameObject* ring = nullptr;
    if (tm && tm->running()) {
        cue_.hint = lessonHint(*tm, plane);
        // The rings are marked from the moment the stick is shown until the exercise is done.
        if (tm->step() >= 1 && TutorialManager::PlayersProgressInTutorial <= 0) ring = tm->nextRing();
    }
    if (ring && plane) {
        const Vec3 p = plane->transform().position();
        const Vec3 q = ring->transform().position();
        const Vec2 be = bearingAndElevation(p, plane->transform().eulerAngles().y, q);
        const auto* pc = plane->getComponent<PlaneController>();
        cue_.ring = true;
        cue_.target = q;
        cue_.distance = glm::length(q - p);
        cue_.bearingDeg = be.x;
        cue_.elevationDeg = be.y;
        if (cue_.hint.empty()) {
            // Full stick turns the heading by the handling × 0.05° a frame.
            const float handling = pc ? pc->intensity : 10.0f;
            const float speed = pc ? (pc->speed + 600.0f) * Time::fixedDeltaTime() : 13.0f;
            const float radius = speed / std::max(1e-3f, handling * 0.05f * 60.0f * kDeg2Rad);
            const bool tight = std::abs(be.x) > 10.0f && insideTurn(p, plane->transform().eulerAngles().y, q, radius);
            cue_.hint = ringHint(cue_.distance, be.x, be.y, handling, tight);
        }

        const GameObject* camObject = world().findWithTag("MainCamera");
        const Camera* cam = camObject ? camObject->getComponent<Camera>() : nullptr;
        const Input& in = world().input();
        const float aspect = in.screenHeight() > 0 ? static_cast<float>(in.screenWidth()) / in.screenHeight() : 16.0f / 9.0f;
        const float fov = cam ? cam->drawnFieldOfView(aspect) : 60.0f;
        ThreatHud::ScreenPoint sp;
        if (camObject) sp = ThreatHud::project(camObject->transform(), fov, aspect, q);
        cue_.inView = sp.inView;
        const Vec2 half = referenceHalfSize(in.screenWidth(), in.screenHeight());
        const Clearance room = clearance(in.screenWidth(), in.screenHeight());
        bool below = false;
        Vec2 at;
        if (sp.inView) {
            // Just over the ring's top, pointing down at it; under it when over it would
            // reach up into the instruction box.
            const float seen = camObject ? glm::length(q - camObject->transform().position()) : cue_.distance;
            const float rim = kRingRadius / (std::max(seen, 1.0f) * std::tan(0.5f * fov * kDeg2Rad)) * half.y;
            at = Vec2(sp.ndc.x * half.x, -sp.ndc.y * half.y);
            below = at.y - rim - kMarkGap < clearTop(half, room);
            at.y += below ? rim + kMarkGap : -(rim + kMarkGap);
        } else {
            at = edgeOfClearArea(Vec2(sp.ndc.x, -sp.ndc.y), half, room);
        }
        at = keepClear(at, half, room);
        cue_.screen = Vec2(at.x / half.x, -at.y / half.y);
        // Close up the ring fills the view and the hint says the rest.
        const bool showMark = !(sp.inView && cue_.distance < kMarkHiddenWithin);
        if (mk) {
            mk->setActive(showMark);
            if (UIRect* r = markRect.get()) r->anchoredPosition = at;
            if (UIText* t = markText.get()) t->text = "RING " + std::to_string(static_cast<int>(cue_.distance)) + " m";
            if (UIText* c = chevron.get()) {
                if (sp.inView) c->text = below ? "^ ^ ^" : "v v v";
                else if (std::abs(at.x) / half.x >= std::abs(at.y) / half.y) c->text = at.x > 0.0f ? ">>>" : "<<<";
                else c->text = at.y < 0.0f ? "^^^" : "vvv";
            }
        }
    } else if (mk) {
        mk->setActive(false);
    }
    if (UIText* t = hintText.get(); t && t->text != cue_.hint) t->text = cue_.hint;
}

TutorialGuide* buildTutorialGuide(World& world, GameObject& box, GameObject& hud, TutorialManager& manager) {
    GameObject* root = fullScreen(world, &hud, "TutorialGuide");
    auto* guide = root->addComponent<TutorialGuide>();
    guide->manager = &manager;
    // What the mark keeps clear of where the HUD's layout differs from the wide one's figures.
    guide->stick = world.find("Joystick");
    guide->bombButton = world.find("B0");
    guide->topRow = world.find("LevelIndicator");
    if (GameObject* threats = world.find("ThreatHud"))
        if (auto* warning = threats->getComponent<ThreatHud>()) guide->banner = warning->banner;

    // The bottom row of the box.
    GameObject* line = uiObject(world, &box, "TutorialRingGuide", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-28, 30});
    guide->hintText = addText(line, "", 22.0f, TextAlign::Center, kRingColour);

    GameObject* mk = uiObject(world, root, "TutorialRingMark", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                              {2.0f * kMarkHalfW, 2.0f * kMarkHalfH});
    auto* plate = mk->addComponent<UIImage>();
    plate->color = Vec4(0.0f, 0.0f, 0.0f, 0.4f);
    plate->cornerRadius = 6.0f;
    guide->mark = mk;
    guide->markRect = mk->getComponent<UIRect>();
    guide->markText = addText(uiObject(world, mk, "TutorialRingMark Distance", {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 18},
                                       {2.0f * kMarkHalfW, 28}),
                              "", 22.0f, TextAlign::Center, Vec4(1.0f, 0.96f, 0.8f, 1.0f));
    guide->chevron = addText(uiObject(world, mk, "TutorialRingMark Arrow", {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -18},
                                      {2.0f * kMarkHalfW, 30}),
                             "", 26.0f, TextAlign::Center, kRingColour);
    mk->setActive(false);
    return guide;
}

}  // namespace sr::scenes
