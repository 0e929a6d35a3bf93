// Bombs, missiles, pickups and markers. Pickups are sized to be seen from a bomber's
// altitude and each has its own silhouette and colours, so a player tells them apart
// before reading any HUD text.
#include <cmath>

#include "content/ModelParts.h"

namespace sr::content::models {

namespace {

// Builds the meshes for things that fly, drop, float or mark a spot, using the same pattern
// throughout: colour, shapes, then a named build with no mount points. Weapons are turned profiles
// along z with fins added behind, and the pickups put an emblem inside a shared upright ring.
// Small helpers supply the fins, the ring and a little bomb that serves both as a weapon and as
// part of an emblem. The helpers work inside whatever transform the caller has open, so they can
// be scaled and tilted as a unit. The two flat quads at the end also rewrite their texture
// coordinates after the build.
constexpr float kPi = 3.14159265f;

// Four tail fins in a cross, behind z = zBack.
void crossFins(MeshBuilder& b, float zFront, float zBack, float span, float thickness) {
    for (int k = 0; k < 4; ++k) {
        // Fins stand at 45, 135, 225 and 315 degrees. The scope ends with each pass, so the turns
        // don't add up.
        auto s = b.scope(MeshBuilder::at({}, {0.0f, 0.0f, 45.0f + 90.0f * static_cast<float>(k)}));
        // Each fin starts on the axis, so its root is hidden in the body, and narrows to 30% of
        // the span at the front. zBack must be the smaller z, as the corners are listed from low z
        // to high. Thickness counts to each side: 0.03 gives a fin 0.06 thick.
        b.hexahedron({Vec3(0.0f, -thickness, zBack), Vec3(span, -thickness, zBack), Vec3(0.0f, thickness, zBack),
                      Vec3(span, thickness, zBack), Vec3(0.0f, -thickness, zFront), Vec3(span * 0.3f, -thickness, zFront),
                      Vec3(0.0f, thickness, zFront), Vec3(span * 0.3f, thickness, zFront)});
    }
}

// Every pickup floats in a thin ring of its main colour, so it reads as a collectible.
void pickupHalo(MeshBuilder& b, const Vec4& c) {
    b.color(c);
    // Turns the ring from lying flat to facing z. The scope closes on return, so the caller's
    // emblem is not turned, but the colour stays set.
    auto s = b.scope(MeshBuilder::at({}, {90.0f, 0.0f, 0.0f}));
    // The outer radius is 3.2 + 0.22 = 3.42, or 6.84 across. An emblem has to stay within about
    // 2.98 of the centre to keep clear of the ring.
    b.torus({}, 3.2f, 0.22f, 16, 4);
}

void smallBomb(MeshBuilder& b, const Vec3& at, float scale, const Vec4& body, const Vec4& fins) {
    // The scale covers the fins too, as crossFins opens its own scope inside this one. At 1.5 the
    // nose reaches 1.35 and the fins -1.575.
    auto s = b.scope(MeshBuilder::at(at, {}, Vec3(scale)));
    b.color(body);
    parts::fuselage(b, {}, {{0.15f, -0.9f}, {0.35f, -0.55f}, {0.36f, 0.35f}, {0.22f, 0.75f}, {0.0f, 0.9f}}, 6);
    b.color(fins);
    crossFins(b, -0.5f, -1.05f, 0.42f, 0.03f);
}

}  // namespace

// ---- weapons (nose along +z) -----------------------------------------------------------

Model bomb() {
    MeshBuilder b;
    b.color(rgb(70, 80, 60));
    // Profiles run from tail to nose with z rising, and the last radius of 0 closes the point.
    parts::fuselage(b, {}, {{0.12f, -1.0f}, {0.3f, -0.6f}, {0.36f, 0.2f}, {0.3f, 0.65f}, {0.14f, 0.95f},
                            {0.0f, 1.0f}},
                    8);
    b.color(rgb(230, 196, 60));
    // The band follows the body's taper about 0.02 outside it; the body is about 0.35 at z = 0.3
    // and 0.33 at 0.45.
    parts::fuselage(b, {}, {{0.37f, 0.3f}, {0.35f, 0.45f}}, 8);
    b.color(rgb(56, 62, 48));
    // At the front the fins reach only 0.15 from the axis, inside a body of about 0.3, so they
    // seem to grow out of the hull.
    crossFins(b, -0.55f, -1.15f, 0.5f, 0.03f);
    return {b.build("bomb"), {}};
}

Model nuclearBomb() {
    MeshBuilder b;
    b.color(rgb(232, 200, 44));
    parts::fuselage(b, {}, {{0.3f, -1.4f}, {0.7f, -0.9f}, {0.85f, 0.0f}, {0.75f, 0.8f}, {0.4f, 1.3f},
                            {0.0f, 1.45f}},
                    10);
    b.color(rgb(30, 30, 32));
    parts::fuselage(b, {}, {{0.86f, -0.2f}, {0.85f, 0.15f}}, 10);
    parts::fuselage(b, {}, {{0.78f, 0.62f}, {0.72f, 0.85f}}, 10);
    // Box tail, as on the early heavy bombs.
    b.color(rgb(60, 60, 62));
    for (int k = 0; k < 4; ++k) {
        auto s = b.scope(MeshBuilder::at({}, {0.0f, 0.0f, 90.0f * static_cast<float>(k)}));
        // Each plate is 1.5 wide and 0.75 from the axis, so four quarter turns close into a square
        // tube.
        b.box({0.0f, 0.75f, -1.7f}, {1.5f, 0.05f, 0.7f});
    }
    // Two crossed plates tie the tube to the bomb. They run from z = -1.8 to -1.3 and so overlap
    // the hull, which ends at -1.4.
    b.box({0.0f, 0.0f, -1.55f}, {0.06f, 1.5f, 0.5f});
    b.box({0.0f, 0.0f, -1.55f}, {1.5f, 0.06f, 0.5f});
    return {b.build("bomb_nuclear"), {}};
}

Model splitBomb() {
    MeshBuilder b;
    b.color(rgb(150, 156, 162));
    parts::fuselage(b, {}, {{0.2f, -1.3f}, {0.5f, -0.9f}, {0.5f, 0.9f}, {0.3f, 1.25f}, {0.0f, 1.35f}}, 8);
    b.color(rgb(240, 130, 30));
    // The bands have one constant radius, which fits only the straight part of the body between z
    // = -0.9 and 0.9. The last one ends at 0.87.
    for (float z : {-0.45f, 0.15f, 0.75f}) parts::fuselage(b, {}, {{0.52f, z}, {0.52f, z + 0.12f}}, 8);
    b.color(rgb(80, 84, 90));
    crossFins(b, -0.8f, -1.45f, 0.65f, 0.035f);
    return {b.build("bomb_split"), {}};
}

Model bomblet() {
    MeshBuilder b;
    smallBomb(b, {}, 0.6f, rgb(200, 90, 30), rgb(70, 60, 50));
    return {b.build("bomblet"), {}};
}

Model missile() {
    MeshBuilder b;
    b.color(rgb(232, 232, 226));
    parts::fuselage(b, {}, {{0.16f, -1.5f}, {0.18f, -1.3f}, {0.18f, 1.0f}}, 8);
    b.color(rgb(210, 44, 36));
    // The nose starts at the radius and z where the white body stops, so the two pieces meet
    // without a step.
    parts::fuselage(b, {}, {{0.18f, 1.0f}, {0.12f, 1.35f}, {0.0f, 1.55f}}, 8);
    b.color(rgb(50, 50, 54));
    parts::fuselage(b, {}, {{0.1f, -1.6f}, {0.15f, -1.5f}}, 8);
    b.color(rgb(196, 48, 40));
    crossFins(b, -1.0f, -1.5f, 0.45f, 0.02f);
    b.color(rgb(200, 200, 196));
    for (int k = 0; k < 4; ++k) {
        auto s = b.scope(MeshBuilder::at({}, {0.0f, 0.0f, 45.0f + 90.0f * static_cast<float>(k)}));
        // Small forward fins in line with the tail fins. They start at 0.15 from the axis, just
        // inside the 0.18 body, so no gap shows.
        b.box({0.25f, 0.0f, 0.35f}, {0.2f, 0.03f, 0.3f});
    }
    return {b.build("missile"), {}};
}

Model bullet() {
    MeshBuilder b;
    b.color(rgb(255, 214, 90));
    parts::fuselage(b, {}, {{0.06f, -0.5f}, {0.12f, -0.3f}, {0.12f, 0.2f}, {0.0f, 0.45f}}, 6);
    return {b.build("bullet"), {}};
}

Model flare() {
    MeshBuilder b;
    b.color(rgb(255, 170, 60));
    b.icosphere({}, 0.45f, 1);
    b.color(rgb(255, 240, 200));
    b.icosphere({}, 0.25f, 0);
    return {b.build("flare"), {}};
}

// ---- pickups (centred on the origin, about 7 units across) --------------------------

Model pickupElectric() {
    MeshBuilder b;
    pickupHalo(b, rgb(70, 210, 255));
    b.color(rgb(255, 226, 40));
    // The bolt's farthest points lie about 2.67 from the centre, which keeps it inside the ring.
    b.extrude({{0.6f, 2.6f}, {-1.4f, -0.2f}, {-0.1f, -0.2f}, {-0.7f, -2.6f}, {1.5f, 0.5f}, {0.2f, 0.5f}}, 0.7f);
    return {b.build("pickup_electric"), {}};
}

Model pickupForceField() {
    MeshBuilder b;
    pickupHalo(b, rgb(70, 140, 255));
    b.color(rgb(110, 170, 255));
    b.icosphere({}, 2.3f, 1);
    b.color(rgb(240, 246, 255));
    // Shield emblem on both faces.
    for (float z : {2.05f, -2.05f}) {
        // The emblem is only moved, not turned, for the back: its outline is the same left and
        // right, so it reads correctly from either side.
        auto s = b.scope(MeshBuilder::at({0.0f, 0.0f, z}));
        b.extrude({{-1.1f, 1.1f}, {1.1f, 1.1f}, {1.0f, -0.2f}, {0.0f, -1.3f}, {-1.0f, -0.2f}}, 0.5f);
    }
    return {b.build("pickup_forcefield"), {}};
}

Model pickupSpeed() {
    MeshBuilder b;
    pickupHalo(b, rgb(60, 220, 90));
    const std::vector<Vec2> chevron = {{-1.6f, -1.2f}, {-0.6f, -1.2f}, {0.8f, 0.2f}, {-0.6f, 1.6f},
                                       {-1.6f, 1.6f}, {-0.2f, 0.2f}};
    for (int i = 0; i < 2; ++i) {
        b.color(i == 0 ? rgb(60, 220, 90) : rgb(235, 255, 235));
        // Chevrons point up, the way the boost pushes.
        auto s = b.scope(MeshBuilder::at({0.0f, -0.9f + 1.5f * static_cast<float>(i), 0.0f}, {0.0f, 0.0f, 90.0f}));
        b.extrude(chevron, 0.6f);
    }
    return {b.build("pickup_speed"), {}};
}

Model pickupNuclearBomb() {
    MeshBuilder b;
    pickupHalo(b, rgb(240, 210, 30));
    b.color(rgb(30, 30, 32));
    b.cylinder({0.0f, 0.0f, -0.3f}, 0.5f, 0.6f, 8);
    {
        // Turns the upright cylinder so that the disc's flat sides face z.
        auto s = b.scope(MeshBuilder::at({}, {90.0f, 0.0f, 0.0f}));
        b.color(rgb(240, 210, 30));
        b.cylinder({0.0f, -0.25f, 0.0f}, 2.5f, 0.5f, 16);
        b.color(rgb(30, 30, 32));
        for (int k = 0; k < 3; ++k) {
            // Radiation trefoil: three blades around a hub.
            std::vector<Vec2> blade;
            // Blade centres lie at 90, 210 and 330 degrees. The 0.52 radians to each side is about
            // 30 degrees, so blades and gaps are equally wide.
            const float a0 = kPi / 2.0f + 2.0f * kPi * static_cast<float>(k) / 3.0f;
            blade.push_back({0.55f * std::cos(a0 - 0.52f), 0.55f * std::sin(a0 - 0.52f)});
            // Five points trace the outer arc, and with one inner point at each end the blade has
            // seven corners.
            for (int i = 0; i <= 4; ++i) {
                const float a = a0 - 0.52f + 1.04f * static_cast<float>(i) / 4.0f;
                blade.push_back({2.1f * std::cos(a), 2.1f * std::sin(a)});
            }
            blade.push_back({0.55f * std::cos(a0 + 0.52f), 0.55f * std::sin(a0 + 0.52f)});
            // Undoes the quarter turn of the enclosing scope, because an extrusion already faces
            // z. Without it the blades would lie edge-on to the disc.
            auto t = b.scope(MeshBuilder::at({0.0f, 0.0f, 0.0f}, {-90.0f, 0.0f, 0.0f}));
            // At 0.6 the blades are thicker than the 0.5 disc, so they stand 0.05 out on both
            // faces.
            b.extrude(blade, 0.6f);
        }
    }
    return {b.build("pickup_nuclearbomb"), {}};
}

Model pickupSplitBomb() {
    MeshBuilder b;
    pickupHalo(b, rgb(255, 140, 30));
    // Three bombs spreading apart, noses down.
    const Vec3 at[3] = {{0.0f, 0.4f, 0.0f}, {-1.4f, -0.6f, 0.0f}, {1.4f, -0.6f, 0.0f}};
    const float tilt[3] = {0.0f, -25.0f, 25.0f};
    for (int i = 0; i < 3; ++i) {
        // The right-hand turn acts first and points the nose down; the tilt then swings it
        // sideways. The left bomb gets -25 degrees and the right one 25, so both noses lean
        // outwards.
        auto s = b.scope(MeshBuilder::at(at[i], {0.0f, 0.0f, tilt[i]}) * MeshBuilder::at({}, {90.0f, 0.0f, 0.0f}));
        smallBomb(b, {}, 1.5f, rgb(255, 140, 30), rgb(90, 90, 96));
    }
    return {b.build("pickup_splitbomb"), {}};
}

Model pickupFlares() {
    MeshBuilder b;
    pickupHalo(b, rgb(235, 60, 70));
    // A fan of three flare trails with bright stars at their ends.
    for (int i = 0; i < 3; ++i) {
        const float a = -35.0f + 35.0f * static_cast<float>(i);
        // Moving the origin to the foot of the fan makes all three trails turn about one shared
        // point.
        auto s = b.scope(MeshBuilder::at({0.0f, -1.6f, 0.0f}, {0.0f, 0.0f, a}));
        b.color(rgb(235, 60, 70));
        b.frustum({}, 0.12f, 0.32f, 2.6f, 6);
        b.color(rgb(255, 200, 80));
        // The star's centre is 3.0 along the trail and its radius 0.6, so it swallows the trail's
        // end at 2.6.
        b.icosphere({0.0f, 3.0f, 0.0f}, 0.6f, 0);
    }
    return {b.build("pickup_flares"), {}};
}

Model pickupHealth() {
    MeshBuilder b;
    pickupHalo(b, rgb(245, 245, 245));
    b.color(rgb(245, 245, 245));
    b.box({}, {3.8f, 3.8f, 1.0f});
    b.color(rgb(220, 30, 40));
    // The cross is 1.3 thick against the box's 1.0, so it stands 0.15 proud on both faces.
    b.extrude({{-0.5f, -1.5f}, {0.5f, -1.5f}, {0.5f, -0.5f}, {1.5f, -0.5f}, {1.5f, 0.5f}, {0.5f, 0.5f},
               {0.5f, 1.5f}, {-0.5f, 1.5f}, {-0.5f, 0.5f}, {-1.5f, 0.5f}, {-1.5f, -0.5f}, {-0.5f, -0.5f}},
              1.3f);
    return {b.build("pickup_health"), {}};
}

// ---- markers and helpers -------------------------------------------------------------------

Model flyingRing() {
    MeshBuilder b;
    // Stands upright facing +z: the aircraft flies through it along its axis.
    auto s = b.scope(MeshBuilder::at({}, {90.0f, 0.0f, 0.0f}));
    b.color(rgb(255, 200, 40));
    b.torus({}, 12.0f, 1.1f, 24, 6);
    b.color(rgb(255, 120, 30));
    for (int k = 0; k < 8; ++k) {
        auto t = b.scope(MeshBuilder::at({}, {0.0f, 45.0f * static_cast<float>(k), 0.0f}));
        // The blocks are centred in the tube but wider than it, so they show as bands. They reach
        // in only to 11.4, so the free opening is still set by the tube at 10.9.
        b.box({12.0f, 0.0f, 0.0f}, {1.2f, 2.6f, 2.6f});
    }
    return {b.build("ring"), {}};
}

Model targetMarker() {
    MeshBuilder b;
    // Flat on the ground, seen from above: ring, four ticks and a centre dot.
    const Vec4 red = rgb(240, 60, 40);
    b.color(red);
    // The first point is repeated at the end to close the rectangular section, so the ring gets
    // its inner wall as well.
    b.lathe({{4.0f, 0.0f}, {5.0f, 0.0f}, {5.0f, 0.25f}, {4.0f, 0.25f}, {4.0f, 0.0f}}, 32, 0.0f, {}, false);
    for (int k = 0; k < 4; ++k) {
        auto s = b.scope(MeshBuilder::at({}, {0.0f, 90.0f * static_cast<float>(k), 0.0f}));
        // Ticks run from 3 to 6 units out and so cross the ring, which covers 4 to 5.
        b.box({0.0f, 0.125f, 4.5f}, {0.5f, 0.25f, 3.0f});
    }
    b.color(rgb(255, 235, 200));
    b.cylinder({}, 0.6f, 0.3f, 12);
    return {b.build("target_marker"), {}};
}

Model healthBarQuad() {
    MeshBuilder b;
    b.color(Vec4(1.0f));
    // Unit quad in the xy plane, seen from both sides; the bar scales it along x.
    b.quad({-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f});
    // The same corners in the opposite order, so this face looks towards -z.
    b.quad({-0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f});
    auto mesh = b.build("healthbar_quad");
    // Texture space matches the quad, so a bar texture fills it exactly.
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        // Shifts positions of -0.5 to 0.5 into 0 to 1, and relies on uvs having an entry for each
        // vertex. The back face uses the same x, so a texture appears mirrored from behind.
        mesh->uvs[i] = Vec2(mesh->vertices[i].x + 0.5f, mesh->vertices[i].y + 0.5f);
    }
    return {mesh, {}};
}

Model waterPlane() {
    MeshBuilder b;
    b.color(Vec4(1.0f));
    // A flat unit square whose corner order faces it upwards; there is no second face for a view
    // from below.
    b.quad({-0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, -0.5f});
    auto mesh = b.build("water_plane");
    for (std::size_t i = 0; i < mesh->vertices.size(); ++i) {
        // Uses x and z because the plane is flat in y: corner (-0.5, -0.5) maps to (0, 0) and
        // (0.5, 0.5) to (1, 1).
        mesh->uvs[i] = Vec2(mesh->vertices[i].x + 0.5f, mesh->vertices[i].z + 0.5f);
    }
    return {mesh, {}};
}

}  // namespace sr::content::models
