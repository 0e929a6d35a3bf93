#pragma once
// Sequences: C++20 coroutines that run across frames on a behaviour, like this:
//
//   sr::Sequence Blink() {
//       while (true) { toggle(); co_await sr::WaitForSeconds{0.5f}; }
//   }
//   ... startSequence(Blink());
//
// A sequence runs at once up to its first wait, then the world resumes it once per frame,
// after Update, when its wait is over. Every wait lasts at least until the next frame.
// A sequence may `co_await` another sequence; it resumes when that one ends. Stopping the
// owner's sequences, deactivating or destroying the owner's object ends them for good
// (the coroutine frame is destroyed, so locals' destructors run).
#include <coroutine>
#include <cstdint>
#include <functional>

// WebAssembly without tail calls (older Safari has none) cannot hop from a sequence to the one
// it awaits, or back, by returning a handle from await_suspend; there the hop is left in
// detail::handOver and the world's resume loop takes it.
#if defined(__EMSCRIPTEN__) && !defined(SKYRAIN_SEQUENCE_TRAMPOLINE)
#define SKYRAIN_SEQUENCE_TRAMPOLINE 1
#endif

namespace sr {

class SequenceEntry;

#if SKYRAIN_SEQUENCE_TRAMPOLINE
namespace detail {
/// The sequence to resume next, once the running one has suspended (see above).
inline std::coroutine_handle<> handOver;
}  // namespace detail
#endif

class Sequence {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;  ///< the sequence awaiting this one, if any
        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
#if SKYRAIN_SEQUENCE_TRAMPOLINE
            void await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                detail::handOver = h.promise().continuation;
            }
#else
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto c = h.promise().continuation) return c;
                return std::noop_coroutine();
            }
#endif
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    /// Hands the coroutine over (to the world's scheduler).
    Handle release() { auto h = h_; h_ = {}; return h; }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a sequence runs it inline as a child of the awaiting one.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
#if SKYRAIN_SEQUENCE_TRAMPOLINE
    void await_suspend(std::coroutine_handle<> parent) noexcept {
        h_.promise().continuation = parent;
        detail::handOver = h_;
    }
#else
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        h_.promise().continuation = parent;
        return h_;
    }
#endif
    void await_resume() const noexcept {}

private:
    Handle h_;
};

/// What a suspended sequence waits for.
enum class WaitKind : std::uint8_t { NextFrame, GameTime, RealTime, Condition };

namespace detail {
/// Records the wait of the sequence that is running now; called by the awaitables.
void setWait(std::coroutine_handle<> h, WaitKind kind, double seconds, std::function<bool()> cond);
}  // namespace detail

/// Waits `seconds` of game time (scaled: frozen at time scale 0).
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::setWait(h, WaitKind::GameTime, seconds, {}); }
    void await_resume() const noexcept {}
};

/// Waits `seconds` of real time, whatever the time scale.
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::setWait(h, WaitKind::RealTime, seconds, {}); }
    void await_resume() const noexcept {}
};

/// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::setWait(h, WaitKind::NextFrame, 0, {}); }
    void await_resume() const noexcept {}
};

/// Waits until `condition` holds; tested once per frame, from the next frame on.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::setWait(h, WaitKind::Condition, 0, condition); }
    void await_resume() const noexcept {}
};

/// Identifies one started sequence so that it can be stopped alone.
struct SequenceId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const SequenceId&) const = default;
};

}  // namespace sr
