#pragma once
// The run's log: once start() is called, every line the program writes to stderr through C
// stdio (errors and warnings) also lands in <stateDir>/skyrain.log. The file is created on the
// first line only, so a quiet run leaves the logs alone; the last few runs that said
// something are kept (skyrain.log, .1, .2, .3) and each is capped at 256 KB. Sanitizer and
// driver output written to the descriptor directly reaches the terminal only.
// Main thread only for start/stop; writes may come from any thread.
#include <cstdio>
#include <string>

namespace sr {

class Log {
public:
    /// $XDG_STATE_HOME/skyrain (absolute values only), else ~/.local/state/skyrain.
    static std::string stateDir();
    /// Starts copying stderr into the log; header is the first line of this run's file.
    static void start(const std::string& header);
    /// Stops copying and puts the original stderr back; safe to call twice.
    static void stop();
    /// Path of this run's log file, whether or not it was written yet.
    static std::string path();
    /// The terminal's stderr, for lines that are not warnings (the end-of-run summary).
    static std::FILE* console();

    static constexpr int kKeptRuns = 4;
    static constexpr long kMaxBytes = 256 * 1024;
};

}  // namespace sr
