/*
 * Plays six rounds of the battle under the autopilot, asks for a restart after each, and prints
 * which object counts changed since the round before. Objects that a restart leaves behind show up
 * as numbers that keep growing. Nothing is asserted; the printout is the result.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "battle/BattleTestScene.h"
#include "content/DefaultRecord.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "menu/StartMenuWorkshop.h"
#include "scenes/Autopilot.h"
#include "scenes/BattleScene.h"
#include "support/PhysicsWorld.h"
#include "support/TempDataDir.h"

using namespace sr;

namespace {

// Counts objects by tag and name, leaving out those about to be destroyed. The "(Clone)" ending is
// cut so copies count with their originals, and inactive objects get a key of their own.
std::map<std::string, int> census(World& w) {
    std::map<std::string, int> m;
    w.forEachObject([&](GameObject& go) {
        if (go.destroyPending()) return;
        std::string n = go.name();
        if (n.size() > 7 && n.substr(n.size() - 7) == "(Clone)") n.resize(n.size() - 7);
        // These names occur under many parents, so the parent's name is added to tell them apart.
        if (n == "Model" || n == "Fill" || n == "healthBar") {
            Transform* par = go.transform().parent();
            n += "<" + (par ? par->gameObject().name() : std::string("root")) + ">";
        }
        ++m[go.tag() + "/" + n + (go.activeInHierarchy() ? "" : "[off]")];
    });
    return m;
}

TEST(RestartLeftoversDiag, Census) {
    test::resetBattleState();
    test::TempDataDir dir;
    content::registerGameContent();
    StartMenuWorkshop::SaveIntoJson(content::defaultRecord());
    const char* pm = std::getenv("DIAG_PLAYMODE");
    Prefs::setInt("Level", 1);
    Prefs::setInt("Playmode", pm ? std::atoi(pm) : 0);
    test::PhysicsWorld pw;
    Random::initState(5);
    pw.world.registerScene(1, [](World& w) { scenes::buildBattleScene(w); });
    pw.world.loadSceneNow(1);
    std::map<std::string, int> prev;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 60 * 90; ++i) {
            pw.world.input().beginFrame();
            scenes::Autopilot::drive(pw.world);
            pw.world.frame(pw.frameSeconds);
        }
        auto now = census(pw.world);
        std::printf("round %d objects %zu\n", round, pw.world.objectCount());
        // Reading prev[k] adds a 0 for a key that is new this round. The next loop passes over it,
        // since the key is also in now.
        for (auto& [k, v] : now)
            if (prev[k] != v) std::printf("  %-50s %d -> %d\n", k.c_str(), prev[k], v);
        for (auto& [k, v] : prev)
            if (!now.count(k)) std::printf("  %-50s %d -> 0\n", k.c_str(), v);
        prev = now;
        if (GameManager_S* gm = GameManager_S::thisgam.get()) gm->Buttons("Restart");
    }
    test::resetBattleState();
}

}  // namespace
