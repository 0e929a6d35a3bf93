#pragma once
// Removes its object after a delay of game time: explosion and impact effects, and the trails
// that bombs, missiles and shells leave behind.
//
// With parentDesDel clear the object lives timeToDelete seconds from its start, parent or
// not. With it set the object lives as long as it has a parent and goes timeToDelete seconds
// after the first frame in which it has none (a trail its bomb detached). The earliest
// removal scheduled wins; scheduling again never postpones it.
#include "core/Behaviour.h"

class Expiry final : public sr::Behaviour {
public:
    float timeToDelete = 5.0f;  ///< seconds of game time before removal
    bool parentDesDel = false;  ///< wait for the object to lose its parent first

    void start() override;
    void update() override;

private:
    void scheduleRemoval();
    bool scheduled_ = false;
};
