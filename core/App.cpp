#include "core/App.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace sr {

namespace {
bool gQuit = false;
void (*gRecorder)(const std::string&) = nullptr;
}  // namespace

void App::quit() { gQuit = true; }
bool App::quitRequested() { return gQuit; }
void App::resetQuit() { gQuit = false; }
std::string App::version() { return SKYRAIN_VERSION; }
void App::setOpenUrlRecorder(void (*recorder)(const std::string&)) { gRecorder = recorder; }

void App::startupMark(const char* what) {
    static const bool on = std::getenv("SKYRAIN_STARTUP_TRACE") != nullptr;
    if (!on) return;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::fprintf(stderr, "skyrain startup %.3f %s\n",
                 static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6, what);
}

bool App::openURL(const std::string& url) {
    // Links come from settings: only plain web links, handed over as a single argv entry.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return false;
    if (gRecorder) {
        gRecorder(url);
        return true;
    }
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Detach: the opener outlives nothing of ours, and its output is not ours to show.
        if (fork() == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return true;
}

}  // namespace sr
