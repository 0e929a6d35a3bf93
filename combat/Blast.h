#pragma once
// What a blast does where it goes off: bombs, missiles and the nuclear bomb all hand their
// explosion here. It damages the enemy vehicles, aircraft and buildings in reach, knocks the
// trees down and digs the crater into the ground.
#include "core/Math.h"

class Blast {
public:
    /// Every collider within 1.6 × radius of `position` is visited in the query's order, once
    /// per collider; objects standing exactly at the position are passed over; damage is
    /// 3 × radius − 0.5 × distance. The first matching rule acts: an enemy vehicle
    /// (GroundVehicle, "Enemy") takes decrementHealth, an enemy aircraft (EnemyAircraft) takes
    /// TakeDamage, an enemy building (GroundTarget, "Enemy") takes DoDamage, a tree ("tree")
    /// falls, a chunk (TerrainChunk) gets CreateCrater(position, radius truncated), and each
    /// crater that lowered the ground counts in BattleStats::cratersDug. A blast near the
    /// player's aircraft rumbles the pad. Returns the number of enemy targets it damaged.
    static int makeCrater(const sr::Vec3& position, float radius);
};
