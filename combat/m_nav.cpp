#include "combat/m_nav.h"

// Placeholder bodies: the driving, the health bar and the destruction come with the vehicle
// work. A placed vehicle stands still and only loses health.
void m_nav::decrementHealth(float damage) { MyHealth -= damage; }

sr::Sequence m_nav::Wander() { co_return; }
