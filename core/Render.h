#pragma once
// What the renderer draws, as plain components: meshes with materials, the camera, the sun,
// particle emitters, trails and world-space sprites. The platform's renderer reads the
// world's registries of these each frame; nothing here talks to a GPU.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Behaviour.h"
#include "core/Component.h"
#include "core/Math.h"
#include "core/Mesh.h"
#include "core/Texture.h"

namespace sr {

/// How a material is drawn.
enum class ShaderKind {
    Lit,          ///< flat-shaded, sun + ambient + fog, vertex colours × colour × main texture
    Unlit,        ///< colour × vertex colour × texture, no lighting (markers, effects)
    Terrain,      ///< lit, blends four textures by height and slope (see Material::terrain*)
    Water,        ///< transparent, scrolling main texture
    Transparent,  ///< lit, alpha blended
    Additive,     ///< unlit, added to the background (glows, flashes)
};

class Material {
public:
    std::string name;
    ShaderKind shader = ShaderKind::Lit;
    Vec4 color{1.0f};            ///< RGBA tint, 0..1
    Vec4 emission{0.0f};         ///< added after lighting
    Vec2 textureOffset{0.0f};    ///< main texture offset in UV units
    Vec2 textureScale{1.0f};     ///< main texture tiling
    /// Textures by property name; "_MainTex" is the main texture. The terrain shader reads
    /// four slots named by the terrain system (Material::terrainSlots).
    std::unordered_map<std::string, TexturePtr> textures;

    TexturePtr texture(const std::string& property) const;
    void setTexture(const std::string& property, TexturePtr t) { textures[property] = std::move(t); }
    TexturePtr mainTexture() const { return texture("_MainTex"); }
    void setMainTexture(TexturePtr t) { setTexture("_MainTex", std::move(t)); }

    /// Texture property names of the terrain shader, lowest ground first: low/wet ground,
    /// grass, steep rock, high ground.
    static const std::vector<std::string>& terrainSlots();
    /// World units per terrain texture repeat.
    float terrainTiling = 40.0f;
    /// Heights (world units) where the terrain's bands change: sand → grass → high ground.
    Vec3 terrainBands{4.0f, 40.0f, 90.0f};
    /// Height (world units) of the water over the terrain's low ground, or -infinity for
    /// none: ground below it is seen only through the water, which lets the renderer draw it
    /// more cheaply.
    float terrainWaterLevel = -std::numeric_limits<float>::infinity();
    /// The ground's palette, one entry per terrain slot: rgb takes the place of the slot
    /// texture's mean colour by the fraction a (0: the texture's own colour), the texture
    /// keeping its pattern. Presentation only (the level's season).
    std::array<Vec4, 4> terrainColors{};
};

using MaterialPtr = std::shared_ptr<Material>;

class MeshRenderer final : public Component {
public:
    MeshPtr mesh;
    /// Shared material: editing it changes every renderer that shares it.
    MaterialPtr sharedMaterial;
    /// This renderer's own material: copied from the shared one on first use.
    Material& material();
    bool castShadows = true;

protected:
    void onActivated() override;
    void onDeactivated() override;

private:
    bool ownsMaterial_ = false;
};

class Camera final : public Component {
public:
    float fieldOfView = 60.0f;  ///< vertical, degrees
    /// On a screen narrower than this shape (width / height), the view opens up so that it
    /// keeps as much to the sides as this shape shows, up to `maxFieldOfView`: held upright,
    /// the world still shows around the aircraft. 0: the vertical angle holds on every shape.
    float keepsWidthOf = 0.0f;
    float maxFieldOfView = 75.0f;  ///< vertical, degrees; a wider view never narrows to it
    /// The vertical angle, in degrees, that the view is drawn with on a screen of this shape
    /// (fieldOfViewOffset included).
    float drawnFieldOfView(float aspect) const;
    /// Where a world point falls in this camera's view on a screen of this shape: x and y
    /// from -1 to 1 across the view (y up), z its distance in front of the camera (0 or less:
    /// beside or behind it, where x and y mean nothing). From the drawn position; the
    /// camera's shake is left out.
    Vec3 viewportPoint(const Vec3& world, float aspect) const;
    float nearClip = 0.5f;
    float farClip = 1000.0f;    ///< also where the fog fades into the sky
    Vec4 skyTop{0.35f, 0.58f, 0.90f, 1.0f};
    Vec4 skyHorizon{0.78f, 0.87f, 0.96f, 1.0f};
    /// Where the haze begins, as a fraction of the far clip (it is whole at the far clip).
    float fogStart = 0.35f;
    /// Tint of the sky's cloud layer (the light of the time of day on it).
    Vec3 cloudColor{1.0f};
    /// Presentation only, never read by the game: degrees added to the field of view when
    /// drawn (the chase camera's widening with speed), and a world-space offset of the drawn
    /// position (its pull-in past what would hide the aircraft). The transform and
    /// fieldOfView stay what the game set.
    float fieldOfViewOffset = 0.0f;
    Vec3 viewOffset{0.0f};
    /// The camera drawn on screen: the live camera on the object tagged "MainCamera", or the
    /// first live camera.
    static Camera* main();
    /// The same rule in `world`.
    static Camera* mainOf(World& world);
    /// The pose the picture is drawn from: the transform moved by viewOffset and by the
    /// CameraShake on the same object, if any.
    void drawnPose(Vec3& position, Quat& rotation) const;
    /// The transform's position moved by viewOffset (no shake): where marks on the HUD that
    /// follow the world are projected from.
    Vec3 drawnPosition() const;

protected:
    void onActivated() override;
    void onDeactivated() override;
};

/// The sun: a directional light along its transform's forward, plus hemispheric ambient.
class Light final : public Component {
public:
    Vec3 color{1.0f, 0.96f, 0.88f};
    float intensity = 1.0f;
    Vec3 ambientSky{0.55f, 0.62f, 0.75f};
    Vec3 ambientGround{0.30f, 0.27f, 0.22f};

protected:
    void onActivated() override;
    void onDeactivated() override;
};

/// Camera-facing billboard particles, simulated here (deterministically, with a generator of
/// its own so that effects never disturb the game's random sequence) and drawn by the
/// platform.
class ParticleEmitter final : public Behaviour {
public:
    struct Particle {
        Vec3 position;  ///< world space
        Vec3 velocity;
        float age;
        float lifetime;
        float size;
        float spin;
    };
    // Emission
    bool playOnAwake = true;
    bool looping = true;
    float duration = 1.0f;        ///< seconds of emission per loop
    float rate = 10.0f;           ///< particles per second while playing
    int burst = 0;                ///< particles emitted at once when playing starts
    int maxParticles = 500;
    Vec3 shapeScale{1.0f};        ///< box (or sphere, with sphereShape) the particles start in
    bool sphereShape = true;
    // Each particle
    float lifetime = 1.0f;
    float lifetimeJitter = 0.3f;  ///< fraction
    float startSpeed = 5.0f;
    Vec3 direction{0.0f, 1.0f, 0.0f};  ///< local-space base direction
    float spread = 1.0f;          ///< 0 along direction … 1 any direction
    float startSize = 1.0f;
    float endSize = 2.0f;
    Vec4 startColor{1.0f};
    Vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float gravity = 0.0f;         ///< units/s² downwards (negative rises)
    float damping = 0.0f;         ///< velocity loss per second, fraction
    bool additive = false;
    bool worldSpace = true;
    bool useUnscaledTime = false;
    /// Big puffs the camera flies through: a particle fades out as the camera comes within
    /// its size of its centre and is gone at half that (see nearCameraFade).
    bool fadeNearCamera = false;
    /// Drawn only at this display quality level (World::qualityLevel) and above: scenery the
    /// lower levels leave out. It is simulated whatever the level.
    int minimumQuality = 0;
    TexturePtr texture;           ///< soft round sprite if empty

    /// How much of a particle of `size` shows with the camera `distance` from its centre,
    /// for fadeNearCamera: 1 from `size` away, easing to 0 at half of it. Seen from inside,
    /// a flat sprite would sweep across the whole view as one translucent sheet and cost a
    /// software rasteriser a blended pass over every pixel of the window.
    static float nearCameraFade(float distance, float size);

    /// Starts emitting (from the start of a loop; bursts fire again).
    void play();
    /// Stops emitting; living particles fade out by age.
    void stop();
    bool isPlaying() const { return playing_; }
    /// Removes every particle now.
    void clear() { particles_.clear(); }
    /// The living particles; a world that is not drawn (headless) emits none.
    const std::vector<Particle>& particles() const { return particles_; }
    /// Advances the simulation; called by update() with the frame time.
    void simulate(float dt);

    void awake() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;

private:
    void emit(int count);
    float rand01();
    std::vector<Particle> particles_;
    bool playing_ = false;
    float playTime_ = 0.0f;
    float emitDebt_ = 0.0f;
    std::uint32_t rng_ = 0x12345u;
};

/// A ribbon that follows its object for `time` seconds, coloured along its length.
class Trail final : public Behaviour {
public:
    struct Point {
        Vec3 position;
        float age;
    };
    float time = 1.0f;          ///< seconds a point lives
    float startWidth = 1.0f;
    float endWidth = 0.0f;
    float minVertexDistance = 0.5f;
    /// Colour keys from the head (0) to the tail (1), evenly spaced; at least one.
    std::vector<Vec4> gradient{{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}};
    bool additive = false;
    /// Colour at fraction t (0 head … 1 tail) of the gradient.
    Vec4 colorAt(float t) const;
    /// The ribbon's points, head last; a world that is not drawn (headless) keeps none.
    const std::vector<Point>& points() const { return points_; }
    void clear() { points_.clear(); }
    void lateUpdate() override;
    void onEnable() override;
    void onDisable() override;

private:
    std::vector<Point> points_;
};

/// Streaks of rushing air in front of the object it sits on (the camera), for a sense of
/// speed: short lines held still in the air, each drawn stretched over the way the air moved
/// past the viewer in the last `trailSeconds` (a motion blur of `wind`), fading in and out
/// over its life, and all of them with `strength`. Each is born within `spreadDegrees` of
/// the object's forward, between `nearest` and `radius` away, and again once its life is
/// over or it has passed behind. Simulated here, with a generator of its own (never the
/// game's), on game time, so that they stand still while the game is paused; drawn by the
/// platform a pixel or two wide whatever their distance.
class WindStreaks final : public Behaviour {
public:
    struct Streak {
        Vec3 position;  ///< world space
        float age;
        float lifetime;
    };
    int count = 48;
    /// The air's velocity as the viewer meets it (minus the viewer's own), units per second.
    Vec3 wind{0.0f};
    float strength = 0.0f;       ///< 0 none … 1 full opacity
    float radius = 45.0f;        ///< streaks live within this distance of the object
    float nearest = 8.0f;        ///< and are born no nearer than this (a streak at the lens fills the view)
    float spreadDegrees = 32.0f;
    float trailSeconds = 0.2f;
    float widthPixels = 2.0f;
    Vec4 color{1.0f, 1.0f, 1.0f, 0.5f};

    const std::vector<Streak>& streaks() const { return streaks_; }
    /// How much of a streak shows at `age` of `lifetime` seconds: up from 0 and back.
    static float lifeFade(float age, float lifetime);
    void lateUpdate() override;
    void onEnable() override;
    void onDisable() override;

private:
    void respawn(Streak& s);
    float rand01();
    std::vector<Streak> streaks_;
    std::uint32_t rng_ = 0x2545F491u;
};

/// A flat coloured quad in the world, facing along its transform's forward (the floating
/// health bars). Size in world units; the quad's left edge stays put when `pivotLeft`.
class SpriteRenderer final : public Component {
public:
    Vec4 color{1.0f};
    Vec2 size{1.0f, 1.0f};
    bool pivotLeft = false;
    TexturePtr texture;

protected:
    void onActivated() override;
    void onDeactivated() override;
};

/// Shakes the camera it sits on: trauma (0..1) decays over time and the renderer adds the
/// resulting offset to the view. Trauma adds up and is capped at 1.
class CameraShake final : public Behaviour {
public:
    float decayPerSecond = 1.2f;
    float maxOffset = 1.5f;    ///< world units at full trauma
    float maxAngle = 4.0f;     ///< degrees at full trauma
    /// The player's camera-shake setting: when off, trauma is ignored (program-wide).
    static inline bool enabled = true;
    void addTrauma(float amount);
    float trauma() const { return trauma_; }
    Vec3 offset() const { return offset_; }       ///< local-space position offset now
    Vec3 angleOffset() const { return angles_; }  ///< Euler degrees now
    void lateUpdate() override;

private:
    float trauma_ = 0.0f;
    float phase_ = 0.0f;
    Vec3 offset_{0.0f};
    Vec3 angles_{0.0f};
};

}  // namespace sr
