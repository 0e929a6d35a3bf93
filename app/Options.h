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
    std::optional<int> level;
    std::optional<int> playmode;
    std::optional<int> seed;
    bool autopilot = false;
    std::optional<std::string> report;
    std::optional<std::string> screenshot;
    bool gallery = false;
    bool fullscreen = false;
    int windowWidth = 1280;
    int windowHeight = 720;
};

/// Parses argv; on a bad or unknown argument returns nullopt and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
/// The usage text printed by --help and after a bad argument.
std::string usage();

}  // namespace sr
