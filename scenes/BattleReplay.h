#pragma once
// What the replays need to know of the battle: the program-wide state a battle starts from
// (its class-level state, the run's counters, the noise, the player's records), how the
// autopilot's commands reach the battle's manager, and which battle of the run is on.
#include <string>

#include "core/World.h"
#include "replay/Replay.h"

namespace sr::scenes {

/// Registers the battle's state parts and the command route with the replays. Once, at start-up.
void connectReplays();

/// Battles opened so far in the run, and one of them as a replay's chapter.
int battlesSoFar();
replay::Chapter describeBattle(int index);

/// Asks for the replay of the battle `world` is playing (the end panels' WATCH REPLAY),
/// watched from the start of its latest battle; false when it is not being recorded.
bool watchReplay(World& world);

/// Runs a battle command on the manager, as the autopilot gives it: noted first by the
/// recorder of `world`, so that a replay gives it again at the same moment.
void giveCommand(World& world, const std::string& word);
/// The human autopilot's visit to the workshop between battles (AutopilotWorkshop::visit),
/// noted the same way: it changes the record the battle flies with.
void visitWorkshop(World& world);

}  // namespace sr::scenes
