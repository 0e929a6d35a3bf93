/*
 * Shapes aircraft and vehicle parts out of MeshBuilder's solids. Wings and fins fill eight corners
 * in hexahedron() order, while round parts are lathed or built as cylinders along +y and turned by
 * a scoped transform. Propellers and wheels change the builder's colour and put it back before
 * returning.
 */
#include "content/ModelParts.h"

namespace sr::content::parts {

void wing(MeshBuilder& b, const Vec3& root, float span, float rootChord, float tipChord,
          float thickness, float sweep, float dihedral) {
    std::array<Vec3, 8> c;
    // Here bit 0 means tip, bit 1 top and bit 2 front, matching x, y and z in hexahedron().
    for (int i = 0; i < 8; ++i) {
        const bool tip = (i & 1) != 0;
        const bool top = (i & 2) != 0;
        const bool front = (i & 4) != 0;
        const float chord = tip ? tipChord : rootChord;
        // Tips are thinner than roots, as real wings are; it also reads better from above.
        const float t = (tip ? thickness * 0.45f : thickness) * 0.5f;
        // root.z is the middle of the chord, and a positive sweep moves the tip back towards -z.
        const float zc = root.z - (tip ? sweep : 0.0f);
        c[i] = Vec3(root.x + (tip ? span : 0.0f), root.y + (tip ? dihedral : 0.0f) + (top ? t : -t),
                    zc + (front ? chord : -chord) * 0.5f);
    }
    b.hexahedron(c);
}

void wingPair(MeshBuilder& b, const Vec3& root, float span, float rootChord, float tipChord,
              float thickness, float sweep, float dihedral) {
    wing(b, root, span, rootChord, tipChord, thickness, sweep, dihedral);
    // Mirrors across x = 0 of the current frame, not across the root: with root.x = 1 and a span
    // of 6, the wings cover 1..7 and -7..-1. The scope has to be a named variable to last until
    // the second wing is built.
    auto s = b.scope(MeshBuilder::mirrorX());
    wing(b, root, span, rootChord, tipChord, thickness, sweep, dihedral);
}

void fin(MeshBuilder& b, float x, float y, float zFront, float zBack, float height, float sweep,
         float tipChord, float thickness) {
    std::array<Vec3, 8> c;
    for (int i = 0; i < 8; ++i) {
        const bool right = (i & 1) != 0;
        const bool tip = (i & 2) != 0;
        const bool front = (i & 4) != 0;
        const float t = (tip ? thickness * 0.5f : thickness) * 0.5f;
        float z;
        if (tip) {
            // The tip's length comes from tipChord alone; zBack shapes only the root. With zFront
            // = -4, sweep 2 and tipChord 1, the tip runs from -6 to -7.
            z = front ? zFront - sweep : zFront - sweep - tipChord;
        } else {
            z = front ? zFront : zBack;
        }
        c[i] = Vec3(x + (right ? t : -t), y + (tip ? height : 0.0f), z);
    }
    b.hexahedron(c);
}

void fuselage(MeshBuilder& b, const Vec3& offset, const std::vector<Vec2>& profile, int sides) {
    auto s = b.scope(MeshBuilder::at(offset) * MeshBuilder::yToZ());
    // Half a facet of turn puts a flat face on top, where the canopy sits.
    b.lathe(profile, sides, 180.0f / static_cast<float>(sides));
}

void propeller(MeshBuilder& b, const Vec3& hub, float radius, int blades, const Vec4& spinner,
               const Vec4& blade) {
    const Vec4 keep = b.currentColor();
    {
        auto s = b.scope(MeshBuilder::at(hub) * MeshBuilder::yToZ());
        b.color(spinner);
        b.lathe({{radius * 0.2f, 0.0f}, {radius * 0.16f, radius * 0.22f}, {0.0f, radius * 0.42f}}, 8);
    }
    b.color(blade);
    for (int k = 0; k < blades; ++k) {
        // The first blade points straight up; three blades stand at 90, 210 and 330 degrees.
        const float angle = 90.0f + 360.0f * static_cast<float>(k) / static_cast<float>(blades);
        // Read from the right: the blade is pitched 25 degrees about its own length, moved
        // outwards, then turned to its angle. It spans 0.1 to 1.0 of the radius, so its inner end
        // starts within the spinner.
        auto s = b.scope(MeshBuilder::at(hub + Vec3(0.0f, 0.0f, radius * 0.1f), {0.0f, 0.0f, angle}) *
                         MeshBuilder::at(Vec3(radius * 0.55f, 0.0f, 0.0f), {25.0f, 0.0f, 0.0f}));
        b.box(Vec3(0.0f), Vec3(radius * 0.9f, radius * 0.2f, 0.07f));
    }
    b.color(keep);
}

void wheel(MeshBuilder& b, const Vec3& center, float radius, float width, int sides) {
    const Vec4 keep = b.currentColor();
    {
        // The cylinder grows from its base along +x, so starting half a width to the left centres
        // it.
        auto s = b.scope(MeshBuilder::at(center - Vec3(width * 0.5f, 0.0f, 0.0f)) * MeshBuilder::yToX());
        b.color(rgb(38, 38, 40));
        b.cylinder(Vec3(0.0f), radius, width, sides);
    }
    {
        // The hub is a tenth wider than the tyre and shows on both sides: for a width of 0.4 it
        // sticks out 0.02 at each end instead of sharing the tyre's cap plane.
        auto s = b.scope(MeshBuilder::at(center - Vec3(width * 0.55f, 0.0f, 0.0f)) * MeshBuilder::yToX());
        b.color(rgb(150, 150, 140));
        b.cylinder(Vec3(0.0f), radius * 0.45f, width * 1.1f, 6);
    }
    b.color(keep);
}

}  // namespace sr::content::parts
