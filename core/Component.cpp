/*
 * Reaches transform and world through the owner, and reports an enabled switch to the world only
 * after a real change.
 */
#include "core/Component.h"

#include "core/GameObject.h"
#include "core/World.h"

namespace sr {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    owner_->world().componentEnabledChanged(*this);
}

}  // namespace sr
