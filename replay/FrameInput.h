#pragma once
// One recorded frame and the compact stream frames are kept in. A frame holds what the
// platform gave the world (Input::Raw), the real seconds it stood for, and what reached the
// game from outside the input: the autopilot's stick and button, and the commands it gave
// (in their order). Each frame is written as the fields that changed since the frame before,
// so a frame in which nothing changed takes one byte.
//
// The decoder checks everything it reads (counts, lengths, names, finite numbers, sizes)
// and stops at the first thing no encoder writes: a stream from a damaged file is refused,
// never half played.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Input.h"
#include "replay/Bytes.h"

namespace sr::replay {

struct FrameInput {
    Input::Raw raw;
    float seconds = 1.0f / 60.0f;  ///< as passed to World::frame
    bool autopilot = false;
    Vec2 autopilotStick{0.0f};
    bool autopilotB0 = false;
    /// Command words given by the autopilot this frame, before the frame ran.
    std::vector<std::string> commands;
};

/// Bounds of what a frame may hold: more is damage.
struct FrameLimits {
    static constexpr std::size_t kNameBytes = 32;   ///< a key name or a command word
    static constexpr std::size_t kKeys = 64;        ///< keys in one list
    static constexpr std::size_t kTouches = 16;
    static constexpr std::size_t kCommands = 16;
    static constexpr int kScreenSide = 16384;
    static constexpr float kMostSeconds = 3600.0f;  ///< one frame
    static constexpr float kMostCoordinate = 1e7f;  ///< pixels, stick values
};

class FrameEncoder {
public:
    void add(const FrameInput& f);
    std::uint32_t count() const { return count_; }
    const std::string& stream() const { return out_.data(); }
    std::size_t bytes() const { return out_.size(); }

private:
    ByteWriter out_;
    FrameInput last_;
    std::uint32_t count_ = 0;
};

class FrameDecoder {
public:
    FrameDecoder(std::string_view stream, std::uint32_t count) : in_(stream), left_(count) {}
    /// The next frame into `out`; false at the end or at damage (then damaged() says so).
    bool next(FrameInput& out);
    bool damaged() const { return damaged_; }
    /// Frames read so far.
    std::uint32_t read() const { return read_; }
    /// True when every frame was read and nothing is left over.
    bool finishedCleanly() const { return !damaged_ && left_ == 0 && in_.atEnd(); }

private:
    ByteReader in_;
    FrameInput last_;
    std::uint32_t left_;
    std::uint32_t read_ = 0;
    bool damaged_ = false;
};

/// A key name or command word as our encoders write them: 1..32 printable bytes.
bool plausibleName(std::string_view s);

}  // namespace sr::replay
