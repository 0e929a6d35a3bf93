#pragma once
// Turns SDL events into the engine's Input: keyboard keys by lower-case name, the mouse,
// touch fingers with their phases, and game controllers (left stick, A / right trigger as
// the bomb button, Start as pause). Coordinates are reported in the pixels of the size the
// window helper passes in, top-left origin.
#include <SDL.h>

#include <cstdint>
#include <unordered_map>

#include "core/Input.h"

namespace sr {

class SdlInput {
public:
    /// Ages last frame's touches (ended ones go, the rest stand still) and starts the
    /// input's new frame. Call before the frame's events.
    void beginFrame(Input& input);
    /// Applies one event; `windowW`/`windowH` is the pixel size positions are reported in.
    void handleEvent(const SDL_Event& event, Input& input, int windowW, int windowH);
    /// Reads the open controllers into the input's controller fields. Call after the events.
    void pollControllers(Input& input);

private:
    int fingerSlot(SDL_FingerID finger);
    std::unordered_map<SDL_JoystickID, SDL_GameController*> controllers_;
    std::unordered_map<SDL_FingerID, int> fingers_;  // SDL finger → Touch::fingerId
};

}  // namespace sr
