/*
 * Drops real bombs in a physics world and checks their blast radius, what sets them off, the
 * effects they leave and how a split bomb breaks up. The fixture saves a record with an upgraded
 * blast radius, builds the battle scene and hands the game manager named effect templates. Tests
 * then count the copies of those templates by name to see which effects were shown. The templates
 * are shared by all tests, while the world is new for each.
 */
#include <gtest/gtest.h>

#include <string>

#include "battle/BattleStats.h"
#include "combat/Bomb.h"
#include "combat/CarpetBomb.h"
#include "combat/Expiry.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Render.h"
#include "core/World.h"
#include "mission/BattleManager.h"
#include "mission/BattleTestScene.h"
#include "progress/ProgressStore.h"
#include "support/NamedTemplate.h"
#include "support/PhysicsWorld.h"
#include "support/TempDataDir.h"
#include "terrain/TerrainChunk.h"

using namespace sr;

namespace {

using test::named;

// A bomb as the content builds one: a trigger body under gravity with a trail child that
// waits for its bomb to let go of it.
Template bombTemplate(const std::string& name, int type, int radius) {
    Template t = named(name, [type, radius](GameObject& go) {
        go.addComponent<RigidBody>();
        auto* s = go.addComponent<SphereCollider>();
        s->setTrigger(true);
        s->setRadius(0.5f);
        GameObject* trail = go.world().createChild(go, "Trail");
        auto* d = trail->addComponent<Expiry>();
        d->parentDesDel = true;
        auto* b = go.addComponent<Bomb>();
        // Type 0 can have its radius replaced from the saved record in its first frame; type 1
        // keeps the one set here.
        b->bombType = type;
        b->m_blastRadius = radius;
    });
    t.tag = "Bomb";
    return t;
}

struct BombTemplates {
    Template ordinary = bombTemplate("bomb", 0, 15);
    Template nuclear = bombTemplate("nuke", 1, 40);
    Template sub = bombTemplate("sub", 0, 15);
    // The order matters, as SetUp hands these out by index: bomb explosion, nuclear blast,
    // electric effect, bullet flash.
    Template effects[4] = {named("explode"), named("nuclearBlast"), named("electric"), named("flash")};
};

BombTemplates& shared() {
    // Built on first use and kept to the end of the run, because the game manager and the carriers
    // hold plain pointers into it.
    static BombTemplates t;
    return t;
}

class BombTest : public test::TempDataDirTest {
protected:
    void SetUp() override {
        test::resetBattleState();
        BattleStats::resetScene();
        // Blast-radius upgrade of the first aircraft: 6 + 1 × level.
        ProgressData record = ProgressStore::defaultRecord();
        record.aircraft[0].upgrades[4].level = 3;
        const std::vector<int>& coefficients = record.aircraft[0].upgrades[4].coefficients;
        // The second coefficient is the base and the first the step per level, so level 3 gives 6
        // + 3 × 1 + 5 = 14. That differs from the template's 15, so a radius that was never
        // updated is noticed.
        upgraded = coefficients[1] + 3 * coefficients[0] + 5;
        ProgressStore::write(record);
        scene = test::buildBattleTestScene(pw.world);
        BombTemplates& t = shared();
        scene.gm->tempBombExplode = &t.effects[0];
        scene.gm->nuclearBlast = &t.effects[1];
        scene.gm->ElectricParticleEff = &t.effects[2];
        scene.gm->ElectricParticleEff = &t.effects[2];
        scene.gm->tempBulletExplodeParticle = &t.effects[3];
        // Flat ground at 0 under the drop point.
        ground = pw.staticMesh(test::PhysicsWorld::gridMesh(20, 10.0f), Vec3(0.0f));
    }
    // The power-up is static and would otherwise carry over into the next test.
    void TearDown() override { BattleManager::currentPowerUp = 0; }

    // The bomb settles its radius in the first frame after this, so a caller can still preset
    // fields on the one returned.
    Bomb* drop(const Template& t, const Vec3& at = Vec3(0.0f, 30.0f, 0.0f)) {
        return pw.world.instantiate(t, at)->getComponent<Bomb>();
    }
    // Copies made from a template carry "(Clone)" after its name, so callers must include it.
    // Objects waiting to be destroyed are not counted.
    int count(const std::string& name) {
        int n = 0;
        pw.world.forEachObject([&](GameObject& go) { n += !go.destroyPending() && go.name() == name; });
        return n;
    }

    test::PhysicsWorld pw;
    test::BattleTestScene scene;
    MeshCollider* ground = nullptr;
    int upgraded = 0;  // the radius the saved record gives ordinary bombs
};

TEST_F(BombTest, BlastRadiusFromTheUpgradeThePowerUpAndTheBombType) {
    struct Case { const char* what; const Template* t; int powerUp; int presetRadius; int expected; };
    BombTemplates& t = shared();
    // Of these rows only the ordinary bomb without power-up 1 takes the record's radius. The
    // others keep whatever was set before their first frame, be it 40 from the release or 15 from
    // the template.
    const Case cases[] = {
        {"ordinary: base + step × 3 + 5", &t.ordinary, 0, 15, upgraded},
        {"ordinary under electric keeps the release's 40", &t.ordinary, 1, 40, 40},
        {"sub-bomb under electric keeps its template's 15", &t.sub, 1, 15, 15},
        {"nuclear keeps its template's radius", &t.nuclear, 0, 40, 40},
        {"nuclear under electric as well", &t.nuclear, 1, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BattleManager::currentPowerUp = c.powerUp;
        // High above the ground, so the single frame ends before the bomb can hit anything.
        Bomb* b = drop(*c.t, Vec3(500.0f, 900.0f, 500.0f));
        b->m_blastRadius = c.presetRadius;
        pw.frames(1);
        EXPECT_EQ(b->m_blastRadius, c.expected);
    }

    // Level 0: the upgrade's base plus 5; a record without the upgrade leaves the radius.
    ProgressData record = ProgressStore::defaultRecord();
    EXPECT_EQ(Bomb::radiusFromRecord(record, 15), record.aircraft[0].upgrades[4].coefficients[1] + 5);
    record.aircraft[0].upgrades.resize(3);
    EXPECT_EQ(Bomb::radiusFromRecord(record, 15), 15);
    // With no aircraft in the record the radius passed in comes back; 9 instead of 15 shows that
    // it is the argument and not a fixed default.
    record.aircraft.clear();
    EXPECT_EQ(Bomb::radiusFromRecord(record, 9), 9);
}

TEST_F(BombTest, BombPassesThePlayerAndOtherBombsAndBurstsOnTheGround) {
    for (const char* tag : {"Player", "Bomb"}) {
        GameObject* obstacle = pw.world.create(tag);
        obstacle->setTag(tag);
        obstacle->transform().setPosition(Vec3(0.0f, 20.0f, 0.0f));
        obstacle->addComponent<BoxCollider>()->setSize(Vec3(6.0f, 2.0f, 6.0f));
    }
    Bomb* b = drop(shared().ordinary);
    // Both references are taken while the bomb still exists. They turn false once their object is
    // gone, so they can be tested afterwards where a plain pointer could not.
    ObjectRef trail = &b->transform().child(0)->gameObject();
    ObjectRef bombObject = &b->gameObject();
    pw.seconds(1.0);
    ASSERT_TRUE(bombObject) << "fell through the aircraft and the bomb";
    // Stops in the very frame the bomb goes, so the trail's five seconds are measured from there:
    // still present after 4.8, gone after 5.2. The limit of 180 keeps a bomb that never bursts
    // from hanging the test.
    for (int i = 0; i < 180 && bombObject; ++i) pw.frames(1);
    ASSERT_FALSE(bombObject) << "burst on the ground";
    EXPECT_EQ(count("explode(Clone)"), 1);
    EXPECT_EQ(count("electric(Clone)"), 0);
    EXPECT_EQ(scene.slot(0)->playCount(), 1u);
    ASSERT_TRUE(trail) << "the trail outlives its bomb";
    EXPECT_EQ(trail->transform().parent(), nullptr);
    pw.seconds(4.8);
    EXPECT_TRUE(trail);
    pw.seconds(0.4);
    EXPECT_FALSE(trail) << "gone 5 s after it was let go";
}

TEST_F(BombTest, ElectricAndNuclearBlastsShowTheirEffects) {
    struct Case { const Template* t; int powerUp; int explode, nuclear, electric; };
    BombTemplates& t = shared();
    // Power-up 1 adds the electric effect to an ordinary explosion, but a nuclear bomb shows only
    // its own blast with or without it.
    const Case cases[] = {{&t.ordinary, 1, 1, 0, 1}, {&t.nuclear, 1, 0, 1, 0}, {&t.nuclear, 0, 0, 1, 0}};
    for (const Case& c : cases) {
        BattleManager::currentPowerUp = c.powerUp;
        // Effects of earlier rows may still be in the world, so each row compares counts before
        // and after.
        const int e0 = count("explode(Clone)"), n0 = count("nuclearBlast(Clone)"), l0 = count("electric(Clone)");
        Bomb* b = drop(*c.t);
        pw.frames(1);
        // Read directly before the blast with no frame between, so the difference of 0.1 is the
        // blast's alone.
        const float trauma = scene.cam->getComponent<CameraShake>()->trauma();
        b->explode();
        EXPECT_NEAR(scene.cam->getComponent<CameraShake>()->trauma() - trauma, 0.1f, 1e-5f);
        EXPECT_EQ(count("explode(Clone)") - e0, c.explode);
        EXPECT_EQ(count("nuclearBlast(Clone)") - n0, c.nuclear);
        EXPECT_EQ(count("electric(Clone)") - l0, c.electric);
        pw.frames(1);
    }
}

TEST_F(BombTest, BombSinkingBelowMinus165GoesSilentlyAndKeepsItsTrail) {
    // Far out to the side, away from the ground, and 5 units above the limit. Under normal gravity
    // that takes about one second to fall, so two are plenty.
    Bomb* b = drop(shared().ordinary, Vec3(5000.0f, -160.0f, 0.0f));
    ObjectRef trail = &b->transform().child(0)->gameObject();
    ObjectRef bombObject = &b->gameObject();
    pw.seconds(2.0);
    EXPECT_FALSE(bombObject);
    EXPECT_TRUE(trail);
    EXPECT_EQ(count("explode(Clone)"), 0);
    EXPECT_EQ(scene.slot(0)->playCount(), 0u);
}

TEST_F(BombTest, SplitBombBreaksUpAfterTwoSecondsIntoItsSprayedSubBombs) {
    // An empty load is a case too: the carrier still goes and still flashes, but leaves no
    // sub-bombs.
    for (int n : {0, 7}) {
        SCOPED_TRACE(n);
        Template carrier = named("carrier", [n](GameObject& go) {
            // Without gravity the carrier stays at its height, so only the time can break it up.
            go.addComponent<RigidBody>()->setUseGravity(false);
            auto* c = go.addComponent<CarpetBomb>();
            c->bombToSpawn = &shared().sub;
            c->NoOfBomb = n;
        });
        const int flashes = count("flash(Clone)");
        ObjectRef c = pw.world.instantiate(carrier, Vec3(0.0f, 500.0f, 0.0f));
        // 1.9 and then 0.15 more seconds close in on the two-second mark from both sides.
        pw.seconds(1.9);
        EXPECT_TRUE(c);
        EXPECT_EQ(count("sub(Clone)"), 0);
        pw.seconds(0.15);
        EXPECT_FALSE(c);
        EXPECT_EQ(count("flash(Clone)") - flashes, 1);
        std::vector<GameObject*> subs;
        pw.world.forEachObject([&](GameObject& go) {
            if (go.name() == "sub(Clone)" && !go.destroyPending()) subs.push_back(&go);
        });
        ASSERT_EQ(static_cast<int>(subs.size()), n);
        for (GameObject* s : subs) {
            // (gx, 1, gz) × 5000 × h as a force over one step of a unit mass: 2 per unit.
            const Vec3 v = s->getComponent<RigidBody>()->velocity();
            // At 2 per unit these limits stand for a spray from -5 to 4, that is -10 to 8, with
            // 0.5 to spare at each end. The range is not symmetric.
            EXPECT_GE(v.x, -10.5f);
            EXPECT_LE(v.x, 8.5f);
            EXPECT_GE(v.z, -10.5f);
            EXPECT_LE(v.z, 8.5f);
            // Sub-bombs are counted outright and not as a difference, so none may be left over for
            // a following row.
            pw.world.destroy(s);
        }
        pw.frames(1);
    }
}

}  // namespace
