#pragma once
// A falling bomb: the ordinary bomb of the bay, the nuclear bomb (bombType not 0) and the
// sub-bombs of the split bomb. Explodes at its first contact with anything but the player's
// aircraft or another bomb, handing the blast to Blast::makeCrater; falls out
// silently below −165. Children (trails) are detached before it goes, so they outlive it.
#include "core/Behaviour.h"

class Bomb final : public sr::Behaviour {
public:
    int m_blastRadius = 15;  ///< world units; ordinary bombs take it from the record at start
    int bombType = 0;        ///< 0 ordinary, anything else nuclear

    /// Ordinary bombs outside the electric power-up take the blast-radius upgrade of the
    /// aircraft in use: coefficients[1] + coefficients[0] × level + 5.
    void start() override;
    void update() override;
    void onTriggerEnter(sr::Collider& other) override;

    /// Removes the bomb (children detached, no blast) once it has sunk below −165.
    void CheckIfInside();
    /// The blast: area damage, camera shake, effect, sound slot 0, children detached, gone.
    void explode();

    /// The blast radius an ordinary bomb takes from a record: the upgrade of kind 4 of the
    /// aircraft the battle flies, plus 5; `fallback` when the record lacks that upgrade.
    static int radiusFromRecord(const struct ProgressData& record, int fallback);

private:
    bool gone_ = false;
};
