/*
 * Swaps the C stderr pointer for an unbuffered custom stream whose write callback sends each chunk
 * to the terminal first and then to a size-capped log file. start() only records the paths and
 * header in one process-wide State. The first chunk makes teeWrite() call openLog(), which shifts
 * the older logs and writes the header. stop() restores the saved stream, closes the tee and then
 * the log descriptor, after which start() can begin a new run.
 */
#include "core/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include "core/Files.h"

namespace sr {

namespace {

struct State {
    std::mutex mutex;
    std::FILE* original = nullptr;  // stderr before start()
    std::FILE* tee = nullptr;
    std::string dir, path, header;
    int fd = -1;        // the log file, opened on the first line
    bool failed = false;  // could not open it: the terminal still gets everything
    long written = 0;
};

State& state() {
    static State s;
    return s;
}

// Loops because write() may accept only part of the buffer. An interrupted call is retried; after
// another error the rest of the chunk is dropped silently.
void writeFd(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void openLog(State& s) {
    if (!Files::makePrivateDirs(s.dir)) {
        s.failed = true;
        return;
    }
    // Oldest run out, every other one step down.
    for (int i = Log::kKeptRuns - 1; i >= 1; --i) {
        // With kKeptRuns at 4 the renames are .2 to .3, .1 to .2, then the bare name to .1.
        // Working from the highest number down keeps a rename from overwriting a file not yet
        // moved. A missing source makes its rename fail, which is ignored.
        const std::string from = i == 1 ? s.path : s.path + "." + std::to_string(i - 1);
        ::rename(from.c_str(), (s.path + "." + std::to_string(i)).c_str());
    }
    s.fd = ::open(s.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (s.fd < 0) {
        s.failed = true;
        return;
    }
    char when[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
    const std::string head = std::string("=== ") + when + " " + s.header + "\n";
    writeFd(s.fd, head.data(), head.size());
    // The header counts toward the cap.
    s.written = static_cast<long>(head.size());
}

ssize_t teeWrite(void*, const char* buf, size_t size) {
    State& s = state();
    writeFd(STDERR_FILENO, buf, size);
    std::lock_guard<std::mutex> lock(s.mutex);
    // The failed flag keeps later lines from repeating the directory creation and the renames.
    if (s.fd < 0 && !s.failed) openLog(s);
    if (s.fd >= 0 && s.written < Log::kMaxBytes) {
        const long room = Log::kMaxBytes - s.written;
        if (static_cast<long>(size) <= room) {
            writeFd(s.fd, buf, size);
            s.written += static_cast<long>(size);
        } else {
            static const char cut[] = "\n[log cut here: it is full]\n";
            writeFd(s.fd, cut, sizeof cut - 1);
            // A chunk that does not fit is left out whole: with 100 bytes of room, a 150-byte
            // chunk is replaced by the note. Setting the count to the maximum makes later chunks
            // skip the file.
            s.written = Log::kMaxBytes;
        }
    }
    // Reports full success even if the file took nothing, so stdio does not flag an error on the
    // stream.
    return static_cast<ssize_t>(size);
}

std::string homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return ".";
}

}  // namespace

std::string Log::stateDir() {
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/skyrain";
    return homeDir() + "/.local/state/skyrain";
}

std::string Log::path() {
    return stateDir() + "/skyrain.log";
}

void Log::start(const std::string& header) {
    State& s = state();
    if (s.tee) return;
    s.dir = stateDir();
    s.path = s.dir + "/skyrain.log";
    s.header = header;
    s.fd = -1;
    s.failed = false;
    s.written = 0;
    cookie_io_functions_t io{};
    io.write = teeWrite;
    std::FILE* tee = fopencookie(nullptr, "w", io);
    if (!tee) return;
    std::setvbuf(tee, nullptr, _IONBF, 0);  // like stderr: every line out at once, crash or not
    std::fflush(stderr);
    s.original = stderr;
    s.tee = tee;
#ifndef __EMSCRIPTEN__  // musl's stderr is a constant; the browser's console keeps every line
    stderr = tee;
#endif
}

void Log::stop() {
    State& s = state();
    if (!s.tee) return;
#ifndef __EMSCRIPTEN__
    stderr = s.original;
#endif
    std::fclose(s.tee);
    s.tee = nullptr;
    // Locked only after fclose(), because teeWrite() takes this same mutex and would deadlock if
    // closing the stream called it.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
}

std::FILE* Log::console() {
    State& s = state();
    return s.tee ? s.original : stderr;
}

}  // namespace sr
