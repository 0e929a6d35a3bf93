#pragma once
// A ring of the tutorial's flying exercise. It turns slowly about its own up axis; flown
// through by the player's aircraft it asks the tutorial driver for the next ring, pays 5,
// leaves its effect and disappears. Touched by anything else, or with no tutorial driver in
// the scene, it stays where it is.
#include <vector>

#include "core/Behaviour.h"
#include "core/Math.h"
#include "core/Template.h"

namespace sr {
class World;
}

class Ring final : public sr::Behaviour {
public:
    /// The effect left where the ring is taken.
    sr::TemplateRef particlesForLater = nullptr;

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onTriggerEnter(sr::Collider& other) override;

    /// True once flown through (it goes at the end of the frame).
    bool taken() const { return taken_; }

    /// The rings live in `world`, in no particular order.
    static const std::vector<Ring*>& live(sr::World& world);
    /// The ring not yet taken nearest to `from`, or nullptr.
    static sr::GameObject* nearest(sr::World& world, const sr::Vec3& from);

private:
    bool taken_ = false;
};
