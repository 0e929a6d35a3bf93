#include "replay/Viewer.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Prefs.h"
#include "replay/ReplayStore.h"

namespace sr::replay {

namespace {

std::optional<Viewer::Request>& pending() {
    static std::optional<Viewer::Request> r;
    return r;
}

// At 8× a 60 Hz window runs eight recorded frames in one; after a stall it must not try to
// catch up the whole stall at once.
constexpr double kMostBudget = 0.5;
constexpr int kMostStepsPerFrame = 96;

Vec3 smoothTowards(const Vec3& from, const Vec3& to, float rate, float dt) {
    const float k = 1.0f - std::exp(-rate * std::max(dt, 0.0f));
    return from + (to - from) * k;
}

Quat lookRotation(const Vec3& eye, const Vec3& at) {
    const Vec3 f = safeNormalize(at - eye);
    if (glm::length(f) < 0.5f) return identityQuat();
    // The game's convention: +z forward, +y up.
    Vec3 up = vec3::up;
    if (std::abs(glm::dot(f, up)) > 0.99f) up = Vec3(0.0f, 0.0f, 1.0f);
    const Vec3 r = safeNormalize(glm::cross(up, f));
    const Vec3 u = glm::cross(f, r);
    return glm::quat_cast(glm::mat3(r, u, f));
}

}  // namespace

void Viewer::request(Request r) { pending() = std::move(r); }

std::optional<Viewer::Request> Viewer::takeRequest() {
    auto r = std::move(pending());
    pending().reset();
    return r;
}

const char* Viewer::viewName(View v) {
    switch (v) {
        case View::Battle: return "AS FLOWN";
        case View::Orbit: return "ORBIT";
        case View::Follow: return "FOLLOW";
        case View::Bombs: return "BOMBS";
    }
    return "";
}

Viewer::Viewer(Setup setup) : setup_(std::move(setup)) {
    // Where each battle begins, for the timeline's marks.
    FrameDecoder frames(setup_.replay->frames, setup_.replay->frameCount);
    FrameInput f;
    double t = 0.0;
    std::uint32_t index = 0;
    std::size_t next = 0;
    const auto& chapters = setup_.replay->chapters;
    do {
        while (next < chapters.size() && chapters[next].frame <= index) {
            chapterStarts_.push_back(t);
            ++next;
        }
        if (!frames.next(f)) break;
        t += f.seconds > 0.0f ? f.seconds : 0.0f;
        ++index;
    } while (true);

    controls_ = std::make_unique<World>();
    build();
    if (setup_.buildControls) {
        // Handles resolve in the current world: the controls are built and run in theirs.
        World::CurrentWorld current(*controls_);
        setup_.buildControls(*controls_, *this);
    }
    if (setup_.startFrame > 0) playUnseen(setup_.startFrame, 1e300);
}

Viewer::~Viewer() {
    controls_.reset();
    world_.reset();
    player_.reset();
    physics_.reset();
    stage_.reset();
}

void Viewer::build() {
    // A fresh start: the world and its physics go, the stage puts the player's state back,
    // and a new stage sets it aside again for the new world.
    world_.reset();
    player_.reset();
    physics_.reset();
    stage_.reset();
    if (setup_.stage) stage_ = std::make_unique<Stage>(setup_.replay->start);
    world_ = std::make_unique<World>();
    World::CurrentWorld current(*world_);
    if (setup_.attachPhysics) physics_ = setup_.attachPhysics(*world_);
    if (setup_.registerScenes) setup_.registerScenes(*world_);
    player_ = std::make_unique<Player>(setup_.replay);
    player_->begin(*world_);
    gameVolume_ = world_->masterVolume;
    budget_ = 0.0;
    eyeSet_ = false;
}

void Viewer::stepOnce() {
    world_->masterVolume = gameVolume_;
    player_->step(*world_);
    gameVolume_ = world_->masterVolume;
    // The replay's blows are not the watcher's: no rumble from it.
    (void)world_->input().takeRumble();
    if (const auto& d = player_->divergence(); d && !toldDivergence_) {
        toldDivergence_ = true;
        message_ = divergenceText(*setup_.replay, *d);
        paused_ = true;  // said where it happened, not somewhere after
    }
}

void Viewer::playUnseen(std::uint32_t untilFrame, double untilSeconds) {
    while (player_->played() < untilFrame) {
        const auto next = player_->nextSeconds();
        if (!next || player_->seconds() + *next > untilSeconds + 1e-9) break;
        stepOnce();
    }
}

double Viewer::position() const { return player_ ? player_->seconds() : 0.0; }
bool Viewer::atEnd() const { return !player_ || !player_->nextSeconds(); }

void Viewer::faster() { speedIndex_ = std::min(speedIndex_ + 1, kSpeeds.size() - 1); }
void Viewer::slower() { speedIndex_ = speedIndex_ > 0 ? speedIndex_ - 1 : 0; }

void Viewer::seek(double seconds) { pendingSeek_ = std::clamp(seconds, 0.0, length()); }

void Viewer::seekNow(double seconds) {
    seconds = std::clamp(seconds, 0.0, length());
    if (seconds + 1e-9 < position()) {
        build();
        toldDivergence_ = false;
    }
    playUnseen(setup_.replay->frameCount, seconds);
    budget_ = 0.0;
}

void Viewer::nextView() {
    view_ = static_cast<View>((static_cast<int>(view_) + 1) % 4);
    eyeSet_ = false;
}

void Viewer::orbit(Vec2 degrees) {
    orbitYaw_ += degrees.x;
    orbitPitch_ = std::clamp(orbitPitch_ + degrees.y, -10.0f, 85.0f);
    orbitTouched_ = true;
}

void Viewer::zoom(float factor) {
    if (std::isfinite(factor) && factor > 0.0f) orbitDistance_ = std::clamp(orbitDistance_ * factor, 20.0f, 600.0f);
}

bool Viewer::save(const std::string& name) {
    std::string error;
    if (ReplayStore::save(*setup_.replay, name, &error)) {
        message_ = "saved as \"" + name + "\"";
        return true;
    }
    message_ = "not saved: " + error;
    return false;
}

std::string Viewer::suggestedName() const {
    const Replay& r = *setup_.replay;
    std::string name = "battle";
    if (!r.chapters.empty()) {
        const Chapter& c = r.chapters.back();
        name = "level " + std::to_string(c.level) + (c.kind == 0 ? " defend" : " attack");
    }
    const std::time_t when = static_cast<std::time_t>(r.recordedAt);
    std::tm tm{};
    localtime_r(&when, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, " %Y-%m-%d %H%M", &tm);
    return name + buf;
}

void Viewer::advance(float realSeconds) {
    World::CurrentWorld current(*world_);
    if (pendingSeek_) {
        const Input& in = controls_->input();
        const bool held = in.getMouseButton(0) || in.touchCount() > 0;
        if (!held) {
            const double to = *pendingSeek_;
            pendingSeek_.reset();
            seekNow(to);
        }
    }
    if (paused_ || atEnd()) {
        budget_ = 0.0;
        return;
    }
    budget_ = std::min(budget_ + static_cast<double>(std::max(realSeconds, 0.0f)) * speed(), kMostBudget * speed());
    for (int steps = 0; steps < kMostStepsPerFrame && !paused_; ++steps) {
        const auto next = player_->nextSeconds();
        if (!next || *next > budget_) break;
        budget_ -= *next;
        stepOnce();
    }
    if (atEnd() && message_.empty()) message_ = "the end of the replay";
}

void Viewer::present(float realSeconds) {
    World& w = *world_;
    World::Presentation& show = w.presentation;
    show.overlay = controls_.get();
    show.drawUi = view_ == View::Battle;
    // The sounds follow the battle at its own pace only.
    w.masterVolume = paused_ || speed() != 1.0f ? 0.0f : gameVolume_;
    if (view_ == View::Battle) {
        show.viewOverride = false;
        return;
    }
    const GameObject* plane = w.findWithTag("Player");
    if (plane) lastPlane_ = plane->transform().position();
    const Vec3 target = lastPlane_;
    Vec3 forward = plane ? safeNormalize(Vec3(plane->transform().forward().x, 0.0f, plane->transform().forward().z))
                         : Vec3(0.0f, 0.0f, 1.0f);
    if (glm::length(forward) < 0.5f) forward = Vec3(0.0f, 0.0f, 1.0f);
    Vec3 eye, look;
    switch (view_) {
        case View::Orbit: {
            if (!orbitTouched_ && !paused_) orbitYaw_ += 8.0f * realSeconds;  // a slow turn until steered
            const float yaw = orbitYaw_ * kDeg2Rad, pitch = orbitPitch_ * kDeg2Rad;
            eye = target + Vec3(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)) *
                               orbitDistance_;
            look = target;
            break;
        }
        case View::Follow:
            eye = target - forward * 45.0f + Vec3(0.0f, 14.0f, 0.0f);
            look = target + forward * 25.0f;
            break;
        case View::Bombs: {
            const auto bombs = w.findAllWithTag("Bomb");
            const GameObject* bomb = bombs.empty() ? nullptr : bombs.back();
            if (bomb) {
                const Vec3 b = bomb->transform().position();
                const RigidBody* rb = bomb->getComponent<RigidBody>();
                Vec3 along = rb ? safeNormalize(rb->velocity()) : Vec3(0.0f, -1.0f, 0.0f);
                if (glm::length(along) < 0.5f) along = Vec3(0.0f, -1.0f, 0.0f);
                eye = b - along * 30.0f + Vec3(0.0f, 10.0f, 0.0f);
                look = b + along * 10.0f;
                lastBlast_ = b;
                bombGone_ = 0.0f;
            } else {
                // Watch where the last one went off for a moment, then the aircraft.
                bombGone_ += realSeconds;
                const Vec3 at = bombGone_ < 1.5f ? lastBlast_ : target;
                eye = at - forward * 60.0f + Vec3(0.0f, 30.0f, 0.0f);
                look = at;
            }
            break;
        }
        case View::Battle: break;
    }
    if (!eyeSet_) {
        eye_ = eye;
        look_ = look;
        eyeSet_ = true;
    } else {
        eye_ = smoothTowards(eye_, eye, 6.0f, realSeconds);
        look_ = smoothTowards(look_, look, 9.0f, realSeconds);
    }
    show.viewOverride = true;
    show.viewPosition = eye_;
    show.viewRotation = lookRotation(eye_, look_);
    show.viewFieldOfView = 60.0f;
}

Viewer::Outcome Viewer::frame(Platform& platform) {
    if (done_) return Outcome::Done;
    float real = 0.0f;
    {
        World::CurrentWorld current(*controls_);
        if (!platform.beginFrame(*controls_)) return Outcome::Quit;
        real = platform.frameSeconds();
        controls_->frame(real);
    }
    if (done_) return Outcome::Done;
    advance(real);
    World::CurrentWorld current(*world_);
    present(real);
    platform.endFrame(*world_);
    return done_ ? Outcome::Done : Outcome::Watching;
}

}  // namespace sr::replay
