#include "combat/Expiry.h"

#include "core/GameObject.h"
#include "core/World.h"

void Expiry::start() {
    if (!parentDesDel) scheduleRemoval();
}

void Expiry::update() {
    if (!transform().parent()) scheduleRemoval();
}

void Expiry::scheduleRemoval() {
    // Every later request has the same delay from a later moment, so the first one made is
    // always the earliest: once is enough.
    if (scheduled_) return;
    scheduled_ = true;
    world().destroy(&gameObject(), timeToDelete);
}
