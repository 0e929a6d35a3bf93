// Launch to the first battle frame: the skyrain executable started as a fresh process, as a
// player starts it, with `--battle --level 12 --playmode 1 --seed 3 --frames 1`, timed from the
// spawn to its exit (so the figure includes the exit as well; an upper bound on the time to
// the first frame). Headless, and in a window (needs a display; under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/skyrain_bench --benchmark_filter=StartupBench
// ) with the content cache cold (a fresh cache directory each launch: everything generated,
// the driver's shader cache included, as it lives there too) and warm (the directory a
// previous launch filled); the Menu variants start on the start menu instead of --battle.
// Beside the spawn-to-exit time, the counter first_frame_ms is the spawn to the moment the
// game's first frame was swapped (the game reports it with SKYRAIN_STARTUP_TRACE set).
// No memory counter: a child spawned from this process inherits its high-water mark, so the
// kernel's figure would be ours.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/WindowSupport.h"

extern char** environ;

namespace {

std::string skyrainPath() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const auto exe = self.parent_path().parent_path() / "app" / "skyrain";
    return std::filesystem::exists(exe, ec) ? exe.string() : std::string{};
}

std::string tempDir(const char* tag) {
    std::string t = std::string("/tmp/skyrain-startup-") + tag + "-XXXXXX";
    return mkdtemp(t.data()) ? t : std::string{};
}

// The game turns LP_NUM_THREADS down for its driver in its own environment; other benchmarks
// in this process (those opening a window) set it here too. The child is started with the
// environment a player's shell would give it: the variable only when it was there at launch
// (bench::gThreadsSetOutside).

double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Launch {
    double seconds = -1.0;     ///< spawn to exit; negative when the run failed
    double firstFrame = -1.0;  ///< spawn to the first frame's swap; negative when not reported
};

// The time of the "first frame" mark in the game's start-up trace, on our monotonic clock.
double firstFrameMark(const std::string& traceFile) {
    std::ifstream in(traceFile);
    std::string line;
    const std::string tag = "skyrain startup ";
    while (std::getline(in, line)) {
        if (line.rfind(tag, 0) != 0 || line.find(" first frame") == std::string::npos) continue;
        return std::strtod(line.c_str() + tag.size(), nullptr) * 1e-3;
    }
    return -1.0;
}

// Runs the game once.
Launch launch(const std::string& exe, bool headless, bool battle, const std::string& dataDir, const std::string& cacheDir) {
    std::vector<std::string> args = {exe, "--frames", "1", "--data-dir", dataDir};
    if (battle) args.insert(args.end(), {"--battle", "--level", "12", "--playmode", "1", "--seed", "3"});
    if (headless) args.push_back("--headless");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        if (var.rfind("XDG_CACHE_HOME=", 0) == 0 || var.rfind("SKYRAIN_STARTUP_TRACE=", 0) == 0) continue;
        if (!bench::gThreadsSetOutside && var.rfind("LP_NUM_THREADS=", 0) == 0) continue;
        env.push_back(var);
    }
    env.push_back("XDG_CACHE_HOME=" + cacheDir);
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("SKYRAIN_STARTUP_TRACE=1");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    const std::string trace = dataDir + "/startup-trace.txt";
    posix_spawn_file_actions_addopen(&fa, 2, trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Launch result;
    const double t0 = now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return result;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return result;
    const double t = now() - t0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return result;
    result.seconds = t;
    const double mark = firstFrameMark(trace);
    if (mark > 0.0) result.firstFrame = mark - t0;
    std::remove(trace.c_str());
    return result;
}

void runStartup(benchmark::State& state, bool headless, bool warmCache, bool battle = true) {
    const std::string exe = skyrainPath();
    if (exe.empty()) {
        state.SkipWithError("skyrain executable not found beside the benchmarks");
        return;
    }
    if (!headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display (run under Xvfb)");
        return;
    }
    const std::string data = tempDir("data");
    std::string cache = tempDir("cache");
    if (warmCache && launch(exe, headless, battle, data, cache).seconds < 0) {
        state.SkipWithError("the game did not start");
        return;
    }
    std::vector<double> firstFrames;
    for (auto _ : state) {
        if (!warmCache) {
            std::filesystem::remove_all(cache);
            cache = tempDir("cache");
        }
        const Launch run = launch(exe, headless, battle, data, cache);
        if (run.seconds < 0) {
            state.SkipWithError("the game did not start");
            break;
        }
        state.SetIterationTime(run.seconds);
        firstFrames.push_back(run.firstFrame * 1e3);
    }
    double sum = 0.0;
    int marked = 0;
    for (double f : firstFrames)
        if (f > 0.0) {
            sum += f;
            ++marked;
        }
    if (marked > 0) state.counters["first_frame_ms"] = sum / marked;
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    std::filesystem::remove_all(cache, ec);
}

void StartupBench_Headless(benchmark::State& state) { runStartup(state, true, false); }
void StartupBench_WindowColdCache(benchmark::State& state) { runStartup(state, false, false); }
void StartupBench_WindowWarmCache(benchmark::State& state) { runStartup(state, false, true); }
void StartupBench_WindowMenuColdCache(benchmark::State& state) { runStartup(state, false, false, false); }
void StartupBench_WindowMenuWarmCache(benchmark::State& state) { runStartup(state, false, true, false); }
BENCHMARK(StartupBench_Headless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(StartupBench_WindowColdCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(StartupBench_WindowWarmCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(StartupBench_WindowMenuColdCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(StartupBench_WindowMenuWarmCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
