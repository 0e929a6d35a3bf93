#include "app/Options.h"

#include <charconv>
#include <functional>
#include <map>
#include <string_view>

namespace sr {

namespace {

template <class T>
bool parseNumber(const std::string& s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            std::size_t used = 0;
            out = static_cast<T>(std::stod(s, &used));
            return used == s.size();
        } catch (...) {
            return false;
        }
    } else {
        const auto* end = s.data() + s.size();
        auto [ptr, ec] = std::from_chars(s.data(), end, out);
        return ec == std::errc() && ptr == end;
    }
}

struct Flag {
    bool takesValue;
    const char* help;
    std::function<bool(Options&, const std::string&)> apply;
};

// One table for every flag: parsing and the usage text cannot drift apart.
const std::vector<std::pair<std::string, Flag>>& flags() {
    static const std::vector<std::pair<std::string, Flag>> table = {
        {"--help", {false, "show this help and exit", [](Options& o, const std::string&) { return o.help = true; }}},
        {"--version", {false, "print the version and exit", [](Options& o, const std::string&) { return o.version = true; }}},
        {"--headless", {false, "run without a window or sound, at a fixed 1/60 s frame time",
                        [](Options& o, const std::string&) { return o.headless = true; }}},
        {"--frames", {true, "N: stop after N frames",
                      [](Options& o, const std::string& v) { long long n; return parseNumber(v, n) && n >= 0 && (o.frames = n, true); }}},
        {"--seconds", {true, "S: stop after S seconds of frames",
                       [](Options& o, const std::string& v) { double s; return parseNumber(v, s) && s >= 0 && (o.seconds = s, true); }}},
        {"--data-dir", {true, "DIR: keep the progress record and settings in DIR",
                        [](Options& o, const std::string& v) { return !v.empty() && (o.dataDir = v, true); }}},
        {"--battle", {false, "open the battle directly", [](Options& o, const std::string&) { return o.battle = true; }}},
        {"--level", {true, "N: battle level (stored as the current level)",
                     [](Options& o, const std::string& v) { int n; return parseNumber(v, n) && n >= 0 && (o.level = n, true); }}},
        {"--playmode", {true, "K: battle kind, 0 defend, 1 attack",
                        [](Options& o, const std::string& v) { int n; return parseNumber(v, n) && (o.playmode = n, true); }}},
        {"--seed", {true, "S: seed of the random generator (same seed, same battle)",
                    [](Options& o, const std::string& v) { int n; return parseNumber(v, n) && (o.seed = n, true); }}},
        {"--autopilot", {false, "let the autopilot fly", [](Options& o, const std::string&) { return o.autopilot = true; }}},
        {"--report", {true, "FILE: write a JSON report of the run to FILE (- for standard output)",
                      [](Options& o, const std::string& v) { return !v.empty() && (o.report = v, true); }}},
        {"--screenshot", {true, "FILE: write a PNG of the last frame to FILE (with --frames)",
                          [](Options& o, const std::string& v) { return !v.empty() && (o.screenshot = v, true); }}},
        {"--gallery", {false, "show every model on a turning stand", [](Options& o, const std::string&) { return o.gallery = true; }}},
        {"--fullscreen", {false, "start in fullscreen (F11 toggles)", [](Options& o, const std::string&) { return o.fullscreen = true; }}},
        {"--window", {true, "WxH: window size in pixels, e.g. 1600x900",
                      [](Options& o, const std::string& v) {
                          const auto x = v.find('x');
                          int w, h;
                          if (x == std::string::npos || !parseNumber(v.substr(0, x), w) || !parseNumber(v.substr(x + 1), h)) return false;
                          if (w < 160 || h < 120 || w > 16384 || h > 16384) return false;
                          o.windowWidth = w;
                          o.windowHeight = h;
                          return true;
                      }}},
    };
    return table;
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool inlineValue = false;
        if (auto eq = name.find('='); eq != std::string::npos && name.rfind("--", 0) == 0) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const Flag* flag = nullptr;
        for (const auto& [n, f] : flags())
            if (n == name) flag = &f;
        if (!flag) {
            error = "unknown argument: " + args[i];
            return std::nullopt;
        }
        if (flag->takesValue && !inlineValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return std::nullopt;
            }
            value = args[++i];
        } else if (!flag->takesValue && inlineValue) {
            error = name + " takes no value";
            return std::nullopt;
        }
        if (!flag->apply(o, value)) {
            error = "bad value for " + name + ": " + value;
            return std::nullopt;
        }
    }
    return o;
}

std::string usage() {
    std::string s = "usage: skyrain [options]\n\nFly a bomber over generated land, bomb targets, dodge missiles.\n\noptions:\n";
    for (const auto& [name, flag] : flags()) {
        // A valued flag's help reads "VALUE: what it does".
        std::string_view help = flag.help, value;
        if (const auto colon = help.find(": "); flag.takesValue && colon != std::string_view::npos) {
            value = help.substr(0, colon);
            help.remove_prefix(colon + 2);
        }
        std::string left = "  " + name;
        if (!value.empty()) left.append(" ").append(value);
        left.append(left.size() < 24 ? 24 - left.size() : 2, ' ');
        s.append(left).append(help).append("\n");
    }
    return s;
}

}  // namespace sr
