// Launch to the first battle frame: the skyrain executable started as a fresh process, as a
// player starts it, with `--battle --level 12 --playmode 1 --seed 3 --frames 1`, timed from the
// spawn to its exit (so the figure includes the exit as well; an upper bound on the time to
// the first frame). Headless, and in a window (needs a display; under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/skyrain_bench --benchmark_filter=StartupBench
// ) with the content cache cold (a fresh cache directory each launch: everything generated)
// and warm (the directory a previous launch filled). No memory counter: a child spawned from
// this process inherits its high-water mark, so the kernel's figure would be ours.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

double now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Runs the game once; the wall seconds to its exit (negative when it failed).
double launch(const std::string& exe, bool headless, const std::string& dataDir, const std::string& cacheDir) {
    std::vector<std::string> args = {exe, "--battle", "--level", "12", "--playmode", "1", "--seed", "3", "--frames", "1",
                                     "--data-dir", dataDir};
    if (headless) args.push_back("--headless");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_CACHE_HOME=", 0) != 0) env.emplace_back(*e);
    env.push_back("XDG_CACHE_HOME=" + cacheDir);
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    const double t0 = now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1.0;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1.0;
    const double t = now() - t0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? t : -1.0;
}

void runStartup(benchmark::State& state, bool headless, bool warmCache) {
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
    if (warmCache && launch(exe, headless, data, cache) < 0) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) {
        if (!warmCache) {
            std::filesystem::remove_all(cache);
            cache = tempDir("cache");
        }
        const double t = launch(exe, headless, data, cache);
        if (t < 0) {
            state.SkipWithError("the game did not start");
            break;
        }
        state.SetIterationTime(t);
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    std::filesystem::remove_all(cache, ec);
}

void StartupBench_Headless(benchmark::State& state) { runStartup(state, true, false); }
void StartupBench_WindowColdCache(benchmark::State& state) { runStartup(state, false, false); }
void StartupBench_WindowWarmCache(benchmark::State& state) { runStartup(state, false, true); }
BENCHMARK(StartupBench_Headless)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(StartupBench_WindowColdCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(StartupBench_WindowWarmCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
