/*
 * Hands a behaviour's sequence and delayed-call requests to its world, passing itself as their
 * owner, and defines how a Sequence owns its coroutine frame, fails and waits.
 */
#include "core/Behaviour.h"

#include <cstdio>
#include <exception>

#include "core/World.h"

namespace sr {

SequenceId Behaviour::startSequence(Sequence sequence) { return world().startSequence(*this, std::move(sequence)); }
void Behaviour::stopSequence(SequenceId id) { world().stopSequence(*this, id); }
void Behaviour::stopAllSequences() { world().stopAllSequences(*this); }
void Behaviour::invoke(std::function<void()> call, float delaySeconds) { world().invoke(*this, std::move(call), delaySeconds); }
void Behaviour::cancelInvokes() { world().cancelInvokes(*this); }

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        // The frame held so far goes first; emptying the source's handle below then keeps its
        // destructor from destroying the taken frame a second time.
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (h_) h_.destroy();
}

void Sequence::promise_type::unhandled_exception() {
    // A throwing sequence is a programming error; failing loudly beats running on with a
    // half-finished routine.
    try {
        // Rethrowing the exception in flight lets the handlers tell a std::exception, whose
        // message can be printed, from anything else.
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skyrain: uncaught exception in a sequence: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "skyrain: uncaught exception in a sequence\n");
    }
    std::terminate();
}

namespace detail {
void setWait(std::coroutine_handle<> h, WaitKind kind, double seconds, std::function<bool()> cond) {
    // With no current world the wait is dropped and cond is never called.
    if (World::hasCurrent()) World::current().setWait(h, kind, seconds, std::move(cond));
}
}  // namespace detail

}  // namespace sr
