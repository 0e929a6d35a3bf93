#pragma once
// Turns SDL events into the engine's Input: keyboard keys by lower-case name, the mouse,
// touch fingers with their phases, and game controllers (left stick, every button, the
// bound bomb button / right trigger as B0, the bound pause button). Pads may come and go
// at any time (hot-plug). It notes which kind of device was used last, and rumbles the
// pads on request. Coordinates are reported in the pixels of the size the window helper
// passes in, top-left origin.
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
    /// Rumbles every open pad (strength 0..1, both motors) for `seconds`.
    void rumble(float strength, float seconds);
    /// Pads open now.
    int padCount() const { return static_cast<int>(controllers_.size()); }

private:
    int fingerSlot(SDL_FingerID finger);
    std::unordered_map<SDL_JoystickID, SDL_GameController*> controllers_;
    std::unordered_map<SDL_FingerID, int> fingers_;  // SDL finger → Touch::fingerId
};

}  // namespace sr
