/*
 * Turns the argument list into an Options value, or into a message saying what was wrong.
 * parseOptions walks the arguments from left to right, finds each flag in the table built by
 * flags(), works out where its value comes from and hands that text to the entry's apply function,
 * which checks it and stores it. The first bad argument ends the parse with no Options at all.
 * Clashes between flags are judged after the walk, so the order on the command line does not
 * matter there. usage() prints the same table in its own order.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>

#include "core/Prefs.h"
#include "core/Quality.h"

namespace sr {

namespace {

// Succeeds only when the whole string is one number. On failure out may already have been written,
// so callers parse into a local and copy it to Options after the checks.
template <class T>
bool parseNumber(const std::string& s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            std::size_t used = 0;
            out = static_cast<T>(std::stod(s, &used));
            // stod stops at the first character it cannot use: for "1.5x" used is 3 and the size
            // 4, so the text is refused.
            return used == s.size();
        } catch (...) {
            // stod throws both when there is no number and when it does not fit a double; here
            // both are simply a bad value.
            return false;
        }
    } else {
        const auto* end = s.data() + s.size();
        auto [ptr, ec] = std::from_chars(s.data(), end, out);
        // Empty text and overflow come back in ec; trailing text, as in "30s", shows as ptr short
        // of end.
        return ec == std::errc() && ptr == end;
    }
}

// Reads a whole number within [lo, hi]; false for anything else, including numbers too big
// for the type.
template <class T>
bool wholeIn(const std::string& v, T lo, T hi, T& out) {
    // The parse must come first: callers pass an uninitialized variable, which is compared only
    // once it has been filled.
    return parseNumber(v, out) && out >= lo && out <= hi;
}

struct Flag {
    const char* value;  // placeholder in the usage text; nullptr for a flag without a value
    const char* help;
    const char* expects;  // what a good value looks like, for the error message
    std::function<bool(Options&, const std::string&)> apply;
    bool inlineValueOnly = false;  // a flag that may carry a value after "=", and no other way
};

std::string range(long long lo, long long hi) {
    return "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

// One table for every flag: parsing, the usage text and the messages cannot drift apart.
const std::vector<std::pair<std::string, Flag>>& flags() {
    // Flag keeps bare pointers to its texts, so these strings are static and built before the
    // table that takes their c_str().
    static const std::string levelRange = range(0, Prefs::kMaxLevel);
    static const std::string frameRange = range(0, kMaxFrames);
    // The cast keeps the limit whole in the message, as to_string prints a floating value with six
    // decimals.
    static const std::string secondRange = "a number of seconds from 0 to " + std::to_string(static_cast<long long>(kMaxSeconds));
    // An apply function returns whether the value was good. The form (o.frames = n, true) stores
    // the value once the tests before it have passed, then yields true.
    static const std::vector<std::pair<std::string, Flag>> table = {
        {"--help", {nullptr, "show this help and exit (also -h)", "", [](Options& o, const std::string&) { return o.help = true; }}},
        {"--version", {nullptr, "print the version and exit", "", [](Options& o, const std::string&) { return o.version = true; }}},
        {"--headless", {nullptr, "run without a window or sound, at a fixed 1/60 s frame time", "",
                        [](Options& o, const std::string&) { return o.headless = true; }}},
        {"--frames", {"N", "stop after N frames", frameRange.c_str(),
                      [](Options& o, const std::string& v) { long long n; return wholeIn(v, 0LL, kMaxFrames, n) && (o.frames = n, true); }}},
        {"--seconds", {"S", "stop after S seconds (of game time when headless)", secondRange.c_str(),
                       [](Options& o, const std::string& v) {
                           double s;
                           // stod also reads "inf" and "nan" as numbers, hence the isfinite test.
                           return parseNumber(v, s) && std::isfinite(s) && s >= 0 && s <= kMaxSeconds && (o.seconds = s, true);
                       }}},
        {"--data-dir", {"DIR", "keep the progress record and settings in DIR", "a directory",
                        [](Options& o, const std::string& v) { return !v.empty() && (o.dataDir = v, true); }}},
        {"--battle", {nullptr, "open the battle directly", "", [](Options& o, const std::string&) { return o.battle = true; }}},
        {"--tutorial", {nullptr, "open the tutorial flight directly", "", [](Options& o, const std::string&) { return o.tutorial = true; }}},
        {"--level", {"N", "battle level (stored as the current level)", levelRange.c_str(),
                     [](Options& o, const std::string& v) { int n; return wholeIn(v, 0, Prefs::kMaxLevel, n) && (o.level = n, true); }}},
        {"--playmode", {"K", "battle kind, 0 defend, 1 attack", "0 or 1",
                        [](Options& o, const std::string& v) { int n; return wholeIn(v, 0, 1, n) && (o.playmode = n, true); }}},
        {"--seed", {"S", "seed of the random generator (same seed, same battle)", "a whole number that fits 32 bits",
                    [](Options& o, const std::string& v) { int n; return parseNumber(v, n) && (o.seed = n, true); }}},
        {"--autopilot", {"[=expert|human]", "let the autopilot fly: the expert (the default) or a human-like player",
                         "expert or human",
                         [](Options& o, const std::string& v) {
                             // Empty text here means the flag stood alone, because parseOptions
                             // turns away "--autopilot=" before calling this.
                             if (!v.empty() && v != "expert" && v != "human") return false;
                             o.autopilotPersona = v.empty() ? "expert" : v;
                             return o.autopilot = true;
                         },
                         true}},
        {"--battles", {"N", "stop once N battles have ended (won or lost)", "a whole number from 1 to 100000",
                       [](Options& o, const std::string& v) { int n; return wholeIn(v, 1, 100000, n) && (o.battles = n, true); }}},
        {"--report", {"FILE", "write a JSON report of the run to FILE (- for standard output)", "a file name",
                      [](Options& o, const std::string& v) { return !v.empty() && (o.report = v, true); }}},
        {"--screenshot", {"FILE", "write a PNG of the last frame to FILE (with --frames)", "a file name",
                          [](Options& o, const std::string& v) { return !v.empty() && (o.screenshot = v, true); }}},
        {"--stats", {"S", "every S seconds of game time, print object and memory counts to standard error",
                     "a number of seconds from 1 to 100000",
                     [](Options& o, const std::string& v) {
                         double s;
                         return parseNumber(v, s) && std::isfinite(s) && s >= 1 && s <= 100000 && (o.statsEvery = s, true);
                     }}},
        {"--gallery", {nullptr, "show every model on a turning stand", "", [](Options& o, const std::string&) { return o.gallery = true; }}},
        {"--quality", {"N", "display quality level for this run: 0 low, 1 medium, 2 high, 3 ultra", "0, 1, 2 or 3",
                       [](Options& o, const std::string& v) {
                           int n;
                           // The upper bound follows kQualityLevels, while the help and the
                           // expected values are written out by hand and have to be changed with
                           // it.
                           return wholeIn(v, 0, static_cast<int>(kQualityLevels.size()) - 1, n) && (o.quality = n, true);
                       }}},
        {"--replay", {"FILE", "play the replay in FILE (headless: play it through and write its --report)", "a file name",
                      [](Options& o, const std::string& v) { return !v.empty() && (o.replay = v, true); }}},
        {"--fullscreen", {nullptr, "start in fullscreen (F11 toggles)", "", [](Options& o, const std::string&) { return o.fullscreen = true; }}},
        {"--window", {"WxH", "window size in pixels, e.g. 1600x900", "WxH with W from 160 to 16384 and H from 120 to 16384",
                      [](Options& o, const std::string& v) {
                          const auto x = v.find('x');
                          int w, h;
                          // Without the npos test "800" would pass as 800x800: npos + 1 wraps to
                          // 0, so both substrings would be the whole text.
                          if (x == std::string::npos || !wholeIn(v.substr(0, x), 160, 16384, w) ||
                              !wholeIn(v.substr(x + 1), 120, 16384, h))
                              return false;
                          o.windowWidth = w;
                          o.windowHeight = h;
                          return true;
                      }}},
    };
    return table;
}

// The pointer refers into the static table, which is not changed after it is built, so it stays
// good for later use.
const Flag* findFlag(const std::string& name) {
    for (const auto& [n, f] : flags())
        if (n == name) return &f;
    return nullptr;
}

// "--frames" or "--frames=30": the next argument is another flag, not a value.
bool looksLikeFlag(const std::string& arg) {
    if (arg == "-h") return true;
    // Only known flags count, so "--seed -5" and "--report -" still get their values.
    return arg.rfind("--", 0) == 0 && findFlag(arg.substr(0, arg.find('='))) != nullptr;
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The short form becomes the long one here, as the table has no entry for "-h".
        std::string name = args[i] == "-h" ? "--help" : args[i], value;
        bool inlineValue = false;
        // The split is at the first '=', so "--report=a=b" names the file "a=b". The value has to
        // be taken before name is cut.
        if (auto eq = name.find('='); eq != std::string::npos && name.rfind("--", 0) == 0) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        const Flag* flag = findFlag(name);
        if (!flag) {
            error = "unknown argument: " + args[i];
            return std::nullopt;
        }
        const bool takesValue = flag->value != nullptr && !flag->inlineValueOnly;
        // Must be caught before apply, which would take the empty text for the default.
        if (flag->inlineValueOnly && inlineValue && value.empty()) {
            error = name + " needs a value after '=': " + flag->expects;
            return std::nullopt;
        }
        if (flag->inlineValueOnly) {
            // "--autopilot" alone or "--autopilot=human": never the next argument.
        } else if (takesValue && !inlineValue) {
            // The bounds test guards the read of args[i + 1].
            if (i + 1 >= args.size() || looksLikeFlag(args[i + 1])) {
                error = name + " needs a value: " + flag->expects;
                return std::nullopt;
            }
            // Advancing i consumes the value, so the loop does not read it again as a flag.
            value = args[++i];
        } else if (!takesValue && inlineValue) {
            error = name + " takes no value";
            return std::nullopt;
        }
        if (!flag->apply(o, value)) {
            error = "bad value for " + name + ": " + value + " (expected " + flag->expects + ")";
            return std::nullopt;
        }
    }
    if (o.frames && o.seconds) {
        error = "--frames and --seconds both set a length; use one";
        return std::nullopt;
    }
    if (o.replay) {
        // A replay brings its own battle: what would choose another is refused, not ignored.
        const std::pair<bool, const char*> clashes[] = {
            {o.battle, "--battle"},   {o.tutorial, "--tutorial"}, {o.gallery, "--gallery"},
            {o.autopilot, "--autopilot"}, {o.level.has_value(), "--level"}, {o.playmode.has_value(), "--playmode"},
            {o.seed.has_value(), "--seed"}, {o.quality.has_value(), "--quality"}};
        // The first clash in the order of this list is reported, whatever the order typed.
        for (const auto& [set, name] : clashes)
            if (set) {
                error = std::string(name) + " does not go with --replay: the replay holds its own battle";
                return std::nullopt;
            }
    }
    return o;
}

std::string usage() {
    std::string s = "usage: skyrain [options]\n\nFly a bomber over generated land, bomb targets, dodge missiles.\n\noptions:\n";
    for (const auto& [name, flag] : flags()) {
        std::string left = "  " + name;
        // An inline-only placeholder brings its own "[=", so no space goes before it.
        if (flag.value) left.append(flag.inlineValueOnly ? "" : " ").append(flag.value);
        // Help texts start at column 24: "  --frames N" is 12 characters and gets 12 spaces. The
        // autopilot entry, at 28, is already past it and gets two.
        left.append(left.size() < 24 ? 24 - left.size() : 2, ' ');
        s.append(left).append(flag.help).append("\n");
    }
    return s;
}

}  // namespace sr
