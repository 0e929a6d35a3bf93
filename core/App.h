#pragma once
// App services the game calls: quitting, the version, opening an outside link.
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
    /// Opens an http(s) link in the user's browser; other schemes are refused (false).
    /// The link is passed as one argument to the opener, never through a shell.
    static bool openURL(const std::string& url);
    /// Headless runs record links instead of opening them.
    static void setOpenUrlRecorder(void (*recorder)(const std::string&));
    /// With SKYRAIN_STARTUP_TRACE set, writes "skyrain startup <ms> <what>" to stderr: the
    /// monotonic clock in milliseconds (the same clock a launcher can read before spawning
    /// the game), for finding where the start-up's time goes. Costs nothing otherwise.
    static void startupMark(const char* what);
};

}  // namespace sr
