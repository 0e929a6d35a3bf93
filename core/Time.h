#pragma once
// Game clock of the current world. Game time is scaled by `timeScale` (0 freezes it, 0.2
// slows it to a fifth) and advances by at most `maximumDeltaTime` a frame; real time is
// neither: in a window it is the wall clock, hitches included. Headless runs advance real
// time by the fixed frame time, so real-time waits stay deterministic there.
namespace sr {

struct Clock {
    float deltaTime = 0.0f;          ///< scaled seconds of this frame (inside FixedUpdate: the fixed step)
    float unscaledDeltaTime = 0.0f;  ///< real seconds of this frame, never clamped
    float fixedDeltaTime = 0.02f;    ///< game seconds of one physics step
    float timeScale = 1.0f;          ///< factor from real to game time, >= 0
    double time = 0.0;               ///< game seconds since the world started
    double realtime = 0.0;           ///< real seconds since the world started
    double levelLoadTime = 0.0;      ///< game time at which the current scene was loaded
    long long frameCount = 0;        ///< frames completed so far
    float maximumDeltaTime = 0.1f;   ///< most game time (before scaling) one frame may add
};

/// Shortcuts to the current world's clock, for game code.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float timeScale();
    /// Sets the global time scale; negative values count as 0.
    static void setTimeScale(float s);
    static double time();
    static double realtimeSinceStartup();
    static double timeSinceLevelLoad();
    static long long frameCount();
};

}  // namespace sr
