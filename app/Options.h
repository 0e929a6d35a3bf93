#pragma once
// The command line of the skyrain executable.
#include <optional>
#include <string>
#include <vector>

namespace sr {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<long long> frames;
    std::optional<double> seconds;
    std::optional<std::string> dataDir;
    bool battle = false;
    bool tutorial = false;
    std::optional<int> level;
    std::optional<int> playmode;
    std::optional<int> seed;
    bool autopilot = false;
    std::string autopilotPersona = "expert";  // --autopilot=human or =expert
    std::optional<int> battles;               // stop once this many battles have ended
    std::optional<std::string> report;
    std::optional<std::string> screenshot;
    bool gallery = false;
    bool fullscreen = false;
    int windowWidth = 1280;
    int windowHeight = 720;
    std::optional<double> statsEvery;  // seconds of game time between object and memory lines
    std::optional<int> quality;        // display quality level (core/Quality.h) for this run
    std::optional<std::string> replay; // a replay file to play (in a window) or check (headless)
};

/// Limits of the numeric flags, named in the message for a value outside them.
inline constexpr long long kMaxFrames = 100'000'000;  // about 19 days at 60 frames a second
inline constexpr double kMaxSeconds = 1'000'000;      // about 11 days

/// Parses argv; on a bad or unknown argument, a missing or out-of-range value, or flags that
/// exclude each other, returns nullopt and sets `error` to a one-line reason.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
/// The usage text printed by --help and after a bad argument.
std::string usage();

}  // namespace sr
