/*
 * Lays out one turning stand per library model on an upright grid and puts a text label under
 * each. The number of models fixes the grid, the grid fixes the camera distance, and the distance
 * fixes the pixel scale of the labels, so these steps must keep their order. Each stand is a chain
 * of base, turntable and model, which keeps the tilt, the spin and the centring offset from
 * disturbing one another.
 */
#include "scenes/Gallery.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/MeshBuilder.h"
#include "content/ModelLibrary.h"
#include "core/GameObject.h"
#include "core/Render.h"
#include "core/UI.h"
#include "scenes/UiBuild.h"

namespace sr::scenes {

using namespace sr::content;

namespace {

constexpr float kCell = 10.0f;         // world units between stand centres
constexpr float kModelRadius = 3.9f;   // every model is scaled to fit this sphere
constexpr float kFovDeg = 40.0f;
constexpr float kTiltDeg = -18.0f;     // stands lean their tops towards the camera

// Turns its object about its own up axis from the game clock, so a fixed frame time gives
// the same picture on every run.
class GalleryTurntable final : public Behaviour {
public:
    float degreesPerSecond = 30.0f;
    float startAngle = 0.0f;
    void update() override {
        const float a = startAngle + degreesPerSecond * static_cast<float>(world().clock().time);
        transform().setLocalRotation(angleAxis(std::fmod(a, 360.0f), vec3::up));
    }
};

GameObject* label(World& world, const std::string& name, const std::string& text, Vec2 anchoredPos, Vec2 size,
                  float fontSize, Vec4 color = Vec4(1.0f)) {
    GameObject* go = centred(world, nullptr, name, anchoredPos, size);
    addText(go, text, fontSize, TextAlign::Center, color);
    return go;
}

}  // namespace

void buildGallery(World& world, const ModelLibrary& models) {
    const auto& names = models.names();
    const int n = static_cast<int>(names.size());
    // Aims for a grid about 1.6 times as wide as it is high: 20 models give 6 columns and 4 rows.
    // The minimum of 1 keeps an empty library from causing a division by zero.
    const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n) * 1.6f))));
    const int rows = std::max(1, (n + cols - 1) / cols);

    // The grid stands in the plane z = 0, square to the view, so a world offset on it maps to
    // a fixed number of reference pixels at any window size: labels line up exactly.
    const float tanHalf = std::tan(kFovDeg * 0.5f * kDeg2Rad);
    const float halfH = static_cast<float>(rows) * kCell * 0.5f + 4.0f;
    const float halfW = static_cast<float>(cols) * kCell * 0.5f + 1.0f;
    // Whichever of height and width needs more room decides the distance; the width is judged for
    // a 16:9 view.
    const float distance = std::max(halfH / tanHalf, halfW / (tanHalf * 16.0f / 9.0f));
    // At the grid's depth half the view is `distance * tanHalf` units high and covers half the
    // reference height, which gives the pixels per unit.
    const float pixelsPerUnit = UIRect::kReferenceHeight * 0.5f / (distance * tanHalf);
    const float yShift = -2.0f;  // room for the title above the grid

    GameObject* cam = world.create("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition(Vec3(0.0f, 0.0f, -distance));
    cam->transform().setRotation(identityQuat());
    auto* camera = cam->addComponent<Camera>();
    camera->fieldOfView = kFovDeg;
    camera->nearClip = 1.0f;
    camera->farClip = distance * 4.0f;
    camera->skyTop = Vec4(0.30f, 0.52f, 0.86f, 1.0f);
    camera->skyHorizon = Vec4(0.80f, 0.88f, 0.96f, 1.0f);

    GameObject* sun = world.create("Sun");
    sun->transform().setRotation(lookRotation(glm::normalize(Vec3(0.45f, -0.65f, 0.6f))));
    sun->addComponent<Light>();

    MeshBuilder stand;
    stand.color(rgb(58, 66, 80));
    stand.cylinder(Vec3(0.0f, -0.5f, 0.0f), 3.0f, 0.5f, 28);
    stand.color(rgb(92, 104, 124));
    stand.cylinder(Vec3(0.0f, 0.0f, 0.0f), 2.6f, 0.12f, 28);
    const MeshPtr standMesh = stand.build("gallery_stand");

    auto material = std::make_shared<Material>();
    material->name = "gallery";
    material->shader = ShaderKind::Lit;

    for (int i = 0; i < n; ++i) {
        const int col = i % cols, row = i / cols;
        const float x = (static_cast<float>(col) - static_cast<float>(cols - 1) * 0.5f) * kCell;
        const float y = (static_cast<float>(rows - 1) * 0.5f - static_cast<float>(row)) * kCell + yShift;
        const MeshPtr& mesh = models.mesh(names[static_cast<std::size_t>(i)]);
        // Its cell stays empty, as positions come from the index and not from a running count.
        if (!mesh) continue;

        GameObject* base = world.create("Stand " + names[static_cast<std::size_t>(i)]);
        base->transform().setPosition(Vec3(x, y - 2.2f, 0.0f));
        base->transform().setRotation(euler(kTiltDeg, 0.0f, 0.0f));
        auto* standRenderer = base->addComponent<MeshRenderer>();
        standRenderer->mesh = standMesh;
        standRenderer->sharedMaterial = material;

        GameObject* turn = world.createChild(*base, "Turntable");
        auto* spin = turn->addComponent<GalleryTurntable>();
        spin->startAngle = 150.0f + 37.0f * static_cast<float>(i);

        // Half the diagonal of the bounding box, so the model stays inside its sphere at any
        // angle. The lower limit avoids dividing by zero for a mesh without extent.
        const float radius = std::max(glm::length(mesh->bounds.extents), 0.01f);
        const float s = kModelRadius / radius;
        GameObject* model = world.createChild(*turn, names[static_cast<std::size_t>(i)]);
        model->transform().setLocalScale(Vec3(s));
        // Centred over the stand, resting a little above it.
        const Vec3 c = mesh->bounds.center;
        // The centre is multiplied by `s` because this offset applies outside the model's own
        // scale. It brings the middle of the box onto the turntable's axis, so the model spins in
        // place.
        model->transform().setLocalPosition(Vec3(-c.x * s, kModelRadius * 0.55f - c.y * s, -c.z * s));
        auto* r = model->addComponent<MeshRenderer>();
        r->mesh = mesh;
        r->sharedMaterial = material;

        // Interface coordinates grow downwards, so the world height is negated.
        label(world, "Label " + names[static_cast<std::size_t>(i)], names[static_cast<std::size_t>(i)],
              Vec2(x * pixelsPerUnit, -(y - 3.9f) * pixelsPerUnit), Vec2(kCell * 1.3f * pixelsPerUnit, 22.0f), 15.0f);
    }

    label(world, "Gallery title", "skyrain models (" + std::to_string(n) + ")",
          Vec2(0.0f, -(static_cast<float>(rows) * kCell * 0.5f + yShift + 1.2f) * pixelsPerUnit), Vec2(900.0f, 44.0f),
          30.0f);
}

void buildGallery(World& world) { buildGallery(world, ModelLibrary::shared()); }

}  // namespace sr::scenes
