#include "terrain/InfiniteTerrainChunkey.h"

// Placeholder until the enemy aircraft are built: none join the battle.
int InfiniteTerrainChunkey::enemyAircraftCount(int /*level*/) { return 0; }

void InfiniteTerrainChunkey::spawnEnemyAircraft() {}
