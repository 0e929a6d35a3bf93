#pragma once
// What the benchmarks that open a real window share.
#include <cstdlib>

namespace bench {

/// LP_NUM_THREADS as the benchmark process found it: set by the caller (a count to compare)
/// or not. Read before main, so before any window in this process set it.
inline const bool gThreadsSetOutside = std::getenv("LP_NUM_THREADS") != nullptr;

/// Call before opening a window. The game sets the software rasteriser's thread count for the
/// quality level it opens at but keeps a value already there, so without this every window
/// after the first would run with the first one's count. The driver reads the variable again
/// with each new display connection.
inline void forgetGameThreadCount() {
    if (!gThreadsSetOutside) unsetenv("LP_NUM_THREADS");
}

}  // namespace bench
