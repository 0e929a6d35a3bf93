#pragma once
// Program-wide game state that a battle starts from: class-level battle state, the run's
// counters, the terrain's noise settings. Each game layer registers its parts once at
// start-up. The recorder stores every part as a battle begins, a replay puts them back before
// its battle is built (and the state it interrupted after), and the state hash folds them
// in, so a replay that drifts is noticed.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sr::replay {

struct StatePart {
    std::string name;  ///< 1..32 printable characters, unique
    std::function<std::string()> save;
    /// Takes bytes save() made, possibly in another build: reads defensively, leaves what
    /// it cannot read as it is.
    std::function<void(std::string_view)> load;
    /// What bytes cannot carry (handles to objects, callbacks), set aside while a replay
    /// plays: called as it starts, it returns what puts the values back when it ends.
    std::function<std::function<void()>()> hold;
};

using SavedParts = std::vector<std::pair<std::string, std::string>>;

class GameState {
public:
    /// Adds a part (one of the same name is replaced). Main thread, at start-up.
    static void add(StatePart part);
    static void clear();
    /// Every part's bytes, in the order registered.
    static SavedParts saveAll();
    /// Loads every part the list holds by name; the names of registered parts the list
    /// lacks are returned (a replay from a build that kept other state).
    static std::vector<std::string> loadAll(const SavedParts& parts);
    /// Folds every part's bytes into `h`.
    static std::uint64_t hash(std::uint64_t h);
    /// Every part's hold, taken now; calling the result puts the held values back.
    static std::function<void()> holdAll();
};

}  // namespace sr::replay
