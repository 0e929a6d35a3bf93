#include "app/StopSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#ifndef __EMSCRIPTEN__
#include <semaphore.h>
#include <unistd.h>
#endif

namespace sr {

#ifdef __EMSCRIPTEN__

// A page has no signals: the browser ends it.
void StopSignals::install() {}
int StopSignals::received() { return 0; }
void StopSignals::loopEnded() {}
void StopSignals::dieIfReceived() {}

#else

namespace {

std::atomic<int> gSignal{0};
std::atomic<bool> gLoopEnded{false};
// Posted by the handler (sem_post is one of the few calls a handler may make) and by the end
// of the loop; the watchdog waits on it.
sem_t gWake;

void writeError(const char* text) {
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void onSignal(int sig) {
    if (gSignal.exchange(sig) != 0) {
        writeError("skyrain: a second signal; ending now\n");
        _exit(128 + sig);
    }
    sem_post(&gWake);
}

void watch() {
    while (sem_wait(&gWake) != 0 && errno == EINTR) {
    }
    if (gLoopEnded) return;
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += StopSignals::kGraceSeconds;
    for (;;) {
        if (gLoopEnded) return;
        if (sem_timedwait(&gWake, &until) == 0) continue;
        if (errno == EINTR) continue;
        break;  // timed out
    }
    if (gLoopEnded) return;
    const int sig = gSignal.load();
    char text[160];
    std::snprintf(text, sizeof text, "skyrain: still busy %d s after %s; ending now\n", StopSignals::kGraceSeconds,
                  sig == SIGINT ? "SIGINT" : "SIGTERM");
    writeError(text);
    _exit(128 + sig);
}

}  // namespace

void StopSignals::install() {
    if (sem_init(&gWake, 0, 0) != 0) return;
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::thread(watch).detach();
}

int StopSignals::received() { return gSignal.load(); }

void StopSignals::loopEnded() {
    gLoopEnded = true;
    sem_post(&gWake);
}

void StopSignals::dieIfReceived() {
    const int sig = gSignal.load();
    if (sig == 0) return;
    std::fflush(nullptr);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    _exit(128 + sig);  // should the default action not end us
}

#endif

}  // namespace sr
