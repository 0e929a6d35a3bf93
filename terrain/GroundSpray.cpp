/*
 * Looks straight down from the parent each frame and turns the distance to terrain or water into
 * an emission rate, colour and position.
 */
#include "terrain/GroundSpray.h"

#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Render.h"

void GroundSpray::lateUpdate() {
    auto* e = gameObject().getComponent<sr::ParticleEmitter>();
    const sr::Transform* parent = transform().parent();
    if (!e || !parent) return;
    // The probe must not meet the aircraft itself or its falling bombs: only terrain and
    // water count.
    sr::RaycastHit hit;
    const bool found = sr::Physics::raycast(parent->position(), sr::vec3::down, hit, height);
    const bool water = found && hit.collider->gameObject().compareTag("Water");
    if (!found || !(water || hit.collider->gameObject().compareTag("terrain"))) {
        e->rate = 0.0f;
        return;
    }
    transform().setPosition(hit.point + sr::Vec3(0.0f, 0.5f, 0.0f));
    // A hit lies within height, so the factor stays between 0 and 1; with the defaults, 15 units
    // up gives 30 per second.
    e->rate = maxRate * (1.0f - hit.distance / height);
    e->startColor = water ? spray : dust;
    // The same colour at zero alpha, so particles fade without changing hue.
    e->endColor = sr::Vec4(e->startColor.x, e->startColor.y, e->startColor.z, 0.0f);
}
