#pragma once
// App services the game calls: quitting, the version, opening an outside link, and the
// moment the app may be ended without warning (a browser page hidden or left).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

struct App {
    /// Asks the main loop to end after this frame.
    static void quit();
    static bool quitRequested();
    static void resetQuit();
    /// Notes how a save of one of the player's files went; `what` names the kind ("settings",
    /// "progress record"). The exit status reports kinds whose last save failed. Main thread.
    static void noteSave(std::string_view what, bool ok);
    /// The kinds whose last save failed, in the order they were first saved.
    static std::vector<std::string> unsavedFiles();
    /// Forgets every save noted (tests).
    static void resetSaves();
    /// The app's version string, e.g. "0.1.0".
    static std::string version();
    /// Opens an http(s) link in the user's browser (in a page: a new tab, with no way back to
    /// this one); other schemes are refused (false). On the desktop the link is passed as one
    /// argument to the opener, never through a shell.
    static bool openURL(const std::string& url);
    /// Headless runs record links instead of opening them.
    static void setOpenUrlRecorder(void (*recorder)(const std::string&));
    /// Registers `save`, run by suspend(); returns an id for removeSuspendHandler. For what
    /// must reach the disk before the app may be ended unasked. Main thread only.
    static int addSuspendHandler(std::function<void()> save);
    static void removeSuspendHandler(int id);
    /// The app may be ended from now on without another frame (a page hidden or left): runs
    /// every registered handler, in the order they were added. Called between frames.
    static void suspend();
    /// With SKYRAIN_STARTUP_TRACE set, writes "skyrain startup <ms> <what>" to stderr: the
    /// monotonic clock in milliseconds (the same clock a launcher can read before spawning
    /// the game), for finding where the start-up's time goes. Costs nothing otherwise.
    static void startupMark(const char* what);
};

}  // namespace sr
