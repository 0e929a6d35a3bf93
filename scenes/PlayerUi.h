#pragma once
// Whether the scenes are shown to a player (a window). The parts of the UI only a player at
// a window uses (watching a replay, the best figures on the end panels, the records page,
// the pad's bindings) are built then; a headless run's scenes hold exactly the objects they
// held before those parts existed, so its report is unchanged by them. A replay builds its
// battle as the recorded one was built (the flag is part of the replay's start state).
namespace sr::scenes {

struct PlayerUi {
    static inline bool shown = false;
};

}  // namespace sr::scenes
