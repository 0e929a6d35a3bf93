#pragma once
// Base class of the game's behaviour classes. The world calls them in a fixed order each
// frame (see World.h): Awake when the object first becomes active, OnEnable each time it is
// enabled, Start once before its first Update (deferred to the next frame's start phase, so
// that code which copies a template can set the copy's fields first), FixedUpdate at every
// physics step, Update each frame, LateUpdate after all movement, OnTriggerEnter when one of
// its colliders begins to overlap a trigger, OnDisable and OnDestroy at the end.
#include <functional>
#include <vector>

#include "core/Component.h"
#include "core/Sequence.h"

namespace sr {

class Collider;

class Behaviour : public Component {
public:
    /// Once, when the object first becomes active (right after a template copy is built).
    virtual void awake() {}
    /// Each time the behaviour becomes enabled and its object active.
    virtual void onEnable() {}
    /// Once, at the start phase of the first frame after creation, before the first update.
    virtual void start() {}
    // The base versions of the three per-frame hooks note that they are not overridden, and
    // the world stops calling them (thousands of scenery behaviours have none). An override
    // must therefore not call the base version.
    /// At every physics step (0.02 s of game time), before the physics world steps.
    virtual void fixedUpdate() { unusedPhases_ |= kFixedPhase; }
    /// Once per frame.
    virtual void update() { unusedPhases_ |= kUpdatePhase; }
    /// Once per frame, after every update, sequence and delayed call.
    virtual void lateUpdate() { unusedPhases_ |= kLatePhase; }
    /// When a collider of this object begins to overlap another and a trigger is involved.
    virtual void onTriggerEnter(Collider& /*other*/) {}
    /// When the behaviour is disabled, its object deactivated, or before destruction.
    virtual void onDisable() {}
    /// Once, before the behaviour is deleted.
    virtual void onDestroy() {}

    /// Runs a sequence owned by this behaviour: at once up to its first wait. Ignored (the
    /// sequence is dropped) while the behaviour is not active and enabled.
    SequenceId startSequence(Sequence sequence);
    /// Ends one sequence of this behaviour (no effect if it already ended).
    void stopSequence(SequenceId id);
    /// Ends every sequence this behaviour owns.
    void stopAllSequences();
    /// Runs `call` after `delaySeconds` of game time, unless the object is destroyed first.
    void invoke(std::function<void()> call, float delaySeconds);
    /// Drops every pending delayed call of this behaviour.
    void cancelInvokes();

    bool started() const { return started_; }

    /// Where this behaviour runs within each phase: lower first, ties in creation order.
    /// Set it in the constructor; it is read once, when the behaviour is attached.
    int executionOrder = 0;

private:
    friend class World;
    friend class GameObject;
    friend class SequenceEntry;
    static constexpr unsigned char kFixedPhase = 1, kUpdatePhase = 2, kLatePhase = 4;
    bool awoken_ = false;
    bool started_ = false;
    unsigned char unusedPhases_ = 0;  // per-frame hooks found not overridden
    std::size_t behaviourIndex_ = 0;  // place in the world's behaviour list
    int listedOrder_ = 0;             // the executionOrder it was listed under
    mutable std::vector<SequenceEntry*> sequences_;  // live sequences this behaviour owns
};

}  // namespace sr
