#pragma once
// The aircraft test scene inside a physics world, with the effect templates the threats copy,
// a health bar, pickups that can be counted and a flat ground chunk under the start point.
#include "aircraft/AircraftTestScene.h"
#include "support/PhysicsWorld.h"

namespace sr::test {

inline const Template& testHealthBar() {
    static const Template t = [] {
        Template b;
        b.name = "healthBar";
        b.build = [](GameObject& go) { go.world().createChild(go, "Fill")->addComponent<SpriteRenderer>(); };
        return b;
    }();
    return t;
}

struct ThreatScene {
    PhysicsWorld pw;
    BattleTestScene s;
    PlaneController* plane = nullptr;

    /// `ground`: a flat "terrain" chunk at height 0 around the aircraft's start.
    explicit ThreatScene(bool ground = true) {
        resetBattleState();
        content::registerGameContent();
        ProgressStore::write(aircraftTestRecord());
        if (ground) pw.staticMesh(PhysicsWorld::gridMesh(20, 40.0f), Vec3(250.0f, 0.0f, 20.0f));
        s = buildAircraftScene(pw.world);
        s.gm->tempMissileBlast = &markerTemplate("tempMissileBlast");
        s.gm->tempVehicleExplode = &markerTemplate("tempVehicleExplode");
        s.gm->tempBulletExplodeParticle = &markerTemplate("tempBulletExplodeParticle");
        s.gm->healthBar = &testHealthBar();
        for (int i = 0; i < 8; ++i) s.gm->pickups.push_back(&markerTemplate(i < 5 ? "pickupLow" : "pickupHigh"));
        plane = s.plane();
        pw.frames(1);
        // In play from the start, and without the victory check: these scenes hold no
        // targets, which would end the battle within seconds.
        s.gm->cancelInvokes();
        s.gm->stopAllSequences();
        BattleManager::CurrentPlayMode = 0;
    }
    ~ThreatScene() { resetBattleState(); }
    World& world() { return pw.world; }
    /// Keeps the aircraft where it is (no stick, no forward motion) for a still target.
    void holdAircraft(const Vec3& at) {
        plane->transform().setPosition(at);
        plane->speed = -600.0f;  // speed + 600 = 0
        plane->planeRB->setVelocity(Vec3(0.0f));
    }
};

}  // namespace sr::test
