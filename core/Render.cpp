/*
 * Lists drawable components in their world's registries while they are live, and works out what
 * the picture needs from them: the camera's angle and pose, particles, trail points, wind streaks
 * and shake. Emitters advance in update(); trails, streaks and shake advance in lateUpdate(), on
 * the world's clock. CameraShake stores its offsets there and Camera::drawnPose() reads them when
 * asked. Emitters and streaks each hold their own random state, so effects leave the global
 * generator alone.
 */
#include "core/Render.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/World.h"

namespace sr {

TexturePtr Material::texture(const std::string& property) const {
    auto it = textures.find(property);
    return it == textures.end() ? nullptr : it->second;
}

const std::vector<std::string>& Material::terrainSlots() {
    static const std::vector<std::string> slots{"Texture2D_590B3693", "Texture2D_DC9C8D63", "Texture2D_F339D360",
                                                "Texture2D_34A98D6B"};
    return slots;
}

Material& MeshRenderer::material() {
    if (!ownsMaterial_) {
        // The copy takes the place of sharedMaterial in this renderer only; others keep the old
        // object. A renderer without a material starts from a default one.
        sharedMaterial = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
        ownsMaterial_ = true;
    }
    return *sharedMaterial;
}

void MeshRenderer::onActivated() { world().registerLive(this); }
void MeshRenderer::onDeactivated() { world().unregisterLive(this); }
void Camera::onActivated() { world().registerLive(this); }

float Camera::drawnFieldOfView(float aspect) const {
    // Staying below 180 degrees keeps the half angle under 90, where the tangent is finite.
    const float fov = std::clamp(fieldOfView + fieldOfViewOffset, 1.0f, 179.0f);
    if (keepsWidthOf <= 0.0f || !(aspect > 0.0f) || aspect >= keepsWidthOf) return fov;
    // Half the view's width is tan(fov / 2) * aspect, so this solves for the angle that keeps it.
    // With 60 degrees, keepsWidthOf 1.6 and aspect 0.8, the tangent doubles to 1.155, which is
    // about 98 degrees, and the default limit then holds it to 75.
    const float halfTan = std::tan(0.5f * fov * kDeg2Rad) * keepsWidthOf / aspect;
    const float widened = 2.0f * std::atan(halfTan) * kRad2Deg;
    return std::max(fov, std::min(widened, maxFieldOfView));
}

Vec3 Camera::viewportPoint(const Vec3& world, float aspect) const {
    const Vec3 local = glm::inverse(transform().rotation()) * (world - drawnPosition());
    // Both divisions below need a positive depth and aspect; the negated test also catches a NaN
    // aspect.
    if (local.z <= 1e-4f || !(aspect > 0.0f)) return Vec3(0.0f, 0.0f, local.z);
    const float t = std::tan(0.5f * drawnFieldOfView(aspect) * kDeg2Rad);
    return Vec3(local.x / (local.z * t * aspect), local.y / (local.z * t), local.z);
}
void Camera::onDeactivated() { world().unregisterLive(this); }
void Light::onActivated() { world().registerLive(this); }
void Light::onDeactivated() { world().unregisterLive(this); }
void SpriteRenderer::onActivated() { world().registerLive(this); }
void SpriteRenderer::onDeactivated() { world().unregisterLive(this); }

Camera* Camera::main() { return World::hasCurrent() ? mainOf(World::current()) : nullptr; }

Camera* Camera::mainOf(World& world) {
    auto& cams = world.registry<Camera>();
    for (Camera* c : cams)
        if (c->gameObject().compareTag("MainCamera")) return c;
    return cams.empty() ? nullptr : cams.front();
}

void Camera::drawnPose(Vec3& position, Quat& rotation) const {
    position = transform().position() + viewOffset;
    rotation = transform().rotation();
    if (const auto* shake = gameObject().getComponent<CameraShake>()) {
        // The shake offset is in the camera's own axes, so it is turned by the rotation before the
        // shake's angles are added to that rotation.
        position += rotation * shake->offset();
        rotation = rotation * euler(shake->angleOffset());
    }
}

Vec3 Camera::drawnPosition() const { return transform().position() + viewOffset; }

// ---- particles -------------------------------------------------------------------------

float ParticleEmitter::rand01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleEmitter::awake() {
    // Each emitter gets its own stream, seeded from its identity, so effects differ but
    // never touch the game's random sequence.
    rng_ = 0x9E3779B9u ^ (gameObject().id().index * 2654435761u) ^ gameObject().id().generation;
    // A zero state would make rand01() return 0 forever, and the rejection loops in emit() would
    // then test the same corner point without end.
    if (rng_ == 0) rng_ = 1;
}

void ParticleEmitter::onEnable() {
    world().registerLive(this);
    if (playOnAwake) play();
}

void ParticleEmitter::play() {
    playing_ = true;
    playTime_ = 0.0f;
    emitDebt_ = 0.0f;
    // The burst fires here only; a loop that wraps around in simulate() does not repeat it.
    if (burst > 0) emit(burst);
}

void ParticleEmitter::stop() { playing_ = false; }

void ParticleEmitter::emit(int count) {
    // Particles are only ever looked at: a world nobody draws (headless) keeps the emitter's
    // playing state and timing, and no particles.
    if (!world().drawn) return;
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const Quat rot = t.rotation();
    const Vec3 scale = t.lossyScale() * shapeScale;
    const Vec3 baseDir = safeNormalize(rot * direction);
    // Particles beyond maxParticles are dropped, not postponed: simulate() has already taken them
    // off its debt.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Vec3 local;
        if (sphereShape) {
            // Uniform point in the unit ball by rejection: cheap and unbiased.
            do {
                local = Vec3(rand01(), rand01(), rand01()) * 2.0f - 1.0f;
            } while (glm::dot(local, local) > 1.0f);
            // Shrinks the ball to diameter 1, matching the box's -0.5 to 0.5, so shapeScale is the
            // full extent of either shape.
            local *= 0.5f;
        } else {
            local = Vec3(rand01(), rand01(), rand01()) - 0.5f;
        }
        Vec3 randomDir;
        do {
            // Besides points outside the ball, this rejects those too near the centre to normalize
            // reliably.
            randomDir = Vec3(rand01(), rand01(), rand01()) * 2.0f - 1.0f;
        } while (glm::dot(randomDir, randomDir) > 1.0f || glm::dot(randomDir, randomDir) < 1e-4f);
        randomDir = glm::normalize(randomDir);
        // A zero base direction means any direction. The blend can also cancel out when the two
        // vectors oppose each other, hence the second fallback to randomDir below.
        const Vec3 dir = safeNormalize(lerp(baseDir == vec3::zero ? randomDir : baseDir, randomDir, spread));
        Particle p;
        p.position = origin + rot * (local * scale);
        p.velocity = (dir == vec3::zero ? randomDir : dir) * startSpeed * (0.75f + 0.5f * rand01());
        p.age = 0.0f;
        p.lifetime = std::max(0.05f, lifetime * (1.0f + lifetimeJitter * (rand01() * 2.0f - 1.0f)));
        p.size = 0.8f + 0.4f * rand01();
        p.spin = rand01() * 6.2831853f;
        particles_.push_back(p);
    }
}

float ParticleEmitter::nearCameraFade(float distance, float size) {
    if (!(size > 0.0f)) return 1.0f;
    // For size 4 this gives 0 at distance 2, 0.5 at 3 and 1 at 4. A size of 0 would make both
    // edges equal, so it returns earlier.
    return glm::smoothstep(0.5f * size, size, distance);
}

void ParticleEmitter::simulate(float dt) {
    if (dt <= 0.0f) return;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        // The floor at 0 stops a long frame from reversing the velocity.
        if (damping > 0.0f) p.velocity *= std::max(0.0f, 1.0f - damping * dt);
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    // Living particles have already moved and aged by now, so a stopped emitter still plays out.
    // Particles emitted below first move on the next step.
    if (!playing_) return;
    playTime_ += dt;
    // Carries fractions of a particle between frames: at rate 10 and 60 frames per second each
    // frame adds about 0.17, so one appears roughly every sixth frame.
    emitDebt_ += rate * dt;
    const int n = static_cast<int>(emitDebt_);
    if (n > 0) {
        emitDebt_ -= static_cast<float>(n);
        emit(n);
    }
    if (playTime_ >= duration) {
        if (looping) {
            // Keeps the overshoot so that loops do not drift; the lower bound avoids fmod by zero,
            // which gives NaN.
            playTime_ = std::fmod(playTime_, std::max(duration, 1e-3f));
        } else {
            playing_ = false;
        }
    }
}

void ParticleEmitter::update() {
    simulate(useUnscaledTime ? world().clock().unscaledDeltaTime : world().clock().deltaTime);
}

// ---- trails ----------------------------------------------------------------------------

Vec4 Trail::colorAt(float t) const {
    if (gradient.empty()) return Vec4(1.0f);
    if (gradient.size() == 1) return gradient.front();
    t = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(gradient.size() - 1);
    // With three keys, t = 0.75 becomes 1.5: halfway between keys 1 and 2. The cap at size - 2
    // keeps i + 1 valid at t = 1, where f is 1 and the last key results.
    const std::size_t i = std::min(static_cast<std::size_t>(t), gradient.size() - 2);
    const float f = t - static_cast<float>(i);
    return gradient[i] + (gradient[i + 1] - gradient[i]) * f;
}

void Trail::onEnable() {
    world().registerLive(this);
    // Old points would otherwise join the place where the trail was disabled to the place where it
    // comes back.
    points_.clear();
}

void Trail::onDisable() { world().unregisterLive(this); }

void Trail::lateUpdate() {
    if (!world().drawn) return;  // only the picture reads a trail's points
    const float dt = world().clock().deltaTime;
    // Points are appended with age 0, so the front is the oldest and expiry need only look there.
    for (auto& p : points_) p.age += dt;
    while (!points_.empty() && points_.front().age > time) points_.erase(points_.begin());
    const Vec3 here = transform().position();
    if (points_.empty() || glm::length(points_.back().position - here) >= minVertexDistance)
        points_.push_back({here, 0.0f});
    else
        points_.back().position = here;  // the head always sits on the object
}

// ---- wind streaks -----------------------------------------------------------------------

float WindStreaks::rand01() {
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

float WindStreaks::lifeFade(float age, float lifetime) {
    if (lifetime <= 0.0f) return 0.0f;
    const float f = std::clamp(age / lifetime, 0.0f, 1.0f);
    return std::sin(f * 3.14159265f);
}

void WindStreaks::onEnable() {
    world().registerLive(this);
    streaks_.clear();
}

void WindStreaks::onDisable() { world().unregisterLive(this); }

void WindStreaks::respawn(Streak& s) {
    const Transform& t = transform();
    // Uniform over the cone's cap, and over the volume out to `radius`.
    const float cosMax = std::cos(glm::radians(std::clamp(spreadDegrees, 0.0f, 89.0f)));
    // Equal steps in the cosine cover equal areas of the cap; drawing the angle itself evenly
    // would crowd streaks around the forward axis.
    const float c = 1.0f - rand01() * (1.0f - cosMax);
    const float sn = std::sqrt(std::max(0.0f, 1.0f - c * c));
    const float around = rand01() * 6.2831853f;
    const Vec3 local(sn * std::cos(around), sn * std::sin(around), c);
    // Volume grows with the cube of distance, so the draw is even in r cubed: between 8 and 45, a
    // draw of 0.5 gives about 35.8, not the midpoint 26.5.
    const float r = std::cbrt(nearest * nearest * nearest + (radius * radius * radius - nearest * nearest * nearest) * rand01());
    s.position = t.position() + t.rotation() * local * r;
    s.age = 0.0f;
    s.lifetime = 0.6f + 0.9f * rand01();
}

void WindStreaks::lateUpdate() {
    const float dt = world().clock().deltaTime;
    if (static_cast<int>(streaks_.size()) != std::max(count, 0)) {
        streaks_.resize(static_cast<std::size_t>(std::max(count, 0)));
        for (Streak& s : streaks_) {
            respawn(s);
            // Random starting ages keep a fresh set from fading in and out in unison.
            s.age = s.lifetime * rand01();
        }
    }
    const Vec3 centre = transform().position();
    const Vec3 ahead = transform().forward();
    for (Streak& s : streaks_) {
        s.age += dt;
        const Vec3 d = s.position - centre;
        // The 1.2 margin lets a streak born near the radius survive small moves of the object.
        if (s.age >= s.lifetime || glm::dot(d, ahead) < 0.0f || glm::length(d) > radius * 1.2f) respawn(s);
    }
}

// ---- camera shake ----------------------------------------------------------------------

void CameraShake::addTrauma(float amount) {
    if (!enabled) return;
    trauma_ = std::clamp(trauma_ + amount, 0.0f, 1.0f);
}

void CameraShake::lateUpdate() {
    // Unscaled time lets the shake settle even when game time is slowed or frozen.
    const float dt = world().clock().unscaledDeltaTime;
    trauma_ = std::max(0.0f, trauma_ - decayPerSecond * dt);
    phase_ += dt * 25.0f;
    // Shake grows with trauma squared: small hits barely move, big blasts jolt.
    const float s = trauma_ * trauma_;
    // The weights 0.6 and 0.4 hold each wave within -1 to 1, so an axis never exceeds its maximum.
    // Different factors k keep the axes out of step.
    auto wave = [this](float k) { return std::sin(phase_ * k) * 0.6f + std::sin(phase_ * k * 2.3f + 1.7f) * 0.4f; };
    // At trauma 0.5, s is 0.25, so the default maxOffset of 1.5 allows at most 0.375 units per
    // axis.
    offset_ = Vec3(wave(1.0f), wave(1.31f), 0.0f) * (maxOffset * s);
    angles_ = Vec3(wave(0.87f), wave(1.13f), wave(0.71f)) * (maxAngle * s);
}

}  // namespace sr

namespace sr {
void ParticleEmitter::onDisable() { world().unregisterLive(this); }
}  // namespace sr
