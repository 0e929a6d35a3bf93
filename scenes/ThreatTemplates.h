#pragma once
// The battle's threats as scene data: which ground objects and vehicles carry launchers
// (missiles or bullets), the launch templates, vehicle and enemy-aircraft tuning. The
// targets' templates call in here so that each threat is described in one place.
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

/// The enemy aircraft templates the mission population draws from.
const std::vector<TemplateRef>& enemyAircraftTemplates();

}  // namespace sr::scenes
