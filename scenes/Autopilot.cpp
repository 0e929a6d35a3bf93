#include "scenes/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "aircraft/PlaneController.h"
#include "combat/AntiAircraftLauncher.h"
#include "combat/Bomb.h"
#include "combat/EnemyAircraft.h"
#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "combat/Missile.h"
#include "combat/Pickup.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "mission/BattleManager.h"
#include "progress/ProgressStore.h"
#include "scenes/AutopilotWorkshop.h"
#include "scenes/BattleReplay.h"
#include "scenes/TargetContent.h"
#include "scenes/ThreatHud.h"
#include "scenes/TutorialGuide.h"

namespace sr::scenes {


namespace {

float wrap180(float deg) {
    float d = std::fmod(deg + 180.0f, 360.0f);
    if (d < 0.0f) d += 360.0f;
    return d - 180.0f;
}

// Progress through the current loop. Kept per aircraft: a new aircraft (or a new world)
// starts a fresh figure-eight.
struct LoopState {
    const World* world = nullptr;
    ObjectId plane;
    long long lastFrame = -1;
    float lastYaw = 0.0f;
    float turned = 0.0f;
    float direction = 1.0f;
    bool homing = false;
    // Bombing: the target being worked on, when it was chosen, whether the aircraft is
    // flying straight away from it to come round for a run, and the blast radius of this
    // aircraft's bombs.
    ObjectRef target;
    long long chosenAt = -1;
    bool extending = false;
    float blastRadius = -1.0f;
    float lead = 0.0f;
    Vec3 targetLast{0.0f};
    Vec3 targetVelocity{0.0f};  // per frame
    long long targetFrame = -1;
};

LoopState gState;

// Outside the stick's dead zone (0.2) but gentle: loops of about 60 units radius.
constexpr float kTurnStick = 0.35f;
constexpr float kClearance = 60.0f;     // height kept over the ground below
constexpr float kAltitudeGain = 1.0f / 25.0f;  // full stick at 25 units off
constexpr float kLookAhead[] = {40.0f, 80.0f, 120.0f};
constexpr float kProbeHeight = 2000.0f;
// Out of a launcher's reach: this much above its range, counted from this far beyond it.
constexpr float kLauncherMargin = 8.0f;
constexpr float kLauncherLookAhead = 250.0f;

// Targets beyond this (x or z) lie outside the reach of the aircraft's bombs: it is turned
// back at 880, and bombs released just inside while flying outwards land some 45 further on.
constexpr float kReachable = 915.0f;
// Where the aircraft waits for a target that is still out of reach (they chase it, so they
// come in): this far out, on the target's side.
constexpr float kWaitOut = 820.0f;
// The blast of a bomb that bursts on the water reaches this many blast radii down.
constexpr float kDeepRadii = 1.4f;
// A run needs room: the target, where it will be once the turn is done, at least the lead
// away along the tangent of the tightest turn towards it. Without, and off the nose, the
// aircraft flies straight on until there is kComeRoundMargin more than the lead, then turns
// in; a turn once begun is given up only when its bombs would all land beyond the target. A
// target within kAlignedDegrees of the nose is flown at, whatever its distance.
constexpr float kComeRoundMargin = 22.0f;
constexpr float kAlignedDegrees = 20.0f;
// The choice of target is reviewed this often; another one takes over when it is this much
// cheaper to reach, and never in the middle of a run.
constexpr long long kReviewFrames = 30;
constexpr float kSwitchRatio = 0.6f;
// Bombs are released while they would land this many blast radii from the target.
constexpr float kReachRadii = 1.6f;
// Rings: their height is held closely (full stick at 8 units off), never closer to the
// ground than this; a circle to climb or dive turns at this stick; the ring's radius.
constexpr float kRingHeightGain = 1.0f / 8.0f;
constexpr float kRingGroundClearance = 18.0f;
constexpr float kRingCircleStick = 0.6f;
constexpr float kRingRadius = 11.0f;

float horizontalDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

Vec3 rightOf(float yawDeg) {
    const float y = yawDeg * kDeg2Rad;
    return Vec3(std::cos(y), 0.0f, -std::sin(y));
}

// How the aircraft stands to a point on the ground: its bearing off the nose (degrees,
// positive to the right) and the length of the tangent from the circle of the tightest turn
// towards it, i.e. the straight run left once the nose points at it.
struct Approach {
    float distance;
    float error;
    float tangent;
};

Approach approach(const Vec3& p, float yaw, const Vec3& q, float radius) {
    Approach a{};
    a.distance = std::hypot(q.x - p.x, q.z - p.z);
    a.error = wrap180(std::atan2(q.x - p.x, q.z - p.z) * kRad2Deg - yaw);
    const Vec3 c = p + rightOf(yaw) * (a.error >= 0.0f ? radius : -radius);
    const float t2 = (q.x - c.x) * (q.x - c.x) + (q.z - c.z) * (q.z - c.z) - radius * radius;
    a.tangent = t2 > 0.0f ? std::sqrt(t2) : 0.0f;
    return a;
}

// A target the bombs can reach: inside the square the aircraft flies in, and not so deep
// under the water that a blast on the surface misses it.
bool reachable(const Vec3& q, float blastRadius) {
    return std::abs(q.x) <= kReachable && std::abs(q.z) <= kReachable && q.y > -kDeepRadii * blastRadius;
}

// Flight needed to start a run at a target: the distance, the turn, and for one too close
// to turn in on, the way out and back.
float cost(const Approach& a, float radius, float lead) {
    float c = a.distance + radius * std::abs(a.error) * kDeg2Rad;
    if (std::abs(a.error) > kAlignedDegrees && a.tangent < lead) c += 2.0f * (lead + kComeRoundMargin);
    return c;
}

// The standing ground target (a building or a vehicle tagged "Enemy") cheapest to start a
// run at, preferring ones the bombs can reach; nullptr when there is none. One under
// shallow water is fair game: bombs burst on the surface above it and the blast reaches down.
GameObject* bestTarget(World& world, const Vec3& p, float yaw, float radius, float lead, float blastRadius,
                       float* bestCost) {
    GameObject* best = nullptr;
    bool bestReachable = false;
    float bestValue = 0.0f;
    for (GameObject* go : world.findAllWithTag("Enemy")) {
        if (!go->getComponent<GroundTarget>() && !go->getComponent<GroundVehicle>()) continue;
        const Vec3 q = go->transform().position();
        const bool canHit = reachable(q, blastRadius);
        const float value = cost(approach(p, yaw, q, radius), radius, lead);
        if (!best || (canHit && !bestReachable) || (canHit == bestReachable && value < bestValue)) {
            best = go;
            bestReachable = canHit;
            bestValue = value;
        }
    }
    if (bestCost) *bestCost = best && bestReachable ? bestValue : 1e9f;
    return best;
}

// Full stick at 15° off, never inside the stick's dead zone while a turn is wanted.
float steerTowards(float errorDeg) {
    if (std::abs(errorDeg) < 1.0f) return 0.0f;
    const float h = std::clamp(std::abs(errorDeg) / 15.0f, 0.21f, 1.0f);
    return errorDeg > 0.0f ? h : -h;
}

// After a battle ends the autopilot goes on as a player would, once the result has been on
// show for a moment: "NextLevel" after a victory, "Restart" after a defeat. One press per
// result; the next battle's hand-over (play mode 0) arms it again.
struct ResultState {
    const World* world = nullptr;
    long long endedAt = -1;  // frame the result was first seen, -1 while playing
    bool pressed = false;
    bool visitedBeforeFirst = false;
};
ResultState gResult;
constexpr long long kResultFrames = 120;
// The human goes to the workshop this long before it presses, so that an aircraft it
// replaced is gone from the scene by then.
constexpr long long kShopFrames = 30;

void pressResultButton(World& world) {
    const long long frame = world.clock().frameCount;
    if (gResult.world != &world || frame < gResult.endedAt) gResult = ResultState{&world};
    // The human goes to the workshop before its first battle too, with whatever money the
    // record holds (none on a first start).
    if (Autopilot::persona == Autopilot::Persona::Human && !gResult.visitedBeforeFirst && frame >= 1 &&
        BattleManager::instance.get()) {
        gResult.visitedBeforeFirst = true;
        visitWorkshop(world);
    }
    const int mode = BattleManager::CurrentPlayMode;
    if (mode != 2 && mode != 3) {
        gResult.endedAt = -1;
        gResult.pressed = false;
        return;
    }
    if (gResult.pressed) return;
    if (gResult.endedAt < 0) gResult.endedAt = frame;
    if (Autopilot::persona == Autopilot::Persona::Human && frame - gResult.endedAt == kResultFrames - kShopFrames)
        visitWorkshop(world);
    if (frame - gResult.endedAt < kResultFrames) return;
    if (BattleManager::instance.get()) {
        giveCommand(world, mode == 3 ? "NextLevel" : "Restart");
        gResult.pressed = true;
    }
}

// ---- defending the aircraft ------------------------------------------------------------------

// One salvo at a time: a salvo lasts 2 s; the stock is spent through the HUD's command, so
// the autopilot fires only what a player could.
struct DefenceState {
    const World* world = nullptr;
    long long lastSalvo = -100000;
    long long lastRepair = -100000;
};
DefenceState gDefence;

void resetDefence(World& world) {
    if (gDefence.world != &world || world.clock().frameCount < gDefence.lastSalvo ||
        world.clock().frameCount < gDefence.lastRepair)
        gDefence = DefenceState{&world};
}

// Seconds until the nearest missile reaches the aircraft at their closing speed, or a large
// number when none is closing.
float secondsToNearestImpact(World& world, const GameObject& plane) {
    const Vec3 p = plane.transform().position();
    const RigidBody* prb = plane.getComponent<RigidBody>();
    const Vec3 pv = prb ? prb->velocity() : Vec3(0.0f);
    float best = 1e9f;
    for (const Missile* m : Missile::inFlight(world)) {
        if (m->exploded()) continue;
        const Vec3 rel = p - m->transform().position();
        const float d = glm::length(rel);
        const RigidBody* mrb = m->gameObject().getComponent<RigidBody>();
        const Vec3 mv = mrb ? mrb->velocity() : m->transform().forward() * 27.0f;
        const float closing = d > 0.0f ? glm::dot(mv - pv, rel / d) : 0.0f;
        if (closing > 1.0f) best = std::min(best, d / closing);
    }
    return best;
}

void flaresAgainstMissiles(World& world, const GameObject* plane) {
    resetDefence(world);
    if (!Autopilot::useFlares || BattleManager::CurrentPlayMode != 0 || BattleManager::flareSalvos < 1) return;
    BattleManager* gm = BattleManager::instance.get();
    if (!plane || !gm) return;
    const long long frame = world.clock().frameCount;
    if (frame - gDefence.lastSalvo < Autopilot::kSalvoFrames) return;
    if (secondsToNearestImpact(world, *plane) > Autopilot::kFlareSeconds) return;
    giveCommand(world, "DeployFlares");
    gDefence.lastSalvo = frame;
}

void repairWhenHurt(World& world, const GameObject* plane) {
    resetDefence(world);
    if (BattleManager::CurrentPlayMode != 0 || BattleManager::repairKits < 1) return;
    BattleManager* gm = BattleManager::instance.get();
    if (!plane || !gm) return;
    const PlaneController* pc = plane->getComponent<PlaneController>();
    const float maximum = pc ? pc->maxHealth() : 100.0f;
    const long long frame = world.clock().frameCount;
    // A repair runs for up to 10 s; the next kit waits until it would have finished.
    if (frame - gDefence.lastRepair < Autopilot::kRepairFrames) return;
    if (PlaneController::Health >= Autopilot::kRepairBelow * maximum) return;
    giveCommand(world, "fixPlane");
    gDefence.lastRepair = frame;
}

// ---- the human persona's senses and defence ------------------------------------------------

// What the human saw a moment ago: the nearest missile the warning shows (its distance on the
// mark and where it is), one entry a frame, read kReactionFrames late.
struct HumanState {
    const World* world = nullptr;
    long long lastFrame = -1;
    static constexpr int kHistory = 32;
    float markDistance[kHistory] = {};  // 0: no warning that frame
    Vec3 missileAt[kHistory] = {};
    ObjectId missileId[kHistory] = {};  // the missile under the mark
    long long warnedFrames = 0;  // frames the warning has shown without a break
    long long lastSalvo = -100000;
    ObjectId salvoAgainst;  // the missile the last salvo was fired at
    long long lastRepair = -100000;
    // The break towards a missile: its start frame (-1 when not breaking), its direction.
    long long breakStart = -1;
    float breakSide = 1.0f;
    float lastSeenDistance = 0.0f;
    // The quarry's positions, one a frame, to be seen late.
    Vec3 quarryAt[kHistory] = {};
    long long quarryFrom = -1;  // first frame of the current quarry's history
    // The tutorial's ring mark, one position a frame, to be seen late; the frame the ring it
    // marks first showed, and the last frame it was looked at.
    Vec3 ringAt[kHistory] = {};
    long long ringFrom = -1;
    long long ringLast = -1;
    // Pickups: the one being flown to, and when each was first seen (its time runs out).
    ObjectRef pickup;
    std::vector<std::pair<ObjectId, long long>> pickupsSeen;
    long long pickupScan = -1000;
};
HumanState gHuman;

int slot(long long frame) { return static_cast<int>(((frame % HumanState::kHistory) + HumanState::kHistory) % HumanState::kHistory); }

void resetHuman(World& world) {
    const long long frame = world.clock().frameCount;
    if (gHuman.world != &world || frame < gHuman.lastFrame) {
        gHuman = HumanState{};
        gHuman.world = &world;
    }
}

// The warning as the HUD shows it this frame: the nearest missile within its distance.
void senseMissiles(World& world, const GameObject* plane, long long frame) {
    float best = 0.0f;
    Vec3 at(0.0f);
    ObjectId id;
    if (plane && BattleManager::CurrentPlayMode == 0) {
        const Vec3 p = plane->transform().position();
        float nearest = ThreatHud::kWarnDistance;
        for (const Missile* m : Missile::inFlight(world)) {
            if (m->exploded()) continue;
            const Vec3 q = m->transform().position();
            const float d = glm::length(q - p);
            if (d < nearest) {
                nearest = d;
                best = d;
                at = q;
                id = m->gameObject().id();
            }
        }
    }
    gHuman.markDistance[slot(frame)] = best;
    gHuman.missileAt[slot(frame)] = at;
    gHuman.missileId[slot(frame)] = id;
}

float seenMarkDistance(long long frame) { return gHuman.markDistance[slot(frame - Autopilot::kReactionFrames)]; }

void humanDefence(World& world, const GameObject* plane) {
    const long long frame = world.clock().frameCount;
    senseMissiles(world, plane, frame);
    const float seen = seenMarkDistance(frame);
    gHuman.warnedFrames = gHuman.markDistance[slot(frame)] > 0.0f ? gHuman.warnedFrames + 1 : 0;
    BattleManager* gm = BattleManager::instance.get();
    if (!plane || !gm || BattleManager::CurrentPlayMode != 0) {
        gHuman.breakStart = -1;
        return;
    }
    // The mark on a missile no salvo has met yet: a new warning, or the mark moving on to
    // another missile.
    const ObjectId marked = gHuman.missileId[slot(frame - Autopilot::kReactionFrames)];
    const bool newThreat = seen > 0.0f && marked && !(marked == gHuman.salvoAgainst);
    if (Autopilot::useFlares && Autopilot::humanDropsFlares(gHuman.warnedFrames, newThreat, BattleManager::flareSalvos,
                                                            frame - gHuman.lastSalvo)) {
        giveCommand(world, "DeployFlares");
        gHuman.lastSalvo = frame;
        gHuman.salvoAgainst = marked;
    }
    const PlaneController* pc = plane->getComponent<PlaneController>();
    if (Autopilot::humanRepairs(PlaneController::Health, pc ? pc->maxHealth() : 100.0f, BattleManager::repairKits,
                                frame - gHuman.lastRepair)) {
        giveCommand(world, "fixPlane");
        gHuman.lastRepair = frame;
    }

    // The break: once the warning has shown for the reaction time, a hard turn towards where
    // the missile was seen, held until the mark reads farther again (it has gone past), the
    // warning ends, or the break has lasted its time.
    const bool warned = gHuman.warnedFrames >= Autopilot::kReactionFrames && seen > 0.0f;
    if (gHuman.breakStart >= 0) {
        const bool passed = seen > gHuman.lastSeenDistance + 0.5f;
        if (!warned || passed || frame - gHuman.breakStart > Autopilot::kBreakFrames) gHuman.breakStart = -1;
    }
    if (gHuman.breakStart < 0 && warned && !(seen > gHuman.lastSeenDistance + 0.5f && gHuman.lastSeenDistance > 0.0f)) {
        gHuman.breakStart = frame;
        const Vec3 p = plane->transform().position();
        const Vec3 q = gHuman.missileAt[slot(frame - Autopilot::kReactionFrames)];
        const float bearing = wrap180(std::atan2(q.x - p.x, q.z - p.z) * kRad2Deg - plane->transform().eulerAngles().y);
        gHuman.breakSide = bearing >= 0.0f ? 1.0f : -1.0f;
    }
    gHuman.lastSeenDistance = seen;
}

// Where the human sees the quarry: where it was kReactionFrames ago (a new quarry is seen
// where it first stood until the delay has passed), off by the aim error.
Vec3 seenQuarry(const GameObject& quarry, long long frame, bool newQuarry) {
    const Vec3 now = quarry.transform().position();
    if (newQuarry || gHuman.quarryFrom < 0) {
        gHuman.quarryFrom = frame;
        for (Vec3& v : gHuman.quarryAt) v = now;
    }
    gHuman.quarryAt[slot(frame)] = now;
    const long long from = std::max(gHuman.quarryFrom, frame - Autopilot::kReactionFrames);
    return gHuman.quarryAt[slot(from)];
}

// A deterministic wander of the aim: its direction turns slowly with the frame, and starts
// from the quarry's identity, so that two runs differ from one another as players' do.
Vec3 aimError(const GameObject& quarry, long long frame, float groundSpeed, float distance) {
    const float magnitude = Autopilot::kAimErrorPerSpeed * groundSpeed + Autopilot::kAimErrorPerDistance * distance;
    const std::uint32_t h = quarry.id().index * 2654435761u + quarry.id().generation * 40503u;
    const float angle = static_cast<float>(h % 6283u) * 0.001f + static_cast<float>(frame) * 0.004f;
    return Vec3(std::cos(angle), 0.0f, std::sin(angle)) * magnitude;
}

// Pickups the human can reach before they fade: ahead or behind, the way there (distance and
// the turn onto it) flown in the time they have left, with a margin.
constexpr float kPickupLife = kPickupSeconds;
constexpr float kPickupMargin = 0.8f;
constexpr long long kPickupScanFrames = 15;

GameObject* pickupInReach(World& world, const Vec3& p, float yaw, float radius, float groundSpeed, long long frame) {
    if (frame - gHuman.pickupScan >= kPickupScanFrames) {
        gHuman.pickupScan = frame;
        std::vector<std::pair<ObjectId, long long>> seen;
        for (Pickup* pickup : Pickup::waiting(world)) {
            const GameObject& go = pickup->gameObject();
            if (go.destroyPending()) continue;
            long long first = frame;
            for (const auto& [id, at] : gHuman.pickupsSeen)
                if (id == go.id()) first = at;
            seen.emplace_back(go.id(), first);
        }
        gHuman.pickupsSeen = std::move(seen);
    }
    if (GameObject* held = gHuman.pickup.get(); held && !held->destroyPending()) return held;
    GameObject* best = nullptr;
    float bestCost = 0.0f;
    for (const auto& [id, first] : gHuman.pickupsSeen) {
        GameObject* go = resolve(id);
        if (!go || go->destroyPending()) continue;
        const Approach a = approach(p, yaw, go->transform().position(), radius);
        const float path = a.tangent + radius * std::abs(a.error) * kDeg2Rad;
        const float left = kPickupLife - static_cast<float>(frame - first) / 60.0f;
        if (path > kPickupMargin * left * groundSpeed) continue;
        if (!best || path < bestCost) {
            best = go;
            bestCost = path;
        }
    }
    gHuman.pickup = best;
    return best;
}

// Height that keeps the aircraft out of range of every ground launcher it is near or heading
// for: a launcher fires only at an aircraft within its range, so passing at least that high
// over it is out of its reach. Climbing is slow, so launchers well beyond their range count
// too. Enemy aircraft are left out: they come up to the aircraft's height.
float heightOverLaunchers(World& world, const Vec3& p) {
    float needed = -1e9f;
    for (const AntiAircraftLauncher* l : AntiAircraftLauncher::active(world)) {
        const Vec3 q = l->transform().position();
        if (std::hypot(q.x - p.x, q.z - p.z) > l->minDistance + kLauncherLookAhead) continue;
        // Only launchers on the ground targets count: the host is the root of the launcher's
        // hierarchy, tagged "Enemy" and no aircraft.
        const Transform* root = &l->transform();
        while (root->parent()) root = root->parent();
        const GameObject& host = root->gameObject();
        if (!host.compareTag("Enemy") || host.destroyPending() || host.getComponent<EnemyAircraft>()) continue;
        needed = std::max(needed, q.y + l->minDistance + kLauncherMargin);
    }
    return needed;
}

// The ground-proximity alert means the ground is within 20 units: pull up hard, whatever
// the altitude hold wanted.
float climbOnProximityAlert(const PlaneController* pc, float V) {
    if (!pc || !pc->panicking) return V;
    return pc->yAxis > 0 ? -1.0f : 1.0f;  // pitch is V × yAxis and nose up is negative
}

// The stick that takes the aircraft through the ring at `q` the tutorial's guide marks: the
// tightest turn towards it, or straight on while it lies inside that turn; its height, with a
// circle to climb or dive when it is steeper than the aircraft can go, and never below a
// clearance over the ground under the aircraft and on the way to the ring.
Vec2 throughRing(const Vec3& q, const GameObject& plane, const PlaneController* pc, float radius) {
    const Transform& t = plane.transform();
    const Vec3 p = t.position();
    const float yaw = t.eulerAngles().y;
    const Approach a = approach(p, yaw, q, radius);

    float wanted = q.y;
    if (pc && pc->RayGoingDown) wanted = std::max(wanted, p.y - pc->RayGoingDown.distance + kRingGroundClearance);
    const Vec3 ahead = safeNormalize(Vec3(q.x - p.x, 0.0f, q.z - p.z));
    for (float d : kLookAhead) {
        if (d > a.distance - kRingRadius) break;
        RaycastHit hit;
        if (Physics::raycast(Vec3(p.x + ahead.x * d, kProbeHeight, p.z + ahead.z * d), vec3::down, hit))
            wanted = std::max(wanted, hit.point.y + kRingGroundClearance);
    }
    const float climb = std::clamp((wanted - p.y) * kRingHeightGain, -1.0f, 1.0f);
    const float yAxis = pc && pc->yAxis > 0 ? 1.0f : -1.0f;
    const float V = climbOnProximityAlert(pc, -climb * yAxis);

    // Steeper than the nose goes (with a margin for the turn-in): circle until it is not.
    const float pitch = (pc ? pc->intensity : 10.0f) * kDeg2Rad;
    const bool steep = std::abs(wanted - p.y) > 0.85f * std::tan(pitch) * std::max(0.0f, a.distance - kRingRadius) + 4.0f;
    if (steep) return Vec2(a.error >= 0.0f ? kRingCircleStick : -kRingCircleStick, V);
    // Inside the tightest turn and off the nose: no turn reaches it; straight on makes room.
    const bool inside = a.tangent < 1.0f && std::abs(a.error) > kAlignedDegrees;
    return Vec2(inside ? 0.0f : steerTowards(a.error), V);
}

}  // namespace

void Autopilot::drive(World& world) {
    Input& in = world.input();
    in.autopilotActive = true;
    in.autopilotB0 = false;
    in.autopilotStick = Vec2(0.0f);
    pressResultButton(world);
    GameObject* plane = world.findWithTag("Player");
    const bool human = Autopilot::persona == Autopilot::Persona::Human;
    if (human) {
        resetHuman(world);
        humanDefence(world, plane);
        gHuman.lastFrame = world.clock().frameCount;
    } else {
        flaresAgainstMissiles(world, plane);
        repairWhenHurt(world, plane);
    }
    if (!plane) return;
    const PlaneController* pc = plane->getComponent<PlaneController>();
    const Transform& t = plane->transform();
    const Vec3 p = t.position();
    const float yaw = t.eulerAngles().y;
    const long long frame = world.clock().frameCount;

    if (gState.world != &world || gState.plane != plane->id() || frame < gState.lastFrame) {
        gState = LoopState{};
        gState.world = &world;
        gState.plane = plane->id();
        gState.lastYaw = yaw;
    }
    gState.turned += std::abs(wrap180(yaw - gState.lastYaw));
    gState.lastYaw = yaw;
    gState.lastFrame = frame;

    // Height: the start altitude, or a clearance over the highest ground below and ahead,
    // under the ceiling. The points ahead are probed from high above, far enough forward not
    // to meet the aircraft itself.
    const float startHeight = pc ? pc->maxHeight : 100.0f;
    float ground = -1e9f;
    if (pc && pc->RayGoingDown) ground = p.y - pc->RayGoingDown.distance;
    const Vec3 ahead = safeNormalize(Vec3(t.forward().x, 0.0f, t.forward().z));
    for (float d : kLookAhead) {
        RaycastHit hit;
        const Vec3 from(p.x + ahead.x * d, kProbeHeight, p.z + ahead.z * d);
        if (Physics::raycast(from, vec3::down, hit)) ground = std::max(ground, hit.point.y);
    }
    float wanted = std::max(startHeight, ground + kClearance);
    // The human knows no launcher's range: it keeps its height and meets what comes.
    if (Autopilot::evadeDefences && !human) wanted = std::max(wanted, heightOverLaunchers(world, p));
    const float target = std::min(wanted, 1.9f * startHeight);
    const float climb = std::clamp((target - p.y) * kAltitudeGain, -1.0f, 1.0f);
    // Pitch is V × yAxis × handling and negative pitch is nose up, so climbing wants V of
    // the opposite sign to yAxis.
    const float yAxis = pc && pc->yAxis > 0 ? 1.0f : -1.0f;
    const float V = climbOnProximityAlert(pc, -climb * yAxis);

    // Heading: loops alternating right and left, or straight home when far out.
    const float distance = std::sqrt(p.x * p.x + p.z * p.z);
    if (!gState.homing && distance > kHomeRadius) gState.homing = true;
    if (gState.homing && distance < kResumeRadius) {
        gState.homing = false;
        gState.turned = 0.0f;
    }
    // Bombing run: towards where the chosen target will be when bombs released now come
    // down, until the predicted impact point lies over it.
    if (gState.blastRadius < 0.0f)
        gState.blastRadius = static_cast<float>(Bomb::radiusFromRecord(ProgressStore::read(), 15));
    // The predictor's lead (how far ahead bombs land), read while the aircraft's ground probe
    // sees the ground: with bombs falling right under the aircraft it measures the bombs.
    const BattleManager* gm = BattleManager::instance.get();
    const GameObject* predictor = gm ? gm->TargetIndicator.get() : nullptr;
    // The probe's hit is read through its handle: the object it hit may have gone since.
    if (predictor && pc && pc->RayGoingDown && pc->RayGoingDownObject &&
        !pc->RayGoingDownObject->compareTag("Bomb"))
        gState.lead = horizontalDistance(predictor->transform().position(), p);
    // The tightest turn: full stick turns the heading by intensity × 0.05° a frame.
    const RigidBody* body = plane->getComponent<RigidBody>();
    const Vec3 velocity = body ? body->velocity() : Vec3(0.0f);
    const float groundSpeed = std::max(1.0f, std::hypot(velocity.x, velocity.z));
    const float turnRate = std::max(1e-3f, (pc ? pc->intensity : 10.0f) * 0.05f * 60.0f * kDeg2Rad);
    const float radius = groundSpeed / turnRate;

    // The human breaks towards a missile the warning shows, whatever else it was doing.
    const float breakStick = human && gHuman.breakStart >= 0 ? gHuman.breakSide : 0.0f;
    // The tutorial's ring exercise: through the ring its guide marks. The human goes by the
    // mark as it saw it a reaction time ago, and flies on while a new one is still news.
    if (const TutorialGuide* guide = TutorialGuide::find(world); guide && guide->cue().ring && breakStick == 0.0f) {
        const Vec3 marked = guide->cue().target;
        if (!human) {
            in.autopilotStick = throughRing(marked, *plane, pc, radius);
            return;
        }
        if (gHuman.ringFrom < 0 || frame - gHuman.ringLast > 1 || glm::length(marked - gHuman.ringAt[slot(frame - 1)]) > 1.0f)
            gHuman.ringFrom = frame;
        gHuman.ringAt[slot(frame)] = marked;
        gHuman.ringLast = frame;
        in.autopilotStick = frame - gHuman.ringFrom < Autopilot::kReactionFrames
                                ? Vec2(0.0f, V)
                                : throughRing(gHuman.ringAt[slot(frame - Autopilot::kReactionFrames)], *plane, pc, radius);
        return;
    }
    GameObject* quarry = gState.target.get();
    const bool gone =
        !quarry || quarry->destroyPending() || !quarry->activeInHierarchy() || !quarry->compareTag("Enemy");
    // Review the choice now and then: vehicles chase the aircraft, and a nearer one may have
    // come up while the aircraft was on its way to the first. Never in the middle of a run.
    const bool review = !gone && frame - gState.chosenAt >= kReviewFrames && !gState.extending &&
                        !(pc && pc->HoldButton);
    if (gone || review) {
        float bestCost = 0.0f;
        GameObject* best = bestTarget(world, p, yaw, radius, gState.lead, gState.blastRadius, &bestCost);
        if (!gone && best != quarry) {
            const Vec3 q = quarry->transform().position();
            const float current = reachable(q, gState.blastRadius)
                                      ? cost(approach(p, yaw, q, radius), radius, gState.lead)
                                      : 1e9f;
            if (bestCost > kSwitchRatio * current) best = quarry;
        }
        if (best != quarry || gone) {
            gState.extending = false;
            gState.targetFrame = -1;
            gHuman.quarryFrom = -1;
        }
        quarry = best;
        gState.target = quarry;
        gState.chosenAt = frame;
    }
    // A pickup within reach comes first for the human: it flies through it, then goes on.
    if (human && breakStick == 0.0f)
        if (GameObject* pickup = pickupInReach(world, p, yaw, radius, groundSpeed, frame)) {
            // One inside the circle of the tightest turn cannot be turned onto: straight on
            // until it can (steering at it would circle it for good).
            const Approach a = approach(p, yaw, pickup->transform().position(), radius);
            const bool inside = a.tangent < 1.0f && std::abs(a.error) > kAlignedDegrees;
            in.autopilotStick = Vec2(inside ? 0.0f : steerTowards(a.error), V);
            return;
        }
    if (quarry) {
        gState.homing = false;
        Vec3 q = human ? seenQuarry(*quarry, frame, gState.targetFrame < 0) : quarry->transform().position();
        // Moving targets are led by their speed over the fall time.
        if (gState.targetFrame >= 0 && frame > gState.targetFrame) {
            const float frames = static_cast<float>(frame - gState.targetFrame);
            gState.targetVelocity = (q - gState.targetLast) / frames;
        } else {
            gState.targetVelocity = Vec3(0.0f);
        }
        gState.targetLast = q;
        gState.targetFrame = frame;
        if (human) q += aimError(*quarry, frame, groundSpeed, horizontalDistance(p, q));
        const bool canHit = reachable(q, gState.blastRadius);
        const float fallFrames = std::sqrt(2.0f * std::max(0.0f, p.y - std::max(q.y, 0.0f)) / Physics::kGravity) * 60.0f;
        q += Vec3(gState.targetVelocity.x, 0.0f, gState.targetVelocity.z) * fallFrames;
        // One out of reach is waited for on its side of the square, inside the turn-back
        // line: it is on its way (vehicles chase the aircraft).
        if (!canHit) {
            q.x = std::clamp(q.x, -kWaitOut, kWaitOut);
            q.z = std::clamp(q.z, -kWaitOut, kWaitOut);
        }

        // Too close to turn in on and off the nose: straight on until there is room for a
        // run, then the tightest turn towards it. Room is judged where the target will be
        // once the turn is done and the bombs are down: a vehicle that chases the aircraft
        // comes a long way in while it turns. A turn once begun is held while its run can
        // still put bombs on the target.
        const Approach a = approach(p, yaw, q, radius);
        const float lead = gState.lead > 0.0f ? gState.lead : 45.0f;
        const float turnFrames = std::abs(a.error) * kDeg2Rad / turnRate * 60.0f;
        const Vec3 later = q + Vec3(gState.targetVelocity.x, 0.0f, gState.targetVelocity.z) * turnFrames;
        const float room = approach(p, yaw, canHit ? later : q, radius).tangent;
        if (!gState.extending && std::abs(a.error) > kAlignedDegrees &&
            room < lead - 0.5f * kReachRadii * gState.blastRadius)
            gState.extending = true;
        if (gState.extending && (room > lead + kComeRoundMargin || std::abs(a.error) <= kAlignedDegrees))
            gState.extending = false;
        const float H = gState.extending ? 0.0f : steerTowards(a.error);

        // The button is held while bombs released now would land within the blast's reach
        // (1.6 radii, where a blast still deals 2.2 × radius): a stick of bombs across a
        // target that moves, not a single one that has to be exact.
        if (canHit && gState.lead > 0.0f && pc && pc->NoOfBomb0 > 0.0f) {
            const Vec3 impact = p + ahead * gState.lead;
            in.autopilotB0 = horizontalDistance(impact, q) < kReachRadii * gState.blastRadius;
        }
        in.autopilotStick = Vec2(breakStick != 0.0f ? breakStick : H, V);
        return;
    }

    float H;
    if (gState.homing) {
        const float home = std::atan2(-p.x, -p.z) * kRad2Deg;
        H = std::clamp(wrap180(home - yaw) / 20.0f, -1.0f, 1.0f);
    } else {
        if (gState.turned >= kLoopDegrees) {
            gState.turned = 0.0f;
            gState.direction = -gState.direction;
        }
        H = kTurnStick * gState.direction;
    }
    in.autopilotStick = Vec2(breakStick != 0.0f ? breakStick : H, V);
}

std::string_view Autopilot::personaName(Persona p) { return p == Persona::Human ? "human" : "expert"; }

bool Autopilot::personaFromName(std::string_view name, Persona& out) {
    if (name == "expert") out = Persona::Expert;
    else if (name == "human") out = Persona::Human;
    else return false;
    return true;
}

bool Autopilot::humanDropsFlares(long long warnedFrames, bool newThreat, int stock, long long framesSinceSalvo) {
    return warnedFrames >= kReactionFrames && newThreat && stock >= 1 && framesSinceSalvo >= kSalvoFrames;
}

bool Autopilot::humanRepairs(float health, float maximum, int kits, long long framesSinceRepair) {
    return kits >= 1 && health > 0.0f && health < kHumanRepairBelow * maximum && framesSinceRepair >= kRepairFrames;
}

}  // namespace sr::scenes
