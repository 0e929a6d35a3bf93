#pragma once
// The engine: owns every scene object, runs the frame, the clock, sequences, delayed calls,
// destruction, scene loads and the object pool, and holds the facades' shared state (input,
// audio volume, screen size, physics backend). One world is current at a time; game code
// reaches it through World::current() or the static helpers.
//
// Frame order (World::frame):
//   input (filled by the platform before the call, then handed to the frame tap and the UI
//   by processInput) → Start of new behaviours → fixed steps
//   (each: FixedUpdate, physics step, trigger entries) as many as scaled time allows →
//   Update → sequences whose wait is over → delayed calls that are due → LateUpdate →
//   end-of-frame destruction → scene load if one was asked for. The platform then draws.
// Within each phase behaviours run by their executionOrder (lower first), then in the order
// they were created.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/Behaviour.h"
#include "core/GameObject.h"
#include "core/Input.h"
#include "core/Template.h"
#include "core/Time.h"

namespace sr {

class PhysicsBackend;
class Collider;

/// Sees each frame's input before the UI and the game do, and may change it, and hears of
/// every scene build: the replay recorder and player. At most one per world.
class FrameTap {
public:
    virtual ~FrameTap() = default;
    /// The platform has written this frame's raw input into world.input(); the UI has not
    /// read it yet (World::processInput).
    virtual void rawInput(World& world) = 0;
    /// World::frame is starting a frame that stood for `realSeconds` (nothing of the frame
    /// has run, the clock has not moved); returns the seconds the frame is to stand for.
    virtual float frameStarting(World& world, float realSeconds) = 0;
    /// Scene `index` is about to be built: the previous scene is gone, the clock holds the
    /// load time. Runs on the thread that builds it.
    virtual void sceneBuilding(World& world, int index) = 0;
};

/// A trigger overlap that began in the last physics step, as reported by the backend.
struct TriggerContact {
    Collider* a = nullptr;
    Collider* b = nullptr;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world game code talks to (the most recently constructed one still alive, unless
    /// a CurrentWorld scope says otherwise).
    static World& current();
    static bool hasCurrent();
    /// Makes a world the current one for as long as it lives: a replay runs its own world
    /// beside the battle it was started from.
    class CurrentWorld {
    public:
        explicit CurrentWorld(World& w);
        ~CurrentWorld();
        CurrentWorld(const CurrentWorld&) = delete;
        CurrentWorld& operator=(const CurrentWorld&) = delete;

    private:
        World* previous_;
    };

    // ---- objects ----------------------------------------------------------------------
    /// New empty, active object at the root.
    GameObject* create(std::string name);
    /// New empty, active object under `parent` at local pose zero.
    GameObject* createChild(GameObject& parent, std::string name);
    /// Copies a template: "<name>(Clone)", at `position`/`rotation` (world space) or the
    /// template's own, under `parent` if given (world pose kept). Awake and OnEnable of the
    /// whole copy run before this returns; Start waits for the next start phase.
    GameObject* instantiate(const Template& t, std::optional<Vec3> position = std::nullopt,
                            std::optional<Quat> rotation = std::nullopt, GameObject* parent = nullptr);
    /// Marks an object and its children for removal at the end of this frame (or after
    /// `delaySeconds` of game time). Its sequences and delayed calls end at once.
    void destroy(GameObject* go, float delaySeconds = 0.0f);
    /// Removes an object and its children now. Never call it on the object whose
    /// behaviour or sequence is running.
    void destroyImmediate(GameObject* go);
    /// Keeps a root object (and its children) across scene loads.
    void dontDestroyOnLoad(GameObject* go);
    /// Object by id, or nullptr when it is gone.
    GameObject* get(ObjectId id) const;

    /// First active object with this name, or nullptr.
    GameObject* find(std::string_view name) const;
    /// First active object with this tag, or nullptr.
    GameObject* findWithTag(std::string_view tag) const;
    /// Every active object with this tag, in creation order.
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    /// Number of live objects (active or not, pooled ones excluded).
    std::size_t objectCount() const;
    /// Calls `fn` for every live object, in creation order.
    void forEachObject(const std::function<void(GameObject&)>& fn) const;

    // ---- object pool ------------------------------------------------------------------
    /// A copy of `t` from the pool (or a new one) at the pose given: indistinguishable from
    /// a fresh instantiate(), name, tag, fields and lifecycle included.
    GameObject* spawn(const Template& t, const Vec3& position, const Quat& rotation, GameObject* parent = nullptr);
    /// Returns a pooled copy: it is switched off at once and recycled at the end of the frame.
    /// Objects that did not come from spawn() are destroyed instead.
    void despawn(GameObject* go);
    /// Copies parked in the pool for `t`.
    std::size_t pooledCount(const Template& t) const;

    // ---- scenes -----------------------------------------------------------------------
    using SceneBuilder = std::function<void(World&)>;
    /// Registers what scene `index` contains.
    void registerScene(int index, SceneBuilder builder);
    /// Asks for scene `index` to replace the current one at the end of this frame.
    void loadScene(int index);
    /// Builds scene `index` now (used at start-up, before the first frame).
    void loadSceneNow(int index);
    int activeScene() const { return activeScene_; }

    // ---- frame and time ---------------------------------------------------------------
    /// Runs one frame that stood for `realSeconds` of wall time. Real time advances by all
    /// of it; game time by at most the clock's maximumDeltaTime (times the time scale), so
    /// a hitch slows the game down instead of making it jump, while real-time waits still
    /// end when they should.
    void frame(float realSeconds);
    /// The input phase: the frame tap sees the raw input the platform wrote, then the UI
    /// handles pointers (UISystem::process). Platforms call it once per frame, before frame().
    void processInput();
    /// The tap of this world, or nullptr. Not owned; the caller keeps it alive while set.
    void setTap(FrameTap* tap) { tap_ = tap; }
    FrameTap* tap() const { return tap_; }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }

    // ---- how the platform shows this world ----------------------------------------------
    /// For a replay watched in a window: a viewpoint in place of the main camera's, whether
    /// this world's own UI is drawn, and a world whose UI is drawn over it (the replay's
    /// controls). The scene never reads any of it.
    struct Presentation {
        bool viewOverride = false;
        Vec3 viewPosition{0.0f};
        Quat viewRotation{1.0f, 0.0f, 0.0f, 0.0f};
        float viewFieldOfView = 60.0f;
        bool drawUi = true;
        World* overlay = nullptr;
    };
    Presentation presentation;

    // ---- shared facade state ----------------------------------------------------------
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    /// Global audio volume 0..1 applied on top of every emitter.
    float masterVolume = 1.0f;
    /// Display quality level, an index of kQualityLevels in core/Quality.h (0 low … 3 ultra;
    /// kDefaultQualityLevel = 2, high), read by the renderer.
    int qualityLevel = 2;
    /// The world is drawn for a player (a window). What exists only to be seen (the HUD's
    /// target guidance, hit effects, pop-ups, the crash camera, the end panels' results card)
    /// is built only then: a headless run, which never draws, plays out byte for byte as it
    /// did before they existed. Set before the scene is built; false by default.
    bool presented = false;
    /// Whether anything draws this world's frames at all (a window, a render benchmark): the
    /// headless platform clears it. What only the picture reads (particles, a health bar
    /// turning to the camera) is then skipped. True by default.
    bool drawn = true;
    /// The physics implementation, or nullptr (no physics: bodies do not move).
    PhysicsBackend* physics() const { return physics_; }
    void setPhysics(PhysicsBackend* p) { physics_ = p; }

    /// Live components of one facade type (renderers, colliders, emitters...), in no
    /// particular order. Facade components add and remove themselves; a component sits in
    /// one registry at most.
    template <class T>
    std::vector<T*>& registry() {
        auto& slot = registries_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<Registry<T>>();
        return static_cast<Registry<T>*>(slot.get())->items;
    }
    template <class T>
    void registerLive(T* c) {
        auto& v = registry<T>();
        c->registryIndex_ = v.size();
        v.push_back(c);
    }
    /// Constant time: the last entry takes the leaving one's place (thousands of trees leave
    /// at once when a level is rebuilt).
    template <class T>
    void unregisterLive(T* c) {
        auto& v = registry<T>();
        const std::size_t i = c->registryIndex_;
        if (i >= v.size() || v[i] != c) return;
        v[i] = v.back();
        static_cast<Component*>(v[i])->registryIndex_ = i;
        v.pop_back();
        c->registryIndex_ = static_cast<std::size_t>(-1);
    }

    /// Number of sequences alive (suspended or running).
    std::size_t sequenceCount() const;

    // ---- used by Behaviour and the awaitables -------------------------------------------
    SequenceId startSequence(Behaviour& owner, Sequence s);
    void stopSequence(Behaviour& owner, SequenceId id);
    void stopAllSequences(const Behaviour& owner);
    void invoke(Behaviour& owner, std::function<void()> call, float delay);
    void cancelInvokes(const Behaviour& owner);
    void setWait(std::coroutine_handle<> h, WaitKind kind, double seconds, std::function<bool()> cond);
    void componentEnabledChanged(Component& c);
    void activeChanged(GameObject& go);
    void attached(GameObject& go, Component& c);
    /// Delivers trigger entries from a physics step to the behaviours of both objects.
    void deliverTriggers(const std::vector<TriggerContact>& contacts);

private:
    struct RegistryBase { virtual ~RegistryBase() = default; };
    template <class T>
    struct Registry : RegistryBase { std::vector<T*> items; };
    struct Slot {
        std::unique_ptr<GameObject> object;
        std::uint32_t generation = 0;  // of the object in it; fresh from nextGeneration()
    };
    using Entry = SequenceEntry;
    struct Invoke {
        Behaviour* owner;
        ObjectId ownerId;
        double due;
        long long frameSet;
        std::function<void()> call;
    };
    struct DelayedDestroy {
        ObjectId id;
        double due;
    };

    GameObject* newObject(std::string name);
    void buildFromTemplate(GameObject& go, const Template& t);
    void wake(GameObject& go);  // Awake + OnEnable + activation hooks, recursively
    void setLive(GameObject& go, bool live, bool viaDestroy);
    void setComponentLive(Component& c, bool live, bool viaDestroy);
    void freeObject(GameObject& go);  // deletes the object and its children now
    void recycle(GameObject& go);
    void tearDown(GameObject& go);  // components out of the world, OnDestroy, off the lists
    void endOfFrameDestruction();
    void runStarts();
    void runFixedSteps();
    void runSequences();
    void runInvokes();
    void resume(Entry& e);
    void collectGarbage();
    void unloadScene();

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<GameObject*> order_;  // live objects in creation order (nullptr = removed)
    // The same objects by tag, each list in creation order: the game finds by tag many times
    // a frame ("Player", "Enemy", "MainCamera"), and walking thousands of trees for each cost
    // a fifth of a headless frame in WebAssembly.
    struct TagHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<GameObject*>, TagHash, std::equal_to<>> byTag_;
    void listTag(GameObject& go);    // as it enters order_
    void unlistTag(GameObject& go);  // before it leaves order_
    friend class GameObject;         // GameObject::setTag moves it between lists
    void retag(GameObject& go, std::string tag);
    struct BehaviourList {
        std::vector<Behaviour*> items;  // creation order (nullptr = removed)
        // Beside each item, the per-frame hooks it has no use for: a phase then skips it
        // without touching the behaviour itself.
        std::vector<unsigned char> skip;
        // For each phase, the places of the items that may still take part in it, in list
        // order: every item whose skip byte lacks the phase, and some that have gained it
        // since (passed over when met, and dropped after the pass). Scenery has nothing to
        // call in any phase, and a pass then walks only the few that have.
        std::array<std::vector<std::uint32_t>, 3> takers;
        std::array<bool, 3> stale{};
        std::size_t live = 0;

        static std::size_t slot(unsigned char phase) { return phase == 1 ? 0 : phase == 2 ? 1 : 2; }
        void append(Behaviour* b) {
            for (auto& t : takers) t.push_back(static_cast<std::uint32_t>(items.size()));
            items.push_back(b);
            skip.push_back(0);
        }
        void rebuildTakers() {
            for (std::size_t s = 0; s < takers.size(); ++s) {
                takers[s].clear();
                for (std::size_t k = 0; k < skip.size(); ++k)
                    if (!(skip[k] & (1u << s))) takers[s].push_back(static_cast<std::uint32_t>(k));
                stale[s] = false;
            }
        }
        void dropStale(std::size_t s) {
            if (!stale[s]) return;
            auto& t = takers[s];
            t.erase(std::remove_if(t.begin(), t.end(), [&](std::uint32_t k) { return (skip[k] & (1u << s)) != 0; }), t.end());
            stale[s] = false;
        }
    };
    // Every behaviour, by execution order and then creation order.
    std::map<int, BehaviourList> behaviours_;
    /// Runs one per-frame hook (`phase`: a Behaviour::k*Phase bit) of every live, started
    /// behaviour, leaving out those whose hook turned out not to be overridden.
    template <class Hook>
    void runPhase(unsigned char phase, Hook&& hook) {
        const std::size_t s = BehaviourList::slot(phase);
        for (auto& [order, list] : behaviours_) {
            // Items a hook adds are appended to the takers too, and met in this pass as well.
            for (std::size_t j = 0; j < list.takers[s].size(); ++j) {
                const std::size_t k = list.takers[s][j];
                if (list.skip[k] & phase) continue;
                Behaviour* b = list.items[k];
                if (!b || !b->live_ || !b->started_) continue;
                hook(*b);
                // Still listed means still alive: teardown takes it off the list first.
                if (list.items[k] == b && (b->unusedPhases_ & phase)) {
                    list.skip[k] |= phase;
                    list.stale[s] = true;
                }
            }
            list.dropStale(s);
        }
    }
    std::size_t liveObjects_ = 0;
    struct PendingStart {
        Behaviour* behaviour;
        ObjectId owner;  // checked first: the behaviour may be gone by the start phase
    };
    std::vector<PendingStart> pendingStart_;
    std::vector<ObjectId> pendingDestroy_;
    std::vector<DelayedDestroy> delayedDestroy_;
    std::vector<std::unique_ptr<Entry>> sequences_;
    Entry* running_ = nullptr;
    std::uint64_t nextSequenceId_ = 1;
    std::vector<Invoke> invokes_;
    std::unordered_map<const Template*, std::vector<GameObject*>> pool_;
    // Ids, not pointers: a despawned object can still be freed with its parent before the
    // end of the frame, and then its entry must read as gone.
    std::vector<ObjectId> pendingRecycle_;
    std::unordered_map<int, SceneBuilder> scenes_;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    Clock clock_;
    double fixedAccumulator_ = 0.0;
    Input input_;
    PhysicsBackend* physics_ = nullptr;
    std::unordered_map<std::type_index, std::unique_ptr<RegistryBase>> registries_;
    FrameTap* tap_ = nullptr;
    bool inFixedStep_ = false;
};

}  // namespace sr
