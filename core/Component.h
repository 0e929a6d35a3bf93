#pragma once
// Base of everything that can be attached to a scene object. Plain components (renderers,
// colliders, sound emitters...) only learn when they become live or stop being live;
// behaviours (Behaviour.h) add the game's lifecycle calls on top.
#include <cstddef>

namespace sr {

class GameObject;
class Transform;
class World;

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    /// The object this component is attached to; valid for the component's whole life.
    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    /// The component's own switch; an inactive object keeps it but runs nothing.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled and its object active in the hierarchy: the component takes part in the world.
    bool isActiveAndEnabled() const { return live_; }

protected:
    Component() = default;
    /// The component joins the world (its object became active, or it was enabled).
    virtual void onActivated() {}
    /// The component leaves the world (deactivated, disabled or about to be destroyed).
    virtual void onDeactivated() {}
    /// Last call before the component is deleted.
    virtual void onDestroyed() {}

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    std::size_t registryIndex_ = static_cast<std::size_t>(-1);  // place in its world registry
    bool enabled_ = true;
    bool live_ = false;
};

}  // namespace sr
