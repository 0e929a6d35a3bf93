#include "scenes/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "aircraft/PlaneController.h"
#include "core/GameObject.h"
#include "core/Physics.h"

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
};

LoopState gState;

// Outside the stick's dead zone (0.2) but gentle: loops of about 60 units radius.
constexpr float kTurnStick = 0.35f;
constexpr float kClearance = 60.0f;     // height kept over the ground below
constexpr float kAltitudeGain = 1.0f / 25.0f;  // full stick at 25 units off
constexpr float kLookAhead[] = {40.0f, 80.0f, 120.0f};
constexpr float kProbeHeight = 2000.0f;

}  // namespace

void Autopilot::drive(World& world) {
    Input& in = world.input();
    in.autopilotActive = true;
    in.autopilotB0 = false;
    in.autopilotStick = Vec2(0.0f);

    GameObject* plane = world.findWithTag("Player");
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
    const float target = std::min(std::max(startHeight, ground + kClearance), 1.9f * startHeight);
    const float climb = std::clamp((target - p.y) * kAltitudeGain, -1.0f, 1.0f);
    // Pitch is V × yAxis × handling and negative pitch is nose up, so climbing wants V of
    // the opposite sign to yAxis.
    const float yAxis = pc && pc->yAxis > 0 ? 1.0f : -1.0f;
    const float V = -climb * yAxis;

    // Heading: loops alternating right and left, or straight home when far out.
    const float distance = std::sqrt(p.x * p.x + p.z * p.z);
    if (!gState.homing && distance > kHomeRadius) gState.homing = true;
    if (gState.homing && distance < kResumeRadius) {
        gState.homing = false;
        gState.turned = 0.0f;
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
    in.autopilotStick = Vec2(H, V);
}

}  // namespace sr::scenes
