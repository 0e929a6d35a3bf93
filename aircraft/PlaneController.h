#pragma once
// The player's aircraft. Sits on the root of every aircraft template (tagged "Player"); takes
// its performance from the workshop upgrades of the selected aircraft, flies forward at a
// constant speed, is steered by the virtual stick (pitch and bank set directly, heading
// turned), keeps itself inside the play area and under its ceiling, and places the
// bomb-impact predictor ahead of itself every frame.
#include <vector>

#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Physics.h"
#include "core/Template.h"
#include "menu/ProgressRecord.h"

namespace sr {
class SoundEmitter;
}
class m_cameraController;

class PlaneController : public sr::Behaviour {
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
    bool panikingAlready = false;
    /// The latest downward probe; all zero when it hit nothing.
    sr::RaycastHit RayGoingDown;
    /// This aircraft's entry of the progress record.
    convToArray myDetails;
    sr::Ref<m_cameraController> cc;
    /// Stick pitch sign, -1 or 1.
    int yAxis = -1;
    /// The bomb button is held.
    bool HoldButton = false;

    /// Health of the current aircraft (there is only ever one).
    static inline float Health = 100.0f;

    void onEnable() override;
    void lateUpdate() override;

    /// Start point of the current level, full stats, a fresh fuel drain.
    void StartPlane();
    /// Play-area square, ceiling and floor.
    void CheckIfInside();
    /// The one damage entry of the aircraft.
    void DecrementHealth(float Damage);

    /// Stat value of upgrade kind k of this aircraft's entry (integer rule), or `fallback`
    /// when the entry lacks that kind.
    float stat(int k, float fallback) const;

    // Sequences of the consumables.
    sr::Sequence drainFuel();
    sr::Sequence BombDropper(int b_index);
    sr::Sequence SoundPanicAlert();

private:
    bool startedUp_ = false;
    sr::SequenceId drainFuelId_;
};
