#pragma once
// Builders of the individual models behind ModelLibrary's table, and the few parts
// (wings, propellers, wheels) that several of them share. Internal to content/.
#include "content/MeshBuilder.h"
#include "content/ModelLibrary.h"

namespace sr::content::parts {

/// Right wing (towards +x) from its root; the tip is `sweep` further back (−z) and
/// `dihedral` higher than the root. Call under MeshBuilder::mirrorX() for the left one.
void wing(MeshBuilder& b, const Vec3& root, float span, float rootChord, float tipChord,
          float thickness, float sweep, float dihedral);
/// Both wings, mirrored about x = 0.
void wingPair(MeshBuilder& b, const Vec3& root, float span, float rootChord, float tipChord,
              float thickness, float sweep, float dihedral);
/// Vertical fin whose root runs from zFront to zBack at height y; the tip is `height` up,
/// `sweep` further back and `tipChord` long.
void fin(MeshBuilder& b, float x, float y, float zFront, float zBack, float height, float sweep,
         float tipChord, float thickness);
/// Body of revolution along +z: profile points are (radius, z), tail to nose.
void fuselage(MeshBuilder& b, const Vec3& offset, const std::vector<Vec2>& profile, int sides);
/// Spinner and blades of a propeller facing +z at `hub`, blades coloured `blade`.
void propeller(MeshBuilder& b, const Vec3& hub, float radius, int blades, const Vec4& spinner,
               const Vec4& blade);
/// Wheel with its axle along x, centred at `center`.
void wheel(MeshBuilder& b, const Vec3& center, float radius, float width, int sides = 8);

}  // namespace sr::content::parts

namespace sr::content::models {

Model lightBomber();
Model twinBomber();
Model jetBomber();
Model heavyBomber();
Model enemyFighter();
Model enemyJet();

Model bunker();
Model factory();
Model radarTower();
Model hangar();
Model fuelDepot();
Model commandPost();

Model jeep();
Model truck();
Model tank();
Model aaVehicle();
Model aaLauncher();
Model aaEmplacement();

Model pineTree();
Model roundTree();
Model bush();
Model rock();

Model bomb();
Model nuclearBomb();
Model splitBomb();
Model bomblet();
Model missile();
Model bullet();
Model flare();

Model pickupElectric();
Model pickupForceField();
Model pickupSpeed();
Model pickupNuclearBomb();
Model pickupSplitBomb();
Model pickupFlares();
Model pickupHealth();

Model flyingRing();
Model targetMarker();
Model healthBarQuad();
Model waterPlane();

}  // namespace sr::content::models
