// Object lifetimes at the edges: pooled copies despawned in the same frame as their
// ancestors die, handles kept past their world or scene, and the clock during hitches.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/World.h"
#include "support/TestWorld.h"

using namespace sr;

namespace {

// Counts its own lifecycle calls, so a copy torn down twice (or touched after it was freed)
// shows up even without a sanitizer.
struct Life : Behaviour {
    int* destroys = nullptr;
    int updates = 0;
    void update() override { ++updates; }
    void onDestroy() override {
        if (destroys) ++*destroys;
    }
};

struct Waits : Behaviour {
    bool finished = false;
    Sequence real(float s) {
        co_await WaitForSecondsRealtime{s};
        finished = true;
    }
    Sequence game(float s) {
        co_await WaitForSeconds{s};
        finished = true;
    }
};

// A pooled target with a pooled health bar spawned under it, the way the battle uses them.
struct PoolScene {
    PoolScene() {
        target = w.spawn(targetT, Vec3(0), identityQuat());
        bar = w.spawn(barT, Vec3(0, 2, 0), identityQuat(), target);
        bar->getComponent<Life>()->destroys = &barDestroys;
        tw.frames(1);
    }

    // Afterwards the pools hand out working copies: nothing in them is dangling.
    void expectPoolsStillWork() {
        GameObject* t2 = w.spawn(targetT, Vec3(0), identityQuat());
        GameObject* b2 = w.spawn(barT, Vec3(0), identityQuat(), t2);
        ASSERT_NE(t2, nullptr);
        ASSERT_NE(b2, nullptr);
        EXPECT_EQ(b2->name(), "bar(Clone)");
        EXPECT_EQ(b2->transform().parent(), &t2->transform());
        EXPECT_EQ(t2->transform().childCount(), 1u);
        tw.frames(2);
        EXPECT_GT(b2->getComponent<Life>()->updates, 0);
        EXPECT_EQ(w.pooledCount(barT), 0u);
        w.despawn(t2);
        tw.frames(1);
        EXPECT_EQ(w.objectCount(), 0u);
    }

    // Declared before the world, so that they outlive it.
    Template targetT{.name = "target", .build = [](GameObject& g) { g.addComponent<Life>(); }};
    Template barT{.name = "bar", .build = [](GameObject& g) { g.addComponent<Life>(); }};
    test::TestWorld tw;
    World& w = tw.world;
    GameObject* target = nullptr;
    GameObject* bar = nullptr;
    int barDestroys = 0;
};

}  // namespace

// A despawned child whose ancestor dies in the same frame dies with it: it never reaches the
// pool, and the pool never holds the freed object.
TEST(PoolHierarchy, DespawnedChildDiesWithAnAncestorDestroyedTheSameFrame) {
    struct Case {
        const char* what;
        std::function<void(PoolScene&)> act;
    };
    const Case cases[] = {
        {"destroy at the end of the frame",
         [](PoolScene& f) {
             f.w.despawn(f.bar);
             f.w.destroy(f.target);
         }},
        {"destroyImmediate",
         [](PoolScene& f) {
             f.w.despawn(f.bar);
             f.w.destroyImmediate(f.target);
         }},
        {"delayed destroy that falls due this frame",
         [](PoolScene& f) {
             f.w.destroy(f.target, 0.001f);
             f.w.despawn(f.bar);
         }},
        {"ancestor two levels up",
         [](PoolScene& f) {
             GameObject* holder = f.w.create("holder");
             f.target->transform().setParent(&holder->transform());
             f.w.despawn(f.bar);
             f.w.destroy(holder);
         }},
        {"the despawned copy itself destroyed at once",
         [](PoolScene& f) {
             f.w.despawn(f.bar);
             f.w.destroyImmediate(f.bar);
             f.w.destroy(f.target);
         }},
        {"despawned after the ancestor's destroy",
         [](PoolScene& f) {
             f.w.destroy(f.target);
             f.w.despawn(f.bar);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PoolScene f;
        ObjectRef barRef = f.bar;
        c.act(f);
        f.tw.frames(1);
        EXPECT_FALSE(barRef);
        EXPECT_EQ(f.barDestroys, 1) << "torn down exactly once";
        EXPECT_EQ(f.w.pooledCount(f.barT), 0u);
        EXPECT_EQ(f.w.pooledCount(f.targetT), 0u);
        EXPECT_EQ(f.w.objectCount(), 0u);
        f.expectPoolsStillWork();
    }
}

// Despawns of a pooled parent and its pooled child in either order, and repeated calls.
TEST(PoolHierarchy, DespawnOrdersOfParentAndChild) {
    struct Case {
        const char* what;
        std::function<void(PoolScene&)> act;
        std::size_t targetsPooled, barsPooled, objectsLeft;
        bool barParked;  // the original bar is the copy in the pool
    };
    const Case cases[] = {
        {"child, then parent: both go back",
         [](PoolScene& f) {
             f.w.despawn(f.bar);
             f.w.despawn(f.target);
         },
         1, 1, 0, true},
        {"parent, then child: the child dies with the parent",
         [](PoolScene& f) {
             f.w.despawn(f.target);
             f.w.despawn(f.bar);
         },
         1, 0, 0, false},
        {"a copy spawned under an already despawned parent, then despawned",
         [](PoolScene& f) {
             f.w.despawn(f.target);
             GameObject* late = f.w.spawn(f.barT, Vec3(0), identityQuat(), f.target);
             f.w.despawn(late);
         },
         1, 1, 0, false},
        {"the child twice",
         [](PoolScene& f) {
             f.w.despawn(f.bar);
             f.w.despawn(f.bar);
         },
         0, 1, 1, true},
        {"despawn, then destroy",
         [](PoolScene& f) {
             f.w.despawn(f.bar);
             f.w.destroy(f.bar);
         },
         0, 1, 1, true},
        {"destroy, then despawn",
         [](PoolScene& f) {
             f.w.destroy(f.bar);
             f.w.despawn(f.bar);
         },
         0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PoolScene f;
        c.act(f);
        f.tw.frames(1);
        EXPECT_EQ(f.w.pooledCount(f.targetT), c.targetsPooled);
        EXPECT_EQ(f.w.pooledCount(f.barT), c.barsPooled);
        EXPECT_EQ(f.w.objectCount(), c.objectsLeft);
        EXPECT_EQ(f.barDestroys, 1);
        // A second frame recycles nothing twice.
        f.tw.frames(1);
        EXPECT_EQ(f.w.pooledCount(f.barT), c.barsPooled);
        EXPECT_EQ(f.barDestroys, 1);
        if (c.objectsLeft == 1) {
            EXPECT_EQ(f.target->transform().childCount(), 0u);
            f.w.despawn(f.target);
            f.tw.frames(1);
        }
        if (c.barParked) {
            // A copy parked in the pool cannot be removed behind the pool's back.
            f.w.destroyImmediate(f.bar);
            f.w.destroy(f.bar);
            f.w.despawn(f.bar);
            f.tw.frames(1);
            EXPECT_EQ(f.w.pooledCount(f.barT), 1u);
        }
        f.expectPoolsStillWork();
    }
}

// Generations never restart, so nothing kept from an earlier world or scene comes back to
// life as whatever now sits in the same slot.
TEST(HandleLifetime, HandlesFromADestroyedWorldStayAbsent) {
    ObjectRef kept;
    Ref<Life> keptLife;
    ObjectId keptId;
    {
        World a;
        a.create("first");
        GameObject* go = a.create("second");
        kept = go;
        keptLife = go->addComponent<Life>();
        keptId = go->id();
        ASSERT_TRUE(kept);
    }
    World b;
    b.create("first");
    GameObject* same = b.create("second");
    same->addComponent<Life>();
    EXPECT_EQ(same->id().index, keptId.index) << "the test needs the same slot";
    EXPECT_FALSE(kept);
    EXPECT_EQ(keptLife.get(), nullptr);
    EXPECT_EQ(b.get(keptId), nullptr);
}

TEST(HandleLifetime, SceneLoadsDoNotReviveHandles) {
    World w;
    w.registerScene(0, [](World& world) {
        for (int i = 0; i < 4; ++i) world.create("obj" + std::to_string(i))->addComponent<Life>();
    });
    w.loadSceneNow(0);
    std::vector<Ref<Life>> kept;
    w.forEachObject([&](GameObject& go) { kept.push_back(go.getComponent<Life>()); });
    ASSERT_EQ(kept.size(), 4u);
    for (int load = 0; load < 3; ++load) {
        w.loadScene(0);
        w.frame(1.0f / 60.0f);
        ASSERT_EQ(w.objectCount(), 4u);
        for (const auto& r : kept) EXPECT_EQ(r.get(), nullptr);
    }
}

TEST(HandleLifetime, KeptObjectsStillGoWhenDestroyedAcrossASceneLoad) {
    World w;
    w.registerScene(0, [](World& world) { world.create("scenery"); });
    w.loadSceneNow(0);
    GameObject* music = w.create("music");
    w.dontDestroyOnLoad(music);
    ObjectRef ref = music;
    w.destroy(music, 0.5f);
    w.loadSceneNow(0);
    for (int i = 0; i < 60; ++i) w.frame(1.0f / 60.0f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(w.objectCount(), 1u);
}

// Worlds may end in any order; the current one is always one that is still alive.
TEST(HandleLifetime, WorldsEndingOutOfOrderLeaveALiveCurrentWorld) {
    World outer;
    auto a = std::make_unique<World>();
    auto b = std::make_unique<World>();
    a.reset();
    EXPECT_EQ(&World::current(), b.get());
    b.reset();
    EXPECT_EQ(&World::current(), &outer);
}

// A long frame: game time advances by the clamp only, real time by the whole frame.
TEST(ClockHitch, RealTimeCountsTheWholeFrameGameTimeTheClamp) {
    struct Case {
        float frame, timeScale;
        double game, real;
        int fixedSteps;
        bool realWaitOver, gameWaitOver;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 0.1, 1.0, 5, true, false},
        {1.0f, 0.5f, 0.05, 1.0, 2, true, false},
        {1.0f, 0.0f, 0.0, 1.0, 0, true, false},
        {0.05f, 1.0f, 0.05, 0.05, 2, false, false},
        {-1.0f, 1.0f, 0.0, 0.0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " s at scale " << c.timeScale);
        World w;
        w.clock().maximumDeltaTime = 0.1f;
        w.clock().fixedDeltaTime = 0.02f;
        w.clock().timeScale = c.timeScale;
        struct Steps : Behaviour {
            int n = 0;
            void fixedUpdate() override { ++n; }
        };
        GameObject* go = w.create("w");
        auto* steps = go->addComponent<Steps>();
        auto* real = go->addComponent<Waits>();
        auto* game = go->addComponent<Waits>();
        w.frame(0.0f);  // Start runs; nothing advances
        real->startSequence(real->real(0.5f));
        game->startSequence(game->game(0.5f));
        w.frame(c.frame);
        EXPECT_NEAR(w.clock().time, c.game, 1e-6);
        EXPECT_NEAR(w.clock().realtime, c.real, 1e-6);
        EXPECT_NEAR(w.clock().unscaledDeltaTime, c.real, 1e-6);
        EXPECT_NEAR(w.clock().deltaTime, c.game, 1e-6);
        EXPECT_EQ(steps->n, c.fixedSteps);
        EXPECT_EQ(real->finished, c.realWaitOver);
        EXPECT_EQ(game->finished, c.gameWaitOver);
    }
}
