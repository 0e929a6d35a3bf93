#pragma once
// SIGINT and SIGTERM end a run as closing the window does: the loop stops after the frame it is
// in, the settings are written, what the command line asked for is written, the window
// closes, and the process then dies of the signal, as whoever sent it expects (a shell sees
// status 128 + the signal). A run still busy a few seconds after the signal (a start-up
// still generating its content, a frame that does not end) is ended there and then: every
// file the game writes is replaced atomically, so ending it mid-write tears nothing. A second
// signal ends the run at once.
namespace sr {

class StopSignals {
public:
    /// Seconds a run may take to reach the end of its loop after the signal.
    static constexpr int kGraceSeconds = 3;

    /// Installs the handlers and starts the watchdog; before the window opens (SDL then keeps
    /// its hands off both signals). Main thread, once.
    static void install();
    /// The signal that asked the run to end, 0 while none has.
    static int received();
    /// The loop is over: from here the run ends on its own, and the watchdog stands down.
    static void loopEnded();
    /// Ends the process as the signal would have, when one asked for the end; returns otherwise.
    static void dieIfReceived();
};

}  // namespace sr
