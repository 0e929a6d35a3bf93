#include "combat/Bomb.h"

#include "battle/BattleState.h"
#include "combat/Blast.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Render.h"
#include "core/World.h"
#include "progress/ProgressStore.h"

int Bomb::radiusFromRecord(const ProgressData& record, int fallback) {
    // The aircraft that flies (the manager's rule), so a record naming an aircraft it has no
    // entry for still gives a radius instead of reading past the list.
    const BattleState* gm = BattleState::current.get();
    const std::size_t plane = BattleState::planeIndex(record, gm ? &gm->Planes : nullptr);
    if (plane >= record.aircraft.size()) return fallback;
    const auto& kinds = record.aircraft[plane].upgrades;
    if (kinds.size() <= 4) return fallback;
    const UpgradeData& d = kinds[4];
    const int step = d.coefficients.size() > 0 ? d.coefficients[0] : 0;
    const int base = d.coefficients.size() > 1 ? d.coefficients[1] : 0;
    return base + step * d.level + 5;
}

void Bomb::start() {
    if (bombType != 0) return;
    const ProgressData record = ProgressStore::read();
    // Under the electric power-up the release step has already set 40 on main bombs, and
    // sub-bombs keep their template's radius.
    if (BattleState::currentPowerUp == 1) return;
    m_blastRadius = radiusFromRecord(record, m_blastRadius);
}

void Bomb::update() { CheckIfInside(); }

void Bomb::CheckIfInside() {
    if (gone_ || transform().position().y >= -165.0f) return;
    gone_ = true;
    transform().detachChildren();
    world().destroy(&gameObject());
}

void Bomb::onTriggerEnter(sr::Collider& other) {
    const sr::GameObject& o = other.gameObject();
    if (o.compareTag("Player") || o.compareTag("Bomb")) return;
    explode();
}

void Bomb::explode() {
    // Several contacts can begin in the same physics step (a chunk border, a building on
    // the ground): the bomb bursts at the first and is gone for the rest.
    if (gone_) return;
    gone_ = true;
    sr::World& w = world();
    const sr::Vec3 here = transform().position();
    if (Blast::makeCrater(here, static_cast<float>(m_blastRadius)) > 0) BattleStats::bombOnTarget();
    BattleState::showBurst(here, static_cast<float>(m_blastRadius));

    if (sr::GameObject* camera = w.find("Main Camera"))
        if (auto* shake = camera->getComponent<sr::CameraShake>()) shake->addTrauma(0.1f);

    BattleState* gm = BattleState::current.get();
    if (gm) {
        if (bombType != 0) {
            if (gm->nuclearBlast) w.instantiate(*gm->nuclearBlast, here, sr::identityQuat());
        } else {
            if (gm->tempBombExplode) w.instantiate(*gm->tempBombExplode, here, sr::identityQuat());
            if (BattleState::currentPowerUp == 1 && gm->ElectricParticleEff)
                w.instantiate(*gm->ElectricParticleEff, here, gm->ElectricParticleEff->rotation);
        }
        gm->playSlot(0);
    }
    transform().detachChildren();
    w.destroy(&gameObject());
}
