// Player bombers and enemy fighters. Every aircraft points its nose along +z with its
// centre of mass near the origin, so the flight code can treat them alike.
#include <cmath>

#include "content/ModelParts.h"

namespace sr::content::models {

namespace {

using parts::fin;
using parts::fuselage;
using parts::propeller;
using parts::wingPair;

// Paints shared by several aircraft: the light glass goes on the player bombers' canopies and
// glazed noses, the dark one on the remaining canopies and on the heavy bomber's two domes.
const Vec4 kGlass = rgb(92, 170, 228);
const Vec4 kDarkGlass = rgb(40, 70, 110);
const Vec4 kTyre = rgb(38, 38, 40);
const Vec4 kMetal = rgb(120, 122, 128);

// A canopy: a box tapering to a narrower, shorter top.
void canopy(MeshBuilder& b, const Vec3& base, float width, float length, float height) {
    // The top is shifted back by 8% of the length, so the windscreen rakes more than the rear.
    // With length 1.9 the top is 1.14 long and moves back 0.15: the front edge leans in by about
    // 0.53 and the rear edge by about 0.23.
    b.color(kGlass);
    b.taperedBox(base, Vec2(width, length), Vec2(width * 0.55f, length * 0.6f), height,
                 Vec2(0.0f, -length * 0.08f));
}

// Engine nacelle along z with a propeller in front.
void nacelle(MeshBuilder& b, const Vec3& at, float length, float radius, const Vec4& body,
             const Vec4& cowl, float propRadius, int blades) {
    // Rings are {radius, z} pairs relative to `at`, listed from tail to nose. Body and cowl meet
    // at z = 0.25 × length, where the cowl is 4% wider and leaves a small lip. With length 3.4 the
    // tail is at −1.87, the seam at 0.85 and the front at 1.7, which is also where the propeller
    // sits.
    b.color(body);
    fuselage(b, at, {{radius * 0.25f, -length * 0.55f}, {radius * 0.8f, -length * 0.2f},
                     {radius, length * 0.25f}},
             8);
    b.color(cowl);
    fuselage(b, at, {{radius * 1.04f, length * 0.25f}, {radius * 1.02f, length * 0.45f},
                     {radius * 0.8f, length * 0.5f}},
             8);
    propeller(b, at + Vec3(0.0f, 0.0f, length * 0.5f), propRadius, blades, rgb(200, 60, 40),
              rgb(50, 50, 52));
}

// A fixed bomb that is part of the mesh, with a blunt tail at 0.3 × radius and a nose closed to a
// point by the zero-radius ring. It is decoration: being baked in, it stays on the aircraft
// whatever is dropped.
void bombUnder(MeshBuilder& b, const Vec3& at, float length, float radius) {
    b.color(rgb(60, 66, 56));
    fuselage(b, at, {{radius * 0.3f, -length * 0.5f}, {radius, -length * 0.2f}, {radius, length * 0.25f},
                     {0.0f, length * 0.5f}},
             6);
}

// `tipX` is the positive, right-hand distance and is mirrored for the left tip. These three
// sockets come first in each model's list; engine sockets, where there are any, are appended after
// them. Keep the values in step with the main wing when its shape changes.
std::vector<Socket> commonSockets(float tipX, float tipY, float tipZ, const Vec3& bay) {
    return {{"bombBay", bay}, {"wingTipLeft", {-tipX, tipY, tipZ}}, {"wingTipRight", {tipX, tipY, tipZ}}};
}

}  // namespace

// The single-engined model, with one engine socket just behind its propeller (3.6 against 3.8).
Model lightBomber() {
    MeshBuilder b;
    const Vec4 body = rgb(236, 176, 52);
    const Vec4 stripe = rgb(245, 245, 240);
    // The colour is builder state and applies to the parts added after it, so each `color` call
    // has to come before its shapes. Moving a part to another place in the function can repaint
    // it.
    b.color(body);
    fuselage(b, {}, {{0.12f, -4.4f}, {0.42f, -3.2f}, {0.72f, -1.2f}, {0.8f, 1.2f}, {0.74f, 2.8f}}, 8);
    b.color(rgb(60, 60, 64));
    fuselage(b, {}, {{0.8f, 2.8f}, {0.8f, 3.55f}, {0.55f, 3.8f}}, 8);
    propeller(b, {0.0f, 0.0f, 3.8f}, 1.5f, 2, rgb(210, 50, 40), rgb(45, 45, 48));
    b.color(stripe);
    // The band is wider than the hull beneath it, so it shows as a raised ring instead of sharing
    // a surface. At z = −1.9 the hull tapers to about 0.62 while the band is 0.75.
    fuselage(b, {}, {{0.75f, -1.9f}, {0.77f, -1.4f}}, 8);
    b.color(body);
    // The last two arguments are how far the tip lies behind and above the root. The tip ends at x
    // = 0.45 + 5.1 = 5.55, y = −0.4 + 0.35 = −0.05 and z = 0.6 − 0.3 = 0.3, which the wing tip
    // sockets below round to 5.5, 0 and 0.3.
    wingPair(b, {0.45f, -0.4f, 0.6f}, 5.1f, 2.1f, 1.1f, 0.3f, 0.3f, 0.35f);
    b.color(stripe);
    // The stripe is a short wing section laid along the main one, so its sweep and rise are the
    // wing's scaled to its span: 0.3 / 5.1 gives 0.06 and 0.35 / 5.1 gives 0.07 for one unit.
    // Change the wing and these must follow.
    wingPair(b, {4.2f, -0.4f + 0.29f, 0.37f}, 1.0f, 1.27f, 1.12f, 0.16f, 0.06f, 0.07f);
    b.color(body);
    wingPair(b, {0.1f, 0.1f, -3.7f}, 1.9f, 1.1f, 0.6f, 0.14f, 0.2f, 0.0f);
    b.color(rgb(210, 60, 45));
    fin(b, 0.0f, 0.3f, -2.9f, -4.4f, 1.5f, 1.0f, 0.6f, 0.14f);
    // The canopy's base at 0.66 lies inside the hull, whose radius is about 0.8 here, so no gap
    // shows along the curved top.
    canopy(b, {0.0f, 0.66f, 0.4f}, 0.95f, 1.9f, 0.55f);
    // Fixed undercarriage: a light aircraft keeps its wheels down.
    b.color(kMetal);
    for (float x : {-1.3f, 1.3f}) {
        // The strut rises from −1.15 by 0.8 to −0.35, just reaching the wing, which is at about
        // −0.34 at x = 1.3.
        b.taperedBox({x, -1.15f, 1.0f}, Vec2(0.12f, 0.3f), Vec2(0.14f, 0.5f), 0.8f);
        parts::wheel(b, {x, -1.2f, 1.0f}, 0.32f, 0.2f);
    }
    bombUnder(b, {-2.3f, -0.85f, 0.5f}, 1.5f, 0.22f);
    bombUnder(b, {2.3f, -0.85f, 0.5f}, 1.5f, 0.22f);
    Model m{b.build("plane_light"), commonSockets(5.5f, 0.0f, 0.3f, {0.0f, -1.1f, 0.3f})};
    m.sockets.push_back({"engine", {0.0f, 0.0f, 3.6f}});
    return m;
}

Model twinBomber() {
    MeshBuilder b;
    const Vec4 body = rgb(104, 122, 70);
    const Vec4 belly = rgb(170, 178, 160);
    b.color(body);
    fuselage(b, {}, {{0.15f, -5.0f}, {0.5f, -4.0f}, {0.88f, -2.0f}, {0.98f, 0.2f}, {0.92f, 2.6f},
                     {0.72f, 3.9f}, {0.52f, 4.5f}},
             8);
    b.color(kGlass);
    // The glazed nose starts with the hull's last ring (radius 0.52 at 4.5), so the outline runs
    // on unbroken and only the colour changes. The final zero radius closes it to a point.
    fuselage(b, {}, {{0.52f, 4.5f}, {0.36f, 4.95f}, {0.0f, 5.15f}}, 8);
    b.color(belly);
    b.box({0.0f, -0.92f, 0.2f}, {0.9f, 0.16f, 3.2f});
    b.color(body);
    wingPair(b, {0.7f, 0.0f, 0.5f}, 6.4f, 2.7f, 1.2f, 0.32f, 0.45f, 0.3f);
    for (float x : {-2.6f, 2.6f}) {
        nacelle(b, {x, -0.05f, 0.9f}, 3.4f, 0.55f, body, rgb(60, 66, 50), 1.35f, 3);
    }
    wingPair(b, {0.15f, 0.15f, -4.4f}, 2.8f, 1.3f, 0.95f, 0.16f, 0.25f, 0.0f);
    // Twin fins at the tailplane tips.
    b.color(rgb(90, 106, 60));
    // The tailplane reaches x = 0.15 + 2.8 = 2.95, so fins at 2.9 stand just inside its tips.
    for (float x : {-2.9f, 2.9f}) {
        fin(b, x, -0.45f, -3.75f, -5.0f, 1.9f, 0.4f, 0.75f, 0.16f);
    }
    canopy(b, {0.0f, 0.78f, 2.6f}, 1.0f, 1.5f, 0.5f);
    b.color(rgb(200, 200, 60));
    b.box({0.0f, 0.93f, -1.4f}, {0.6f, 0.1f, 0.6f});
    Model m{b.build("plane_twin"), commonSockets(7.1f, 0.3f, 0.1f, {0.0f, -1.2f, 0.2f})};
    // One socket per engine under the same name, so a lookup by "engine" has to expect more than
    // one. They sit just behind the propellers, which are at 0.9 + 3.4 / 2 = 2.6.
    m.sockets.push_back({"engine", {-2.6f, 0.0f, 2.5f}});
    m.sockets.push_back({"engine", {2.6f, 0.0f, 2.5f}});
    return m;
}

Model jetBomber() {
    MeshBuilder b;
    const Vec4 body = rgb(178, 190, 202);
    const Vec4 dark = rgb(78, 84, 94);
    b.color(body);
    fuselage(b, {}, {{0.35f, -5.3f}, {0.62f, -4.4f}, {0.86f, -2.0f}, {0.86f, 2.0f}, {0.66f, 4.0f},
                     {0.32f, 5.2f}, {0.0f, 5.9f}},
             8);
    b.color(dark);
    fuselage(b, {}, {{0.25f, -5.45f}, {0.36f, -5.3f}}, 8);
    b.color(body);
    // Strongly swept, with tips drooping by 0.15: they end at x = 6.3, y = −0.4 and z = 0.4 − 3.1
    // = −2.7, exactly the wing tip sockets.
    wingPair(b, {0.6f, -0.25f, 0.4f}, 5.7f, 3.5f, 1.1f, 0.3f, 3.1f, -0.15f);
    b.color(rgb(40, 120, 200));
    wingPair(b, {5.3f, -0.34f, -2.55f}, 0.4f, 1.2f, 1.1f, 0.12f, 0.25f, -0.01f);
    // Podded engines under the wings.
    for (float x : {-2.5f, 2.5f}) {
        b.color(kMetal);
        b.box({x, -0.55f, 0.2f}, {0.16f, 0.5f, 1.6f});
        b.color(dark);
        fuselage(b, {x, -0.95f, 0.6f}, {{0.3f, -1.7f}, {0.45f, -1.2f}, {0.48f, 1.2f}, {0.42f, 1.6f}}, 8);
    }
    b.color(body);
    fin(b, 0.0f, 0.5f, -2.8f, -5.0f, 2.3f, 1.8f, 0.9f, 0.16f);
    b.color(rgb(200, 50, 45));
    // The red cap continues the main fin, whose leading edge has moved back to −2.8 − 1.8 = −4.6
    // at the top. It starts at 2.55, below the main fin's top at 2.8, so the two overlap without a
    // seam.
    fin(b, 0.0f, 2.55f, -4.6f, -5.9f, 0.25f, 0.2f, 1.1f, 0.1f);
    b.color(body);
    wingPair(b, {0.15f, 0.2f, -4.5f}, 2.4f, 1.5f, 0.6f, 0.14f, 1.1f, 0.1f);
    b.color(kDarkGlass);
    b.taperedBox({0.0f, 0.55f, 3.2f}, Vec2(0.8f, 2.2f), Vec2(0.4f, 1.2f), 0.45f, Vec2(0.0f, -0.2f));
    Model m{b.build("plane_jet"), commonSockets(6.3f, -0.4f, -2.7f, {0.0f, -1.0f, 0.0f})};
    // On the jet the engine sockets are at the back: the pods end at 0.6 − 1.7 = −1.1, and the
    // sockets lie just behind that.
    m.sockets.push_back({"engine", {-2.5f, -0.95f, -1.2f}});
    m.sockets.push_back({"engine", {2.5f, -0.95f, -1.2f}});
    return m;
}

Model heavyBomber() {
    MeshBuilder b;
    const Vec4 body = rgb(196, 200, 206);
    const Vec4 trim = rgb(52, 92, 64);
    b.color(body);
    fuselage(b, {}, {{0.2f, -6.0f}, {0.62f, -5.0f}, {1.1f, -2.5f}, {1.22f, 0.0f}, {1.16f, 3.0f},
                     {1.0f, 4.8f}, {0.72f, 5.6f}},
             8);
    b.color(kGlass);
    fuselage(b, {}, {{0.72f, 5.6f}, {0.5f, 6.1f}, {0.0f, 6.35f}}, 8);
    b.color(trim);
    fuselage(b, {}, {{1.17f, 2.2f}, {1.15f, 2.9f}}, 8);
    b.color(body);
    wingPair(b, {0.9f, 0.1f, 0.8f}, 7.7f, 3.3f, 1.4f, 0.42f, 0.6f, 0.45f);
    for (float x : {-5.0f, -2.5f, 2.5f, 5.0f}) {
        // The nacelles rise outwards with the wing, which climbs 0.45 over 7.7, about 0.06 per
        // unit. The inner pair gets y = 0.17 and the outer pair 0.32, before the 0.1 that hangs
        // them slightly lower.
        const float y = 0.02f + std::abs(x) * 0.06f;
        nacelle(b, {x, y - 0.1f, 1.3f}, 3.0f, 0.5f, body, trim, 1.2f, 3);
    }
    wingPair(b, {0.2f, 0.3f, -5.3f}, 3.3f, 1.7f, 0.95f, 0.18f, 0.35f, 0.0f);
    b.color(body);
    fin(b, 0.0f, 0.8f, -3.6f, -6.0f, 2.9f, 1.5f, 1.1f, 0.22f);
    b.color(trim);
    fin(b, 0.0f, 3.2f, -5.1f, -6.3f, 0.5f, 0.15f, 1.0f, 0.12f);
    canopy(b, {0.0f, 0.95f, 4.0f}, 1.1f, 1.3f, 0.5f);
    b.color(kDarkGlass);
    b.icosphere({0.0f, 1.15f, 1.6f}, 0.5f, 1);
    b.icosphere({0.0f, -1.15f, -1.0f}, 0.45f, 1);
    b.color(kMetal);
    b.box({0.0f, 1.3f, 2.2f}, {0.08f, 0.08f, 0.9f});
    Model m{b.build("plane_heavy"), commonSockets(8.6f, 0.6f, 0.5f, {0.0f, -1.4f, 0.0f})};
    // z = 2.8 is the propeller plane: nacelle centre 1.3 plus half its length of 3.
    for (float x : {-5.0f, -2.5f, 2.5f, 5.0f}) m.sockets.push_back({"engine", {x, 0.0f, 2.8f}});
    return m;
}

Model enemyFighter() {
    MeshBuilder b;
    const Vec4 body = rgb(178, 40, 36);
    const Vec4 dark = rgb(44, 44, 48);
    b.color(body);
    fuselage(b, {}, {{0.1f, -4.0f}, {0.4f, -3.0f}, {0.7f, -0.8f}, {0.76f, 1.5f}, {0.72f, 2.6f}}, 8);
    b.color(dark);
    fuselage(b, {}, {{0.76f, 2.6f}, {0.76f, 3.4f}, {0.5f, 3.65f}}, 8);
    propeller(b, {0.0f, 0.0f, 3.65f}, 1.35f, 3, rgb(240, 220, 60), dark);
    b.color(body);
    wingPair(b, {0.4f, -0.35f, 0.8f}, 4.2f, 2.2f, 0.9f, 0.26f, 0.5f, 0.25f);
    b.color(dark);
    wingPair(b, {3.6f, -0.35f + 0.21f, 0.42f}, 0.6f, 1.15f, 0.95f, 0.14f, 0.06f, 0.04f);
    b.color(body);
    wingPair(b, {0.1f, 0.05f, -3.4f}, 1.6f, 1.0f, 0.5f, 0.12f, 0.25f, 0.0f);
    b.color(dark);
    fin(b, 0.0f, 0.3f, -2.7f, -4.0f, 1.3f, 0.9f, 0.5f, 0.14f);
    b.color(kDarkGlass);
    b.taperedBox({0.0f, 0.62f, 0.2f}, Vec2(0.8f, 1.6f), Vec2(0.42f, 0.9f), 0.5f, Vec2(0.0f, -0.2f));
    // Wing guns, so it reads as a fighter rather than a small bomber.
    b.color(dark);
    for (float x : {-1.8f, 1.8f}) b.box({x, -0.38f, 2.1f}, {0.1f, 0.1f, 1.0f});
    // Only the common sockets here and on the enemy jet; neither has an "engine" socket, so code
    // handling any aircraft must cope with none.
    return {b.build("enemy_fighter"), commonSockets(4.6f, -0.1f, 0.3f, {0.0f, -0.8f, 0.0f})};
}

Model enemyJet() {
    MeshBuilder b;
    const Vec4 body = rgb(72, 76, 86);
    const Vec4 accent = rgb(210, 48, 40);
    b.color(body);
    fuselage(b, {}, {{0.4f, -4.6f}, {0.62f, -3.6f}, {0.7f, 0.0f}, {0.5f, 2.8f}, {0.0f, 4.9f}}, 8);
    b.color(rgb(30, 30, 34));
    fuselage(b, {}, {{0.3f, -4.75f}, {0.42f, -4.6f}}, 8);
    // Delta wing: long root, almost no tip chord.
    b.color(body);
    // The tip socket follows from this wing: x = 0.45 + 3.9 = 4.35 and z = −1.4 − 2.1 = −3.5,
    // placed at 4.4 and −3.4.
    wingPair(b, {0.45f, -0.15f, -1.4f}, 3.9f, 5.2f, 0.5f, 0.22f, 2.1f, -0.1f);
    b.color(accent);
    wingPair(b, {3.1f, -0.16f, -3.0f}, 0.9f, 1.3f, 0.5f, 0.1f, 0.7f, -0.03f);
    // Intakes either side of the cockpit.
    b.color(rgb(50, 52, 60));
    for (float x : {-0.75f, 0.75f}) {
        b.taperedBox({x, -0.45f, 0.0f}, Vec2(0.45f, 2.6f), Vec2(0.4f, 2.2f), 0.7f, Vec2(0.0f, -0.2f));
    }
    b.color(body);
    fin(b, 0.0f, 0.4f, -1.9f, -4.5f, 2.0f, 2.0f, 0.7f, 0.14f);
    b.color(accent);
    // Starts at 2.35, just under the main fin's top at 2.4, and at −3.85, near its swept leading
    // edge at −3.9.
    fin(b, 0.0f, 2.35f, -3.85f, -4.6f, 0.12f, 0.05f, 0.7f, 0.09f);
    b.color(kDarkGlass);
    b.taperedBox({0.0f, 0.4f, 1.4f}, Vec2(0.6f, 1.8f), Vec2(0.3f, 1.0f), 0.42f, Vec2(0.0f, -0.2f));
    return {b.build("enemy_jet"), commonSockets(4.4f, -0.3f, -3.4f, {0.0f, -0.7f, 0.0f})};
}

}  // namespace sr::content::models
