/*
 * Gathers the state of a world and its battle into one JSON object and returns it as text. The
 * values come from the preferences, from static battle state and counters, and from walks over the
 * world's objects. Keys appear in the order they are set here, because the object is an ordered
 * one. A value whose source is absent is mostly written as null, so its key stays; the tutorial
 * block is instead left out altogether.
 */
#include "scenes/BattleReport.h"

#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "aircraft/PlaneController.h"
#include "battle/BattleStats.h"
#include "combat/GroundTarget.h"
#include "combat/GroundVehicle.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "mission/BattleManager.h"
#include "scenes/Autopilot.h"
#include "tutorial/TutorialManager.h"

namespace sr::scenes {


namespace {

// Three decimals keep the report readable; the values themselves are deterministic.
double rounded(double v) { return std::round(v * 1000.0) / 1000.0; }

}  // namespace

std::string battleReport(World& world, int seed) {
    nlohmann::ordered_json r;
    r["seed"] = seed;
    r["level"] = Prefs::getInt("Level", 0);
    r["playMode"] = BattleManager::CurrentPlayMode;
    r["battleKind"] = Prefs::getInt("Playmode", 0);
    r["frames"] = world.clock().frameCount;
    r["gameSeconds"] = rounded(world.clock().time);
    if (world.input().autopilotActive) r["autopilot"] = Autopilot::personaName(Autopilot::persona);
    else r["autopilot"] = nullptr;

    // Without a manager the money is null, which keeps "no battle" apart from a balance of 0.
    const BattleManager* gm = BattleManager::instance.get();
    if (gm) r["money"] = gm->progress.TotalMoney;
    else r["money"] = nullptr;
    r["health"] = rounded(PlaneController::Health);

    GameObject* plane = world.findWithTag("Player");
    // The tag alone does not promise a controller: a tagged object without one still reports its
    // position below, but null fuel.
    const PlaneController* pc = plane ? plane->getComponent<PlaneController>() : nullptr;
    if (pc) r["fuel"] = rounded(pc->fuel);
    else r["fuel"] = nullptr;
    if (plane) {
        const Vec3 p = plane->transform().position();
        // Three plain numbers in braces become a JSON array, [x, y, z].
        r["aircraft"] = {rounded(p.x), rounded(p.y), rounded(p.z)};
    } else {
        r["aircraft"] = nullptr;
    }

    // The map sorts by tag, so the order in which the world is walked never shows in the text.
    std::map<std::string, int> tags;
    world.forEachObject([&](GameObject& go) {
        // Objects already marked for destruction are skipped, though the world still lists them.
        // Inactive ones do count here.
        if (!go.destroyPending()) ++tags[go.tag()];
    });
    nlohmann::ordered_json counts = nlohmann::ordered_json::object();
    for (const auto& [tag, n] : tags) counts[tag] = n;
    r["objects"] = counts;

    // Buildings and vehicles still standing, by tag (a vehicle or building of either side).
    std::map<std::string, int> buildings, vehicles;
    world.forEachObject([&](GameObject& go) {
        // Stricter than the count above: inactive objects, or those under an inactive parent, are
        // not standing. A tag's number here can therefore be lower than its number under
        // "objects".
        if (go.destroyPending() || !go.activeInHierarchy()) return;
        if (go.getComponent<GroundTarget>()) ++buildings[go.tag()];
        if (go.getComponent<GroundVehicle>()) ++vehicles[go.tag()];
    });
    auto byTag = [](const std::map<std::string, int>& m) {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        for (const auto& [tag, n] : m) o[tag] = n;
        return o;
    };
    r["buildingsAlive"] = byTag(buildings);
    r["vehiclesAlive"] = byTag(vehicles);

    r["targetsDestroyed"] = BattleStats::targetsDestroyed;
    r["bombsDropped"] = BattleStats::bombsDropped;
    r["cratersDug"] = BattleStats::cratersDug;
    r["moneyEarned"] = BattleStats::moneyEarned;
    r["healthLost"] = rounded(BattleStats::healthLost);
    r["missilesLaunched"] = BattleStats::missilesLaunched;
    r["missilesDodged"] = BattleStats::missilesDodged;
    r["flaresUsed"] = BattleStats::flaresUsed;
    if (BattleStats::causeOfLoss.empty()) r["causeOfLoss"] = nullptr;
    else r["causeOfLoss"] = BattleStats::causeOfLoss;

    nlohmann::ordered_json battles = nlohmann::ordered_json::array();
    // One entry per recorded battle, in the order of the list; the counters above are separate
    // values and are not summed from these.
    for (const BattleStats::Battle& b : BattleStats::battles) {
        nlohmann::ordered_json e;
        e["level"] = b.level;
        e["kind"] = b.kind;
        e["outcome"] = b.outcome;
        e["gameSeconds"] = rounded(b.gameSeconds);
        e["moneyChange"] = b.moneyChange;
        e["healthLost"] = rounded(b.healthLost);
        e["missilesLaunched"] = b.missilesLaunched;
        e["missilesDodged"] = b.missilesDodged;
        e["flaresUsed"] = b.flaresUsed;
        e["flaresOffered"] = b.flaresOffered;
        if (b.cause.empty()) e["cause"] = nullptr;
        else e["cause"] = b.cause;
        battles.push_back(e);
    }
    r["battles"] = battles;

    // The tutorial scene alone: how far its lessons went.
    if (const GameObject* go = world.find("tutManager"))
        if (const auto* tm = go->getComponent<TutorialManager>()) {
            // Present only when the object exists and carries the manager, so readers must allow
            // for the key being absent.
            nlohmann::ordered_json t;
            t["step"] = tm->step();
            t["handedOver"] = !tm->running();
            t["crashes"] = tm->crashes();
            r["tutorial"] = t;
        }
    // With no indent given, dump writes everything on a single line.
    return r.dump();
}

}  // namespace sr::scenes
