/*
 * Shared helpers that build a material and attach a removal timer to an object.
 */
#include "scenes/ContentBuild.h"

#include <memory>

#include "combat/Expiry.h"

namespace sr::scenes {

// Each call allocates a separate material, so changing one result leaves the others alone.
MaterialPtr makeMaterial(const std::string& name, ShaderKind shader, Vec4 color, Vec4 emission) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->shader = shader;
    m->color = color;
    m->emission = emission;
    return m;
}

void addLifetime(GameObject& go, float seconds, bool untilDetached) {
    auto* d = go.addComponent<Expiry>();
    d->timeToDelete = seconds;
    d->parentDesDel = untilDetached;
}

}  // namespace sr::scenes
