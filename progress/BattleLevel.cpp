/*
 * Reads the stored level and caps it for battles.
 */
#include "progress/BattleLevel.h"

#include <algorithm>

#include "core/Prefs.h"

int BattleLevel::reached(int absentDefault) { return sr::Prefs::getInt("Level", absentDefault); }

// No lower bound: 75 gives 60, -1 stays -1.
int BattleLevel::fought(int absentDefault) { return std::min(reached(absentDefault), kSaturation); }
