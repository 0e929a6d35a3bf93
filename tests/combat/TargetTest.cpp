/*
 * Damages ground targets through DoDamage and checks what follows: fires, the health bar, the
 * reward, the pickup, the return to the pool and the replacement. A set of templates lives for the
 * whole run, while the fixture builds a fresh world, manager and terrain for each test and hands
 * them pointers to those templates. A target is placed with one frame run so that it has started;
 * damage then acts at once, and a further frame completes the removal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattleStats.h"
#include "combat/GroundTarget.h"
#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/Render.h"
#include "core/UI.h"
#include "core/World.h"
#include "mission/BattleManager.h"
#include "mission/BattleTestScene.h"
#include "mission/MissionPopulation.h"
#include "support/NamedTemplate.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"
#include "terrain/ChunkGrid.h"
#include "terrain/TerrainChunk.h"

using namespace sr;

namespace {

using test::named;

// What a destroyed target leaves, told apart by name; the health bar has its fill sprite
// as first child, as the manager's template must.
struct TargetTemplates {
    Template fire = named("fire"), explode = named("explode");
    Template healthBar = named("healthBar", [](GameObject& go) {
        go.world().createChild(go, "Fill")->addComponent<SpriteRenderer>();
    });
    std::vector<Template> pickups;
    Template replacement = named("replacement");
    Template chunk;
    // The functions stored in the templates capture this, and the manager is given addresses of
    // members, so the object must stay where it was built. The shared instance below sees to that.
    TargetTemplates() {
        for (int i = 0; i < 8; ++i) pickups.push_back(named("P" + std::to_string(i)));
        replacement.tag = "Enemy";
        chunk = named("ProceduralMesh", [this](GameObject& go) {
            auto* c = go.addComponent<TerrainChunk>();
            c->treesNum = 0;
        });
    }
    // Health is set as the copy is built, before it starts. The template is returned by value, and
    // a test keeps it in a local because spawning and the pool count both refer to it.
    Template building(float health, const char* tag = "Enemy") {
        Template t = named(std::string("building ") + tag, [this, health](GameObject& go) {
            auto* e = go.addComponent<GroundTarget>();
            e->Health = health;
            e->fireParticle = &fire;
        });
        t.tag = tag;
        return t;
    }
};

// One static instance, built on first use, so the template addresses stay valid across all tests
// of the run.
TargetTemplates& shared() {
    static TargetTemplates t;
    return t;
}

class TargetTest : public test::TempDataDirTest {
protected:
    void SetUp() override {
        test::resetBattleState();
        BattleStats::resetScene();
        scene = test::buildBattleTestScene(tw.world);
        TargetTemplates& t = shared();
        scene.gm->tempBuildingExplode = &t.explode;
        scene.gm->healthBar = &t.healthBar;
        for (const Template& p : t.pickups) scene.gm->pickups.push_back(&p);
        GameObject* terrain = tw.world.create("TerrainSystem");
        // Inactive while the grid and the population get their templates; activating it earlier
        // would start them without these.
        terrain->setActive(false);
        auto* grid = terrain->addComponent<ChunkGrid>();
        grid->terrainChunk = &t.chunk;
        auto* population = terrain->addComponent<MissionPopulation>();
        population->vehicles = {&t.replacement};
        population->buildings = {&t.replacement};
        terrain->setActive(true);
        Prefs::setInt("Playmode", 2);
    }

    // The frame after the spawn lets the target start, which the tests rely on: its health bar,
    // for one, is read straight after this returns.
    GroundTarget* place(const Template& t, const Vec3& at = Vec3(30.0f, 4.0f, 50.0f)) {
        GameObject* go = tw.world.spawn(t, at, euler(-90.0f, 0.0f, 0.0f));
        tw.frames(1);
        return go->getComponent<GroundTarget>();
    }
    // Objects waiting to be destroyed are left out, as they stay in the world until a frame has
    // run.
    int count(const std::string& name) {
        int n = 0;
        tw.world.forEachObject([&](GameObject& go) { n += !go.destroyPending() && go.name() == name; });
        return n;
    }
    // The name a copy of pickup entry i bears.
    static std::string pickupCopy(int i) { return std::string("P") + char('0' + i) + "(Clone)"; }

    test::TestWorld tw;
    test::BattleTestScene scene;
};

TEST_F(TargetTest, FireBelowEightyAndDestructionOnlyBelowZero) {
    // One row for a hit: the damage dealt, then the health left, the fires lit so far in this
    // case, and whether the target is now going.
    struct Hit { float damage; float health; int fires; bool destroyed; };
    struct Case { float start; std::vector<Hit> hits; };
    const Case cases[] = {
        // Full health: fire from the hit that leaves less than 80; exactly 0 survives.
        {100.0f, {{15.0f, 85.0f, 0, false}, {10.0f, 75.0f, 1, false}, {75.0f, 0.0f, 2, false}, {0.5f, -0.5f, 2, true}}},
        // Starting below 80: the first hit it survives burns.
        {70.0f, {{1.0f, 69.0f, 1, false}, {100.0f, -31.0f, 1, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const Template t = shared().building(c.start);
        GroundTarget* target = place(t);
        GameObject* go = &target->gameObject();
        // Fires of the case before may still be in the world, so the count is taken as a
        // difference.
        const int firesBefore = count("fire(Clone)");
        for (const Hit& h : c.hits) {
            target->DoDamage(h.damage);
            EXPECT_FLOAT_EQ(target->Health, h.health);
            EXPECT_EQ(count("fire(Clone)") - firesBefore, h.fires);
            // No frame runs between hits, so go is still valid here even when its destruction is
            // pending.
            EXPECT_EQ(go->destroyPending(), h.destroyed);
        }
    }
}

TEST_F(TargetTest, DestroyedTargetPaysTruncatedRewardLeavesOnePickupAndGoesToThePool) {
    const Template t = shared().building(75.3f);
    GroundTarget* target = place(t);
    // Position and money are noted before the damage, since the target is on its way out
    // afterwards.
    const Vec3 at = target->transform().position();
    GameObject* bar = target->myHp.get();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->transform().parent(), &target->transform());
    const int money = scene.gm->progress.TotalMoney;

    target->DoDamage(80.0f);
    target->DoDamage(80.0f);  // a second collider of the same blast: nothing more happens
    // The reward is twice the starting health of 75.3, that is 150.6, and the fraction is dropped.
    EXPECT_EQ(scene.gm->progress.TotalMoney - money, 150);  // 150.6 truncated
    EXPECT_EQ(BattleStats::moneyEarned, 150);
    EXPECT_EQ(BattleStats::targetsDestroyed, 1);
    EXPECT_EQ(count("explode(Clone)"), 1);
    EXPECT_EQ(scene.slot(4)->playCount(), 1u);
    EXPECT_FLOAT_EQ(scene.cam->getComponent<CameraShake>()->trauma(), 0.4f);

    int pickups = 0;
    tw.world.forEachObject([&](GameObject& go) {
        for (int i = 0; i < 8; ++i)
            if (go.name() == pickupCopy(i)) {
                ++pickups;
                EXPECT_LT(i, 4) << "buildings drop entries 0 to 3";
                EXPECT_EQ(go.transform().position(), at);
            }
    });
    EXPECT_EQ(pickups, 1);

    // Removal waits for the frame; until then the target is merely marked and not yet in the pool.
    tw.frames(1);
    EXPECT_EQ(tw.world.pooledCount(t), 1u);
}

TEST_F(TargetTest, EveryPickupComesFromTheFirstFourEntries) {
    const Template t = shared().building(10.0f);
    std::vector<int> drawn(8, 0);
    // Forty draws make it very unlikely that one of four evenly drawn entries never turns up:
    // about 4 x 0.75^40, or 1 in 25,000.
    for (int k = 0; k < 40; ++k) {
        place(t)->DoDamage(20.0f);
        for (int i = 0; i < 8; ++i) drawn[static_cast<std::size_t>(i)] += count(pickupCopy(i));
        // This round's pickups are cleared before the next, or they would be counted again.
        tw.world.forEachObject([&](GameObject& go) {
            for (int i = 0; i < 8; ++i)
                if (go.name() == pickupCopy(i)) tw.world.destroy(&go);
        });
        tw.frames(1);
    }
    for (int i = 0; i < 4; ++i) EXPECT_GT(drawn[static_cast<std::size_t>(i)], 0) << i;
    for (int i = 4; i < 8; ++i) EXPECT_EQ(drawn[static_cast<std::size_t>(i)], 0) << i;
}

TEST_F(TargetTest, ReplacementIsAskedForUnlessTheBattleKindIsOne) {
    // A one-chunk grid whose population places targets named "replacement": a replacement
    // step places some with most seeds.
    GameObject* terrain = tw.world.find("TerrainSystem");
    // With l at 0 the grid is a single chunk, spawned here by hand and entered as its whole list.
    auto* grid = terrain->getComponent<ChunkGrid>();
    grid->l = 0;
    GameObject* chunk = tw.world.spawn(shared().chunk, Vec3(0.0f), identityQuat());
    grid->alt = {chunk};
    const Template t = shared().building(10.0f);
    for (int kind : {0, 1, 2}) {
        Prefs::setInt("Playmode", kind);
        // Replacements stop while more than five enemies stand: start each kind with none.
        for (GameObject* e : tw.world.findAllWithTag("Enemy")) tw.world.destroy(e);
        tw.frames(1);
        int replaced = 0;
        for (int seed = 0; seed < 12; ++seed) {
            // Placed before the seed is set, so that the frame run while placing uses up none of
            // the seeded numbers and the seed governs what the damage draws.
            GroundTarget* target = place(t);
            Random::initState(seed);
            const int before = count("replacement(Clone)");
            target->DoDamage(20.0f);
            // Adds one for a seed that placed at least one replacement, however many it placed.
            replaced += count("replacement(Clone)") > before;
            tw.frames(1);
        }
        if (kind == 1) EXPECT_EQ(replaced, 0);
        else EXPECT_GT(replaced, 0) << "kind " << kind;
    }
}

TEST_F(TargetTest, FriendlyDamageShowsOnTheOfficerImageNotOnItsBar) {
    // Made before the friendly target is placed, so that the image exists by the time the target
    // starts.
    GameObject* image = tw.world.create("ThisImageOfficr");
    auto* ui = image->addComponent<UIImage>();
    const Template t = shared().building(200.0f, "Friendly");
    GroundTarget* friendly = place(t);
    GameObject* fill = &friendly->myHp->transform().child(0)->gameObject();
    const Vec3 scaleBefore = fill->transform().localScale();
    EXPECT_EQ(fill->getComponent<SpriteRenderer>()->color.y > fill->getComponent<SpriteRenderer>()->color.x, true)
        << "a friendly's bar is green";
    friendly->DoDamage(50.0f);
    // 200 less 50 leaves 150, a fill of 0.75.
    EXPECT_FLOAT_EQ(ui->fillAmount, 0.75f);
    EXPECT_EQ(fill->transform().localScale(), scaleBefore);

    // An enemy's bar shrinks: scale and position both (f, 0.8, 1).
    const Template e = shared().building(200.0f);
    GroundTarget* enemy = place(e);
    enemy->DoDamage(50.0f);
    GameObject* enemyFill = &enemy->myHp->transform().child(0)->gameObject();
    EXPECT_EQ(enemyFill->transform().localScale(), Vec3(0.75f, 0.8f, 1.0f));
    EXPECT_EQ(enemyFill->transform().localPosition(), Vec3(0.75f, 0.8f, 1.0f));
    EXPECT_FLOAT_EQ(ui->fillAmount, 0.75f);
}

TEST_F(TargetTest, HealthBarFacesTheCameraAfterAllMovement) {
    const Template t = shared().building(100.0f);
    GroundTarget* target = place(t);
    // Moves the camera's holder far away, so that the bar has to turn during the next frame and
    // cannot pass with its old direction.
    scene.holder->transform().setPosition(Vec3(-200.0f, 80.0f, 10.0f));
    tw.frames(1);
    const Transform& bar = target->myHp->transform();
    // The dot product below is negative when the bar's forward points away from the camera. The
    // height is left out because the bar turns about its vertical axis.
    const Vec3 toCamera = glm::normalize(scene.cam->transform().position() - bar.position());
    // Looked at the camera, then turned 180° about its own vertical axis.
    EXPECT_LT(glm::dot(bar.forward(), Vec3(toCamera.x, 0.0f, toCamera.z)), -0.5f);
}

}  // namespace
