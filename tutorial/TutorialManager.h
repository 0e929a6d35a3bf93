#pragma once
// The tutorial's driver, on the object named "tutManager" in a battle scene set up for it. It
// runs the script of the first flight: an instruction text walks the player through flying
// (through rings it spawns one after another), bombing every target, dodging one missile and
// reading the HUD, revealing the HUD's parts as the text presents them, and hands over to
// normal play by advancing to the next level. Skipping hands over at once and ends the script.
//
// The lessons cannot be lost: while they run the battle is a practice flight (a crash starts
// the aircraft over, hits cost nothing, a restart spends no retry) and the mission population
// stands by, so that nothing shoots before the missile lesson and the bombing lesson's
// targets are the only ones. Rings are set where the aircraft can reach them (RingCourse),
// the targets in a row ahead of it, the missile where the player sees it come.
#include <string>
#include <string_view>
#include <vector>

#include "core/Behaviour.h"
#include "core/Handle.h"
#include "core/Math.h"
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
    /// Hidden while the lessons run and shown again at the hand-over: the battle's start
    /// message (the instructions greet the player instead) and the retries left (a practice
    /// flight spends none).
    std::vector<sr::ObjectRef> hiddenWhileRunning;
    /// Buildings of the bombing lesson, in a row along the way ahead, of this kind (an index
    /// of the population's buildings: one that carries no launcher).
    int targetCount = 3;
    int targetKind = 4;

    /// Index of the health indicator in tutPup: shown whenever the aircraft can be hurt.
    static constexpr std::size_t kHealthPart = 10;
    /// The script's step that runs the ring exercise, the bombing and the missile lesson.
    static constexpr int kRingStep = 2, kBombStep = 4, kMissileStep = 8;
    /// step() once the tutorial has handed over.
    static constexpr int kHandedOver = 15;

    /// The script's texts, step by step (step 14 shows none).
    static const std::vector<std::string>& scriptTexts();

    void onEnable() override;
    void update() override;
    /// Spawns up to `howMany` rings while rings are left to spawn.
    void SpawnLoops(int howMany);
    /// Hands over to normal play now: the next level, every HUD part shown, the script ended.
    /// Only from the flight itself: not on a pause, defeat or victory panel, nor while the
    /// scene fades out.
    void skip();
    /// The script step being shown (0..14), or -1 before it started; kHandedOver once it ended.
    int step() const { return step_; }
    /// True from the start until the hand-over.
    bool running() const { return step_ < kHandedOver; }
    /// The ring to fly through next (the nearest one not yet taken), or nullptr.
    sr::GameObject* nextRing() const;
    /// Practice crashes so far, and the game time of the last one (-1 before any).
    int crashes() const { return crashes_; }
    double lastCrashAt() const { return lastCrashAt_; }

    /// Height of the highest solid surface at (x, z): terrain, water, a tree, a building;
    /// other triggers (rings, pickups, aircraft) are looked through. Very low where there
    /// is nothing.
    static float groundAt(float x, float z);

private:
    sr::Sequence ControlTut();
    void show(int step);
    void reveal(std::initializer_list<int> parts);
    void handOver();
    /// Where the next ring goes, from the aircraft's flight now.
    sr::Vec3 ringSite(int taken) const;
    /// The bombing lesson's targets, in a row ahead of the aircraft.
    void spawnTargets();
    /// The missile of the missile lesson, ahead and to the side of the aircraft, aimed at it.
    void launchMissile();
    /// A practice crash: the ring the player was flying to moves ahead of the new start.
    void crashed();
    bool started_ = false;
    int step_ = -1;
    int spawned_ = 0;
    int crashes_ = 0;
    double lastCrashAt_ = -1.0;
};
