#pragma once
// The player's aircraft. Sits on the root of every aircraft template (tagged "Player"); takes
// its performance from the workshop upgrades of the selected aircraft, flies forward at a
// constant speed, is steered by the virtual stick (pitch and bank set directly, heading
// turned), keeps itself inside the play area and under its ceiling, and places the
// bomb-impact predictor ahead of itself every frame. It takes every hit through
// DecrementHealth, burns fuel, drops and refills its bomb bay, throws flares and beeps when
// the ground comes close; it is lost through destroyAircraft.
#include <string_view>
#include <vector>

#include "combat/PlayerAircraft.h"
#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Physics.h"
#include "core/Template.h"
#include "progress/ProgressRecord.h"

class BattleState;

namespace sr {
class GameObject;
class SoundEmitter;
}

class PlaneController final : public sr::Behaviour, public PlayerAircraft {
public:
    /// Own rigid body; gravity stays off while the aircraft flies.
    sr::RigidBody* planeRB = nullptr;
    /// Base forward speed (upgrade stat 0).
    float speed = 50.0f;
    /// Handling (stat 1): full-stick pitch and bank in degrees, and turn-rate factor.
    float intensity = 10.0f;
    /// Seconds between bombs while the button is held, and between refills.
    float bomb0DropDelay = 0.2f;
    float NoOfBomb0 = 20.0f;
    float fuel = 100.0f;
    /// Start altitude; the ceiling is twice this (stat 2).
    float maxHeight = 100.0f;
    /// The chase camera swings down to watch the drop only while this is below 4.
    float bomb0ThrowMultiplier = 2.0f;
    /// Own engine sound; its pitch follows the stick.
    sr::SoundEmitter* EngineSound = nullptr;
    /// 0 the ordinary bomb of the bay, 1 nuclear, 2 split-bomb carrier.
    std::vector<sr::TemplateRef> bombs;
    /// Where bombs appear.
    sr::ObjectRef instantiatePos;
    /// A ground-proximity alert is running.
    bool panicking = false;
    /// The latest downward probe; all zero when it hit nothing. Its collider pointer is only
    /// good for the frame of the probe: read the hit object through RayGoingDownObject.
    sr::RaycastHit RayGoingDown;
    /// The object the latest probe hit, as a handle: absent when nothing was hit or when
    /// that object has been destroyed (or pooled) since.
    sr::ObjectRef RayGoingDownObject;
    /// This aircraft's entry of the progress record.
    AircraftData aircraftData;
    /// The chase camera rig ("cameraHolder"), turned level when the bomb button is let go.
    sr::ObjectRef cameraRig;
    /// Stick pitch sign, -1 or 1.
    int yAxis = -1;
    /// The bomb button is held.
    bool HoldButton = false;

    /// Health of the current aircraft (there is only ever one).
    static inline float Health = 100.0f;

    void onEnable() override;
    void lateUpdate() override;
    /// Touching "terrain" or "Water" loses the aircraft, in every play mode.
    void onTriggerEnter(sr::Collider& other) override;

    /// Start point of the current level, full stats, a fresh fuel drain.
    void StartPlane();
    /// Play-area square, ceiling and floor.
    void CheckIfInside();
    /// The one damage entry of the aircraft. `cause` names the source for the run report
    /// ("missile", "bullet", "fuel", "floor"...) should the hit lose the aircraft.
    void DecrementHealth(float Damage, std::string_view cause = "damage") override;
    /// Loses the aircraft: explosion, defeat, record written, destroyed at the end of the
    /// frame. A second call in the same frame does nothing. In a practice flight the
    /// aircraft is not lost: the explosion shows and it starts over (StartPlane).
    void destroyAircraft(std::string_view cause = "damage");
    /// Drops one special bomb (1 nuclear, 2 split) with no count, power-up or mark.
    void DropABomb(int index);

    /// Stat value of upgrade kind k of this aircraft's entry (integer rule), or `fallback`
    /// when the entry lacks that kind.
    float upgradeStat(int k, float fallback) const;
    float maxHealth() const { return upgradeStat(3, 100.0f); }
    float maxFuel() const { return upgradeStat(5, 100.0f); }
    float bayCapacity() const { return upgradeStat(6, 20.0f); }

    // Sequences of the consumables. All waits are game time.
    sr::Sequence drainFuel();
    sr::Sequence BombDropper(int b_index);
    sr::Sequence BombRefill();
    /// The flare salvo. Meant to run on the battle manager (so a restart in place ends it):
    /// it reaches the aircraft only through a handle and ends early once the aircraft is gone.
    sr::Sequence DeployFlares();
    sr::Sequence SoundPanicAlert();
    /// The red damage flash fading to the health lost.
    sr::Sequence showHud();

    // The timed power-up (bodies in PowerDown.cpp).
    /// Countdown on real time: shows the indicator with the power-up's name and a slider
    /// for 100 waits of 0.1 s, then clears currentPowerUp, removes the "PowerUpEffect"
    /// object and plays PowerUpEnd at the aircraft.
    sr::Sequence PowerDown();
    /// Starts PowerDown on this aircraft.
    void startPowerDown() override;

    /// Flares launched per salvo and the wait between them.
    static constexpr int kFlaresPerSalvo = 20;

private:
    /// A practice flight's crash: the explosion, then StartPlane and the battle's hook.
    void startOver(BattleState& gm, std::string_view cause);
    /// Copies bombs[index] at the bay with the aircraft's velocity / 1.2; nullptr when the
    /// aircraft has no such template.
    sr::GameObject* releaseBomb(int index);
    /// The electric power-up on a held-button bomb: blue-to-red trail, radius 40.
    static void electrify(sr::GameObject& bomb);
    bool startedUp_ = false;
    sr::SequenceId drainFuelId_;
};
