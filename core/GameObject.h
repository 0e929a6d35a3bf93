#pragma once
// A scene object: name, tag, active flag, transform and attached components. Objects are
// created and destroyed only through the World, which owns them; everything else holds
// ObjectRef / Ref<T> handles that read as absent once the object is gone.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/Component.h"
#include "core/Handle.h"
#include "core/Transform.h"

namespace sr {

class World;

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t);
    bool compareTag(std::string_view t) const { return tag_ == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return *world_; }
    ObjectId id() const { return id_; }
    /// Ranks live objects by creation: an earlier object has a smaller value. Only
    /// comparisons between values taken in the same frame are meaningful.
    std::size_t creationOrder() const { return orderIndex_; }

    /// The object's own flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active itself and all its ancestors: only then do its components run.
    bool activeInHierarchy() const;
    /// Switches the object on or off; behaviours get OnEnable/OnDisable, their sequences end
    /// when switched off, colliders leave the physics world at once.
    void setActive(bool on);
    /// True once destroy() was called for it (it is removed at the end of the frame).
    bool destroyPending() const { return destroyPending_; }

    /// Attaches a new component. On a live object its Awake and OnEnable run at once; inside a
    /// template build they run when the build is complete.
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    /// `c` as a T (or a type derived from it), or nullptr. A final T has no derived types, so
    /// comparing the dynamic type answers the same as dynamic_cast for a fraction of its cost
    /// (in WebAssembly a failed dynamic_cast walks the type's bases comparing names).
    template <class T>
    static T* as(Component* c) {
        if constexpr (std::is_final_v<T>) return c && typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else return dynamic_cast<T*>(c);
    }
    /// First component of type T (or derived from it) on this object, or nullptr.
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = as<T>(c.get())) return t;
        return nullptr;
    }
    /// Every component of type T on this object, in the order they were added.
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = as<T>(c.get())) out.push_back(t);
        return out;
    }
    /// First T on this object or its descendants (depth first), active ones only unless asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto* ch : transform_.children())
            if (auto* t = ch->gameObject().template getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    /// Every T on this object and its descendants, depth first.
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    /// First T on this object or its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().template getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    GameObject(World& world, ObjectId id, std::string name);
    void attach(std::unique_ptr<Component> c);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* t = as<T>(c.get())) out.push_back(t);
        for (auto* ch : transform_.children()) ch->gameObject().template collectInChildren<T>(out, includeInactive);
    }

    World* world_;
    ObjectId id_;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool destroyPending_ = false;
    bool building_ = false;      // inside a template build: lifecycle calls wait
    bool persistent_ = false;    // kept across scene loads
    bool pooled_ = false;        // parked in the object pool
    bool fromPool_ = false;      // made by World::spawn, so despawn may recycle it
    bool recyclePending_ = false; // despawned: goes back to the pool at the end of the frame
    std::size_t orderIndex_ = 0; // place in the world's creation-order list
    const struct Template* template_ = nullptr;  // template it was copied from, for the pool
};

template <class T>
Ref<T>::Ref(T* component) {
    if (component) {
        id_ = component->gameObject().id();
        ptr_ = component;
    }
}

}  // namespace sr
