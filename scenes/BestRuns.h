#pragma once
// The player's best run at each level, kept in the preferences store so the end panels can
// say how a battle compares: the longest a defend battle was held ("DefendBest<level>") and
// the quickest win of an attack battle ("AttackBest<level>"), both in game seconds.
#include <string>

namespace sr::scenes::bestruns {

/// The preference key of a battle kind ("Playmode": 0 defend, other attack) and level.
std::string key(int kind, int level);

/// The best so far, or a negative value when there is none yet.
float best(int kind, int level);

struct Outcome {
    float best = -1.0f;   ///< the best after this battle (negative: still none)
    bool isNew = false;   ///< this battle set it
};

/// Counts a finished battle: a defend battle by the time it was held, however it ended; an
/// attack battle only when it was won (`won`), by its time.
Outcome record(int kind, int level, float seconds, bool won);

}  // namespace sr::scenes::bestruns
