/*
 * Passes a scene object's changes of active flag, tag and components on to its World, and looks
 * handles up in the current one.
 */
#include "core/GameObject.h"

#include "core/World.h"

namespace sr {

GameObject::GameObject(World& world, ObjectId id, std::string name)
    : world_(&world), id_(id), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    // Ancestors count only through their own flag; pooled_ is checked on this object alone.
    return !pooled_;
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    // Told after the flag flips, so activeInHierarchy() already reads the new value.
    world_->activeChanged(*this);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    // Taken before the move below, which leaves c null.
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_->attached(*this, ref);
}

ObjectRef::ObjectRef(GameObject* go) {
    if (go) id_ = go->id();
}

GameObject* resolve(ObjectId id) {
    if (!id || !World::hasCurrent()) return nullptr;
    return World::current().get(id);
}

void GameObject::setTag(std::string t) { world_->retag(*this, std::move(t)); }

}  // namespace sr
