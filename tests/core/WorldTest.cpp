/*
 * Pins down how a World runs its objects: when lifecycle calls fire, how sequences and delayed
 * calls wait, when destruction and pooling take effect, what finds and handles answer afterwards,
 * and how transforms compose. The tests step a world frame by frame and read the outcome from
 * behaviours that append to a log or count their own steps. Much turns on deferral: a plain
 * destroy, a despawn and a queued scene load settle only when a frame is run, so several tests
 * check the state both before and after that frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/World.h"
#include "support/TestWorld.h"

using namespace sr;

namespace {

// Shared by every Recorder in every world, and at namespace scope so that it outlives the
// fixture's world and the behaviours that write to it while being torn down.
std::vector<std::string> gLog;

// Awake and enable run inside addComponent when an object is built directly in the world, so an id
// assigned to the returned pointer comes too late for them: those two entries read "r.awake" and
// "r.enable". In a template build they wait for the build to end and carry the assigned id.
struct Recorder : Behaviour {
    std::string id = "r";
    int value = 0;
    // Starts at -1 so that a start that never ran cannot pass for one that saw a value of 0.
    int valueAtStart = -1;
    void awake() override { gLog.push_back(id + ".awake"); }
    void onEnable() override { gLog.push_back(id + ".enable"); }
    void start() override {
        valueAtStart = value;
        gLog.push_back(id + ".start");
    }
    void fixedUpdate() override { gLog.push_back(id + ".fixed"); }
    void update() override { gLog.push_back(id + ".update"); }
    void lateUpdate() override { gLog.push_back(id + ".late"); }
    void onDisable() override { gLog.push_back(id + ".disable"); }
    void onDestroy() override { gLog.push_back(id + ".destroy"); }
};

// The step counter shows how far a routine got: waitGame and waitReal leave it at 1 while waiting
// and at 2 once resumed. The routines write to the component after each wait, so it has to be
// alive whenever one is resumed.
struct Sequenced : Behaviour {
    std::vector<std::string>* log = nullptr;
    int steps = 0;
    bool finished = false;
    Sequence waitGame(float s) {
        ++steps;
        co_await WaitForSeconds{s};
        ++steps;
        finished = true;
    }
    Sequence waitReal(float s) {
        ++steps;
        co_await WaitForSecondsRealtime{s};
        ++steps;
        finished = true;
    }
    // Counts before it yields, so the total is one ahead of the frames run: starting it gives 1,
    // and three frames later it stands at 4.
    Sequence forever() {
        while (true) {
            ++steps;
            co_await NextFrame{};
        }
    }
    Sequence child() {
        co_await WaitForSeconds{0.1f};
        ++steps;
    }
    // Does not count by itself; each finished child adds one step, so the counter tells which of
    // the two nested waits is over.
    Sequence parent() {
        co_await child();
        co_await child();
        finished = true;
    }
};

class WorldTest : public ::testing::Test {
protected:
    // Clears at the start of a test, which also drops whatever the previous test's world logged
    // after that test's body had ended.
    void SetUp() override { gLog.clear(); }
    test::TestWorld tw;
    World& w = tw.world;
};

// Keeps log order. Searching backwards from position 0 can match only at the very start, so this
// is a starts-with test and "early.start" is not found by asking for "start".
std::vector<std::string> only(const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& s : gLog)
        if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
}

}  // namespace

TEST_F(WorldTest, LifecycleOrderAcrossFrames) {
    GameObject* go = w.create("a");
    go->addComponent<Recorder>();
    EXPECT_EQ(gLog, (std::vector<std::string>{"r.awake", "r.enable"}));
    // 1/50 s frames give exactly one physics step per frame.
    w.frame(0.02f);
    EXPECT_EQ(gLog, (std::vector<std::string>{"r.awake", "r.enable", "r.start", "r.fixed", "r.update", "r.late"}));
    gLog.clear();
    // Disable and enable fire inside setActive itself. The frame between them adds nothing to the
    // log, which is how the test sees that an inactive object gets no update calls.
    go->setActive(false);
    w.frame(0.02f);
    go->setActive(true);
    w.destroy(go);
    EXPECT_EQ(gLog, (std::vector<std::string>{"r.disable", "r.enable"}));
    w.frame(0.02f);
    // Destruction waits for the end of the frame: the frame's calls still happen first.
    EXPECT_EQ(gLog.back(), "r.destroy");
    EXPECT_EQ(gLog[gLog.size() - 2], "r.disable");
}

TEST_F(WorldTest, StartRunsAfterTheCopysFieldsWereSet) {
    // The build sets 1 and the spawning code then sets 7; a start run inside instantiate would
    // have recorded 1.
    Template t{.name = "thing", .build = [](GameObject& g) { g.addComponent<Recorder>()->value = 1; }};
    GameObject* copy = w.instantiate(t, Vec3(1, 2, 3));
    EXPECT_EQ(copy->name(), "thing(Clone)");
    EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));
    copy->getComponent<Recorder>()->value = 7;  // as spawning code does right after copying
    EXPECT_EQ(only("r.start").size(), 0u);
    tw.frames(1);
    EXPECT_EQ(copy->getComponent<Recorder>()->valueAtStart, 7);
}

TEST_F(WorldTest, ComponentsOfATemplateCopyAwakeAfterTheWholeBuild) {
    Template t{.name = "pair", .build = [](GameObject& g) {
                   g.addComponent<Recorder>()->id = "root";
                   GameObject* child = g.world().createChild(g, "child");
                   child->addComponent<Recorder>()->id = "child";
                   gLog.push_back("built");
               }};
    w.instantiate(t);
    // Must be an assert: the log is indexed next, and the build entry plus one awake from each of
    // the two recorders makes at least three.
    ASSERT_GE(gLog.size(), 3u);
    EXPECT_EQ(gLog[0], "built");
}

TEST_F(WorldTest, SequencesFollowTheTimeScale) {
    struct Case {
        float scale;
        bool realTime;
        double wait;
        // A value of -1 means the wait never ends. Otherwise it is wait / scale * 60 for game
        // time, so 0.5 s at scale 0.2 takes 2.5 s or 150 frames, while a real-time wait ignores
        // the scale and takes 30.
        int framesToFinish;  // at 60 fps
    } cases[] = {
        {1.0f, false, 0.5, 30}, {0.2f, false, 0.5, 150}, {0.0f, false, 0.5, -1},
        {1.0f, true, 0.5, 30},  {0.2f, true, 0.5, 30},   {0.0f, true, 0.5, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << (c.realTime ? " real" : " game"));
        // Each case gets its own world, so neither the time scale nor the elapsed time of one case
        // leaks into the next.
        test::TestWorld local;
        local.world.clock().timeScale = c.scale;
        auto* s = local.world.create("s")->addComponent<Sequenced>();
        s->startSequence(c.realTime ? s->waitReal(static_cast<float>(c.wait)) : s->waitGame(static_cast<float>(c.wait)));
        EXPECT_EQ(s->steps, 1);  // runs at once up to its first wait
        int frames = 0;
        // The cap ends the loop for the wait that never finishes at scale 0; it has to stay well
        // above 150, the longest wait that does finish.
        while (!s->finished && frames < 400) {
            local.frames(1);
            ++frames;
        }
        if (c.framesToFinish < 0) {
            EXPECT_FALSE(s->finished);
        } else {
            // One frame of slack, because summed float frame times may reach the due time just
            // before or just after the exact frame.
            EXPECT_NEAR(frames, c.framesToFinish, 1);
        }
    }
}

TEST_F(WorldTest, SequencesEndOnStopDeactivationAndDestruction) {
    // The first three end a sequence. Disabling only the component does not: the sequence goes on
    // stepping once per frame although the behaviour is off.
    enum How { Stop, Deactivate, Destroy, DisableOnlyKeepsRunning };
    for (How how : {Stop, Deactivate, Destroy, DisableOnlyKeepsRunning}) {
        SCOPED_TRACE(how);
        test::TestWorld local;
        GameObject* go = local.world.create("s");
        auto* s = go->addComponent<Sequenced>();
        s->startSequence(s->forever());
        local.frames(3);
        EXPECT_EQ(s->steps, 4);
        switch (how) {
            case Stop: s->stopAllSequences(); break;
            case Deactivate: go->setActive(false); break;
            case Destroy: local.world.destroy(go); break;
            case DisableOnlyKeepsRunning: s->setEnabled(false); break;
        }
        // Still valid after destroy, which leaves the component in place until the end of the next
        // frame.
        const int before = s->steps;
        // Once a frame has run the component is gone, so this case asks the world for its sequence
        // count and leaves the loop without touching s again.
        if (how == Destroy) {
            local.frames(3);
            EXPECT_EQ(local.world.sequenceCount(), 0u);
            continue;
        }
        local.frames(3);
        EXPECT_EQ(s->steps, how == DisableOnlyKeepsRunning ? before + 3 : before);
        if (how == Deactivate) {
            go->setActive(true);
            local.frames(3);
            EXPECT_EQ(s->steps, before);  // reactivation does not bring a sequence back
        }
    }
}

TEST_F(WorldTest, NestedSequenceResumesItsParent) {
    auto* s = w.create("s")->addComponent<Sequenced>();
    s->startSequence(s->parent());
    // The children end at about 0.1 s and 0.2 s. At 0.15 s only the first is done, and at 0.25 s
    // both are, with the parent resumed and finished too.
    tw.seconds(0.15);
    EXPECT_EQ(s->steps, 1);
    EXPECT_FALSE(s->finished);
    tw.seconds(0.1);
    EXPECT_EQ(s->steps, 2);
    EXPECT_TRUE(s->finished);
    EXPECT_EQ(w.sequenceCount(), 0u);
}

TEST_F(WorldTest, SequenceStartedOnAnotherObjectIsOwnedByIt) {
    auto* a = w.create("a")->addComponent<Sequenced>();
    GameObject* bObj = w.create("b");
    auto* b = bObj->addComponent<Sequenced>();
    // Ownership follows the component that starts a sequence, not the one whose method it is.
    // Steps still count on a: 1 at the start and 3 after two frames. Stopping a's sequences
    // changes nothing, while deactivating b's object freezes the count at 4.
    b->startSequence(a->forever());  // a's routine, run on b
    tw.frames(2);
    EXPECT_EQ(a->steps, 3);
    a->stopAllSequences();  // not a's to stop
    tw.frames(1);
    EXPECT_EQ(a->steps, 4);
    bObj->setActive(false);
    tw.frames(2);
    EXPECT_EQ(a->steps, 4);
}

TEST_F(WorldTest, EveryWaitLastsAtLeastOneFrameAndRunsAfterUpdate) {
    struct Ordered : Behaviour {
        std::vector<std::string> log;
        void update() override { log.push_back("update"); }
        void lateUpdate() override { log.push_back("late"); }
        Sequence seq() {
            co_await WaitForSeconds{0.0f};
            log.push_back("sequence");
        }
    };
    auto* o = w.create("o")->addComponent<Ordered>();
    // Registered before the sequence yet expected after it in the log: within a frame, due
    // sequences resume before due delayed calls, whichever was set up first.
    o->invoke([o] { o->log.push_back("invoke"); }, 0.0f);
    o->startSequence(o->seq());
    // Even a wait of zero seconds suspends, so nothing may be logged before a frame has run.
    EXPECT_TRUE(o->log.empty());
    tw.frames(1);
    EXPECT_EQ(o->log, (std::vector<std::string>{"update", "sequence", "invoke", "late"}));
}

TEST_F(WorldTest, ExecutionOrderRunsBeforeCreationOrderInEveryPhase) {
    struct Late : Recorder {
        Late() { executionOrder = 100; }
    };
    // The late one is created first on purpose, so creation order alone would give the opposite
    // result. The expected log also shows that a phase runs for both objects before the next phase
    // begins.
    w.create("late")->addComponent<Late>()->id = "late";
    w.create("early")->addComponent<Recorder>()->id = "early";
    gLog.clear();
    w.frame(0.02f);
    EXPECT_EQ(gLog, (std::vector<std::string>{"early.start", "late.start", "early.fixed", "late.fixed", "early.update",
                                              "late.update", "early.late", "late.late"}));
}

TEST_F(WorldTest, BehaviourDestroyedBeforeItsStartNeverStarts) {
    GameObject* go = w.create("brief");
    go->addComponent<Recorder>()->id = "brief";
    // Removes the object while its start is still pending. The second object proves that the frame
    // did run starts, so the empty result for the first one means something.
    w.destroyImmediate(go);
    w.create("other")->addComponent<Recorder>()->id = "other";
    tw.frames(1);
    EXPECT_TRUE(only("brief.start").empty());
    EXPECT_EQ(only("other.start").size(), 1u);
}

TEST_F(WorldTest, DelayedCallsRunOnceInGameTimeAndDieWithTheirObject) {
    struct Counter : Behaviour {
        int calls = 0;
    };
    GameObject* go = w.create("c");
    auto* c = go->addComponent<Counter>();
    // Due at 2.3 s: not yet at 2.2 s, called by 2.4 s, and still at one call 3 s later, so the
    // call does not repeat.
    c->invoke([c] { ++c->calls; }, 2.3f);
    tw.seconds(2.2);
    EXPECT_EQ(c->calls, 0);
    tw.seconds(0.2);
    EXPECT_EQ(c->calls, 1);
    tw.seconds(3);
    EXPECT_EQ(c->calls, 1);

    int orphanCalls = 0;
    GameObject* doomed = w.create("d");
    // Counts in a local instead of the component, since the component is freed before the check.
    // The object dies at the end of the first frame, well ahead of the 0.1 s delay.
    doomed->addComponent<Counter>()->invoke([&orphanCalls] { ++orphanCalls; }, 0.1f);
    w.destroy(doomed);
    tw.seconds(0.5);
    EXPECT_EQ(orphanCalls, 0);
}

TEST_F(WorldTest, HandlesReadAsAbsentAfterDestruction) {
    GameObject* go = w.create("x");
    auto* r = go->addComponent<Recorder>();
    ObjectRef ref = go;
    Ref<Recorder> cref = r;
    w.destroy(go);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    tw.frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(cref.get(), nullptr);
    // A new object in the recycled slot is not mistaken for the old one.
    GameObject* fresh = w.create("y");
    EXPECT_NE(ObjectRef(fresh), ref);
    EXPECT_FALSE(ref);
}

TEST_F(WorldTest, FindSkipsInactiveAndDestroyedObjects) {
    GameObject* a = w.create("a");
    a->setTag("Enemy");
    GameObject* b = w.create("b");
    b->setTag("Enemy");
    GameObject* c = w.createChild(*b, "c");
    c->setTag("Enemy");
    EXPECT_EQ(w.findAllWithTag("Enemy").size(), 3u);
    b->setActive(false);  // hides its child too
    // Only a is left: b is inactive itself and c is hidden through its parent, although c's own
    // active flag was not touched.
    EXPECT_EQ(w.findAllWithTag("Enemy").size(), 1u);
    EXPECT_EQ(w.find("c"), nullptr);
    b->setActive(true);
    w.destroy(a);
    tw.frames(1);
    EXPECT_EQ(w.findAllWithTag("Enemy").size(), 2u);
    // Both b and c match here; the single find returns the one created first.
    EXPECT_EQ(w.findWithTag("Enemy"), b);
    w.destroy(b);
    tw.frames(1);
    EXPECT_TRUE(w.findAllWithTag("Enemy").empty());
    // Destroying b took its child along, so no object remains.
    EXPECT_EQ(w.objectCount(), 0u);
}

TEST_F(WorldTest, TagFindsAgreeWithAScanInCreationOrder) {
    // Tags change, objects die, sleep, go back to the pool and come out again, and the list
    // compacts: at every step the finds by tag answer what walking every object would.
    Template t{.name = "pooled", .tag = "Enemy", .build = [](GameObject&) {}};
    const std::vector<std::string> tags = {"Enemy", "Player", "tree", "Untagged"};
    std::vector<GameObject*> live;
    // The slow reference answer. Objects waiting for destruction are still walked until the frame
    // ends, so they have to be filtered out here.
    auto scan = [&](const std::string& tag) {
        std::vector<GameObject*> out;
        w.forEachObject([&](GameObject& go) {
            if (go.compareTag(tag) && go.activeInHierarchy() && !go.destroyPending()) out.push_back(&go);
        });
        return out;
    };
    auto agree = [&](int step) {
        for (const std::string& tag : tags) {
            const auto want = scan(tag);
            // Compares whole vectors, so a right set of objects in the wrong order fails as well.
            EXPECT_EQ(w.findAllWithTag(tag), want) << "step " << step << " tag " << tag;
            EXPECT_EQ(w.findWithTag(tag), want.empty() ? nullptr : want.front()) << "step " << step << " tag " << tag;
        }
    };
    // A fixed seed replays the same operations on every run, so a reported step number can be
    // reproduced. The draw uses the upper bits because the low bits of such a generator repeat
    // after short cycles.
    unsigned seed = 12345;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 400; ++step) {
        switch (next(6)) {
            case 0: {
                GameObject* go = w.create("o");
                go->setTag(tags[next(4)]);
                live.push_back(go);
                break;
            }
            case 1: live.push_back(w.spawn(t, Vec3(0), identityQuat())); break;
            case 2:
                if (!live.empty()) live[next(static_cast<unsigned>(live.size()))]->setTag(tags[next(4)]);
                break;
            case 3:
                if (!live.empty()) {
                    GameObject* go = live[next(static_cast<unsigned>(live.size()))];
                    go->setActive(!go->activeSelf());
                }
                break;
            // Takes draws 4 and 5, so removal comes up about twice as often as any other single
            // operation and the list keeps shrinking as well as growing.
            default:
                if (!live.empty()) {
                    const std::size_t i = next(static_cast<unsigned>(live.size()));
                    if (next(2)) w.despawn(live[i]);
                    else w.destroy(live[i]);
                    // Forget the pointer at once, since the next frame may free or recycle the
                    // object. These objects have no parents, so removing one cannot take another
                    // entry of the list with it.
                    live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
                }
                break;
        }
        agree(step);
        // Running a frame only on every seventh step lets removals pile up, so the finds are
        // checked with several pending and again right after they have been carried out.
        if (step % 7 == 0) {
            tw.frames(1);
            agree(step);
        }
    }
}

TEST_F(WorldTest, DelayedDestroyWaitsInGameTime) {
    GameObject* go = w.create("later");
    ObjectRef ref = go;
    // The delay counts from this call: the object is there at 0.9 s and gone by 1.1 s.
    w.destroy(go, 1.0f);
    tw.seconds(0.9);
    EXPECT_TRUE(ref);
    tw.seconds(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(WorldTest, PooledCopyBehavesLikeAFreshCopy) {
    Template t{.name = "tree", .tag = "tree", .build = [](GameObject& g) {
                   auto* r = g.addComponent<Recorder>();
                   r->id = "tree";
                   g.world().createChild(g, "leaves");
               }};
    GameObject* first = w.spawn(t, Vec3(1, 0, 0), identityQuat());
    // Dirties a field, the tag and the scale, so that the second spawn can show each one is back
    // to what the template gives.
    first->getComponent<Recorder>()->value = 99;
    first->setTag("changed");
    first->transform().setLocalScale(Vec3(3));
    ObjectRef oldRef = first;
    tw.frames(1);
    w.despawn(first);
    EXPECT_EQ(w.findWithTag("changed"), nullptr);  // gone at once
    tw.frames(1);
    EXPECT_EQ(w.pooledCount(t), 1u);
    // The shell itself survives in the pool, yet handles to its earlier use read as absent, so
    // holders cannot reach the next copy by mistake.
    EXPECT_FALSE(oldRef);
    gLog.clear();
    GameObject* again = w.spawn(t, Vec3(5, 0, 0), identityQuat());
    EXPECT_EQ(again, first);  // the same shell, recycled
    EXPECT_EQ(w.pooledCount(t), 0u);
    EXPECT_EQ(again->name(), "tree(Clone)");
    EXPECT_EQ(again->tag(), "tree");
    EXPECT_EQ(again->transform().localScale(), Vec3(1));
    EXPECT_EQ(again->transform().position(), Vec3(5, 0, 0));
    // One child and one Recorder: the parts of the second use do not pile up on top of those from
    // the first.
    EXPECT_EQ(again->transform().childCount(), 1u);
    EXPECT_EQ(again->getComponent<Recorder>()->value, 0);
    EXPECT_EQ(again->getComponents<Recorder>().size(), 1u);
    // The log was cleared after the despawn, so these entries belong to the second spawn alone: a
    // recycled copy awakes and enables again, and gets its own start in the next frame.
    EXPECT_EQ(gLog, (std::vector<std::string>{"tree.awake", "tree.enable"}));
    tw.frames(1);
    EXPECT_EQ(only("tree.start").size(), 1u);
}

TEST_F(WorldTest, SceneLoadKeepsPersistentObjects) {
    int builds = 0;
    w.registerScene(0, [&builds](World& world) {
        ++builds;
        world.create("scene-object");
    });
    w.loadSceneNow(0);
    GameObject* keeper = w.create("music");
    w.dontDestroyOnLoad(keeper);
    ObjectRef sceneObj = w.find("scene-object");
    // Lets the level clock move away from zero, so that the final reading of 0 can only come from
    // the reload.
    tw.frames(10);
    w.loadScene(0);
    // loadScene only queues the load: the old scene lives on until a frame runs, whereas
    // loadSceneNow has built its scene by the time it returns.
    EXPECT_TRUE(sceneObj);
    tw.frames(1);
    EXPECT_FALSE(sceneObj);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(w.find("music"), keeper);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.0, 1e-9);
}

TEST_F(WorldTest, TransformsComposeThroughParents) {
    GameObject* p = w.create("p");
    GameObject* c = w.createChild(*p, "c");
    p->transform().setPosition({10, 0, 0});
    p->transform().setEulerAngles({0, 90, 0});
    c->transform().setLocalPosition({0, 0, 5});
    const Vec3 wp = c->transform().position();
    // A yaw of 90 degrees turns the child's local +z into world +x, so 5 units ahead of a parent
    // at x = 10 end up at x = 15 and z = 0.
    EXPECT_NEAR(wp.x, 15.0f, 1e-4f);
    EXPECT_NEAR(wp.z, 0.0f, 1e-4f);
    // Detaching keeps the world pose: the local values are rewritten so that the child stays at x
    // = 15 and takes over the parent's yaw of 90 degrees.
    c->transform().setParent(nullptr);
    EXPECT_NEAR(c->transform().position().x, 15.0f, 1e-4f);
    EXPECT_NEAR(c->transform().eulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(WorldTest, WorldMatrixMapsPointsAsTheTransformsDo) {
    // Rotated, unevenly and negatively scaled, two levels deep: the matrix the renderer draws
    // with puts a local point where the transforms themselves put it.
    GameObject* p = w.create("p");
    GameObject* c = w.createChild(*p, "c");
    p->transform().setPosition({10, -3, 4});
    p->transform().setEulerAngles({20, 75, -10});
    p->transform().setLocalScale({2, 0.5f, -1.5f});
    c->transform().setLocalPosition({1, 2, 3});
    c->transform().setLocalEulerAngles({-35, 10, 140});
    c->transform().setLocalScale({0.8f, 1.2f, 3});
    const Mat4 m = c->transform().localToWorld();
    // The origin checks translation alone, the unit x point adds a single axis, and the last point
    // mixes all three, so an error in any axis shows up.
    for (const Vec3 local : {Vec3(0), Vec3(1, 0, 0), Vec3(-2, 5, 0.5f)}) {
        const Vec3 expected = c->transform().transformPoint(local);
        // The fourth component must be 1 for the matrix to apply its translation; with 0 it would
        // map a direction.
        const Vec3 got = Vec3(m * Vec4(local, 1.0f));
        EXPECT_NEAR(glm::distance(got, expected), 0.0f, 1e-4f) << local.x << " " << local.y << " " << local.z;
    }
}
