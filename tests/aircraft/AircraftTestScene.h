#pragma once
// The battle test scene with what the aircraft's damage, bomb bay and flares reach besides:
// explosion and flare templates, a bomb template that records its copies, the target marker
// under the predictor, and the test record (health 100, fuel 100, 20 bombs) saved first.
#include <string>

#include "battle/BattleStats.h"
#include "combat/Bomb.h"
#include "combat/TargetPosition.h"
#include "content/DefaultRecord.h"
#include "core/Physics.h"
#include "core/Render.h"
#include "mission/BattleTestScene.h"
#include "progress/ProgressStore.h"

namespace sr::test {

/// Aircraft 0: speed 50, handling 10, altitude 100, health 100, blast 8, fuel 100, bombs 20.
inline ProgressData aircraftTestRecord(int bayCapacity = 20) {
    ProgressData r = content::defaultRecord();
    r.aircraft[0].upgrades = {
        {{5, 35, 0, 0}, 3}, {{2, 4, 0, 0}, 3}, {{10, 70, 0, 0}, 3}, {{20, 40, 0, 0}, 3},
        {{1, 5, 0, 0}, 3},  {{7, 79, 0, 0}, 3}, {{0, bayCapacity, 0, 0}, 0},
    };
    r.SelectedPlane = 0;
    return r;
}

/// Empty marker templates: their copies are counted by name.
inline const Template& markerTemplate(const char* name, const char* tag = "Untagged") {
    static std::vector<std::unique_ptr<Template>> all;
    for (auto& t : all)
        if (t->name == name) return *t;
    auto t = std::make_unique<Template>();
    t->name = name;
    t->tag = tag;
    all.push_back(std::move(t));
    return *all.back();
}

/// A bomb that does nothing but carry its fields and a trail child (no body: it stays put).
inline const Template& inertBombTemplate(int type) {
    static const Template kinds[2] = {
        [] {
            Template t;
            t.name = "Bomb0";
            t.tag = "Bomb";
            t.build = [](GameObject& go) {
                go.addComponent<RigidBody>()->setUseGravity(false);
                go.world().createChild(go, "Trail")->addComponent<Trail>();
                go.addComponent<Bomb>()->bombType = 0;
            };
            return t;
        }(),
        [] {
            Template t;
            t.name = "Bomb1";
            t.tag = "Bomb";
            t.build = [](GameObject& go) {
                go.addComponent<RigidBody>()->setUseGravity(false);
                go.world().createChild(go, "Trail")->addComponent<Trail>();
                go.addComponent<Bomb>()->bombType = 1;
            };
            return t;
        }(),
    };
    return kinds[type];
}

inline const Template& flareTestTemplate() {
    static const Template t = [] {
        Template f;
        f.name = "flares";
        f.tag = "Flares";
        f.build = [](GameObject& go) {
            go.addComponent<RigidBody>()->setUseGravity(false);
            auto* c = go.addComponent<SphereCollider>();
            c->setTrigger(true);
            c->setRadius(1.5f);
        };
        return f;
    }();
    return t;
}

/// Counts the live objects named "<name>(Clone)".
inline int copies(World& w, const std::string& name) {
    int n = 0;
    w.forEachObject([&](GameObject& go) {
        if (!go.destroyPending() && go.name() == name + "(Clone)") ++n;
    });
    return n;
}

/// Builds the test scene with the extras wired; the aircraft's bombs are the inert ones.
inline BattleTestScene buildAircraftScene(World& world) {
    BattleTestScene s = buildBattleTestScene(world);
    s.gm->tempBuildingExplode = &markerTemplate("tempBuildingExplode");
    s.gm->flares = &flareTestTemplate();
    GameObject* marker = world.createChild(*s.predictor, "TargetPosition");
    marker->addComponent<TargetPosition>()->tg = &markerTemplate("mark");
    if (PlaneController* p = s.plane()) p->bombs = {&inertBombTemplate(0), &inertBombTemplate(1)};
    return s;
}

}  // namespace sr::test
