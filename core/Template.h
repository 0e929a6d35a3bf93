#pragma once
// A named blueprint of a scene object: default pose and a builder that adds components,
// children and their values. Copies are named "<name>(Clone)". Templates are made by the
// content layer once and live for the whole program, so a `const Template*` never dangles.
#include <functional>
#include <string>

#include "core/Math.h"

namespace sr {

class GameObject;

struct Template {
    std::string name;
    std::string tag = "Untagged";
    Vec3 position{0.0f};          ///< used when a copy is made without a position
    Quat rotation = identityQuat();  ///< used when a copy is made without a rotation
    Vec3 scale{1.0f};
    /// Fills the new object: components, children (via World::createChild) and field values.
    std::function<void(GameObject&)> build;
};

using TemplateRef = const Template*;

}  // namespace sr
