#pragma once
// Every 3D model of the game, generated once and looked up by name: player and enemy
// aircraft, buildings, vehicles, launchers, scenery, bombs, missiles, pickups and markers.
//
// Conventions shared by all models: Y up, +Z is the front (an aircraft's nose, a launcher's
// tubes), X right; sizes in world units (aircraft 8–17 long, buildings 10–30 wide).
// Buildings stand on y = 0 with a foundation reaching down to y = −4, because they are
// placed a little above the ground; vehicles have their wheels at y = −1, because they ride
// one unit above it; trees and rocks stand on y = 0 with roots below it for slopes.
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "core/Mesh.h"

namespace sr::content {

/// A named point on a model, in the model's own space: where bombs leave an aircraft
/// ("bombBay"), its wing tips ("wingTipLeft"/"wingTipRight", for trails), its engines
/// ("engine", one per engine, for smoke and exhaust) or where a launcher sits on a vehicle
/// or an emplacement ("launcher").
struct Socket {
    std::string name;
    Vec3 position{0.0f};
};

/// One generated model: its mesh and its sockets.
struct Model {
    MeshPtr mesh;
    std::vector<Socket> sockets;
};

class ModelLibrary {
public:
    /// Builds every model; the result is the same on every run.
    ModelLibrary();
    /// One library for the whole program run, built on first use; scenes that load again
    /// share it instead of generating everything anew.
    static const ModelLibrary& shared();

    /// The mesh of a model, or an empty pointer when no model has that name. The meshes are
    /// shared: editing one changes it for every user.
    const MeshPtr& mesh(std::string_view name) const;
    /// The sockets of a model (empty when it has none or the name is unknown).
    const std::vector<Socket>& sockets(std::string_view name) const;
    /// Position of one socket of a model; `fallback` when the model or the socket is missing.
    Vec3 socket(std::string_view model, std::string_view socket, const Vec3& fallback = Vec3(0.0f)) const;
    /// Every model name, in table order (families grouped: aircraft first).
    const std::vector<std::string>& names() const { return names_; }

    /// Mesh name of the pickup for a pickup kind ("Electric", "ForceField", "Speed",
    /// "NuclearBomb", "SplitBomb", "Flares", "Health"); empty for any other text.
    static std::string_view pickupModel(std::string_view kind);
    /// Player aircraft model names, in workshop order.
    static const std::vector<std::string>& playerAircraft();

private:
    const Model* find(std::string_view name) const;
    std::vector<std::string> names_;
    std::vector<Model> models_;
};

}  // namespace sr::content
