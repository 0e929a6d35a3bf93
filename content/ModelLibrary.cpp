/*
 * Generates the models from a fixed table and answers lookups by name. The constructor runs each
 * table row's build function and stores the results in two arrays that share an index. mesh(),
 * sockets() and socket() go through find(), a linear search, and fall back to an empty or
 * caller-given value on a miss. shared() holds one instance for the whole program, while the
 * pickup and player aircraft lists hold only names to be looked up in it.
 */
#include "content/ModelLibrary.h"

#include <array>

#include "content/ModelParts.h"

namespace sr::content {

namespace {

struct Entry {
    std::string_view name;
    // A plain function pointer, which lets the whole table be a compile-time constant.
    Model (*build)();
};

// One row per model; the name given here is the one the mesh carries and the gallery shows.
constexpr std::array kModels{
    Entry{"plane_light", models::lightBomber},
    Entry{"plane_twin", models::twinBomber},
    Entry{"plane_jet", models::jetBomber},
    Entry{"plane_heavy", models::heavyBomber},
    Entry{"enemy_fighter", models::enemyFighter},
    Entry{"enemy_jet", models::enemyJet},
    Entry{"building_bunker", models::bunker},
    Entry{"building_factory", models::factory},
    Entry{"building_radar", models::radarTower},
    Entry{"building_hangar", models::hangar},
    Entry{"building_fueldepot", models::fuelDepot},
    Entry{"building_command", models::commandPost},
    Entry{"vehicle_jeep", models::jeep},
    Entry{"vehicle_truck", models::truck},
    Entry{"vehicle_tank", models::tank},
    Entry{"vehicle_aa", models::aaVehicle},
    Entry{"aa_launcher", models::aaLauncher},
    Entry{"aa_base", models::aaEmplacement},
    Entry{"tree_pine", models::pineTree},
    Entry{"tree_round", models::roundTree},
    Entry{"bush", models::bush},
    Entry{"rock", models::rock},
    Entry{"bomb", models::bomb},
    Entry{"bomb_nuclear", models::nuclearBomb},
    Entry{"bomb_split", models::splitBomb},
    Entry{"bomblet", models::bomblet},
    Entry{"missile", models::missile},
    Entry{"bullet", models::bullet},
    Entry{"flare", models::flare},
    Entry{"pickup_electric", models::pickupElectric},
    Entry{"pickup_forcefield", models::pickupForceField},
    Entry{"pickup_speed", models::pickupSpeed},
    Entry{"pickup_nuclearbomb", models::pickupNuclearBomb},
    Entry{"pickup_splitbomb", models::pickupSplitBomb},
    Entry{"pickup_flares", models::pickupFlares},
    Entry{"pickup_health", models::pickupHealth},
    Entry{"ring", models::flyingRing},
    Entry{"target_marker", models::targetMarker},
    Entry{"healthbar_quad", models::healthBarQuad},
    Entry{"water_plane", models::waterPlane},
};

// Ties a pickup kind to a row of kModels by its text. Nothing checks the link, so renaming a model
// there means changing it here too.
struct PickupName {
    std::string_view kind;
    std::string_view model;
};

constexpr std::array kPickups{
    PickupName{"Electric", "pickup_electric"},     PickupName{"ForceField", "pickup_forcefield"},
    PickupName{"Speed", "pickup_speed"},           PickupName{"NuclearBomb", "pickup_nuclearbomb"},
    PickupName{"SplitBomb", "pickup_splitbomb"},   PickupName{"Flares", "pickup_flares"},
    PickupName{"Health", "pickup_health"},
};

}  // namespace

ModelLibrary::ModelLibrary() {
    names_.reserve(kModels.size());
    models_.reserve(kModels.size());
    for (const auto& e : kModels) {
        Model m = e.build();
        // The table name replaces whatever name the build function gave its mesh. This
        // dereferences the pointer, so each build function has to return a mesh.
        m.mesh->name = std::string(e.name);
        // Names and models are appended together; find() relies on equal positions in both.
        names_.emplace_back(e.name);
        models_.push_back(std::move(m));
    }
}

// Matching is exact and case-sensitive. The returned pointer refers into models_, which is not
// resized after construction, so it holds as long as the library does.
const Model* ModelLibrary::find(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return &models_[i];
    }
    return nullptr;
}

const MeshPtr& ModelLibrary::mesh(std::string_view name) const {
    // The function returns a reference, so a miss needs an object that outlives the call;
    // sockets() does the same with an empty list.
    static const MeshPtr kNone;
    const Model* m = find(name);
    return m ? m->mesh : kNone;
}

const std::vector<Socket>& ModelLibrary::sockets(std::string_view name) const {
    static const std::vector<Socket> kNone;
    const Model* m = find(name);
    return m ? m->sockets : kNone;
}

Vec3 ModelLibrary::socket(std::string_view model, std::string_view socketName, const Vec3& fallback) const {
    for (const auto& s : sockets(model)) {
        // The first match wins. For a model with several sockets of one name, such as one per
        // engine, walk sockets() to reach the others.
        if (s.name == socketName) return s.position;
    }
    return fallback;
}

std::string_view ModelLibrary::pickupModel(std::string_view kind) {
    for (const auto& p : kPickups) {
        // The view points at a string literal from the table, so it stays valid for the whole run.
        if (p.kind == kind) return p.model;
    }
    return {};
}

const std::vector<std::string>& ModelLibrary::playerAircraft() {
    // These must repeat names from kModels exactly, or looking them up finds nothing.
    static const std::vector<std::string> kPlanes{"plane_light", "plane_twin", "plane_jet", "plane_heavy"};
    return kPlanes;
}

const ModelLibrary& ModelLibrary::shared() {
    // Built on the first call, which therefore takes the time of generating every model; later
    // calls just return it.
    static const ModelLibrary instance;
    return instance;
}

}  // namespace sr::content
