#pragma once
// What stands on the battle's ground and what falls on it, as templates that live for the
// whole run: the enemy buildings, the friendly command post, the vehicles, the trees, the
// bombs (with their trails), the pickups and the small effects they leave.
//
// Buildings and the friendly are placed turned −90° about x (see TerrainChunk); their
// templates stand the model up again on a child named "Model", and that child, upright and
// at the model's scale, is the host the threat templates hang launchers on. Vehicles have
// a "Model" child too, scaled and lowered so that the wheels stay one unit below the root.
#include <string_view>
#include <vector>

#include "core/Render.h"
#include "core/Template.h"

namespace sr::scenes {

/// The five enemy buildings (tag "Enemy"), in the order the population uses them.
const std::vector<TemplateRef>& buildingTemplates();
/// The friendly command post (tag "Friendly").
const std::vector<TemplateRef>& friendlyTemplates();
/// The four vehicles (tag "Enemy"): jeep, truck, tank, anti-aircraft vehicle.
const std::vector<TemplateRef>& vehicleTemplates();
/// Trees and decorations (tag "tree").
const std::vector<TemplateRef>& treeTemplates();
/// The aircraft's bombs: 0 ordinary, 1 nuclear, 2 split-bomb carrier.
const std::vector<TemplateRef>& bombTemplates();
/// The split bomb's sub-bomb.
const Template& bombletTemplate();
/// The manager's pickup list: 0 Flares, 1 NuclearBomb, 2 Flares, 3 Health (dropped by
/// buildings), 4 SplitBomb (never dropped), 5 ForceField, 6 Speed, 7 Electric (dropped by
/// vehicles and enemy aircraft).
const std::vector<TemplateRef>& pickupTemplates();
/// What pickup entry `entry` grants when copied at `level` in an attack (or defend) battle:
/// the list's kind, except that the repair kit moves with the level (entry 3 is split bombs
/// before level 10, entry 5 a kit at attack levels 5 to 9).
std::string_view pickupKind(std::size_t entry, int level, bool attack);
/// Height of a pickup's beam, which takes it when flown through, and its lifetime.
constexpr float kPickupBeamHeight = 220.0f;
constexpr float kPickupSeconds = 15.0f;
/// The mark the target marker leaves on the ground at each release.
const Template& targetMarkTemplate();

/// The material the trees and rocks share (the level's look tints it).
const MaterialPtr& sceneryMaterial();

/// Starting health of building template `index` (the reward is twice this).
float buildingHealth(int index);
/// World scale of each family's models against the terrain.
float buildingScale(int index);
constexpr float kVehicleScale = 1.6f;
constexpr float kBombScale = 1.6f;

}  // namespace sr::scenes
