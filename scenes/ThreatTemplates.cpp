#include "scenes/ThreatTemplates.h"

namespace sr::scenes {

// Placeholders until the threats are built: no launchers, default vehicles, no aircraft.
VehicleTuning vehicleTuning(int /*vehicleIndex*/) { return {}; }
void addBuildingThreats(GameObject& /*host*/, int /*buildingIndex*/) {}
void addVehicleThreats(GameObject& /*host*/, int /*vehicleIndex*/) {}

const std::vector<TemplateRef>& enemyAircraftTemplates() {
    static const std::vector<TemplateRef> none;
    return none;
}

}  // namespace sr::scenes
