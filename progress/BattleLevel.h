#pragma once
// The level: the number the player has reached ("Level" in the preferences: shown on the HUD,
// raised by each next level, stored) and the level a battle is fought at. The two are the
// same up to kSaturation. From there on the battle's counts and threats (the mission's
// buildings and vehicles, the enemy aircraft, the launchers' range and timing, the missiles'
// and bullets' speed and damage, the start point and the clouds over it) stay as they are at
// kSaturation, so that however far a campaign climbs the frame stays inside its budget and
// the battle stays one a player can fight; the number itself keeps counting.
class BattleLevel {
public:
    /// The level from which the battle stops growing.
    static constexpr int kSaturation = 60;

    /// "Level" as stored (absentDefault when never set): what the HUD shows and the next
    /// level raises. Read afresh at each call.
    static int reached(int absentDefault = 0);
    /// min(reached(absentDefault), kSaturation): what every count and threat follows.
    static int fought(int absentDefault = 0);
};
