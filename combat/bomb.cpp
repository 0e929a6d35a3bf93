#include "combat/bomb.h"

#include "battle/GameManager_S.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Render.h"
#include "core/World.h"
#include "menu/StartMenuWorkshop.h"
#include "terrain/InfiniteTerrainChunkey.h"

int bomb::radiusFromRecord(const toSave& record, int fallback) {
    // The aircraft that flies (the manager's rule), so a record naming an aircraft it has no
    // entry for still gives a radius instead of reading past the list.
    const GameManager_S* gm = GameManager_S::thisgam.get();
    const std::size_t plane = GameManager_S::planeIndex(record, gm ? &gm->Planes : nullptr);
    if (plane >= record.AllUpgrades.size()) return fallback;
    const auto& kinds = record.AllUpgrades[plane].Saddas;
    if (kinds.size() <= 4) return fallback;
    const Datas& d = kinds[4];
    const int step = d.ald.size() > 0 ? d.ald[0] : 0;
    const int base = d.ald.size() > 1 ? d.ald[1] : 0;
    return base + step * d.level + 5;
}

void bomb::start() {
    if (bombType != 0) return;
    const toSave record = StartMenuWorkshop::ReadFromJSON();
    // Under the electric power-up the release step has already set 40 on main bombs, and
    // sub-bombs keep their template's radius.
    if (GameManager_S::currentPowerUp == 1) return;
    m_blastRadius = radiusFromRecord(record, m_blastRadius);
}

void bomb::update() { CheckIfInside(); }

void bomb::CheckIfInside() {
    if (gone_ || transform().position().y >= -165.0f) return;
    gone_ = true;
    transform().detachChildren();
    world().destroy(&gameObject());
}

void bomb::onTriggerEnter(sr::Collider& other) {
    const sr::GameObject& o = other.gameObject();
    if (o.compareTag("Player") || o.compareTag("Bomb")) return;
    explode();
}

void bomb::explode() {
    // Several contacts can begin in the same physics step (a chunk border, a building on
    // the ground): the bomb bursts at the first and is gone for the rest.
    if (gone_) return;
    gone_ = true;
    sr::World& w = world();
    const sr::Vec3 here = transform().position();
    InfiniteTerrainChunkey::makeCrater(here, static_cast<float>(m_blastRadius));

    if (sr::GameObject* camera = w.find("Main Camera"))
        if (auto* shake = camera->getComponent<sr::CameraShake>()) shake->addTrauma(0.1f);

    GameManager_S* gm = GameManager_S::thisgam.get();
    if (gm) {
        if (bombType != 0) {
            if (gm->nuclearBlast) w.instantiate(*gm->nuclearBlast, here, sr::identityQuat());
        } else {
            if (gm->tempBombExplode) w.instantiate(*gm->tempBombExplode, here, sr::identityQuat());
            if (GameManager_S::currentPowerUp == 1 && gm->ElectricParticleEff)
                w.instantiate(*gm->ElectricParticleEff, here, gm->ElectricParticleEff->rotation);
        }
        gm->playSlot(0);
    }
    transform().detachChildren();
    w.destroy(&gameObject());
}
