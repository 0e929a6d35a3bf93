#pragma once
// The tutorial's driver, on the object named "tutManager" in a battle scene set up for it. It
// runs the script of the first flight: an instruction text walks the player through flying
// (through rings it spawns one after another), bombing every target, dodging one missile and
// reading the HUD, revealing the HUD's parts as the text presents them, and hands over to
// normal play by advancing to the next level. Skipping hands over at once and ends the script.
#include <string>
#include <vector>

#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Template.h"

class TutorialManager final : public sr::Behaviour {
public:
    /// The ring (carries Ring and a trigger volume).
    sr::TemplateRef loop = nullptr;
    /// The missile to dodge; named "Missil_03", so that its copies are "Missil_03(Clone)".
    sr::TemplateRef missile = nullptr;
    /// Carries the text element that shows the instructions.
    sr::ObjectRef currentProgressText;
    /// Rings still to be spawned.
    int LoopsTakenTrigger = 5;
    /// Eleven HUD parts, hidden at the start and revealed by the script: 0 the controls, 1 the
    /// bomb button, 2–5 the extra weapons, 6 and 7 the level and the score, 8–10 the enemy,
    /// fuel and health indicators.
    std::vector<sr::ObjectRef> tutPup;
    /// 0 until the ring exercise is complete, then 1, for the rest of the program run.
    static inline int PlayersProgressInTutorial = 0;

    /// The script's texts, step by step (step 14 shows none).
    static const std::vector<std::string>& scriptTexts();

    void onEnable() override;
    /// Spawns up to `howMany` rings while rings are left to spawn.
    void SpawnLoops(int howMany);
    /// Hands over to normal play now: the next level, every HUD part shown, the script ended.
    void skip();
    /// The script step being shown (0..14), or -1 before it started; 15 once it ended.
    int step() const { return step_; }

private:
    sr::Sequence ControlTut();
    void show(int step);
    void reveal(std::initializer_list<int> parts);
    void handOver();
    int step_ = -1;
};
