/*
 * Keeps generated content as one checksummed file per name, in a directory held in a mutex-guarded
 * string whose emptiness means off. Loading checks size, magic, version, length and checksum in
 * that order and gives up at the first mismatch, so a caller sees either the exact stored bytes or
 * nothing. Storing writes header and payload to a temporary file and renames it over the entry.
 * The mutex covers only the directory string; file work runs outside it and relies on the rename.
 */
#include "content/ContentCache.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "core/LittleEndian.h"

namespace sr::content {

namespace {

// Eight bytes with no terminator, so it is compared and copied by `sizeof`. The header is 8 + 3 ×
// 8 = 32 bytes; a change of layout needs a new magic, or old files would be read by the new rules.
constexpr char kMagic[8] = {'S', 'K', 'Y', 'C', 'A', 'C', 'H', '1'};
// magic, version key, payload size, payload checksum.
constexpr std::size_t kHeader = sizeof kMagic + 3 * sizeof(std::uint64_t);
// Far above anything the game generates; a bigger file is damaged, not content.
constexpr std::uintmax_t kMaxBytes = 256u << 20;

// Function-local statics are built on first use, so the cache also works when called during static
// initialisation.
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::string& dirSlot() {
    static std::string d;
    return d;
}

// Relative or empty variables are passed over, since they would make the location depend on the
// working directory. An empty result leaves the cache off.
std::string defaultDir() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/skyrain";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/skyrain";
    return {};
}

// Only plain names: a cache entry never reaches outside its directory.
bool plainName(std::string_view name) {
    // Dots are refused too, so no entry name can look like a temporary one, which contains
    // ".tmp-".
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

}  // namespace

void ContentCache::enable(const std::string& dir) {
    std::lock_guard g(lock());
    dirSlot() = dir.empty() ? defaultDir() : dir;
}

void ContentCache::disable() {
    std::lock_guard g(lock());
    dirSlot().clear();
}

bool ContentCache::enabled() { return !directory().empty(); }

std::string ContentCache::directory() {
    std::lock_guard g(lock());
    // Returns a copy, so a load or store under way keeps one directory even if `disable()` runs
    // meanwhile.
    return dirSlot();
}

std::uint64_t ContentCache::buildStamp() {
    static const std::uint64_t stamp = [] {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        // If the link can't be read the stamp is 0, and version keys then no longer tell builds
        // apart.
        if (ec) return std::uint64_t{0};
        const auto size = std::filesystem::file_size(exe, ec);
        const auto when = std::filesystem::last_write_time(exe, ec).time_since_epoch().count();
        const std::string text = exe.string() + "|" + std::to_string(size) + "|" + std::to_string(static_cast<long long>(when));  // libc++ counts in __int128
        return hash(text);
    }();
    return stamp;
}

std::uint64_t ContentCache::hash(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t h = seed;
    // Bytes are taken as unsigned, so those above 127 don't sign-extend into the upper bits. Empty
    // input returns the seed, and passing one result as the next seed hashes the joined text.
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::optional<std::string> ContentCache::load(std::string_view name, std::uint64_t version) {
    const std::string dir = directory();
    if (dir.empty() || !plainName(name)) return std::nullopt;
    const std::filesystem::path path = std::filesystem::path(dir) / (std::string(name) + ".bin");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    // Checked before allocating, and before `size - kHeader` below, which would wrap around for a
    // 20-byte file.
    if (ec || size < kHeader || size > kMaxBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    const char* h = bytes.data() + sizeof kMagic;
    if (get64(h) != version || get64(h + 8) != size - kHeader) return std::nullopt;
    const std::string_view payload(bytes.data() + kHeader, static_cast<std::size_t>(size - kHeader));
    // The payload is a view into `bytes`, so it must be checked before the erase shifts the
    // contents.
    if (hash(payload) != get64(h + 16)) return std::nullopt;
    // Moved down in place: a second string would hold the whole entry twice while it is read.
    bytes.erase(0, kHeader);
    return bytes;
}

bool ContentCache::holds(std::string_view name, std::uint64_t version) {
    const std::string dir = directory();
    if (dir.empty() || !plainName(name)) return false;
    const std::filesystem::path path = std::filesystem::path(dir) / (std::string(name) + ".bin");
    std::error_code ec;
    // Same tests as `load()` up to the checksum; keep the two in step.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size < kHeader || size > kMaxBytes) return false;
    std::ifstream in(path, std::ios::binary);
    char header[kHeader];
    if (!in.read(header, sizeof header)) return false;
    return std::memcmp(header, kMagic, sizeof kMagic) == 0 && get64(header + sizeof kMagic) == version &&
           get64(header + sizeof kMagic + 8) == size - kHeader;
}

bool ContentCache::store(std::string_view name, std::uint64_t version, std::string_view payload) {
    const std::string dir = directory();
    // The limit leaves room for the header, so whatever is stored also passes the size check on
    // loading.
    if (dir.empty() || !plainName(name) || payload.size() > kMaxBytes - kHeader) return false;
    std::error_code ec;
    // A failure here is not tested: the file then can't be opened, and the check after writing
    // returns false.
    std::filesystem::create_directories(dir, ec);
    std::string header(kMagic, sizeof kMagic);
    put64(header, version);
    put64(header, payload.size());
    put64(header, hash(payload));
    // A name of its own per writer (process, thread, call), renamed over the entry: readers
    // see the old file or the whole new one, and two writers never share a temporary.
    static std::atomic<unsigned> counter{0};
    std::ostringstream tmpName;
    tmpName << name << ".tmp-" << ::getpid() << "-" << std::hash<std::thread::id>()(std::this_thread::get_id()) << "-"
            << counter.fetch_add(1);
    const std::filesystem::path tmp = std::filesystem::path(dir) / tmpName.str();
    const std::filesystem::path path = std::filesystem::path(dir) / (std::string(name) + ".bin");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
        // Closing flushes the buffer, so a full disk shows in the stream's state before the rename
        // can publish a short file.
        out.close();
        if (!out) {
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace sr::content
