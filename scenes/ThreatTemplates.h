#pragma once
// The battle's threats as scene data: which ground objects and vehicles carry launchers
// (missiles or bullets), the launch templates, vehicle and enemy-aircraft tuning. The
// targets' templates call in here so that each threat is described in one place.
//
// Difficulty follows the battle's level (BattleLevel::fought: the preference "Level", up to
// the saturation level), read when a copy is built: low levels have few launchers that fire
// rarely; higher levels add launchers to more buildings, fire sooner and turn their missiles
// a little harder. A missile is always slower to turn than a hard-turning
// aircraft at close range, so it can be dodged by turning, and it bursts on flares.
#include <vector>

#include "core/GameObject.h"
#include "core/Template.h"

namespace sr::scenes {

/// Tuning of one vehicle template, by its index in the grid's vehicle list.
struct VehicleTuning {
    float health = 100.0f;
    float speed = 5.0f;
};
VehicleTuning vehicleTuning(int vehicleIndex);

/// Adds the launcher (if any) that building template `buildingIndex` carries to `host`.
void addBuildingThreats(GameObject& host, int buildingIndex);
/// Adds the launcher (if any) that vehicle template `vehicleIndex` carries to `host`.
void addVehicleThreats(GameObject& host, int vehicleIndex);

/// The enemy aircraft templates the mission population draws from: 0 the gun fighter,
/// 1 the missile jet.
const std::vector<TemplateRef>& enemyAircraftTemplates();

/// Launch templates: the homing missile and the bullet.
const Template& missileTemplate();
const Template& bulletTemplate();

/// What a launcher of each kind is tuned to at a level.
enum class LauncherKind { None, Missile, Gun };
struct LauncherTuning {
    LauncherKind kind = LauncherKind::None;
    float delay = 5.0f;  ///< lower end of the wait between checks
    int stock = 12;      ///< launches before it falls silent
};
LauncherTuning buildingLauncher(int buildingIndex, int level);
LauncherTuning vehicleLauncher(int vehicleIndex, int level);
/// Missile base damage and turn rate (degrees per physics step) at a level.
float missileDamage(int level);
float missileTurnRate(int level);

}  // namespace sr::scenes
