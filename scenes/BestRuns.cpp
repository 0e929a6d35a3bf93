/*
 * Keeps one best time per battle kind and level in the preferences; the kind chooses both the key
 * and whether longer or shorter wins.
 */
#include "scenes/BestRuns.h"

#include "core/Prefs.h"

namespace sr::scenes::bestruns {

std::string key(int kind, int level) { return (kind == 0 ? "DefendBest" : "AttackBest") + std::to_string(level); }

float best(int kind, int level) { return Prefs::getFloat(key(kind, level), -1.0f); }

Outcome record(int kind, int level, float seconds, bool won) {
    Outcome out;
    out.best = best(kind, level);
    const bool counts = kind == 0 || won;
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!counts || !(seconds > 0.0f)) return out;
    // Longer is better when holding out, shorter when clearing the ground.
    const bool better = out.best < 0.0f || (kind == 0 ? seconds > out.best : seconds < out.best);
    // An equal time is not a new best.
    if (!better) return out;
    Prefs::setFloat(key(kind, level), seconds);
    out.best = seconds;
    out.isNew = true;
    return out;
}

}  // namespace sr::scenes::bestruns
