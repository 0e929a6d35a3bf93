#include "core/App.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sr {

namespace {
bool gQuit = false;
void (*gRecorder)(const std::string&) = nullptr;

// Each kind of file saved, and whether its last save worked.
std::vector<std::pair<std::string, bool>>& saves() {
    static std::vector<std::pair<std::string, bool>> s;
    return s;
}

struct SuspendHandler {
    int id;
    std::function<void()> save;
};
std::vector<SuspendHandler>& suspendHandlers() {
    static std::vector<SuspendHandler> handlers;
    return handlers;
}
int gNextSuspendId = 1;
}  // namespace

void App::noteSave(std::string_view what, bool ok) {
    for (auto& [kind, last] : saves())
        if (kind == what) {
            last = ok;
            return;
        }
    saves().emplace_back(std::string(what), ok);
}

std::vector<std::string> App::unsavedFiles() {
    std::vector<std::string> out;
    for (const auto& [kind, last] : saves())
        if (!last) out.push_back(kind);
    return out;
}

void App::resetSaves() {
    saves().clear();
}

int App::addSuspendHandler(std::function<void()> save) {
    suspendHandlers().push_back({gNextSuspendId, std::move(save)});
    return gNextSuspendId++;
}

void App::removeSuspendHandler(int id) {
    auto& list = suspendHandlers();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->id == id) {
            list.erase(it);
            return;
        }
}

void App::suspend() {
    // A handler may remove itself (or add another): run over a copy.
    const auto list = suspendHandlers();
    for (const SuspendHandler& h : list) h.save();
}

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
#ifdef __EMSCRIPTEN__
    // The tap that pressed the button is still the player's for the browser (the frame that
    // handles it follows within milliseconds), so the new tab is not taken for a pop-up.
    // "noopener": the site opened gets no handle on the game's page.
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    return true;
#else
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
#endif
}

}  // namespace sr
