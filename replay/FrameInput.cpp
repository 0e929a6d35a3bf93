/*
 * Packs frames of input into a byte stream as changes against the frame before, and unpacks them
 * again with checks on what it reads. FrameEncoder::add compares a frame with last_, writes a mask
 * of the changed fields and then those fields in a fixed order. FrameDecoder::next walks the same
 * order and applies the changes to its own last_, which starts from the same default FrameInput.
 * The stream can therefore be read only from its beginning, and the two functions must be changed
 * together.
 */
#include "replay/FrameInput.h"

#include <algorithm>
#include <cmath>

namespace sr::replay {

namespace {

// Bits of the mask that opens a frame; they are part of the stored stream, so renumbering one
// makes existing streams unreadable. A clear bit means unchanged, except for kPressed, kReleased
// and kCommands, where it means an empty list.
enum Field : std::uint32_t {
    kSeconds = 1u << 0,
    kHeld = 1u << 1,
    kPressed = 1u << 2,
    kReleased = 1u << 3,
    kMouseButtons = 1u << 4,
    kMouse = 1u << 5,
    kMouseDelta = 1u << 6,
    kTouches = 1u << 7,
    kStick = 1u << 8,
    kFlags = 1u << 9,
    kPad = 1u << 10,
    kPadBefore = 1u << 11,
    kDevices = 1u << 12,
    kScreen = 1u << 13,
    kAutopilotStick = 1u << 14,
    kCommands = 1u << 15,
    kAllFields = (1u << 16) - 1,
};

// The yes/no fields, one bit each.
std::uint32_t flags(const FrameInput& f) {
    const Input::Raw& r = f.raw;
    return (r.mouseKnown ? 1u : 0u) | (r.controllerB0 ? 2u : 0u) | (r.controllerPause ? 4u : 0u) |
           (r.controllerBack ? 8u : 0u) | (r.windowFocused ? 16u : 0u) | (r.windowMinimised ? 32u : 0u) |
           (f.autopilot ? 64u : 0u) | (f.autopilotB0 ? 128u : 0u) | (r.touchFirst ? 256u : 0u);
}

// The inverse of flags(), with the same bit for each field: 17 sets mouseKnown and windowFocused
// and clears the other seven.
void setFlags(FrameInput& f, std::uint32_t v) {
    Input::Raw& r = f.raw;
    r.mouseKnown = v & 1u;
    r.controllerB0 = v & 2u;
    r.controllerPause = v & 4u;
    r.controllerBack = v & 8u;
    r.windowFocused = v & 16u;
    r.windowMinimised = v & 32u;
    f.autopilot = v & 64u;
    f.autopilotB0 = v & 128u;
    r.touchFirst = v & 256u;
}

// Three bits each for held, pressed and released: button bit 0 both held and pressed gives 1 | 1
// << 3 = 9. Each set must stay below 8 or it would run into the next.
std::uint32_t mouseButtons(const Input::Raw& r) {
    return static_cast<std::uint32_t>(r.mouseHeld) | static_cast<std::uint32_t>(r.mousePressed) << 3 |
           static_cast<std::uint32_t>(r.mouseReleased) << 6;
}

// Compares bits, not values: with == a change from 0.0 to -0.0 would go unwritten, and a NaN would
// count as changed in every frame.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(const Vec2& a, const Vec2& b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y); }

bool sameTouches(const std::vector<Touch>& a, const std::vector<Touch>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].fingerId != b[i].fingerId || !sameBits(a[i].position, b[i].position) ||
            !sameBits(a[i].deltaPosition, b[i].deltaPosition) || a[i].phase != b[i].phase ||
            a[i].beganOverUI != b[i].beganOverUI)
            return false;
    return true;
}

// Names go out in the order given. The decoder demands strictly ascending key lists, so frames
// handed to add() must already hold them that way.
void names(ByteWriter& w, const std::vector<std::string>& list) {
    w.varint(list.size());
    for (const std::string& s : list) w.bytes(s);
}

void vec2(ByteWriter& w, const Vec2& v, const Vec2& before) {
    w.f32Change(v.x, before.x);
    w.f32Change(v.y, before.y);
}

}  // namespace

bool plausibleName(std::string_view s) {
    if (s.empty() || s.size() > FrameLimits::kNameBytes) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

void FrameEncoder::add(const FrameInput& f) {
    const Input::Raw& r = f.raw;
    const Input::Raw& p = last_.raw;
    std::uint32_t mask = 0;
    if (!sameBits(f.seconds, last_.seconds)) mask |= kSeconds;
    if (r.held != p.held) mask |= kHeld;
    // Pressed keys, released keys and commands belong to one frame only, so they are sent whenever
    // there are some, even if the previous frame had the same ones.
    if (!r.pressed.empty()) mask |= kPressed;
    if (!r.released.empty()) mask |= kReleased;
    if (mouseButtons(r) != mouseButtons(p)) mask |= kMouseButtons;
    if (!sameBits(r.mouse, p.mouse)) mask |= kMouse;
    if (!sameBits(r.mouseDelta, p.mouseDelta)) mask |= kMouseDelta;
    if (!sameTouches(r.touches, p.touches)) mask |= kTouches;
    if (!sameBits(r.controllerStick, p.controllerStick)) mask |= kStick;
    if (flags(f) != flags(last_)) mask |= kFlags;
    if (r.padButtons != p.padButtons) mask |= kPad;
    if (r.padButtonsBefore != p.padButtonsBefore) mask |= kPadBefore;
    if (r.padsConnected != p.padsConnected || r.lastDevice != p.lastDevice) mask |= kDevices;
    if (r.width != p.width || r.height != p.height || !sameBits(r.dpi, p.dpi)) mask |= kScreen;
    if (!sameBits(f.autopilotStick, last_.autopilotStick)) mask |= kAutopilotStick;
    if (!f.commands.empty()) mask |= kCommands;

    // As a varint, no change is the single byte 0 and kSeconds | kMouse is 33, still one byte,
    // while a mask with kCommands (32768) takes three.
    out_.varint(mask);
    if (mask & kSeconds) out_.f32Change(f.seconds, last_.seconds);
    if (mask & kHeld) names(out_, r.held);
    if (mask & kPressed) names(out_, r.pressed);
    if (mask & kReleased) names(out_, r.released);
    if (mask & kMouseButtons) out_.varint(mouseButtons(r));
    if (mask & kMouse) vec2(out_, r.mouse, p.mouse);
    if (mask & kMouseDelta) vec2(out_, r.mouseDelta, p.mouseDelta);
    if (mask & kTouches) {
        out_.varint(r.touches.size());
        for (const Touch& t : r.touches) {
            out_.zigzag(t.fingerId);
            out_.f32(t.position.x);
            out_.f32(t.position.y);
            out_.f32(t.deltaPosition.x);
            out_.f32(t.deltaPosition.y);
            out_.u8(static_cast<std::uint8_t>(static_cast<unsigned>(t.phase) | (t.beganOverUI ? 8u : 0u)));
        }
    }
    if (mask & kStick) vec2(out_, r.controllerStick, p.controllerStick);
    if (mask & kFlags) out_.varint(flags(f));
    if (mask & kPad) out_.varint(r.padButtons);
    if (mask & kPadBefore) out_.varint(r.padButtonsBefore);
    if (mask & kDevices) {
        // A negative count is sent as 0: cast to unsigned it would become a huge number, far past
        // the 64 the decoder accepts.
        out_.varint(static_cast<std::uint64_t>(std::max(r.padsConnected, 0)));
        out_.u8(static_cast<std::uint8_t>(r.lastDevice));
    }
    if (mask & kScreen) {
        out_.varint(static_cast<std::uint64_t>(r.width));
        out_.varint(static_cast<std::uint64_t>(r.height));
        out_.f32(r.dpi);
    }
    if (mask & kAutopilotStick) vec2(out_, f.autopilotStick, last_.autopilotStick);
    if (mask & kCommands) names(out_, f.commands);
    // Only what the next frame is compared with is kept: the per-frame lists go.
    last_.seconds = f.seconds;
    // With no bits set but these, the rest of raw and the autopilot fields already equal last_, so
    // copying them and their vectors is skipped. All writing must be done by now, as it takes its
    // differences from last_.
    if (mask & ~(kSeconds | kPressed | kReleased | kCommands)) {
        last_.raw = r;
        last_.autopilot = f.autopilot;
        last_.autopilotStick = f.autopilotStick;
        last_.autopilotB0 = f.autopilotB0;
    }
    ++count_;
}

namespace {

bool finite(float v) { return std::isfinite(v) && std::abs(v) <= FrameLimits::kMostCoordinate; }
bool finite(const Vec2& v) { return finite(v.x) && finite(v.y); }

// A count above `most` comes back as 0 with the reader failed, so the loop is skipped and the last
// line reports it. A buffer that ends early yields an empty name, which plausibleName() refuses. A
// true count of zero succeeds.
bool readNames(ByteReader& in, std::vector<std::string>& out, std::size_t most) {
    const std::uint64_t n = in.count(most);
    out.clear();
    for (std::uint64_t i = 0; i < n && !in.failed(); ++i) {
        std::string s = in.bytes(FrameLimits::kNameBytes);
        if (!plausibleName(s)) return false;
        out.push_back(std::move(s));
    }
    return !in.failed();
}

// The strict < refuses repeats as well as disorder: A, A fails just as B, A does. Lists of no name
// or one name pass.
bool sortedUnique(const std::vector<std::string>& v) {
    for (std::size_t i = 1; i < v.size(); ++i)
        if (!(v[i - 1] < v[i])) return false;
    return true;
}

Vec2 readVec2(ByteReader& in, const Vec2& before) {
    const float x = in.f32Change(before.x);
    const float y = in.f32Change(before.y);
    return {x, y};
}

}  // namespace

// Changes go straight into last_, so a refused frame leaves it half updated. That is why damaged_
// is never reset, and why `out` is assigned only after the last check.
bool FrameDecoder::next(FrameInput& out) {
    if (damaged_ || left_ == 0) return false;
    auto bad = [&] {
        damaged_ = true;
        return false;
    };
    FrameInput& f = last_;
    Input::Raw& r = f.raw;
    const std::uint64_t mask = in_.varint();
    // Widened to 64 bits before the complement, so that unknown bits 32 to 63 are caught too; a
    // 32-bit complement would be extended with zeros and let them through.
    if (in_.failed() || (mask & ~static_cast<std::uint64_t>(kAllFields))) return bad();
    if (mask & kSeconds) {
        f.seconds = in_.f32Change(f.seconds);
        if (!std::isfinite(f.seconds) || f.seconds < 0.0f || f.seconds > FrameLimits::kMostSeconds) return bad();
    }
    if ((mask & kHeld) && (!readNames(in_, r.held, FrameLimits::kKeys) || !sortedUnique(r.held))) return bad();
    // The encoder sets this bit only for a list with names in it, so an empty one here is damage.
    // An empty held list is valid: it tells that the last key went up.
    if (mask & kPressed) {
        if (!readNames(in_, r.pressed, FrameLimits::kKeys) || !sortedUnique(r.pressed) || r.pressed.empty()) return bad();
    } else {
        r.pressed.clear();
    }
    if (mask & kReleased) {
        if (!readNames(in_, r.released, FrameLimits::kKeys) || !sortedUnique(r.released) || r.released.empty())
            return bad();
    } else {
        r.released.clear();
    }
    if (mask & kMouseButtons) {
        const std::uint64_t b = in_.count(0x1ff);
        r.mouseHeld = static_cast<std::uint8_t>(b & 7u);
        r.mousePressed = static_cast<std::uint8_t>((b >> 3) & 7u);
        r.mouseReleased = static_cast<std::uint8_t>((b >> 6) & 7u);
    }
    if (mask & kMouse) r.mouse = readVec2(in_, r.mouse);
    if (mask & kMouseDelta) r.mouseDelta = readVec2(in_, r.mouseDelta);
    if (mask & kTouches) {
        // When count() fails it returns 0, so the touches are simply left empty here; the
        // in_.failed() test near the end of next() turns that into damage.
        const std::uint64_t n = in_.count(FrameLimits::kTouches);
        r.touches.clear();
        for (std::uint64_t i = 0; i < n && !in_.failed(); ++i) {
            Touch t;
            const std::int64_t id = in_.zigzag();
            if (id < -1000 || id > 1000) return bad();
            t.fingerId = static_cast<int>(id);
            t.position.x = in_.f32();
            t.position.y = in_.f32();
            t.deltaPosition.x = in_.f32();
            t.deltaPosition.y = in_.f32();
            const std::uint8_t phase = in_.u8();
            if ((phase & 7u) > static_cast<unsigned>(TouchPhase::Ended) || (phase & ~15u)) return bad();
            t.phase = static_cast<TouchPhase>(phase & 7u);
            t.beganOverUI = phase & 8u;
            if (!finite(t.position) || !finite(t.deltaPosition)) return bad();
            r.touches.push_back(t);
        }
    }
    if (mask & kStick) r.controllerStick = readVec2(in_, r.controllerStick);
    if (mask & kFlags) setFlags(f, static_cast<std::uint32_t>(in_.count(0x1ff)));
    if (mask & kPad) r.padButtons = static_cast<std::uint32_t>(in_.count((1u << kPadButtons) - 1));
    if (mask & kPadBefore) r.padButtonsBefore = static_cast<std::uint32_t>(in_.count((1u << kPadButtons) - 1));
    if (mask & kDevices) {
        r.padsConnected = static_cast<int>(in_.count(64));
        const std::uint8_t d = in_.u8();
        if (d > static_cast<std::uint8_t>(InputDevice::Pad)) return bad();
        r.lastDevice = static_cast<InputDevice>(d);
    }
    if (mask & kScreen) {
        r.width = static_cast<int>(in_.count(FrameLimits::kScreenSide));
        r.height = static_cast<int>(in_.count(FrameLimits::kScreenSide));
        r.dpi = in_.f32();
        if (r.width < 1 || r.height < 1 || !std::isfinite(r.dpi) || r.dpi <= 1.0f || r.dpi > 10000.0f) return bad();
    }
    if (mask & kAutopilotStick) f.autopilotStick = readVec2(in_, f.autopilotStick);
    if (mask & kCommands) {
        if (!readNames(in_, f.commands, FrameLimits::kCommands) || f.commands.empty()) return bad();
    } else {
        f.commands.clear();
    }
    // Tested once after all reads, since differences applied to damaged bytes can give any bit
    // pattern, NaN included. This also catches the failed counts and short reads that returned
    // zeros above.
    if (in_.failed() || !finite(r.mouse) || !finite(r.mouseDelta) || !finite(r.controllerStick) ||
        !finite(f.autopilotStick))
        return bad();
    out = f;
    --left_;
    ++read_;
    return true;
}

}  // namespace sr::replay
