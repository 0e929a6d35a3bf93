#pragma once
// A ring of the tutorial's flying exercise. It turns slowly about its own up axis; flown
// through by the player's aircraft it asks the tutorial driver for the next ring, pays 5,
// leaves its effect and disappears. Touched by anything else, or with no tutorial driver in
// the scene, it stays where it is.
#include "core/Behaviour.h"
#include "core/Template.h"

class Ring final : public sr::Behaviour {
public:
    /// The effect left where the ring is taken.
    sr::TemplateRef particlesForLater = nullptr;

    void update() override;
    void onTriggerEnter(sr::Collider& other) override;

private:
    bool taken_ = false;
};
