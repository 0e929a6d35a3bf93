// Buildings, vehicles, launchers and scenery. Enemy structures wear drab military colours
// with red markings; the friendly command post is white and blue so the player can tell at
// a glance what to protect.
#include <cmath>

#include "content/ModelParts.h"

namespace sr::content::models {

namespace {

// Builds the ground objects one mesh at a time, each from simple solids in code rather than from
// loaded art. A builder function makes its own local MeshBuilder, sets a colour, adds the shapes
// that wear it, and ends by building a named mesh. Order matters inside a function: a colour
// applies to the shapes added after it, and a scope moves or turns the shapes added while its
// returned object is alive. Along with the mesh goes a list of named mount points, empty except
// for the two carriers of the separate anti-aircraft launcher. Apart from the shared colours,
// nothing is kept between calls.
const Vec4 kConcrete = rgb(150, 148, 136);
const Vec4 kDarkConcrete = rgb(104, 104, 96);
const Vec4 kSlit = rgb(28, 28, 30);
const Vec4 kEnemyRed = rgb(196, 44, 38);
const Vec4 kOlive = rgb(92, 100, 58);
const Vec4 kDarkOlive = rgb(64, 70, 44);
const Vec4 kMetal = rgb(120, 122, 128);
const Vec4 kWindow = rgb(40, 48, 60);
const Vec4 kBark = rgb(104, 72, 46);

// Buildings are placed a few units above their pad; the plinth fills the gap to the ground.
void foundation(MeshBuilder& b, const Vec2& size) {
    b.color(kDarkConcrete);
    // The box is given by centre and full size, so it runs from y = -4 up to y = 0, where the
    // walls begin. Callers usually pass a plan one unit larger than the walls, such as 17 for the
    // bunker's 16, which leaves a half-unit ledge all round.
    b.box({0.0f, -2.0f, 0.0f}, {size.x, 4.0f, size.y});
}

// A marking that shows the building is a target: a red diamond panel facing +z.
void enemyMark(MeshBuilder& b, const Vec3& at, float size) {
    // The colour stays red after the return, so a caller that adds more shapes must set its own.
    b.color(kEnemyRed);
    // Turning a square by 45 degrees makes the diamond, so it is wider than size: 1.6 gives about
    // 2.26 from corner to corner. The panel is only 0.12 thick, so the caller must place it
    // slightly in front of the wall or it sinks in.
    auto s = b.scope(MeshBuilder::at(at, {0.0f, 0.0f, 45.0f}));
    b.box({}, {size, size, 0.12f});
}

void track(MeshBuilder& b, float x, float length, float height, float width) {
    // x is the centre line of the track and its sign also picks the outer side. The bottom lies at
    // y = -1, the level the wheeled vehicles stand on too.
    b.color(rgb(46, 46, 44));
    // Corners go in a fixed order: x changes fastest, then y, then z, starting at the low corner
    // of each. The lower edge is 0.4 shorter at both ends, which gives the slanted front and rear;
    // a length of 6.8 touches the ground over 6.0.
    b.hexahedron({Vec3(x - width / 2, -1.0f, -length / 2 + 0.4f), Vec3(x + width / 2, -1.0f, -length / 2 + 0.4f),
                  Vec3(x - width / 2, -1.0f + height, -length / 2), Vec3(x + width / 2, -1.0f + height, -length / 2),
                  Vec3(x - width / 2, -1.0f, length / 2 - 0.4f), Vec3(x + width / 2, -1.0f, length / 2 - 0.4f),
                  Vec3(x - width / 2, -1.0f + height, length / 2), Vec3(x + width / 2, -1.0f + height, length / 2)});
    b.color(rgb(90, 90, 84));
    const int wheels = 4;
    for (int i = 0; i < wheels; ++i) {
        // Spreads the wheels evenly between points 0.9 in from each end. For length 6.8 they sit
        // at -2.5, -0.83, 0.83 and 2.5. Dividing by wheels - 1 means the count must stay above
        // one.
        const float z = -length / 2 + 0.9f + (length - 1.8f) * static_cast<float>(i) / (wheels - 1);
        const float side = x > 0.0f ? 1.0f : -1.0f;
        // The right-hand factor acts first: the cylinder is laid on its side, then moved to the
        // track's outer face. Swapping the two would turn the offset as well.
        auto s = b.scope(MeshBuilder::at({x + side * (width / 2), -1.0f + height * 0.42f, z}) *
                         MeshBuilder::yToX());
        // The disc is centred on the face, so half of its 0.1 thickness is buried and 0.05 shows.
        b.cylinder({0.0f, -0.05f, 0.0f}, height * 0.3f, 0.1f, 8);
    }
}

}  // namespace

// ---- buildings -----------------------------------------------------------------------

Model bunker() {
    MeshBuilder b;
    foundation(b, {17.0f, 17.0f});
    b.color(kConcrete);
    // Tapered boxes are placed by their base, not their centre. This one ends at 4.5 with a 12 by
    // 12 top, exactly the base of the next tier, so a change to either must be carried to the
    // other.
    b.taperedBox({0.0f, 0.0f, 0.0f}, Vec2(16.0f, 16.0f), Vec2(12.0f, 12.0f), 4.5f);
    b.color(rgb(128, 126, 114));
    b.taperedBox({0.0f, 4.5f, 0.0f}, Vec2(12.0f, 12.0f), Vec2(8.5f, 8.5f), 1.4f);
    // Firing slits on every side.
    b.color(kSlit);
    for (int k = 0; k < 4; ++k) {
        // The scope is opened inside the loop, so it ends with each pass and the next turn starts
        // again from zero. One slit serves all four sides because the plan is square.
        auto s = b.scope(MeshBuilder::at({}, {0.0f, 90.0f * static_cast<float>(k), 0.0f}));
        b.box({0.0f, 3.0f, 7.05f}, {6.0f, 0.7f, 0.5f});
    }
    b.color(kMetal);
    // Both roof fittings start at 5.9, the top of the upper tier (4.5 + 1.4).
    b.cylinder({3.0f, 5.9f, 2.0f}, 0.4f, 1.6f, 6);
    b.cylinder({-2.5f, 5.9f, -2.5f}, 0.5f, 1.0f, 6);
    enemyMark(b, {0.0f, 5.25f, 4.85f}, 1.2f);
    return {b.build("building_bunker"), {}};
}

Model factory() {
    MeshBuilder b;
    foundation(b, {23.0f, 15.0f});
    const Vec4 brick = rgb(150, 82, 58);
    b.color(brick);
    b.box({0.0f, 4.0f, 0.0f}, {22.0f, 8.0f, 14.0f});
    // Saw-tooth roof, glazed side towards +z.
    for (int i = 0; i < 4; ++i) {
        // Four teeth 5.5 wide fill the 22-unit roof: the centres run -8.25, -2.75, 2.75, 8.25 and
        // the outer edges land on -11 and 11.
        const float x = -8.25f + 5.5f * static_cast<float>(i);
        b.color(rgb(120, 120, 116));
        // The quarter turn lays the wedge's 14-unit length along z to match the depth of the
        // walls. Centred at 9.5 and 3 high, it rests on the wall top at 8.
        auto s = b.scope(MeshBuilder::at({x, 9.5f, 0.0f}, {0.0f, 90.0f, 0.0f}));
        b.wedge({}, {14.0f, 3.0f, 5.5f});
    }
    b.color(kWindow);
    for (int i = 0; i < 5; ++i) {
        const float x = -8.8f + 4.4f * static_cast<float>(i);
        // The wall ends at z = 7, so the pane stands 0.12 proud of it. A pane flush with the wall
        // would share its plane and flicker.
        b.box({x, 4.6f, 7.02f}, {2.4f, 2.2f, 0.2f});
        b.box({x, 4.6f, -7.02f}, {2.4f, 2.2f, 0.2f});
    }
    b.color(rgb(84, 70, 60));
    // The door overlaps the window at x = 8.8. Its front at 7.25 lies ahead of the pane's 7.12, so
    // the door covers that corner cleanly.
    b.box({8.0f, 2.2f, 7.1f}, {4.0f, 4.4f, 0.3f});
    // Chimney with warning bands.
    for (int i = 0; i < 5; ++i) {
        b.color(i % 2 == 0 ? rgb(170, 94, 66) : rgb(232, 228, 220));
        // Each band ends at the radius where the next begins: 1.7 to 1.58, then 1.58 to 1.46, down
        // to 1.1 at the top. The taper step appears twice and must be the same in both places.
        const float r0 = 1.7f - 0.12f * static_cast<float>(i);
        b.frustum({-6.5f, 8.0f + 3.2f * static_cast<float>(i), -3.5f}, r0, r0 - 0.12f, 3.2f, 8);
    }
    b.color(kSlit);
    // Dark disc for the flue, at the stack's top of 8 + 5 * 3.2 = 24. Its radius of 1.0 leaves a
    // 0.1 rim of the chimney in view.
    b.cylinder({-6.5f, 24.0f, -3.5f}, 1.0f, 0.1f, 8);
    b.color(kMetal);
    b.cylinder({6.0f, 8.0f, -4.0f}, 1.2f, 3.0f, 8);
    enemyMark(b, {-3.0f, 6.2f, 7.1f}, 1.6f);
    return {b.build("building_factory"), {}};
}

Model radarTower() {
    MeshBuilder b;
    foundation(b, {12.0f, 12.0f});
    b.color(kDarkOlive);
    b.box({0.0f, 1.5f, 0.0f}, {11.0f, 3.0f, 11.0f});
    b.color(kMetal);
    // Four splayed legs from the hut up to the platform.
    for (int k = 0; k < 4; ++k) {
        // Bit 0 of k picks the x side and bit 1 the z side, so 0 to 3 visit the four corners once
        // each.
        const float sx = (k & 1) ? 1.0f : -1.0f;
        const float sz = (k & 2) ? 1.0f : -1.0f;
        const Vec3 bottom(sx * 4.2f, 3.0f, sz * 4.2f);
        const Vec3 top(sx * 1.6f, 15.0f, sz * 1.6f);
        const float t = 0.25f;
        // Each leg is a bar with a level 0.5 square section at both ends, leaning inwards from 4.2
        // at the hut roof to 1.6 under the platform.
        b.hexahedron({bottom + Vec3(-t, 0, -t), bottom + Vec3(t, 0, -t), top + Vec3(-t, 0, -t), top + Vec3(t, 0, -t),
                      bottom + Vec3(-t, 0, t), bottom + Vec3(t, 0, t), top + Vec3(-t, 0, t), top + Vec3(t, 0, t)});
    }
    for (float y : {7.0f, 11.0f}) {
        // Finds how far out the legs are at height y, so the braces meet them: 3.33 at y = 7 and
        // 2.47 at y = 11. The 3 and 12 are the legs' foot height and rise, and have to follow any
        // change to the legs.
        const float half = 4.2f - (4.2f - 1.6f) * (y - 3.0f) / 12.0f;
        b.box({0.0f, y, half}, {half * 2.0f, 0.25f, 0.25f});
        b.box({0.0f, y, -half}, {half * 2.0f, 0.25f, 0.25f});
        b.box({half, y, 0.0f}, {0.25f, 0.25f, half * 2.0f});
        b.box({-half, y, 0.0f}, {0.25f, 0.25f, half * 2.0f});
    }
    b.color(kDarkOlive);
    b.box({0.0f, 15.5f, 0.0f}, {5.0f, 1.0f, 5.0f});
    b.color(kEnemyRed);
    b.cylinder({0.0f, 16.0f, 0.0f}, 0.6f, 1.6f, 6);
    // Dish tilted up towards +z.
    {
        // Dish and feed rod share this scope, so they tilt as one about the point 19 units up.
        auto s = b.scope(MeshBuilder::at({0.0f, 19.0f, 0.0f}, {-60.0f, 0.0f, 0.0f}));
        b.color(rgb(214, 216, 220));
        // The profile goes up the outside to the rim at radius 4.2 and back down the inside, which
        // gives the dish real thickness and a surface on both faces.
        b.lathe({{0.4f, -0.6f}, {2.5f, 0.0f}, {4.2f, 1.0f}, {4.0f, 1.1f}, {2.4f, 0.2f}, {0.0f, -0.3f}}, 12, 0.0f,
                {}, false);
        b.color(kMetal);
        b.cylinder({0.0f, -0.3f, 0.0f}, 0.15f, 2.6f, 6);
    }
    enemyMark(b, {0.0f, 1.8f, 5.55f}, 1.3f);
    return {b.build("building_radar"), {}};
}

Model hangar() {
    MeshBuilder b;
    foundation(b, {25.0f, 27.0f});
    // Half-round roof extruded along z.
    std::vector<Vec2> arch;
    const int steps = 10;
    // The loop includes the last step, giving 11 points from one foot of the arch to the other.
    // Both feet lie at y = 0, so the edge that closes the outline forms the floor.
    for (int i = 0; i <= steps; ++i) {
        const float a = 3.14159265f * static_cast<float>(i) / steps;
        // The two radii differ: the arch is 24 wide but 10 high, a flattened half-ellipse.
        arch.push_back({12.0f * std::cos(a), 10.0f * std::sin(a)});
    }
    b.color(rgb(128, 134, 112));
    b.extrude(arch, 26.0f);
    b.color(rgb(86, 90, 78));
    b.box({0.0f, 3.6f, 13.05f}, {14.0f, 7.2f, 0.3f});
    b.color(rgb(60, 62, 56));
    // The dark strip down the middle makes the door read as two leaves; it reaches 13.35, ahead of
    // the door's 13.2.
    b.box({0.0f, 3.6f, 13.25f}, {0.25f, 7.2f, 0.2f});
    b.color(kWindow);
    for (float x : {-9.0f, 9.0f}) b.box({x, 2.0f, 13.1f}, {1.4f, 2.2f, 0.3f});
    enemyMark(b, {0.0f, 8.6f, 13.1f}, 1.5f);
    b.color(kEnemyRed);
    // Ridge stripe seen from above. It is 26.2 long against a 26-unit roof, so it shows 0.1 past
    // each end.
    b.box({0.0f, 10.0f, 0.0f}, {1.2f, 0.3f, 26.2f});
    return {b.build("building_hangar"), {}};
}

Model fuelDepot() {
    MeshBuilder b;
    foundation(b, {22.0f, 16.0f});
    b.color(kDarkConcrete);
    b.box({0.0f, 0.25f, 0.0f}, {22.0f, 0.5f, 16.0f});
    // Tank positions and radii are matched by index, so add or reorder entries in both arrays. The
    // base height of 0.5 is the top of the slab.
    const Vec3 tanks[3] = {{-6.0f, 0.5f, -2.5f}, {5.5f, 0.5f, -3.0f}, {0.0f, 0.5f, 4.0f}};
    const float radii[3] = {4.0f, 3.6f, 3.0f};
    for (int i = 0; i < 3; ++i) {
        b.color(rgb(196, 192, 176));
        const float r = radii[i];
        // All heights scale with the radius, so the tanks keep one shape. For r = 4 the wall is
        // 5.6 high, the shoulder 6.8 and the peak 7.4.
        b.lathe({{r, 0.0f}, {r, r * 1.4f}, {r * 0.8f, r * 1.7f}, {0.0f, r * 1.85f}}, 10, 0.0f, tanks[i]);
        b.color(kEnemyRed);
        // A band 0.05 outside the wall so the two surfaces don't coincide. These red bands are
        // this building's target marking, since it has no diamond panel.
        b.lathe({{r + 0.05f, r * 0.7f}, {r + 0.05f, r * 0.95f}}, 10, 0.0f, tanks[i], true);
    }
    b.color(kMetal);
    // Pipes have no end fittings, so both ends must be hidden inside tanks. This one spans x = -4
    // to 4, while the two rear tanks reach in to -2 and 1.9.
    b.box({0.0f, 1.6f, -2.7f}, {8.0f, 0.4f, 0.4f});
    // Joins the left rear tank to the front one in the same way, from z = -2.3 to 3.7.
    b.box({-2.8f, 1.6f, 0.7f}, {0.4f, 0.4f, 6.0f});
    return {b.build("building_fueldepot"), {}};
}

Model commandPost() {
    MeshBuilder b;
    foundation(b, {19.0f, 15.0f});
    const Vec4 wall = rgb(236, 238, 242);
    const Vec4 blue = rgb(40, 96, 214);
    b.color(wall);
    b.box({0.0f, 3.5f, 0.0f}, {18.0f, 7.0f, 14.0f});
    b.color(blue);
    // The roof overhangs the walls by half a unit and rises to a ridge 12 long and 1 deep at y =
    // 10.5.
    b.taperedBox({0.0f, 7.0f, 0.0f}, Vec2(19.0f, 15.0f), Vec2(12.0f, 1.0f), 3.5f);
    b.color(rgb(70, 130, 210));
    for (int i = 0; i < 4; ++i) {
        const float x = -6.0f + 4.0f * static_cast<float>(i);
        b.box({x, 4.2f, 7.02f}, {2.2f, 1.8f, 0.2f});
        b.box({x, 4.2f, -7.02f}, {2.2f, 1.8f, 0.2f});
    }
    b.color(blue);
    b.box({0.0f, 1.6f, 7.1f}, {3.0f, 3.2f, 0.3f});
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        // Starts at a quarter turn so the first tip points up, then steps 36 degrees. Even points
        // are tips at radius 3, odd ones the notches at 1.2.
        const float a = 3.14159265f * 0.5f + 3.14159265f * static_cast<float>(i) / 5.0f;
        const float r = (i % 2 == 0) ? 3.0f : 1.2f;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // White star on the roof so it also reads from above.
    b.color(wall);
    {
        // The roof climbs 3.5 over a run of 7, about 26.6 degrees, so 25 lays the star nearly
        // parallel to it. At z = 4.2 the surface is at 8.65, and a centre at 9.05 keeps the star
        // clear of it.
        auto s = b.scope(MeshBuilder::at({0.0f, 9.05f, 4.2f}, {-90.0f + 25.0f, 0.0f, 0.0f}));
        b.extrude(star, 0.2f);
    }
    // Flag pole with the same star on a blue flag, and a radio mast.
    b.color(rgb(200, 200, 204));
    b.cylinder({7.5f, 7.0f, 5.0f}, 0.18f, 9.0f, 6);
    b.color(blue);
    // The flag begins at x = 7.6, just inside the pole's edge at 7.68, so no gap shows.
    b.box({9.3f, 14.6f, 5.0f}, {3.4f, 2.2f, 0.12f});
    b.color(wall);
    {
        // Quarter scale also shrinks the extrusion: 0.8 becomes 0.2, thicker than the 0.12 flag,
        // so the star shows on both sides.
        auto s = b.scope(MeshBuilder::at({9.3f, 14.6f, 5.0f}, {}, Vec3(0.25f)));
        b.extrude(star, 0.8f);
    }
    b.color(kMetal);
    // The mast starts at 9.0, slightly inside the roof, and ends at 17, where the red ball hides
    // its tip.
    b.frustum({-6.0f, 9.0f, -3.0f}, 0.3f, 0.08f, 8.0f, 4);
    b.color(rgb(230, 60, 50));
    b.icosphere({-6.0f, 17.1f, -3.0f}, 0.3f, 0);
    return {b.build("building_command"), {}};
}

// ---- vehicles (wheels touch y = −1) ---------------------------------------------------

Model jeep() {
    MeshBuilder b;
    const Vec4 body = rgb(150, 138, 86);
    b.color(body);
    b.box({0.0f, 0.1f, 0.0f}, {2.2f, 0.9f, 4.0f});
    b.taperedBox({0.0f, 0.55f, 1.2f}, Vec2(2.0f, 1.6f), Vec2(2.0f, 1.3f), 0.2f, Vec2(0.0f, 0.1f));
    b.color(kWindow);
    {
        // The pivot sits on the body's top at 0.55 and the pane is raised by half its height, so
        // it leans back about its lower edge instead of its middle.
        auto s = b.scope(MeshBuilder::at({0.0f, 0.55f, 0.3f}, {-15.0f, 0.0f, 0.0f}));
        b.box({0.0f, 0.45f, 0.0f}, {2.0f, 0.9f, 0.08f});
    }
    b.color(rgb(70, 66, 50));
    b.box({0.0f, 0.75f, -0.8f}, {1.8f, 0.4f, 0.9f});
    for (float x : {-1.15f, 1.15f}) {
        // Axle height must equal radius minus 1 for the tyres to touch y = -1: here 0.45 - 1 =
        // -0.55.
        for (float z : {-1.3f, 1.3f}) parts::wheel(b, {x, -0.55f, z}, 0.45f, 0.35f);
    }
    // Mounted machine gun.
    b.color(rgb(50, 50, 52));
    b.cylinder({0.0f, 0.55f, -1.1f}, 0.08f, 1.0f, 4);
    b.box({0.0f, 1.6f, -0.8f}, {0.16f, 0.16f, 1.3f});
    b.color(kEnemyRed);
    b.box({0.0f, 0.56f, 1.6f}, {0.6f, 0.02f, 0.6f});
    return {b.build("vehicle_jeep"), {}};
}

Model truck() {
    MeshBuilder b;
    const Vec4 body = rgb(98, 108, 70);
    b.color(rgb(50, 50, 46));
    b.box({0.0f, -0.25f, 0.0f}, {2.2f, 0.4f, 7.0f});
    b.color(body);
    b.box({0.0f, 0.8f, 2.6f}, {2.4f, 1.8f, 1.8f});
    b.taperedBox({0.0f, 0.0f, 3.9f}, Vec2(2.2f, 0.9f), Vec2(2.0f, 0.7f), 1.0f, Vec2(0.0f, -0.05f));
    b.color(kWindow);
    b.box({0.0f, 1.2f, 3.52f}, {2.0f, 0.7f, 0.1f});
    b.color(kDarkOlive);
    b.box({0.0f, 0.3f, -1.0f}, {2.5f, 0.7f, 4.6f});
    // Canvas cover over the load bed.
    std::vector<Vec2> cover;
    for (int i = 0; i <= 6; ++i) {
        const float a = 3.14159265f * static_cast<float>(i) / 6.0f;
        // The arch springs from the bed's top at 0.65, and its 1.25 radius is half the bed's 2.5
        // width, so cover and sides line up.
        cover.push_back({1.25f * std::cos(a), 0.65f + 1.2f * std::sin(a)});
    }
    b.color(rgb(136, 130, 92));
    {
        auto s = b.scope(MeshBuilder::at({0.0f, 0.0f, -1.0f}));
        b.extrude(cover, 4.5f);
    }
    for (float x : {-1.2f, 1.2f}) {
        for (float z : {-2.6f, -1.4f, 2.6f}) parts::wheel(b, {x, -0.5f, z}, 0.5f, 0.4f);
    }
    b.color(kEnemyRed);
    b.box({0.0f, 1.71f, 2.6f}, {0.8f, 0.04f, 0.8f});
    return {b.build("vehicle_truck"), {}};
}

Model tank() {
    MeshBuilder b;
    const Vec4 body = kOlive;
    track(b, -1.55f, 6.8f, 1.2f, 0.9f);
    track(b, 1.55f, 6.8f, 1.2f, 0.9f);
    b.color(body);
    // Starts at y = 0.2, the top of the tracks (-1 + 1.2). The front upper edge is pulled back
    // from 3.0 to 2.3, which gives the sloping nose.
    b.hexahedron({Vec3(-1.9f, 0.2f, -3.2f), Vec3(1.9f, 0.2f, -3.2f), Vec3(-1.9f, 0.9f, -3.0f), Vec3(1.9f, 0.9f, -3.0f),
                  Vec3(-1.9f, 0.2f, 3.0f), Vec3(1.9f, 0.2f, 3.0f), Vec3(-1.7f, 0.9f, 2.3f), Vec3(1.7f, 0.9f, 2.3f)});
    b.color(kDarkOlive);
    // The lower hull is 2.2 wide, exactly the space between the inner faces of the tracks at -1.1
    // and 1.1.
    b.box({0.0f, -0.15f, -0.1f}, {2.2f, 0.7f, 5.6f});
    b.color(body);
    b.lathe({{1.6f, 0.0f}, {1.5f, 0.6f}, {1.1f, 1.0f}}, 8, 22.5f, {0.0f, 0.9f, -0.4f});
    b.color(rgb(72, 78, 46));
    // Each pair is a radius and a position along z from the given point. The barrel begins inside
    // the turret, and the step from 0.18 to 0.26 forms the thicker muzzle.
    parts::fuselage(b, {0.0f, 1.45f, 0.6f}, {{0.22f, 0.0f}, {0.18f, 3.6f}, {0.26f, 3.7f}, {0.26f, 4.1f}}, 6);
    b.color(kDarkOlive);
    b.cylinder({0.5f, 1.9f, -1.0f}, 0.45f, 0.35f, 8);
    b.color(kEnemyRed);
    b.box({0.0f, 0.92f, -2.2f}, {0.9f, 0.04f, 0.9f});
    return {b.build("vehicle_tank"), {}};
}

Model aaVehicle() {
    MeshBuilder b;
    const Vec4 body = rgb(110, 112, 74);
    track(b, -1.45f, 6.0f, 1.1f, 0.8f);
    track(b, 1.45f, 6.0f, 1.1f, 0.8f);
    b.color(body);
    // Sits on tracks that are 1.1 high here, so the hull starts at 0.1.
    b.hexahedron({Vec3(-1.8f, 0.1f, -2.9f), Vec3(1.8f, 0.1f, -2.9f), Vec3(-1.8f, 1.0f, -2.9f), Vec3(1.8f, 1.0f, -2.9f),
                  Vec3(-1.8f, 0.1f, 2.9f), Vec3(1.8f, 0.1f, 2.9f), Vec3(-1.6f, 1.0f, 2.2f), Vec3(1.6f, 1.0f, 2.2f)});
    b.color(kDarkOlive);
    b.box({0.0f, 1.4f, 2.0f}, {3.0f, 0.8f, 1.2f});
    b.color(kWindow);
    b.box({0.0f, 1.45f, 2.62f}, {2.4f, 0.35f, 0.05f});
    // Turntable the launcher turns on.
    b.color(kMetal);
    b.cylinder({0.0f, 1.0f, -0.8f}, 1.3f, 0.4f, 10);
    b.color(kDarkOlive);
    b.box({0.0f, 1.9f, -0.8f}, {0.7f, 1.0f, 0.7f});
    b.color(kEnemyRed);
    b.box({0.0f, 1.82f, 2.0f}, {0.7f, 0.04f, 0.7f});
    // The launcher is a separate model, so only its position is handed out. The emplacement uses
    // the same mount name, so the two must be renamed together.
    return {b.build("vehicle_aa"), {{"launcher", {0.0f, 2.6f, -0.8f}}}};
}

Model aaLauncher() {
    MeshBuilder b;
    // Pivot at the origin; the tubes point along +z, so turning the object aims them.
    b.color(kDarkOlive);
    b.box({0.0f, 0.0f, 0.0f}, {0.6f, 0.8f, 1.2f});
    b.color(kOlive);
    for (float x : {-0.95f, 0.95f}) b.box({x, 0.0f, 0.0f}, {0.22f, 1.6f, 1.8f});
    for (float x : {-1.7f, 1.7f}) {
        for (float y : {-0.45f, 0.45f}) {
            b.color(rgb(126, 132, 90));
            parts::fuselage(b, {x, y, 0.0f}, {{0.4f, -1.6f}, {0.4f, 1.6f}}, 8);
            b.color(kSlit);
            // A dark disc 0.02 ahead of the tube's end stands in for the open bore.
            parts::fuselage(b, {x, y, 0.0f}, {{0.26f, 1.6f}, {0.26f, 1.62f}}, 8);
            b.color(kEnemyRed);
            parts::fuselage(b, {x, y, 0.0f}, {{0.42f, 1.1f}, {0.42f, 1.35f}}, 8);
        }
    }
    b.color(kOlive);
    // The crossbar is 0.15 high and the gap between upper and lower tubes only 0.1, so it touches
    // all four.
    b.box({0.0f, 0.0f, 0.0f}, {3.8f, 0.15f, 0.6f});
    return {b.build("aa_launcher"), {}};
}

Model aaEmplacement() {
    MeshBuilder b;
    // Sandbag ring around a pedestal; the launcher sits on top of the pedestal.
    const int bags = 14;
    for (int layer = 0; layer < 2; ++layer) {
        for (int i = 0; i < bags; ++i) {
            // Colours alternate along a row and swap in the row above. The count of bags must stay
            // even, or two equal colours would meet where the ring closes.
            b.color((i + layer) % 2 == 0 ? rgb(168, 150, 108) : rgb(150, 134, 96));
            // Bags are about 25.7 degrees apart, and the upper row is shifted by half of that so
            // its bags cover the joints below.
            const float a = 360.0f * (static_cast<float>(i) + 0.5f * static_cast<float>(layer)) / bags;
            auto s = b.scope(MeshBuilder::at({0.0f, 0.45f + 0.8f * static_cast<float>(layer), 0.0f}, {0.0f, a, 0.0f}));
            // At radius 4.5 the spacing is about 2.02 and a bag is 2.2 wide, so neighbours overlap
            // and leave no gaps.
            b.taperedBox({0.0f, -0.45f, 4.5f}, Vec2(2.2f, 1.3f), Vec2(1.9f, 1.0f), 0.85f);
        }
    }
    b.color(kDarkConcrete);
    b.cylinder({0.0f, -1.0f, 0.0f}, 3.9f, 1.1f, 12);
    b.color(kMetal);
    b.frustum({0.0f, 0.1f, 0.0f}, 1.0f, 0.6f, 1.8f, 8);
    return {b.build("aa_base"), {{"launcher", {0.0f, 2.5f, 0.0f}}}};
}

// ---- scenery (stands on y = 0) ---------------------------------------------------------

Model pineTree() {
    MeshBuilder b;
    b.color(kBark);
    // The trunk goes 1.5 below y = 0, so it still meets the ground on a slope.
    b.frustum({0.0f, -1.5f, 0.0f}, 0.55f, 0.35f, 4.5f, 6);
    const Vec4 greens[3] = {rgb(34, 96, 56), rgb(42, 112, 62), rgb(52, 128, 70)};
    for (int i = 0; i < 3; ++i) {
        b.color(greens[i]);
        const float y = 2.2f + 2.6f * static_cast<float>(i);
        const float r = 3.4f - 0.85f * static_cast<float>(i);
        // Each cone starts below the tip of the last: bases at 2.2, 4.8 and 7.4, tips at 6.4, 8.6
        // and 10.8. The 13-degree twist keeps the seven-sided edges from lining up.
        b.lathe({{r, 0.0f}, {0.0f, 4.2f - 0.4f * static_cast<float>(i)}}, 7, 13.0f * i, {0.0f, y, 0.0f});
    }
    return {b.build("tree_pine"), {}};
}

Model roundTree() {
    MeshBuilder b;
    b.color(kBark);
    b.frustum({0.0f, -1.5f, 0.0f}, 0.6f, 0.4f, 6.0f, 6);
    // A branch from the trunk that ends inside the second ball of leaves, so that ball doesn't
    // seem to float.
    b.box({0.9f, 4.2f, 0.0f}, {1.8f, 0.3f, 0.3f});
    b.color(rgb(86, 152, 62));
    b.icosphere({0.0f, 7.0f, 0.0f}, 3.6f, 1, 0.12f, 7);
    b.color(rgb(104, 168, 70));
    b.icosphere({2.0f, 5.6f, 0.6f}, 2.2f, 1, 0.15f, 8);
    b.color(rgb(72, 138, 56));
    b.icosphere({-1.4f, 5.8f, -1.5f}, 2.0f, 1, 0.15f, 9);
    return {b.build("tree_round"), {}};
}

Model bush() {
    MeshBuilder b;
    b.color(rgb(70, 130, 52));
    b.icosphere({0.0f, 0.9f, 0.0f}, 1.7f, 1, 0.18f, 11);
    b.color(rgb(92, 150, 60));
    b.icosphere({1.4f, 0.6f, 0.5f}, 1.2f, 1, 0.2f, 12);
    b.color(rgb(60, 118, 48));
    b.icosphere({-1.2f, 0.5f, -0.4f}, 1.1f, 0, 0.15f, 13);
    b.color(rgb(220, 70, 80));
    // Placed about 1.77 from the main ball's centre, close to its radius of 1.7, so it sits half
    // sunk in the leaves.
    b.icosphere({0.6f, 2.3f, 0.9f}, 0.22f, 0);
    b.icosphere({-0.8f, 1.8f, 0.9f}, 0.2f, 0);
    return {b.build("bush"), {}};
}

Model rock() {
    MeshBuilder b;
    b.color(rgb(128, 124, 116));
    {
        // Uneven scaling turns the ball into a wide, low stone. At 0.8 the radius of 2 becomes
        // 1.6, so with its centre at 0.6 the stone reaches about 1 unit into the ground.
        auto s = b.scope(MeshBuilder::at({0.0f, 0.6f, 0.0f}, {0.0f, 20.0f, 0.0f}, {1.4f, 0.8f, 1.0f}));
        b.icosphere({}, 2.0f, 1, 0.22f, 21);
    }
    b.color(rgb(108, 106, 100));
    {
        auto s = b.scope(MeshBuilder::at({2.2f, 0.2f, 1.0f}, {0.0f, -30.0f, 0.0f}, {1.0f, 0.7f, 0.9f}));
        b.icosphere({}, 1.1f, 0, 0.2f, 22);
    }
    return {b.build("rock"), {}};
}

}  // namespace sr::content::models
