#include "core/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sr {

namespace fs = std::filesystem;

namespace {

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
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string Files::dataDir() {
    const std::string dir = resolveDataDir();
    std::error_code ec;
    fs::create_directories(dir, ec);  // failure shows up later as a failed write
    return dir;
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

std::optional<std::string> Files::readText(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

bool Files::writeTextAtomic(const std::string& path, std::string_view text) {
    // A per-process, per-call name: two processes writing the same file never share a
    // temporary, and O_EXCL guarantees we never write into someone else's file.
    static unsigned counter = 0;
    const std::string tmp =
        path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    syncDir(parentDir(path));
    return true;
}

bool Files::exists(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

bool Files::remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool Files::rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    syncDir(parentDir(to));
    return true;
}

bool Files::copy(const std::string& from, const std::string& to) {
    const auto text = readText(from);
    return text && writeTextAtomic(to, *text);
}

std::optional<std::string> Files::keepAside(const std::string& path, std::string_view tag) {
    if (!exists(path)) return std::nullopt;
    const std::string base = path + "." + std::string(tag) + "-" + timestamp();
    std::optional<std::string> content;  // read only if hard links are not available
    for (int n = 1; n < 1000; ++n) {
        const std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        // A hard link shares the bytes without copying and, like O_EXCL, fails rather than
        // replace an existing name.
        if (::link(path.c_str(), candidate.c_str()) == 0) {
            syncDir(parentDir(candidate));
            return candidate;
        }
        if (errno == EEXIST) continue;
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

} // namespace sr
