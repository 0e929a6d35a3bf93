#pragma once
// Small builders the scenes' templates share: a material from its name, shader and colours,
// and a removal timer on an effect or a part left behind.
#include <string>

#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Render.h"

namespace sr::scenes {

/// A new material with these settings (the rest at their defaults).
MaterialPtr makeMaterial(const std::string& name, ShaderKind shader, Vec4 color = Vec4(1.0f),
                         Vec4 emission = Vec4(0.0f));
/// Removes `go` `seconds` of game time after its start, or, with `untilDetached`, that long
/// after it loses its parent.
void addLifetime(GameObject& go, float seconds, bool untilDetached = false);

}  // namespace sr::scenes
