#pragma once
// The bomb-aiming marker: keeps itself 5 units above the terrain or water straight below its
// parent (the bomb-impact predictor, which the aircraft moves every frame) and leaves a mark
// there each time a main bomb is released.
#include "core/Behaviour.h"
#include "core/Physics.h"
#include "core/Template.h"

class TargetPosition final : public sr::Behaviour {
public:
    sr::TemplateRef tg = nullptr;  ///< the mark copied at each release
    sr::RaycastHit hot;            ///< latest ground probe

    void update() override;
    /// Copies tg at the marker's current position, unrotated.
    void SpawnMe();

private:
    sr::Vec3 lastGround_{0.0f};
    bool hasGround_ = false;
};
