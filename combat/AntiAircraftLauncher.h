#pragma once
// An anti-aircraft launcher on a building, a vehicle or an aircraft: turns to face its target
// every frame and, at random intervals, launches a copy of its launch template (a homing
// missile or a bullet) when the target is in range and in plain sight along its nose.
#include <vector>

#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Physics.h"
#include "core/Sequence.h"
#include "core/Template.h"

class AntiAircraftLauncher final : public sr::Behaviour {
public:
    // Aims after its host has moved for the frame (vehicles and aircraft run at 200).
    AntiAircraftLauncher() { executionOrder = 210; }

    sr::TemplateRef missile = nullptr;  ///< what is launched
    float delay = 5.0f;                 ///< lower end of the random wait between launch checks, s
    float minDistance = 200.0f;         ///< range, replaced at start: 5 × the battle's level + 100 (BattleLevel::fought)
    /// Launches left. A launcher with isInfinite clear stops firing once it reaches 0.
    int maxMissile = 12;
    bool isInfinite = false;
    /// Targets objects tagged "Enemy" instead of the player's side.
    bool Betrayal = false;
    /// Latest line-of-sight probe. Its collider is read only in the frame of the probe.
    sr::RaycastHit hit;
    sr::ObjectRef pl;  ///< the current target

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    /// The launch loop; started once by the launcher.
    sr::Sequence launchWithDelay();

    /// The launchers switched on in `world`, in no particular order.
    static const std::vector<AntiAircraftLauncher*>& active(sr::World& world);
    /// The range rule: 5 × level + 100, in integers.
    static float rangeForLevel(int level) { return static_cast<float>(level * 5 + 100); }
    /// True when the launcher would fire now: a target, stock left, and the probe along its
    /// nose hits an object with the target's tag nearer than minDistance. Fills `hit`.
    bool inSight();
    /// One launch: counts the stock down and copies the template at the launcher's pose.
    void launch();
};
