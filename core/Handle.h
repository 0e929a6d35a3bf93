#pragma once
// Weak references to scene objects and their components. A handle stores the object's slot
// and generation; once the object is destroyed (or recycled by the pool) it reads as absent
// instead of dangling.
#include <cstdint>

namespace sr {

class GameObject;

/// Identifies one scene object for as long as it lives; compares equal only to itself.
/// Generations come from one counter shared by every world and never restarted, so an id
/// kept from a destroyed world (or an earlier scene) never matches an object of another.
struct ObjectId {
    std::uint32_t index = 0;       ///< slot in the world's object table; 0 is never used
    std::uint32_t generation = 0;  ///< unique to this object (a recycled copy gets a new one)
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return index != 0; }
};

/// Looks an id up in the current world: the object, or nullptr once it is gone.
GameObject* resolve(ObjectId id);

/// Weak reference to a scene object.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(GameObject* go);  // NOLINT: implicit on purpose, fields are assigned from pointers
    ObjectRef& operator=(GameObject* go) { return *this = ObjectRef(go); }
    /// The object, or nullptr when it was never set or has been destroyed.
    GameObject* get() const { return resolve(id_); }
    GameObject* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return id_ == o.id_; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

private:
    ObjectId id_;
};

/// Weak reference to a component of type T: absent once its object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* component);  // NOLINT: implicit on purpose
    Ref& operator=(T* c) { return *this = Ref(c); }
    /// The component, or nullptr when unset or when its object is gone.
    T* get() const { return resolve(id_) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_ && ptr_ == o.ptr_; }
    void reset() { id_ = {}; ptr_ = nullptr; }

private:
    ObjectId id_;
    T* ptr_ = nullptr;
};

}  // namespace sr
