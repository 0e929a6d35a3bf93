#include "core/World.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>

#include "core/Physics.h"
#include "core/UI.h"

namespace sr {

namespace {
// Every world alive, oldest first: the newest is the current one, unless a CurrentWorld
// scope names another. A list rather than a chain through the worlds, so that worlds made
// and taken down in any order while a scope is open never leave a dangling link.
std::vector<World*>& liveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}
World* gScoped = nullptr;

bool alive(const World* w) {
    const auto& all = liveWorlds();
    return std::find(all.begin(), all.end(), w) != all.end();
}

// Frame lengths are floats: six frames of 1/60 s can add up to a hair under the 0.1 s a wait
// asked for, and the wait would then take a seventh frame. A due time counts as reached
// when it is missed only by rounding.
constexpr double kDueSlack = 1e-6;

// Generations are handed out by one counter for the whole program, never restarted by a new
// world or a scene load: an id kept from a world that is gone, or from an earlier occupant
// of the same slot, can never match the object that sits there now.
std::atomic<std::uint32_t> gGeneration{0};

std::uint32_t nextGeneration() {
    std::uint32_t g = gGeneration.fetch_add(1, std::memory_order_relaxed) + 1;
    if (g == 0) g = gGeneration.fetch_add(1, std::memory_order_relaxed) + 1;  // after a wrap
    return g;
}
}  // namespace

class SequenceEntry {
public:
    std::uint64_t id = 0;
    Behaviour* owner = nullptr;
    std::coroutine_handle<> root;
    std::coroutine_handle<> current;
    WaitKind kind = WaitKind::NextFrame;
    double until = 0.0;
    std::function<bool()> condition;
    long long frameSet = 0;
    bool dead = false;
    bool running = false;
    void kill() {
        if (!dead && owner) {
            // Owners track their own entries so that stopping or destroying one object
            // never has to scan every sequence in the world.
            auto& mine = owner->sequences_;
            mine.erase(std::remove(mine.begin(), mine.end(), this), mine.end());
        }
        dead = true;
        if (!running && root) {
            root.destroy();
            root = {};
        }
    }
};

World::World() {
    slots_.emplace_back();  // slot 0 stays empty so that a zero id never resolves
    liveWorlds().push_back(this);
}

World::~World() {
    // Take everything down in an orderly way so that components can unregister.
    // freeObject clears the entries of everything it frees, children included.
    for (std::size_t i = 0; i < order_.size(); ++i)
        if (GameObject* go = order_[i]; go && !go->transform().parent()) freeObject(*go);
    for (auto& [t, list] : pool_)
        for (auto* go : list) freeObject(*go);
    pool_.clear();
    for (auto& e : sequences_) {
        e->running = false;
        e->kill();
    }
    // Worlds need not end in the reverse order of their making.
    auto& all = liveWorlds();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (gScoped == this) gScoped = nullptr;
}

World& World::current() { return gScoped ? *gScoped : *liveWorlds().back(); }
bool World::hasCurrent() { return gScoped || !liveWorlds().empty(); }

World::CurrentWorld::CurrentWorld(World& w) : previous_(gScoped) { gScoped = &w; }
// The scope outside this one may name a world that went meanwhile: then none is named.
World::CurrentWorld::~CurrentWorld() { gScoped = previous_ && alive(previous_) ? previous_ : nullptr; }

// ---- objects ---------------------------------------------------------------------------

GameObject* World::newObject(std::string name) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.generation = nextGeneration();
    slot.object.reset(new GameObject(*this, ObjectId{index, slot.generation}, std::move(name)));
    GameObject* go = slot.object.get();
    go->orderIndex_ = order_.size();
    order_.push_back(go);
    listTag(*go);
    ++liveObjects_;
    return go;
}

namespace {
bool earlier(const GameObject* a, const GameObject* b) { return a->creationOrder() < b->creationOrder(); }
}  // namespace

void World::listTag(GameObject& go) {
    auto& list = byTag_[go.tag_];
    // Nearly always the newest object: it goes at the end.
    list.insert(std::upper_bound(list.begin(), list.end(), &go, earlier), &go);
}

void World::unlistTag(GameObject& go) {
    const auto it = byTag_.find(go.tag_);
    if (it == byTag_.end()) return;
    auto& list = it->second;
    const auto at = std::lower_bound(list.begin(), list.end(), &go, earlier);
    if (at != list.end() && *at == &go) list.erase(at);
}

void World::retag(GameObject& go, std::string tag) {
    const bool listed = go.orderIndex_ < order_.size() && order_[go.orderIndex_] == &go;
    if (listed) unlistTag(go);
    go.tag_ = std::move(tag);
    if (listed) listTag(go);
}

GameObject* World::create(std::string name) { return newObject(std::move(name)); }

GameObject* World::createChild(GameObject& parent, std::string name) {
    GameObject* go = newObject(std::move(name));
    go->building_ = parent.building_;
    go->transform().setParent(&parent.transform(), false);
    return go;
}

GameObject* World::get(ObjectId id) const {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    if (s.generation != id.generation || !s.object || s.object->pooled_) return nullptr;
    return s.object.get();
}

void World::buildFromTemplate(GameObject& go, const Template& t) {
    go.setName(t.name + "(Clone)");
    go.setTag(t.tag);
    go.template_ = &t;
    go.transform().setLocalScale(t.scale);
    go.building_ = true;
    if (t.build) t.build(go);
    // Everything the builder made joins the world together, after it has its values.
    std::vector<GameObject*> stack{&go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->building_ = false;
        for (auto* ch : g->transform().children()) stack.push_back(&ch->gameObject());
    }
}

GameObject* World::instantiate(const Template& t, std::optional<Vec3> position, std::optional<Quat> rotation,
                               GameObject* parent) {
    GameObject* go = newObject(t.name);
    go->building_ = true;
    if (parent) go->transform().setParent(&parent->transform(), false);
    go->transform().setPosition(position.value_or(t.position));
    go->transform().setRotation(rotation.value_or(t.rotation));
    buildFromTemplate(*go, t);
    wake(*go);
    return go;
}

void World::wake(GameObject& go) { activeChanged(go); }

void World::attached(GameObject& go, Component& c) {
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        BehaviourList& list = behaviours_[b->executionOrder];
        b->listedOrder_ = b->executionOrder;
        b->behaviourIndex_ = list.items.size();
        list.append(b);
        ++list.live;
    }
    if (!go.building_ && go.activeInHierarchy()) {
        if (auto* b = dynamic_cast<Behaviour*>(&c); b && !b->awoken_) {
            b->awoken_ = true;
            b->awake();
        }
        setComponentLive(c, c.enabled_, false);
    }
}

void World::setComponentLive(Component& c, bool live, bool viaDestroy) {
    (void)viaDestroy;
    if (live == c.live_) return;
    auto* b = dynamic_cast<Behaviour*>(&c);
    c.live_ = live;
    if (live) {
        c.onActivated();
        if (b) {
            b->onEnable();
            if (!b->started_) pendingStart_.push_back({b, c.gameObject().id()});
        }
    } else {
        if (b) b->onDisable();
        c.onDeactivated();
    }
}

void World::activeChanged(GameObject& root) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (go->building_) continue;
        const bool active = go->activeInHierarchy() && !go->destroyPending_;
        // Components may add or remove siblings in their callbacks: walk a snapshot.
        std::vector<Component*> comps;
        comps.reserve(go->components_.size());
        for (auto& c : go->components_) comps.push_back(c.get());
        for (Component* c : comps) {
            auto* b = dynamic_cast<Behaviour*>(c);
            if (active && b && !b->awoken_) {
                b->awoken_ = true;
                b->awake();
            }
            setComponentLive(*c, active && c->enabled_, false);
            if (!active && b) {
                stopAllSequences(*b);
            }
        }
        for (auto* ch : go->transform().children()) stack.push_back(&ch->gameObject());
    }
}

void World::componentEnabledChanged(Component& c) {
    GameObject& go = c.gameObject();
    if (go.building_ || !go.activeInHierarchy() || go.destroyPending_) return;
    setComponentLive(c, c.enabled_, false);
}

void World::destroy(GameObject* go, float delaySeconds) {
    // A parked copy is no longer in the scene; only the pool may free it.
    if (!go || go->destroyPending_ || go->pooled_) return;
    if (delaySeconds > 0.0f) {
        delayedDestroy_.push_back({go->id(), clock_.time + delaySeconds});
        return;
    }
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->destroyPending_ = true;
        for (auto& c : g->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                stopAllSequences(*b);
                cancelInvokes(*b);
            }
        for (auto* ch : g->transform().children()) stack.push_back(&ch->gameObject());
    }
    pendingDestroy_.push_back(go->id());
}

void World::destroyImmediate(GameObject* go) {
    if (go && !go->pooled_) freeObject(*go);
}

void World::freeObject(GameObject& go) {
    // Children first, so that each object leaves a consistent parent behind.
    while (go.transform().childCount() > 0) freeObject(go.transform().child(go.transform().childCount() - 1)->gameObject());
    go.destroyPending_ = true;
    tearDown(go);
    go.transform().setParent(nullptr, true);
    // A despawned object freed here (with its parent, say) is simply gone: its entry in
    // pendingRecycle_ no longer resolves. The slot's next object gets a fresh generation.
    const std::uint32_t index = go.id_.index;
    Slot& slot = slots_[index];
    slot.generation = 0;
    slot.object.reset();
    freeSlots_.push_back(index);
}

void World::tearDown(GameObject& go) {
    // Every component leaves the world first (OnDisable), then each learns of its end
    // (OnDestroy): the order a destroyed or recycled object's code can rely on.
    for (auto& c : go.components_) {
        setComponentLive(*c, false, true);
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            stopAllSequences(*b);
            cancelInvokes(*b);
        }
    }
    for (auto& c : go.components_) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            if (b->awoken_) b->onDestroy();
            BehaviourList& list = behaviours_[b->listedOrder_];
            if (b->behaviourIndex_ < list.items.size() && list.items[b->behaviourIndex_] == b) {
                list.items[b->behaviourIndex_] = nullptr;
                list.skip[b->behaviourIndex_] = 0xFF;  // a hole: every phase steps over it
                list.stale.fill(true);
                --list.live;
            }
        }
        c->onDestroyed();
    }
    if (go.orderIndex_ < order_.size() && order_[go.orderIndex_] == &go) {
        unlistTag(go);
        order_[go.orderIndex_] = nullptr;
        --liveObjects_;
    }
}

void World::dontDestroyOnLoad(GameObject* go) {
    if (go) go->transform().root().gameObject().persistent_ = true;
}

GameObject* World::find(std::string_view name) const {
    for (auto* go : order_)
        if (go && !go->destroyPending_ && go->name_ == name && go->activeInHierarchy()) return go;
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
    const auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    for (auto* go : it->second)
        if (!go->destroyPending_ && go->activeInHierarchy()) return go;
    return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    const auto it = byTag_.find(tag);
    if (it == byTag_.end()) return out;
    for (auto* go : it->second)
        if (!go->destroyPending_ && go->activeInHierarchy()) out.push_back(go);
    return out;
}

std::size_t World::objectCount() const { return liveObjects_; }

void World::forEachObject(const std::function<void(GameObject&)>& fn) const {
    for (std::size_t i = 0; i < order_.size(); ++i)
        if (auto* go = order_[i]) fn(*go);
}

// ---- pool ------------------------------------------------------------------------------

GameObject* World::spawn(const Template& t, const Vec3& position, const Quat& rotation, GameObject* parent) {
    auto it = pool_.find(&t);
    if (it == pool_.end() || it->second.empty()) {
        GameObject* go = instantiate(t, position, rotation, parent);
        go->fromPool_ = true;
        return go;
    }
    GameObject* go = it->second.back();
    it->second.pop_back();
    go->pooled_ = false;
    go->destroyPending_ = false;
    go->activeSelf_ = true;
    go->orderIndex_ = order_.size();
    order_.push_back(go);
    listTag(*go);
    ++liveObjects_;
    go->building_ = true;
    if (parent) go->transform().setParent(&parent->transform(), false);
    go->transform().setPosition(position);
    go->transform().setRotation(rotation);
    buildFromTemplate(*go, t);
    wake(*go);
    return go;
}

void World::despawn(GameObject* go) {
    if (!go || go->destroyPending_ || go->pooled_) return;
    if (!go->fromPool_ || !go->template_) {
        destroy(go);
        return;
    }
    go->setActive(false);
    destroy(go);  // ends its sequences and hides it from finds; recycled instead of freed
    pendingDestroy_.pop_back();
    go->recyclePending_ = true;
    pendingRecycle_.push_back(go->id());
}

void World::recycle(GameObject& go) {
    // Children die with the copy, except those despawned themselves: they go back to their
    // own pool (and leave this hierarchy on the way).
    while (go.transform().childCount() > 0) {
        GameObject& child = go.transform().child(go.transform().childCount() - 1)->gameObject();
        if (child.recyclePending_) recycle(child);
        else freeObject(child);
    }
    tearDown(go);
    go.components_.clear();
    go.transform().setParent(nullptr, false);
    go.transform().setLocalPosition(vec3::zero);
    go.transform().setLocalRotation(identityQuat());
    go.transform().setLocalScale(vec3::one);
    // A recycled copy is a new object: old handles to it must read as absent.
    Slot& slot = slots_[go.id_.index];
    slot.generation = nextGeneration();
    go.id_.generation = slot.generation;
    go.pooled_ = true;
    go.recyclePending_ = false;
    go.destroyPending_ = false;
    go.persistent_ = false;
    pool_[go.template_].push_back(&go);
}

std::size_t World::pooledCount(const Template& t) const {
    auto it = pool_.find(&t);
    return it == pool_.end() ? 0 : it->second.size();
}

// ---- scenes ----------------------------------------------------------------------------

void World::registerScene(int index, SceneBuilder builder) { scenes_[index] = std::move(builder); }

void World::loadScene(int index) { pendingScene_ = index; }

void World::unloadScene() {
    for (std::size_t i = 0; i < order_.size(); ++i)
        if (GameObject* go = order_[i]; go && !go->transform().parent() && !go->persistent_) freeObject(*go);
    for (auto& [t, list] : pool_)
        for (auto* go : list) {
            go->pooled_ = false;
            freeObject(*go);
        }
    pool_.clear();
    // Pending removals stay listed: entries of freed objects no longer resolve, and a kept
    // (dontDestroyOnLoad) object that was destroyed or despawned must still go.
}

void World::loadSceneNow(int index) {
    if (activeScene_ >= 0 || objectCount() > 0) unloadScene();
    activeScene_ = index;
    clock_.levelLoadTime = clock_.time;
    fixedAccumulator_ = 0.0;
    if (tap_) tap_->sceneBuilding(*this, index);
    auto it = scenes_.find(index);
    if (it != scenes_.end()) it->second(*this);
    else std::fprintf(stderr, "skyrain: no scene with index %d\n", index);
}

// ---- sequences and delayed calls -------------------------------------------------------

SequenceId World::startSequence(Behaviour& owner, Sequence s) {
    if (!owner.isActiveAndEnabled() || !s.valid()) return {};
    auto e = std::make_unique<Entry>();
    e->id = nextSequenceId_++;
    e->owner = &owner;
    e->root = s.release();
    e->current = e->root;
    e->frameSet = clock_.frameCount;
    Entry* raw = e.get();
    owner.sequences_.push_back(raw);
    sequences_.push_back(std::move(e));
    resume(*raw);
    return SequenceId{raw->id};
}

void World::resume(Entry& e) {
    Entry* previous = running_;
    running_ = &e;
    e.running = true;
    e.current.resume();
#if SKYRAIN_SEQUENCE_TRAMPOLINE
    while (auto next = std::exchange(detail::handOver, {})) next.resume();
#endif
    e.running = false;
    running_ = previous;
    if (e.dead || e.root.done()) e.kill();
}

void World::setWait(std::coroutine_handle<> h, WaitKind kind, double seconds, std::function<bool()> cond) {
    if (!running_) return;
    Entry& e = *running_;
    e.current = h;
    e.kind = kind;
    e.frameSet = clock_.frameCount;
    e.condition = std::move(cond);
    if (kind == WaitKind::GameTime) e.until = clock_.time + seconds;
    else if (kind == WaitKind::RealTime) e.until = clock_.realtime + seconds;
}

void World::stopSequence(Behaviour& owner, SequenceId id) {
    for (Entry* e : std::vector<Entry*>(owner.sequences_))
        if (e->id == id.value) e->kill();
}

void World::stopAllSequences(const Behaviour& owner) {
    while (!owner.sequences_.empty()) owner.sequences_.back()->kill();
}

std::size_t World::sequenceCount() const {
    std::size_t n = 0;
    for (auto& e : sequences_)
        if (!e->dead) ++n;
    return n;
}

void World::runSequences() {
    const long long frame = clock_.frameCount;
    // Sequences started while this loop runs are appended; they have run already this frame.
    const std::size_t count = sequences_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *sequences_[i];
        if (e.dead || e.running || e.frameSet >= frame) continue;
        bool ready = false;
        switch (e.kind) {
            case WaitKind::NextFrame: ready = true; break;
            case WaitKind::GameTime: ready = clock_.time + kDueSlack >= e.until; break;
            case WaitKind::RealTime: ready = clock_.realtime + kDueSlack >= e.until; break;
            case WaitKind::Condition: ready = !e.condition || e.condition(); break;
        }
        if (ready && !e.dead) resume(e);
    }
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                    [](const std::unique_ptr<Entry>& e) { return e->dead && !e->running; }),
                     sequences_.end());
}

void World::invoke(Behaviour& owner, std::function<void()> call, float delay) {
    invokes_.push_back({&owner, owner.gameObject().id(), clock_.time + delay, clock_.frameCount, std::move(call)});
}

void World::cancelInvokes(const Behaviour& owner) {
    for (auto& inv : invokes_)
        if (inv.owner == &owner) inv.call = nullptr;
}

void World::runInvokes() {
    const long long frame = clock_.frameCount;
    const std::size_t count = invokes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!invokes_[i].call || invokes_[i].frameSet >= frame || clock_.time + kDueSlack < invokes_[i].due) continue;
        if (!get(invokes_[i].ownerId)) {
            invokes_[i].call = nullptr;
            continue;
        }
        auto call = std::move(invokes_[i].call);
        invokes_[i].call = nullptr;
        call();
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const Invoke& v) { return !v.call; }),
                   invokes_.end());
}

// ---- the frame -------------------------------------------------------------------------

void World::runStarts() {
    while (!pendingStart_.empty()) {
        std::vector<PendingStart> batch;
        batch.swap(pendingStart_);
        // Starts run in execution order too, so that a late-running behaviour's Start
        // can rely on the others' Start having run.
        std::stable_sort(batch.begin(), batch.end(), [this](const PendingStart& x, const PendingStart& y) {
            const bool xa = get(x.owner) != nullptr, ya = get(y.owner) != nullptr;
            if (!xa || !ya) return xa && !ya;
            return x.behaviour->listedOrder_ < y.behaviour->listedOrder_;
        });
        for (const PendingStart& p : batch) {
            // Destroyed since it was listed: the object is gone, so is the behaviour.
            if (!get(p.owner)) continue;
            Behaviour* b = p.behaviour;
            if (!b->live_ || b->started_) continue;
            b->started_ = true;
            b->start();
        }
    }
}

void World::runFixedSteps() {
    fixedAccumulator_ += clock_.deltaTime;
    const float step = clock_.fixedDeltaTime;
    if (step <= 0.0f) return;
    const float frameDelta = clock_.deltaTime;
    std::vector<TriggerContact> began;
    while (fixedAccumulator_ >= step - 1e-7) {
        fixedAccumulator_ -= step;
        inFixedStep_ = true;
        clock_.deltaTime = step;
        runPhase(Behaviour::kFixedPhase, [](Behaviour& b) { b.fixedUpdate(); });
        if (physics_) {
            began.clear();
            physics_->step(step, began);
            deliverTriggers(began);
        }
        inFixedStep_ = false;
        clock_.deltaTime = frameDelta;
    }
}

void World::deliverTriggers(const std::vector<TriggerContact>& contacts) {
    struct Pending {
        Collider* a;
        ObjectId aId;
        Collider* b;
        ObjectId bId;
    };
    std::vector<Pending> list;
    list.reserve(contacts.size());
    for (const auto& c : contacts)
        if (c.a && c.b) list.push_back({c.a, c.a->gameObject().id(), c.b, c.b->gameObject().id()});

    auto alive = [this](Collider* c, ObjectId id) {
        GameObject* go = get(id);
        return go && !go->destroyPending_ && c->isActiveAndEnabled();
    };
    auto notify = [&](Collider* self, ObjectId selfId, Collider* other, ObjectId otherId) {
        std::vector<GameObject*> targets{&self->gameObject()};
        if (RigidBody* rb = self->attachedRigidBody(); rb && &rb->gameObject() != &self->gameObject())
            targets.push_back(&rb->gameObject());
        for (GameObject* target : targets) {
            std::vector<Behaviour*> bs;
            for (auto& comp : target->components_)
                if (auto* b = dynamic_cast<Behaviour*>(comp.get())) bs.push_back(b);
            const ObjectId targetId = target->id();
            for (Behaviour* b : bs) {
                if (!alive(self, selfId) || !alive(other, otherId) || !get(targetId)) return;
                if (b->live_) b->onTriggerEnter(*other);
            }
        }
    };
    for (const auto& p : list) {
        if (!alive(p.a, p.aId) || !alive(p.b, p.bId)) continue;
        notify(p.a, p.aId, p.b, p.bId);
        if (!alive(p.a, p.aId) || !alive(p.b, p.bId)) continue;
        notify(p.b, p.bId, p.a, p.aId);
    }
}

void World::endOfFrameDestruction() {
    for (std::size_t i = 0; i < delayedDestroy_.size();) {
        if (clock_.time + kDueSlack >= delayedDestroy_[i].due) {
            GameObject* go = get(delayedDestroy_[i].id);
            delayedDestroy_.erase(delayedDestroy_.begin() + static_cast<std::ptrdiff_t>(i));
            if (go) destroy(go);
        } else {
            ++i;
        }
    }
    // Destruction callbacks may destroy more: loop until quiet.
    while (!pendingDestroy_.empty() || !pendingRecycle_.empty()) {
        std::vector<ObjectId> ids;
        ids.swap(pendingDestroy_);
        for (ObjectId id : ids)
            if (GameObject* go = get(id)) freeObject(*go);
        std::vector<ObjectId> rec;
        rec.swap(pendingRecycle_);
        for (ObjectId id : rec)
            if (GameObject* go = get(id); go && go->recyclePending_) recycle(*go);
    }
}

void World::collectGarbage() {
    auto compact = [](auto& vec, auto setIndex) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < vec.size(); ++r)
            if (vec[r]) {
                vec[w] = vec[r];
                setIndex(vec[w], w);
                ++w;
            }
        vec.resize(w);
    };
    // Compact only when holes pile up, so a quiet frame costs nothing here.
    if (liveObjects_ * 2 < order_.size()) compact(order_, [](GameObject* g, std::size_t i) { g->orderIndex_ = i; });
    for (auto& [order, list] : behaviours_)
        if (list.live * 2 < list.items.size()) {
            std::size_t w = 0;
            for (std::size_t r = 0; r < list.items.size(); ++r)
                if (Behaviour* b = list.items[r]) {
                    list.items[w] = b;
                    list.skip[w] = list.skip[r];
                    b->behaviourIndex_ = w++;
                }
            list.items.resize(w);
            list.skip.resize(w);
            list.rebuildTakers();
        }
}

void World::processInput() {
    if (tap_) tap_->rawInput(*this);
    UISystem::process(*this);
}

void World::frame(float realSeconds) {
    if (tap_) realSeconds = tap_->frameStarting(*this, realSeconds);
    if (!(realSeconds > 0.0f)) realSeconds = 0.0f;  // negative or NaN
    // Real time is what the wall clock says (headless: the fixed frame time), hitches
    // included, so real-time waits end on time; only game time is clamped.
    const float simulated = std::min(realSeconds, std::max(clock_.maximumDeltaTime, 0.0f));
    if (clock_.timeScale < 0.0f) clock_.timeScale = 0.0f;
    ++clock_.frameCount;
    clock_.unscaledDeltaTime = realSeconds;
    clock_.realtime += realSeconds;
    clock_.deltaTime = simulated * clock_.timeScale;
    clock_.time += clock_.deltaTime;

    runStarts();
    runFixedSteps();
    runPhase(Behaviour::kUpdatePhase, [](Behaviour& b) { b.update(); });
    runSequences();
    runInvokes();
    runPhase(Behaviour::kLatePhase, [](Behaviour& b) { b.lateUpdate(); });
    endOfFrameDestruction();
    collectGarbage();
    if (pendingScene_ >= 0) {
        const int scene = pendingScene_;
        pendingScene_ = -1;
        loadSceneNow(scene);
    }
}

// ---- clock shortcuts -------------------------------------------------------------------

float Time::deltaTime() { return World::current().clock().deltaTime; }
float Time::unscaledDeltaTime() { return World::current().clock().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return World::current().clock().fixedDeltaTime; }
float Time::timeScale() { return World::current().clock().timeScale; }
void Time::setTimeScale(float s) { World::current().clock().timeScale = s < 0.0f ? 0.0f : s; }
double Time::time() { return World::current().clock().time; }
double Time::realtimeSinceStartup() { return World::current().clock().realtime; }
double Time::timeSinceLevelLoad() { return World::current().clock().time - World::current().clock().levelLoadTime; }
long long Time::frameCount() { return World::current().clock().frameCount; }

}  // namespace sr
