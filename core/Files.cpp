#include "core/Files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <cstring>
#include <atomic>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sr {

namespace fs = std::filesystem;

namespace {

thread_local int lastErr = 0;
thread_local const char* lastText = nullptr;  // when no errno says it well

// Records errno of a failure for lastError() and passes the result through.
bool failWith(int err, const char* text = nullptr) {
    lastErr = err;
    lastText = text;
    return false;
}

std::string& explicitDataDir() {
    static std::string dir;
    return dir;
}

std::string absolutePath(const std::string& path) {
    std::error_code ec;
    fs::path abs = fs::absolute(path, ec);
    if (ec) return path;
    std::string s = abs.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string homeDir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return ".";
}

std::string resolveDataDir() {
    if (!explicitDataDir().empty()) return explicitDataDir();
    if (const char* dir = std::getenv("SKYRAIN_DATA_DIR"); dir && *dir) return absolutePath(dir);
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return absolutePath(std::string(xdg) + "/skyrain");
    return absolutePath(homeDir() + "/.local/share/skyrain");
}

std::string parentDir(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeAll(int fd, std::string_view text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Directory fsync makes the rename itself durable. Some file systems refuse fsync on a
// directory; the rename has already happened by then, so this is best effort.
void syncDir(const std::string& dir) {
#ifdef __EMSCRIPTEN__
    // In a page the files live in memory until the browser's storage (IndexedDB) is updated;
    // the page's script does that, one sync at a time (web/pre.js).
    (void)dir;
    EM_ASM({ if (Module.skyrainSyncSaves) Module.skyrainSyncSaves(); });
#else
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#endif
}

std::string timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Creates path exclusively and fills it; never replaces an existing file.
bool writeNew(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return failWith(errno);
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(path.c_str());
        errno = err;
        return failWith(err);
    }
    return true;
}

// "<anything>.tmp-<pid>-<n>": the pid, or -1 when name is not one of our temporaries.
long temporaryPid(const std::string& name) {
    const auto at = name.rfind(".tmp-");
    if (at == std::string::npos || at == 0) return -1;
    const char* p = name.c_str() + at + 5;
    char* end = nullptr;
    const long pid = std::strtol(p, &end, 10);
    if (end == p || *end != '-' || pid <= 0) return -1;
    const char* q = end + 1;
    std::strtoul(q, &end, 10);
    if (end == q || *end != '\0') return -1;
    return pid;
}

// Opens a fresh temporary next to path. A name can already be taken by a temporary that a
// killed writer left behind (a game in a container runs as the same pid every time), so a
// clash moves on to the next name instead of failing the write.
std::string nextTemporary(const std::string& path) {
    static unsigned counter = 0;
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

int openTemporary(const std::string& path, std::string& tmp, mode_t mode) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        tmp = nextTemporary(path);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// The sandbox of a replay: the data directory as it was when the sandbox opened, and the
// files that stand in for it, by name relative to it.
// Only the thread that opened it sees the sandbox: a worker writing the player's own files
// (a replay being kept) goes to the disk whatever the game's thread is playing.
struct Sandbox {
    std::atomic<bool> open{false};
    std::thread::id owner;
    std::string root;
    std::map<std::string, std::string> files;
};

Sandbox& sandbox() {
    static Sandbox box;
    return box;
}

// The sandbox name of path, or nullopt when no sandbox is open or path lies outside it.
// "" is the directory itself.
std::optional<std::string> boxed(const std::string& path) {
    const Sandbox& box = sandbox();
    if (!box.open.load(std::memory_order_acquire) || box.owner != std::this_thread::get_id()) return std::nullopt;
    if (path == box.root) return std::string();
    if (path.size() > box.root.size() && path.compare(0, box.root.size(), box.root) == 0 && path[box.root.size()] == '/')
        return path.substr(box.root.size() + 1);
    return std::nullopt;
}

bool boxedDirectory(const std::string& name) {
    if (name.empty()) return true;
    const std::string prefix = name + "/";
    const auto& files = sandbox().files;
    const auto it = files.lower_bound(prefix);
    return it != files.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

void Files::openSandbox(std::map<std::string, std::string> files) {
    Sandbox& box = sandbox();
    box.open.store(false, std::memory_order_release);
    box.owner = std::this_thread::get_id();
    box.root = resolveDataDir();
    box.files = std::move(files);
    box.open.store(true, std::memory_order_release);
}

void Files::closeSandbox() {
    Sandbox& box = sandbox();
    box.open.store(false, std::memory_order_release);
    box.files.clear();
}

bool Files::sandboxed() { return boxed(sandbox().root).has_value(); }

std::map<std::string, std::string> Files::sandboxFiles() {
    return sandboxed() ? sandbox().files : std::map<std::string, std::string>{};
}

std::string Files::dataDirOverride() { return explicitDataDir(); }

std::vector<Files::Entry> Files::list(const std::string& dir) {
    std::vector<Entry> out;
    if (const auto name = boxed(dir)) {
        const std::string prefix = name->empty() ? std::string() : *name + "/";
        for (const auto& [file, bytes] : sandbox().files) {
            if (file.compare(0, prefix.size(), prefix) != 0) continue;
            const std::string rest = file.substr(prefix.size());
            const auto slash = rest.find('/');
            Entry e;
            e.name = rest.substr(0, slash);
            e.directory = slash != std::string::npos;
            e.size = e.directory ? 0 : bytes.size();
            if (out.empty() || out.back().name != e.name) out.push_back(e);
        }
        return out;
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        failWith(errno);
        return out;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st{};
        if (::lstat((dir + "/" + name).c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
        Entry entry;
        entry.name = name;
        entry.directory = S_ISDIR(st.st_mode);
        entry.size = entry.directory ? 0 : static_cast<std::uint64_t>(st.st_size);
        entry.modified = static_cast<std::int64_t>(st.st_mtime);
        out.push_back(std::move(entry));
    }
    ::closedir(d);
    return out;
}

std::string Files::dataDir() {
    const std::string dir = resolveDataDir();
    makePrivateDirs(dir);  // failure shows up later as a failed write
    return dir;
}

bool Files::makePrivateDirs(const std::string& dir) {
    if (boxed(dir)) return true;
    struct stat st{};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) || failWith(ENOTDIR);
    // Parents first; each one we create is private, as the XDG base directories ask.
    for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? dir : dir.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return failWith(errno);
        if (slash == std::string::npos) break;
    }
    return (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) || failWith(ENOTDIR);
}

void Files::setDataDir(const std::string& path) {
    explicitDataDir() = path.empty() ? std::string() : absolutePath(path);
}

std::string Files::dataPath(std::string_view name) {
    std::string p = dataDir();
    p += '/';
    p += name;
    return p;
}

std::optional<std::string> Files::readText(const std::string& path, std::size_t maxBytes, ReadFailure* why) {
    auto fail = [&](ReadFailure reason, int err, const char* text = nullptr) -> std::optional<std::string> {
        if (why) *why = reason;
        failWith(err, text);
        return std::nullopt;
    };
    if (why) *why = ReadFailure::None;
    if (const auto name = boxed(path)) {
        const auto& files = sandbox().files;
        const auto it = files.find(*name);
        if (it == files.end())
            return boxedDirectory(*name) ? fail(ReadFailure::NotRegular, EISDIR) : fail(ReadFailure::Missing, ENOENT);
        if (it->second.size() > maxBytes) return fail(ReadFailure::TooLarge, EFBIG, "larger than a file of this kind can be");
        return it->second;
    }
    // Non-blocking, so that a FIFO in the file's place opens at once and is refused below
    // instead of waiting for a writer that never comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(errno == ENOENT || errno == ENOTDIR ? ReadFailure::Missing : ReadFailure::Unreadable, errno);
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(ReadFailure::Unreadable, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode)) return fail(ReadFailure::NotRegular, EISDIR);
        return fail(ReadFailure::NotRegular, EINVAL, "not a regular file");
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return fail(ReadFailure::TooLarge, EFBIG, "larger than a file of this kind can be");
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return fail(ReadFailure::Unreadable, err);
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > maxBytes) {  // grew while we read it
            ::close(fd);
            return fail(ReadFailure::TooLarge, EFBIG);
        }
    }
    ::close(fd);
    return out;
}

bool Files::writeTextAtomic(const std::string& path, std::string_view text) {
    if (const auto name = boxed(path)) {
        if (name->empty() || boxedDirectory(*name)) return failWith(EISDIR);
        sandbox().files[*name] = std::string(text);
        return true;
    }
    // Always the player's alone. Taking the old file's mode over would carry a world-writable
    // one (through a symbolic link, say) to the new file, or a mode the game cannot read,
    // which would make every later start lose the progress written now.
    constexpr mode_t mode = 0600;
    // A per-process, per-call name: two processes writing the same file never share a
    // temporary, and O_EXCL guarantees we never write into someone else's file.
    std::string tmp;
    const int fd = openTemporary(path, tmp, mode);
    if (fd < 0) return failWith(errno);
    int err = 0;
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    if (!ok) err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return failWith(err);
    }
    syncDir(parentDir(path));
    return true;
}

bool Files::writeWhole(const std::string& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return failWith(errno);
    bool ok = writeAll(fd, text);
    int err = ok ? 0 : errno;
    // A regular file is flushed so that a full disk shows here rather than after we said ok;
    // devices and pipes may refuse fsync, which is no failure of the write.
    struct stat st{};
    if (ok && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    return ok || failWith(err);
}

std::string Files::lastError() {
    if (lastText) return lastText;
    return lastErr ? std::strerror(lastErr) : "no error";
}

int Files::lastErrno() {
    return lastErr;
}

bool Files::exists(const std::string& path) {
    if (const auto name = boxed(path)) return sandbox().files.count(*name) > 0 || boxedDirectory(*name);
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

bool Files::remove(const std::string& path) {
    if (const auto name = boxed(path)) {
        sandbox().files.erase(*name);
        return true;
    }
    return ::unlink(path.c_str()) == 0 || errno == ENOENT || failWith(errno);
}

bool Files::rename(const std::string& from, const std::string& to) {
    const auto a = boxed(from), b = boxed(to);
    if (a || b) {
        auto& files = sandbox().files;
        if (!a || !b) return failWith(EXDEV);
        const auto it = files.find(*a);
        if (it == files.end()) return failWith(ENOENT);
        std::string bytes = std::move(it->second);
        files.erase(it);
        files[*b] = std::move(bytes);
        return true;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) return failWith(errno);
    syncDir(parentDir(to));
    return true;
}

bool Files::copy(const std::string& from, const std::string& to) {
    const auto text = readText(from);
    return text && writeTextAtomic(to, *text);
}

namespace {

// A second name shares the inode, mode and owner included: only a private regular file of
// ours may get one, or the backup would be as open (or as foreign) as the original.
bool linkable(const std::string& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

}  // namespace

bool Files::linkOver(const std::string& from, const std::string& to) {
    if (boxed(from) || boxed(to)) return copy(from, to);
    if (!linkable(from)) return failWith(EPERM, "not a private file of this user");
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string tmp = nextTemporary(to);
        if (::link(from.c_str(), tmp.c_str()) != 0) {
            if (errno == EEXIST) continue;
            return failWith(errno);
        }
        if (::rename(tmp.c_str(), to.c_str()) != 0) {
            const int err = errno;
            ::unlink(tmp.c_str());
            return failWith(err);
        }
        syncDir(parentDir(to));
        return true;
    }
    return failWith(EEXIST);
}

int Files::sweepTemporaries(const std::string& dir) {
    if (boxed(dir)) return 0;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return 0;
    const long self = static_cast<long>(::getpid());
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const long pid = temporaryPid(name);
        if (pid < 0) continue;
        const std::string path = dir + "/" + name;
        struct stat st{};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const bool writerGone = pid == self || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
        const bool old = now - st.st_mtime > 3600;  // no write takes an hour; the pid was reused
        if ((writerGone || old) && ::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

namespace {

// "<path>.<tag>-<time>", then "-2", "-3", ... for the n-th try.
std::string asideName(const std::string& path, std::string_view tag, int n) {
    const std::string base = path + "." + std::string(tag) + "-" + timestamp();
    return n == 1 ? base : base + "-" + std::to_string(n);
}

}  // namespace

std::optional<std::string> Files::keepAside(const std::string& path, std::string_view tag) {
    if (boxed(path)) {
        if (!exists(path)) return std::nullopt;
        for (int n = 1; n < 1000; ++n) {
            const std::string candidate = asideName(path, tag, n);
            if (exists(candidate)) continue;
            return copy(path, candidate) ? std::optional<std::string>(candidate) : std::nullopt;
        }
        return std::nullopt;
    }
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    const bool link = linkable(path);
    std::optional<std::string> content;  // read only if a hard link will not do
    for (int n = 1; n < 1000; ++n) {
        const std::string candidate = asideName(path, tag, n);
        // A hard link shares the bytes without copying and, like O_EXCL, fails rather than
        // replace an existing name.
        if (link) {
            if (::link(path.c_str(), candidate.c_str()) == 0) {
                syncDir(parentDir(candidate));
                return candidate;
            }
            if (errno == EEXIST) continue;
        }
        if (!content) content = readText(path);
        if (!content) return std::nullopt;
        if (writeNew(candidate, *content)) {
            syncDir(parentDir(candidate));
            return candidate;
        }
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> Files::moveAside(const std::string& path, std::string_view tag) {
    if (boxed(path)) {
        for (int n = 1; n < 1000; ++n) {
            const std::string candidate = asideName(path, tag, n);
            if (exists(candidate)) continue;
            return rename(path, candidate) ? std::optional<std::string>(candidate) : std::nullopt;
        }
        return std::nullopt;
    }
    for (int n = 1; n < 1000; ++n) {
        const std::string candidate = asideName(path, tag, n);
#ifdef RENAME_NOREPLACE
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            syncDir(parentDir(candidate));
            return candidate;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) {  // a file system without the flag: the plain way
            failWith(errno);
            return std::nullopt;
        }
#endif
        struct stat st{};
        if (::lstat(candidate.c_str(), &st) == 0) continue;
        if (::rename(path.c_str(), candidate.c_str()) == 0) {
            syncDir(parentDir(candidate));
            return candidate;
        }
        failWith(errno);
        return std::nullopt;
    }
    failWith(EEXIST);
    return std::nullopt;
}

} // namespace sr
