/*
 * Turns an object a little further on each update.
 */
#include "combat/Spinner.h"

#include "core/Time.h"
#include "core/Transform.h"

// Scaled by frame time: 90 degrees per second over 0.02 s turns 1.8 degrees.
void Spinner::update() { transform().rotate(speed * sr::Time::deltaTime(), sr::Space::Self); }
