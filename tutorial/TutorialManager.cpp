#include "tutorial/TutorialManager.h"

#include <algorithm>
#include <cmath>

#include "aircraft/PlaneController.h"
#include "core/GameObject.h"
#include "core/Physics.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/Time.h"
#include "core/UI.h"
#include "core/World.h"
#include "mission/BattleManager.h"
#include "mission/MissionPopulation.h"
#include "tutorial/Ring.h"
#include "tutorial/RingCourse.h"

namespace {

MissionPopulation* population(sr::World& world) {
    sr::GameObject* terrain = world.find("TerrainSystem");
    return terrain ? terrain->getComponent<MissionPopulation>() : nullptr;
}

// Height of the first surface under (x, z) that `counts`, looking through the others.
template <class Counts>
float surfaceAt(float x, float z, Counts counts) {
    sr::Vec3 from(x, 2000.0f, z);
    for (int k = 0; k < 8; ++k) {
        sr::RaycastHit hit;
        if (!sr::Physics::raycast(from, sr::vec3::down, hit)) break;
        if (counts(*hit.collider)) return hit.point.y;
        from.y = hit.point.y - 0.05f;
    }
    return -1e9f;
}

// The bombing lesson's targets stand on land, this far from each other along the way: each
// pad (radius 20) levelled apart from the next, so that no building stands on another's slope.
constexpr float kTargetSpacing = 44.0f;
constexpr float kTargetsMin = 170.0f, kTargetsMax = 260.0f;
constexpr float kTargetsBearing = 25.0f;
// The missile starts ahead of the aircraft and off to one side, so that the player sees it
// come (the warning raises at 220), a little above it.
constexpr float kMissileDistance = 150.0f;
constexpr float kMissileBearing = 35.0f;
constexpr float kMissileAbove = 12.0f;

}  // namespace

const std::vector<std::string>& TutorialManager::scriptTexts() {
    static const std::vector<std::string> texts{
        "Welcome, This is a simple tutorial to demonstrate basic stuff",
        "Firstly, let's get familier with controls",
        "use the joystick to move the plane and collect points",
        "great, Now that you know how to fly, lets shoot down some Enemys! Ready?!",
        "Press and hold this button to rain down on them",
        "nice, here are some additional arsenal to absolutely ANHILATE your opponent",
        "use them when necessary but they do be rare tho",
        "Now lets see how good are your controls",
        "AVOID THESE MISSILES",
        "perfect, but before you Enter battlefield..",
        "these indicator shows %Enemy, fuel remaining and your plane's condition respectively",
        "Make sure to finish mission before your fuel runs out, and repair plane when health is low",
        "this is your level and score respectively",
        "GOOD LUCK, SOLDIER",
    };
    return texts;
}

float TutorialManager::groundAt(float x, float z) {
    return surfaceAt(x, z, [](const sr::Collider& c) {
        const sr::GameObject& o = c.gameObject();
        return !c.isTrigger() || o.compareTag("terrain") || o.compareTag("Water") || o.compareTag("tree");
    });
}

void TutorialManager::onEnable() {
    if (started_) return;
    started_ = true;
    // A practice flight with an empty sky: the population places nothing until the
    // hand-over, and the aircraft is never lost.
    if (BattleManager* gm = BattleManager::instance.get()) {
        gm->practice = true;
        sr::Ref<TutorialManager> self = this;
        gm->onPracticeCrash = [self](std::string_view) {
            if (TutorialManager* tm = self.get()) tm->crashed();
        };
    }
    if (MissionPopulation* p = population(world())) p->standingBy = true;
    for (const sr::ObjectRef& ref : hiddenWhileRunning)
        if (sr::GameObject* go = ref.get()) go->setActive(false);

    SpawnLoops(1);
    startSequence(ControlTut());
    for (const sr::ObjectRef& part : tutPup)
        if (sr::GameObject* go = part.get()) go->setActive(false);
}

void TutorialManager::update() {
    if (!running() || kHealthPart >= tutPup.size()) return;
    // Whatever hurt it, a damaged aircraft shows its health.
    const sr::GameObject* plane = world().findWithTag("Player");
    const PlaneController* pc = plane ? plane->getComponent<PlaneController>() : nullptr;
    if (pc && PlaneController::Health < pc->maxHealth()) reveal({static_cast<int>(kHealthPart)});
}

sr::Vec3 TutorialManager::ringSite(int taken) const {
    RingCourse::Flight f;
    f.position = sr::Vec3(90.0f, 65.0f, 90.0f);  // the middle of the old ring field, without an aircraft
    if (const sr::GameObject* plane = world().findWithTag("Player")) {
        f.position = plane->transform().position();
        f.yawDeg = plane->transform().eulerAngles().y;
        if (const auto* pc = plane->getComponent<PlaneController>()) {
            f.speed = (pc->speed + 600.0f) * sr::Time::fixedDeltaTime();
            f.pitchDeg = pc->intensity;
            f.ceiling = 2.0f * pc->maxHeight;
        }
    }
    return RingCourse::next(f, &TutorialManager::groundAt, taken);
}

void TutorialManager::SpawnLoops(int howMany) {
    for (int i = 0; i < howMany && LoopsTakenTrigger >= 1; ++i) {
        const sr::Vec3 at = ringSite(spawned_);
        if (loop) world().instantiate(*loop, at, loop->rotation);
        ++spawned_;
        --LoopsTakenTrigger;
    }
    if (LoopsTakenTrigger <= 0 && PlayersProgressInTutorial <= 0) PlayersProgressInTutorial = 1;
}

sr::GameObject* TutorialManager::nextRing() const {
    const sr::GameObject* plane = world().findWithTag("Player");
    const sr::Vec3 from = plane ? plane->transform().position() : transform().position();
    return Ring::nearest(world(), from);
}

void TutorialManager::crashed() {
    ++crashes_;
    lastCrashAt_ = world().clock().time;
    // The aircraft starts over at the level's start point: the ring it was after, wherever
    // that was, comes to lie ahead of it again.
    if (PlayersProgressInTutorial > 0) return;
    if (sr::GameObject* ring = nextRing()) ring->transform().setPosition(ringSite(0));
}

void TutorialManager::spawnTargets() {
    MissionPopulation* p = population(world());
    const sr::GameObject* plane = world().findWithTag("Player");
    if (!p || !plane || targetCount < 1) return;
    const sr::Vec3 from = plane->transform().position();
    const float yaw = plane->transform().eulerAngles().y;
    const auto land = [](float x, float z) {
        return surfaceAt(x, z, [](const sr::Collider& c) {
            return c.gameObject().compareTag("terrain") || c.gameObject().compareTag("Water");
        });
    };
    std::vector<sr::Vec3> sites;
    for (int attempt = 0; attempt < 32; ++attempt) {
        const float distance = sr::Random::range(kTargetsMin, kTargetsMax);
        // Ahead first; an aircraft heading out of the play area or over open water gets
        // them wherever there is room and land.
        const float spread = attempt < 16 ? kTargetsBearing : 180.0f;
        const sr::Vec3 way = RingCourse::heading(yaw + sr::Random::range(-spread, spread));
        sites.clear();
        bool fits = true;
        for (int k = 0; k < targetCount; ++k) {
            const float along = distance + (static_cast<float>(k) - 0.5f * static_cast<float>(targetCount - 1)) * kTargetSpacing;
            sr::Vec3 site = from + way * along;
            fits = fits && std::max(std::abs(site.x), std::abs(site.z)) <= RingCourse::kPlayArea;
            site.x = std::clamp(site.x, -RingCourse::kPlayArea, RingCourse::kPlayArea);
            site.z = std::clamp(site.z, -RingCourse::kPlayArea, RingCourse::kPlayArea);
            site.y = land(site.x, site.z);
            // Dry land: a building in a lake reads as a mistake, and the terrain (not the
            // water's surface) must be what was hit.
            fits = fits && site.y > MissionPopulation::waterLevelHeight + 1.0f;
            sites.push_back(site);
        }
        if (fits) break;
    }
    for (sr::Vec3 site : sites) {
        site.y = std::max(site.y, MissionPopulation::waterLevelHeight + 2.0f);
        p->spawnBuildingAt(site, targetKind);
    }
}

void TutorialManager::launchMissile() {
    if (!missile) return;
    const sr::GameObject* plane = world().findWithTag("Player");
    if (!plane) {
        world().instantiate(*missile);
        return;
    }
    const sr::Vec3 p = plane->transform().position();
    const float side = sr::Random::value() < 0.5f ? -1.0f : 1.0f;
    sr::Vec3 at = p + RingCourse::heading(plane->transform().eulerAngles().y + side * kMissileBearing) * kMissileDistance;
    at.y = std::max(p.y + kMissileAbove, groundAt(at.x, at.z) + RingCourse::kClearance);
    world().instantiate(*missile, at, sr::lookRotation(p - at));
}

void TutorialManager::show(int step) {
    // Stored before the range check, so step() follows the script even when there is no text to
    // show.
    step_ = step;
    const auto& texts = scriptTexts();
    if (step < 0 || step >= static_cast<int>(texts.size())) return;
    sr::GameObject* holder = currentProgressText.get();
    if (auto* text = holder ? holder->getComponentInChildren<sr::UIText>(true) : nullptr)
        text->text = texts[static_cast<std::size_t>(step)];
}

void TutorialManager::reveal(std::initializer_list<int> parts) {
    for (int i : parts)
        if (i >= 0 && static_cast<std::size_t>(i) < tutPup.size())
            if (sr::GameObject* go = tutPup[static_cast<std::size_t>(i)].get(); go && !go->activeSelf())
                go->setActive(true);
}

sr::Sequence TutorialManager::ControlTut() {
    using sr::WaitForSeconds;
    using sr::WaitUntil;
    show(0);
    co_await WaitForSeconds{4.0f};
    show(1);
    reveal({0});
    co_await WaitForSeconds{3.0f};
    show(kRingStep);
    co_await WaitUntil{[] { return PlayersProgressInTutorial > 0; }};
    show(3);
    co_await WaitForSeconds{5.0f};
    show(kBombStep);
    reveal({1});
    spawnTargets();
    co_await WaitUntil{[this] { return world().findWithTag("Enemy") == nullptr; }};
    show(5);
    reveal({2, 3, 4, 5});
    co_await WaitForSeconds{5.0f};
    show(6);
    co_await WaitForSeconds{5.0f};
    show(7);
    co_await WaitForSeconds{4.0f};
    show(kMissileStep);
    // The first thing that can hurt the aircraft: its health shows before it comes, and a
    // salvo of flares is there to try.
    reveal({static_cast<int>(kHealthPart)});
    if (BattleManager::flareSalvos < 1) {
        BattleManager::flareSalvos = 1;
        if (BattleManager* gm = BattleManager::instance.get()) gm->setItemLabel(3, BattleManager::flareSalvos);
    }
    launchMissile();
    co_await WaitUntil{[this] { return world().find("Missil_03(Clone)") == nullptr; }};
    show(9);
    co_await WaitForSeconds{2.0f};
    show(10);
    reveal({8, 9, 10});
    co_await WaitForSeconds{5.0f};
    show(11);
    co_await WaitForSeconds{6.0f};
    show(12);
    reveal({6, 7});
    co_await WaitForSeconds{3.0f};
    show(13);
    sr::Prefs::setInt("TutorialDone", 1);
    co_await WaitForSeconds{2.0f};
    step_ = 14;
    handOver();
}

void TutorialManager::handOver() {
    BattleManager* gm = BattleManager::instance.get();
    // The scene is fading out to the menu: nothing to hand over to.
    if (gm && gm->leaving()) return;
    step_ = kHandedOver;
    // From here on the battle is an ordinary one: its own check ends it again, hits cost,
    // the aircraft can be lost and the population fills the next level.
    if (sr::GameObject* text = currentProgressText.get()) text->setActive(false);
    for (const sr::ObjectRef& ref : hiddenWhileRunning)
        if (sr::GameObject* go = ref.get()) go->setActive(true);
    std::vector<sr::GameObject*> rings;
    world().forEachObject([&](sr::GameObject& go) {
        if (go.getComponent<Ring>() && !go.destroyPending()) rings.push_back(&go);
    });
    for (sr::GameObject* ring : rings) world().destroy(ring);
    if (MissionPopulation* p = population(world())) p->standingBy = false;
    if (gm) {
        gm->practice = false;
        gm->onPracticeCrash = nullptr;
        gm->restartScene = -1;
        gm->endsByVictoryCheck = true;
        gm->LoadNextLevel();
    }
}

void TutorialManager::skip() {
    if (!running()) return;  // already handed over
    // Only from the flight: on a panel the player has other buttons to press, and a skip
    // there would move on a level without the retry a defeat asks for.
    if (BattleManager::CurrentPlayMode != 0) return;
    if (BattleManager* gm = BattleManager::instance.get(); gm && gm->leaving()) return;
    // The script ends here: left running it would reach its last step and advance the level
    // a second time.
    stopAllSequences();
    for (std::size_t i = 0; i < tutPup.size(); ++i) reveal({static_cast<int>(i)});
    handOver();
}
