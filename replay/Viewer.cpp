/*
 * Plays a recorded battle for watching: the constructor builds the first Session, and each frame()
 * runs the controls, moves the shown battle on, spends spare time on keyframes and draws. Only one
 * Session's program-wide state is in place at a time; live_ names its owner, and makeLive() swaps
 * states before a battle steps or is destroyed. A battle cannot run backwards, so seekNow() picks
 * the latest Session not past the point and plays it forward. Sessions move between shown_,
 * builder_ and parked_, and leave through drop().
 */
#include "replay/Viewer.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include <chrono>
#include <map>

#include "core/Files.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Prefs.h"
#include "core/Random.h"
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
// At 8× the budget cap is 4 s of replay, or 240 frames at 60 Hz; this limit spreads them over
// several window frames, as the unspent budget stays.
constexpr int kMostStepsPerFrame = 96;
// Of a window's frame, what the viewer may spend on the replay before it is drawn.
constexpr double kSpareSeconds = 0.004;

// Moves by the share 1 - exp(-rate × dt), so the glide looks alike at different frame rates: rate
// 6 over 1/60 s covers about 9.5% of the way. A negative dt moves nothing.
Vec3 smoothTowards(const Vec3& from, const Vec3& to, float rate, float dt) {
    const float k = 1.0f - std::exp(-rate * std::max(dt, 0.0f));
    return from + (to - from) * k;
}

Quat lookRotation(const Vec3& eye, const Vec3& at) {
    const Vec3 f = safeNormalize(at - eye);
    if (glm::length(f) < 0.5f) return identityQuat();
    // The game's convention: +z forward, +y up.
    Vec3 up = vec3::up;
    // Within about 8° of straight up or down the cross product with up shrinks towards zero, so +z
    // stands in as the up direction.
    if (std::abs(glm::dot(f, up)) > 0.99f) up = Vec3(0.0f, 0.0f, 1.0f);
    const Vec3 r = safeNormalize(glm::cross(up, f));
    const Vec3 u = glm::cross(f, r);
    return glm::quat_cast(glm::mat3(r, u, f));
}

}  // namespace

// One battle of the replay in a world of its own, and the program-wide state it runs on,
// kept here while another one runs.
struct Viewer::Session {
    std::shared_ptr<void> physics;  // before the world: it goes after it
    std::unique_ptr<World> world;
    std::unique_ptr<Player> player;
    float gameVolume = 1.0f;  // the battle's own volume (the viewer mutes it at other speeds)
    SavedParts parts;
    std::function<void()> handles;
    Prefs::Saved prefs;
    std::map<std::string, std::string> files;
    Random::State random{};

    double position() const { return player->seconds(); }
    // Must run while this battle's state is the one in place; otherwise it would store another
    // battle's state as its own.
    void suspend() {
        parts = GameState::saveAll();
        handles = GameState::holdAll();
        prefs = Prefs::save();
        files = Files::sandboxFiles();
        random = Random::state();
    }
    // Overwrites the program-wide state without saving it, so the live battle has to be suspended
    // first, as makeLive() does. The handles callback runs last, once the parts are loaded.
    void resume() const {
        Files::openSandbox(files);
        Prefs::restore(prefs);
        Random::setState(random);
        GameState::loadAll(parts);
        if (handles) handles();
    }
};

void Viewer::request(Request r) { pending() = std::move(r); }

std::optional<Viewer::Request> Viewer::takeRequest() {
    auto r = std::move(pending());
    // A moved-from optional still holds a value; without the reset the next call would return an
    // emptied request.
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
    // The marks are checked before each decode, so a chapter at frame 0 gets 0 s, and one that
    // starts right after the last frame still gets the full length. With frames of 0.25 s, a
    // chapter at frame 8 is marked at 2 s.
    do {
        while (next < chapters.size() && chapters[next].frame <= index) {
            chapterStarts_.push_back(t);
            ++next;
        }
        if (!frames.next(f)) break;
        t += f.seconds > 0.0f ? f.seconds : 0.0f;
        ++index;
    } while (true);

    // The stage must exist before the first battle, because newSession() replaces the files and
    // settings in place.
    stage_ = std::make_unique<Stage>(setup_.replay->start);
    controls_ = std::make_unique<World>();
    shown_ = newSession();
    if (setup_.buildControls) {
        // Handles resolve in the current world: the controls are built and run in theirs.
        World::CurrentWorld current(*controls_);
        setup_.buildControls(*controls_, *this);
    }
    if (setup_.startFrame > 0) playUnseen(*shown_, setup_.startFrame, 1e300);
}

// The battles are dropped by hand: plain member destruction would end their worlds without going
// through drop() and so without their own state.
Viewer::~Viewer() {
    controls_.reset();
    // Each battle goes while its own state is in place (its objects' farewells touch it).
    drop(std::move(builder_));
    for (auto& s : parked_) drop(std::move(s));
    drop(std::move(shown_));
    stage_.reset();
}

World& Viewer::replayWorld() { return *shown_->world; }
const Player& Viewer::player() const { return *shown_->player; }

std::unique_ptr<Viewer::Session> Viewer::newSession() {
    // From the replay's start: its files, its settings, then its battle.
    if (live_) live_->suspend();
    // While the new battle is built, the state in place no longer belongs to the suspended one; if
    // live_ still named it, makeLive() would skip its resume.
    live_ = nullptr;
    Files::openSandbox(setup_.replay->start.files);
    Prefs::reload();
    auto s = std::make_unique<Session>();
    s->world = std::make_unique<World>();
    World::CurrentWorld current(*s->world);
    if (setup_.attachPhysics) s->physics = setup_.attachPhysics(*s->world);
    if (setup_.registerScenes) setup_.registerScenes(*s->world);
    s->player = std::make_unique<Player>(setup_.replay);
    s->player->begin(*s->world);
    s->gameVolume = s->world->masterVolume;
    live_ = s.get();
    return s;
}

void Viewer::makeLive(Session& s) {
    if (live_ == &s) return;
    if (live_) live_->suspend();
    s.resume();
    live_ = &s;
}

// Makes the battle live first, which also saves the state of the one that was, then destroys
// player, world and physics in that order.
void Viewer::drop(std::unique_ptr<Session> s) {
    if (!s) return;
    makeLive(*s);
    {
        World::CurrentWorld current(*s->world);
        s->player.reset();
        s->world.reset();
    }
    s->physics.reset();
    // The state left in place belongs to no battle now, so the next makeLive() resumes without
    // suspending anything.
    live_ = nullptr;
}

// Takes over a battle and keeps it waiting where it stands. Beyond the limit it drops the one
// closest above its lower neighbour (or above the start): of 100, 120, 240, 360 and 480 s, the one
// at 120 goes, as 100 can serve the points after it. That may be the battle just parked, and a
// drop leaves nothing live.
void Viewer::park(std::unique_ptr<Session> s) {
    if (!s) return;
    parked_.push_back(std::move(s));
    if (parked_.size() <= kMostKeyframes) return;
    // Too many: the one that leaves the smallest stretch uncovered goes.
    std::sort(parked_.begin(), parked_.end(), [](const auto& a, const auto& b) { return a->position() < b->position(); });
    std::size_t worst = 0;
    double least = 1e300;
    for (std::size_t i = 0; i < parked_.size(); ++i) {
        const double below = i == 0 ? 0.0 : parked_[i - 1]->position();
        if (parked_[i]->position() - below < least) {
            least = parked_[i]->position() - below;
            worst = i;
        }
    }
    std::unique_ptr<Session> gone = std::move(parked_[worst]);
    parked_.erase(parked_.begin() + static_cast<std::ptrdiff_t>(worst));
    drop(std::move(gone));
}

void Viewer::stepOnce(Session& s) {
    makeLive(s);
    World& w = *s.world;
    // present() writes the muted volume into this same field, so the battle's own value goes back
    // before the step, and is read again after it to keep a change the battle made.
    w.masterVolume = s.gameVolume;
    s.player->step(w);
    s.gameVolume = w.masterVolume;
    // The replay's blows are not the watcher's: no rumble from it.
    (void)w.input().takeRumble();
    if (&s != shown_.get()) return;
    // Told once per shown battle. The pause stops the loop in advance(), while playUnseen() does
    // not look at it and still reaches its point.
    if (const auto& d = s.player->divergence(); d && !toldDivergence_) {
        toldDivergence_ = true;
        message_ = divergenceText(*setup_.replay, *d);
        paused_ = true;  // said where it happened, not somewhere after
    }
}

// Stops at the frame limit, the time limit or the end of the replay, whichever comes first. A
// frame that would end past the time is not played: with frames of 0.25 s and a limit of 0.6 s, it
// stops at 0.5 s. The 1e-9 absorbs rounding in the summed times.
void Viewer::playUnseen(Session& s, std::uint32_t untilFrame, double untilSeconds) {
    while (s.player->played() < untilFrame) {
        const auto next = s.player->nextSeconds();
        if (!next || s.player->seconds() + *next > untilSeconds + 1e-9) break;
        stepOnce(s);
    }
}

double Viewer::position() const { return shown_ ? shown_->position() : 0.0; }
bool Viewer::atEnd() const { return !shown_ || !shown_->player->nextSeconds(); }

void Viewer::faster() { speedIndex_ = std::min(speedIndex_ + 1, kSpeeds.size() - 1); }
// The index is unsigned, so it is tested before the subtraction; below 0 it would wrap round.
void Viewer::slower() { speedIndex_ = speedIndex_ > 0 ? speedIndex_ - 1 : 0; }

// Only notes the point, and a later call replaces it; advance() does the seek.
void Viewer::seek(double seconds) { pendingSeek_ = std::clamp(seconds, 0.0, length()); }

// With the shown battle at 300 s and keyframes at 120 and 240 s, a seek to 250 s takes the one at
// 240 and plays 10 s unseen. On a tie the shown battle stays.
void Viewer::seekNow(double seconds) {
    seconds = std::clamp(seconds, 0.0, length());
    // The battle nearest before the point: the one on show, a keyframe, or the one on its
    // way to becoming one; none, and a fresh one from the start.
    constexpr double kSlack = 1e-9;
    Session* best = shown_->position() <= seconds + kSlack ? shown_.get() : nullptr;
    for (const auto& p : parked_)
        if (p->position() <= seconds + kSlack && (!best || p->position() > best->position())) best = p.get();
    if (builder_ && builder_->position() <= seconds + kSlack && (!best || builder_->position() > best->position()))
        best = builder_.get();
    if (best != shown_.get()) {
        // Set aside here and parked only once the chosen battle has been taken out: park() may
        // drop one, and could otherwise drop the very battle chosen.
        std::unique_ptr<Session> left = std::move(shown_);
        if (!best) {
            shown_ = newSession();
        } else if (best == builder_.get()) {
            shown_ = std::move(builder_);
        } else {
            for (auto it = parked_.begin(); it != parked_.end(); ++it)
                if (it->get() == best) {
                    shown_ = std::move(*it);
                    parked_.erase(it);
                    break;
                }
        }
        // Where it was is a point to come back to.
        park(std::move(left));
        toldDivergence_ = false;
        message_.clear();
        // Another battle may have the aircraft far away, so the camera cuts there instead of
        // gliding.
        eyeSet_ = false;
    }
    playUnseen(*shown_, setup_.replay->frameCount, seconds);
    // Parking may have dropped a battle, and if no frame was left to play, nothing has made the
    // shown one live since.
    makeLive(*shown_);
    budget_ = 0.0;
}

std::vector<double> Viewer::keyframes() const {
    std::vector<double> out;
    for (const auto& p : parked_) out.push_back(p->position());
    std::sort(out.begin(), out.end());
    return out;
}

// Continues the keyframe in builder_ from call to call. The deadline is tested only between
// batches of up to 64 frames, and a new battle is built in one go, so a call can run over its
// time.
bool Viewer::prepareSeeks(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool done = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!builder_) {
            // The first point along the replay no battle starts near: the next keyframe's place.
            std::vector<double> starts{0.0, shown_->position()};
            for (const auto& p : parked_) starts.push_back(p->position());
            std::optional<double> target;
            const double spacing = setup_.keyframeSpacing;
            for (double at = spacing; at < length(); at += spacing) {
                // A start covers the points less than 0.75 of the spacing after it. At 120 s
                // spacing, one at 200 s covers 240 but not 360.
                const bool near = std::any_of(starts.begin(), starts.end(), [at, spacing](double s) {
                    return s <= at && at - s < spacing * 0.75;
                });
                if (!near) {
                    target = at;
                    break;
                }
            }
            // A full store counts as done too, since one more keyframe would only make park() drop
            // one.
            if (!target || parked_.size() >= kMostKeyframes) {
                done = true;
                break;
            }
            builder_ = newSession();
            builderTarget_ = *target;
        }
        Session& b = *builder_;
        for (int i = 0; i < 64; ++i) {
            const auto next = b.player->nextSeconds();
            if (!next || b.position() + *next > builderTarget_ + 1e-9) {
                // This empties builder_, and b may no longer exist afterwards, so the loop has to
                // be left at once.
                park(std::move(builder_));
                break;
            }
            stepOnce(b);
        }
    }
    if (shown_) makeLive(*shown_);
    return done;
}

void Viewer::nextView() {
    // The 4 is the number of View values and must change with them.
    view_ = static_cast<View>((static_cast<int>(view_) + 1) % 4);
    eyeSet_ = false;
}

void Viewer::orbit(Vec2 degrees) {
    orbitYaw_ += degrees.x;
    orbitPitch_ = std::clamp(orbitPitch_ + degrees.y, -10.0f, 85.0f);
    orbitTouched_ = true;
}

void Viewer::zoom(float factor) {
    // Rejects zero, negative, infinite and NaN factors, which would spoil the distance for good.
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

// Named after the last chapter. The time has no colon, because validName() does not allow one;
// date and time take 16 characters, which leaves room for the level and kind within the 40.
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

// The seek comes before the pause test, so the timeline also works while paused or at the end.
void Viewer::advance(float realSeconds) {
    makeLive(*shown_);
    World::CurrentWorld current(*shown_->world);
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
        // Time spent paused must not build up, or the replay would jump ahead on resuming.
        budget_ = 0.0;
        return;
    }
    // At 0.25× a window frame of 1/60 s adds about 0.004 s, so a recorded 60 Hz frame runs on
    // roughly every fourth. After a stall of 3 s at 1× only 0.5 s is made up.
    budget_ = std::min(budget_ + static_cast<double>(std::max(realSeconds, 0.0f)) * speed(), kMostBudget * speed());
    for (int steps = 0; steps < kMostStepsPerFrame && !paused_; ++steps) {
        const auto next = shown_->player->nextSeconds();
        if (!next || *next > budget_) break;
        budget_ -= *next;
        stepOnce(*shown_);
    }
    if (atEnd() && message_.empty()) message_ = "the end of the replay";
}

void Viewer::present(float realSeconds) {
    World& w = *shown_->world;
    World::Presentation& show = w.presentation;
    show.overlay = controls_.get();
    show.drawUi = view_ == View::Battle;
    // The sounds follow the battle at its own pace only.
    w.masterVolume = paused_ || speed() != 1.0f ? 0.0f : shown_->gameVolume;
    if (view_ == View::Battle) {
        show.viewOverride = false;
        return;
    }
    const GameObject* plane = w.findWithTag("Player");
    // The last known place stays the target when the aircraft is gone from the world.
    if (plane) lastPlane_ = plane->transform().position();
    const Vec3 target = lastPlane_;
    Vec3 forward = plane ? safeNormalize(Vec3(plane->transform().forward().x, 0.0f, plane->transform().forward().z))
                         : Vec3(0.0f, 0.0f, 1.0f);
    // A nose pointing straight up or down leaves no level heading, so +z is used.
    if (glm::length(forward) < 0.5f) forward = Vec3(0.0f, 0.0f, 1.0f);
    Vec3 eye, look;
    switch (view_) {
        case View::Orbit: {
            if (!orbitTouched_ && !paused_) orbitYaw_ += 8.0f * realSeconds;  // a slow turn until steered
            const float yaw = orbitYaw_ * kDeg2Rad, pitch = orbitPitch_ * kDeg2Rad;
            // Yaw 0 and pitch 0 put the eye on the +z side; at distance 90 and pitch 25° it stands
            // about 38 up and 82 out.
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
                // Noted while the bomb exists, because its position cannot be asked for
                // afterwards. bombGone_ starts at 10, so before the first bomb the view rests on
                // the aircraft.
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
    // The first frame after a change of view or battle cuts; later ones glide, the looked-at point
    // (rate 9) faster than the eye (rate 6).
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
    // A control may have called exit() during its frame.
    if (done_) return Outcome::Done;
    const auto started = std::chrono::steady_clock::now();
    advance(real);
    // What the frame leaves spare goes into keyframes, a few milliseconds at most.
    const double used = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (used < kSpareSeconds) prepareSeeks(kSpareSeconds - used);
    // Chosen only after advance(), because a seek there may have put another battle in shown_.
    World::CurrentWorld current(*shown_->world);
    present(real);
    platform.endFrame(*shown_->world);
    return done_ ? Outcome::Done : Outcome::Watching;
}

}  // namespace sr::replay
