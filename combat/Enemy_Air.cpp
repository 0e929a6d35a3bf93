#include "combat/Enemy_Air.h"

// Placeholder body: the chase, the fall and the crash come with the enemy-aircraft work.
void Enemy_Air::TakeDamage(float damage) { Health -= damage; }
