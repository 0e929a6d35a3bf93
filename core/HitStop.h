#pragma once
// A short freeze of the action that gives a kill its weight. It slows the frames the loop of
// a window hands to the world, so game time and real time stretch together for a moment and
// everything the world does stays as it would be with that frame time. A headless loop runs
// fixed frames and never asks for it: a request there does nothing.
namespace sr {

class HitStop {
public:
    /// Asks for `seconds` of wall time at `speed` (0..1) of the normal pace. A request while
    /// one runs keeps the longer remaining time and the slower pace.
    static void request(float seconds, float speed);
    /// The seconds a frame that took `wallSeconds` stands for in the world: `wallSeconds`
    /// itself when no stop runs. Uses up the stop by the wall time.
    static float stretch(float wallSeconds);
    /// A stop is running.
    static bool active();
    /// Ends any stop at once.
    static void clear();
};

}  // namespace sr
