#include "tutorial/TutorialManager.h"

#include "core/GameObject.h"
#include "core/Prefs.h"
#include "core/Random.h"
#include "core/UI.h"
#include "core/World.h"
#include "mission/BattleManager.h"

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

void TutorialManager::onEnable() {
    SpawnLoops(1);
    startSequence(ControlTut());
    for (const sr::ObjectRef& part : tutPup)
        if (sr::GameObject* go = part.get()) go->setActive(false);
}

void TutorialManager::SpawnLoops(int howMany) {
    for (int i = 0; i < howMany && LoopsTakenTrigger >= 1; ++i) {
        const int x = sr::Random::range(10, 170);
        const int y = sr::Random::range(30, 100);
        const int z = sr::Random::range(10, 170);
        if (loop)
            world().instantiate(*loop, sr::Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)),
                                loop->rotation);
        --LoopsTakenTrigger;
    }
    if (LoopsTakenTrigger <= 0 && PlayersProgressInTutorial <= 0) PlayersProgressInTutorial = 1;
}

void TutorialManager::show(int step) {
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
            if (sr::GameObject* go = tutPup[static_cast<std::size_t>(i)].get()) go->setActive(true);
}

sr::Sequence TutorialManager::ControlTut() {
    using sr::WaitForSeconds;
    using sr::WaitUntil;
    show(0);
    co_await WaitForSeconds{4.0f};
    show(1);
    reveal({0});
    co_await WaitForSeconds{3.0f};
    show(2);
    co_await WaitUntil{[] { return PlayersProgressInTutorial > 0; }};
    show(3);
    co_await WaitForSeconds{5.0f};
    show(4);
    reveal({1});
    co_await WaitUntil{[this] { return world().findWithTag("Enemy") == nullptr; }};
    show(5);
    reveal({2, 3, 4, 5});
    co_await WaitForSeconds{5.0f};
    show(6);
    co_await WaitForSeconds{5.0f};
    show(7);
    co_await WaitForSeconds{4.0f};
    show(8);
    if (missile) world().instantiate(*missile);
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
    // From here on the battle is an ordinary one: its own check ends it again.
    if (sr::GameObject* text = currentProgressText.get()) text->setActive(false);
    if (BattleManager* gm = BattleManager::instance.get()) {
        gm->endsByVictoryCheck = true;
        gm->LoadNextLevel();
    }
    step_ = 15;
}

void TutorialManager::skip() {
    if (step_ >= 15) return;  // already handed over
    // The script ends here: left running it would reach its last step and advance the level
    // a second time.
    stopAllSequences();
    for (std::size_t i = 0; i < tutPup.size(); ++i) reveal({static_cast<int>(i)});
    handOver();
}
