#include "terrain/Tree.h"

#include "core/GameObject.h"
#include "core/World.h"

void Tree::DestroyDecoration() {
    // A tree already on its way back (a second blast in the same frame) falls only once.
    if (gameObject().destroyPending()) return;
    sr::World& w = world();
    if (MyParticle) w.spawn(*MyParticle, transform().position(), sr::identityQuat());
    w.despawn(&gameObject());
}
