#pragma once
// "+money" pop-ups: the reward of a destroyed target rises from where it stood and fades,
// so the player sees what the kill paid at the kill. A small fixed set of labels is reused,
// oldest first. Built for a window only (World::presented).
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/GameObject.h"
#include "core/Handle.h"
#include "core/Math.h"
#include "core/World.h"

namespace sr {
class UIRect;
class UIText;
}  // namespace sr

namespace sr::scenes {

class MoneyPopups final : public Behaviour {
public:
    static constexpr int kSlots = 8;
    static constexpr float kSeconds = 1.4f;  ///< real seconds a pop-up shows
    static constexpr float kRise = 70.0f;    ///< reference pixels it rises meanwhile

    struct Slot {
        ObjectRef object;
        Ref<UIRect> rect;
        Ref<UIText> text;
        Vec3 world{0.0f};
        float age = kSeconds;
    };
    std::vector<Slot> slots;

    /// "+reward" rising from `at`.
    void add(const Vec3& at, int reward);
    /// Pop-ups on show now.
    int showing() const;
    void update() override;
};

/// Builds the pop-ups under `parent` (the in-play HUD panel).
MoneyPopups* buildMoneyPopups(World& world, GameObject& parent);

/// The pop-up's text: "+1,250".
std::string moneyText(int reward);

}  // namespace sr::scenes
