#include "terrain/Water.h"

#include "core/GameObject.h"
#include "core/Render.h"
#include "core/Time.h"

void Water::onEnable() {
    if (mat) return;
    // The renderer's own copy: the offset changes this surface only.
    if (auto* r = gameObject().getComponent<sr::MeshRenderer>()) mat = &r->material();
}

void Water::update() {
    if (!mat) return;
    const float t = static_cast<float>(sr::Time::time());
    mat->textureOffset = sr::Vec2(t * xOffset, t * yOffset);
}
