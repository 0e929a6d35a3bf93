#pragma once
// An RGBA8 image made by the game's content code. The renderer uploads it on first use and
// again whenever `version` changes.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sr {

/// The bytes of an image. A library that can give them back later (from the content cache)
/// may leave them out of memory: the first access to the bytes then loads them, on whichever
/// thread asks (others asking meanwhile wait). size() is always the full byte count and never
/// loads.
class TexturePixels {
public:
    /// Gives the bytes back: exactly the count passed to defer().
    using Loader = std::function<std::vector<std::uint8_t>()>;

    TexturePixels() = default;
    TexturePixels(std::size_t count, std::uint8_t value) : bytes_(count, value), size_(count) {}
    /// A copy holds the bytes (loading the original's first).
    TexturePixels(const TexturePixels& other) : bytes_(other.bytes()), size_(other.size_) {}
    TexturePixels& operator=(const TexturePixels& other) {
        if (this != &other) assign(other.bytes().begin(), other.bytes().end());
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint8_t* data() const { return bytes().data(); }
    std::uint8_t* data() { return writable().data(); }
    const std::uint8_t& operator[](std::size_t i) const { return bytes()[i]; }
    std::uint8_t& operator[](std::size_t i) { return writable()[i]; }
    bool operator==(const TexturePixels& other) const { return bytes() == other.bytes(); }

    /// Replaces the bytes (and forgets any loader).
    template <class It>
    void assign(It first, It last) {
        std::lock_guard lock(mutex_);
        bytes_.assign(first, last);
        size_ = bytes_.size();
        loader_ = nullptr;
        resident_.store(true, std::memory_order_release);
    }
    /// No bytes at all.
    void clear() {
        std::lock_guard lock(mutex_);
        std::vector<std::uint8_t>().swap(bytes_);
        size_ = 0;
        loader_ = nullptr;
        resident_.store(true, std::memory_order_release);
    }
    /// Drops the bytes; `load` gives back these `count` bytes whenever they are needed again
    /// (also after a later drop()). Such bytes are the loader's: a write to them lasts only
    /// until the next drop() (assign() new bytes to keep them).
    void defer(std::size_t count, Loader load) {
        std::lock_guard lock(mutex_);
        std::vector<std::uint8_t>().swap(bytes_);
        size_ = count;
        loader_ = std::move(load);
        resident_.store(false, std::memory_order_release);
    }
    /// Drops the bytes again if they can be loaded back; only while nobody holds a pointer
    /// into them (the renderer, once it has its copy). True when dropped.
    bool drop() {
        std::lock_guard lock(mutex_);
        if (!loader_) return false;
        std::vector<std::uint8_t>().swap(bytes_);
        resident_.store(false, std::memory_order_release);
        return true;
    }
    /// True while the bytes are in memory.
    bool resident() const { return resident_.load(std::memory_order_acquire); }

private:
    const std::vector<std::uint8_t>& bytes() const {
        if (!resident_.load(std::memory_order_acquire)) load();
        return bytes_;
    }
    std::vector<std::uint8_t>& writable() {
        (void)bytes();
        return bytes_;
    }
    void load() const {
        std::lock_guard lock(mutex_);
        if (resident_.load(std::memory_order_relaxed)) return;
        bytes_ = loader_ ? loader_() : std::vector<std::uint8_t>{};
        // Whatever the loader gave, readers index up to size().
        bytes_.resize(size_, 255);
        resident_.store(true, std::memory_order_release);
    }

    mutable std::vector<std::uint8_t> bytes_;
    std::size_t size_ = 0;
    Loader loader_;
    mutable std::atomic<bool> resident_{true};
    mutable std::mutex mutex_;
};

class Texture {
public:
    Texture() = default;
    Texture(std::string name, int width, int height)
        : name(std::move(name)), width(width), height(height),
          pixels(static_cast<std::size_t>(width) * height * 4, 255) {}

    std::string name;
    int width = 0;
    int height = 0;
    TexturePixels pixels;              ///< row-major RGBA, row 0 at the top
    bool repeat = true;                ///< wrap (tile) rather than clamp
    bool smooth = true;                ///< linear filtering and mipmaps

    void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = r; p[1] = g; p[2] = b; p[3] = a;
    }
    void markChanged() { ++version_; }
    std::uint64_t version() const { return version_; }

private:
    std::uint64_t version_ = 1;
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace sr
