/*
 * Turns by speed times frame time, so frame rate leaves the spin unchanged.
 */
#include "combat/JustRotateSmh.h"

#include "core/Time.h"
#include "core/Transform.h"

void JustRotateSmh::update() { transform().rotate(speed * sr::Time::deltaTime(), sr::Space::Self); }
