#pragma once
// A disk cache for generated content that does not depend on the battle's seed (textures,
// sounds, music): a later start reads back in milliseconds what took a tenth of a second or
// more to synthesise. Entries live in $XDG_CACHE_HOME/skyrain (or ~/.cache/skyrain), one file
// each, stamped with a format magic, the caller's version key and a checksum of the payload; a
// missing, stale or damaged entry reads as absent, so the caller generates anew and stores
// again. Off until enable() is called (the app does; tests and benchmarks stay hermetic).
// Safe to call from worker threads: every write goes to a file of its own and is renamed into
// place.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sr::content {

class ContentCache {
public:
    /// Turns the cache on in `dir`, or in the default directory when `dir` is empty (off when
    /// neither $XDG_CACHE_HOME nor $HOME gives one).
    static void enable(const std::string& dir = {});
    static void disable();
    static bool enabled();
    /// The directory in use ("" when off).
    static std::string directory();

    /// The payload stored under `name` with this `version` key; nullopt when off, missing,
    /// stale or damaged.
    static std::optional<std::string> load(std::string_view name, std::uint64_t version);
    /// True when an entry of `name` and this `version` is there and whole in length (only its
    /// header is read: load() may still find its payload damaged).
    static bool holds(std::string_view name, std::uint64_t version);
    /// Stores `payload` under `name`; false when off or the write failed (nothing changes).
    static bool store(std::string_view name, std::uint64_t version, std::string_view payload);

    /// Identifies the running build (its executable's path, size and time): folded into a
    /// version key, it makes every new build generate its content once instead of trusting
    /// a generator that may have changed.
    static std::uint64_t buildStamp();
    /// 64-bit FNV-1a, for version keys and checksums.
    static std::uint64_t hash(std::string_view bytes, std::uint64_t seed = 1469598103934665603ull);
};

}  // namespace sr::content
