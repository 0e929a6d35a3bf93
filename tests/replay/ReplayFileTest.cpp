// The replay file: what is written reads back bit for bit, and anything else a file could
// hold (nothing, a part of one, another program's bytes, a newer format, a damaged body)
// gives a message and no replay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "replay/Bytes.h"
#include "replay/FrameInput.h"
#include "replay/Replay.h"
#include "support/TempDataDir.h"

namespace sr::replay {
namespace {

// Frames that use every field: keys held, pressed and released, the mouse, touches, the
// pad, the window, a screen change, the autopilot and its commands, uneven frame times.
std::vector<FrameInput> busyFrames() {
    std::vector<FrameInput> frames;
    FrameInput f;
    for (int i = 0; i < 240; ++i) {
        f.seconds = 1.0f / 60.0f + 0.0007f * static_cast<float>((i * 7919) % 11) - 0.003f;
        f.raw.pressed.clear();
        f.raw.released.clear();
        f.commands.clear();
        if (i % 30 == 5) {
            f.raw.pressed = {"w"};
            f.raw.held = {"space", "w"};
        }
        if (i % 30 == 20) {
            f.raw.released = {"w"};
            f.raw.held = {"space"};
        }
        f.raw.mouse = Vec2(100.0f + static_cast<float>(i), 300.5f - 0.25f * static_cast<float>(i));
        f.raw.mouseDelta = Vec2(1.0f, -0.25f);
        f.raw.mouseKnown = true;
        f.raw.mouseHeld = (i / 10) % 2 ? 1 : 0;
        f.raw.touches.clear();
        if (i > 100 && i < 140) {
            Touch t;
            t.fingerId = 1;
            t.position = Vec2(500.0f, 400.0f + static_cast<float>(i));
            t.deltaPosition = Vec2(0.0f, 1.0f);
            t.phase = i == 101 ? TouchPhase::Began : TouchPhase::Moved;
            t.beganOverUI = i % 2;
            f.raw.touches.push_back(t);
        }
        f.raw.controllerStick = Vec2(std::sin(static_cast<float>(i) * 0.1f), 0.3f);
        f.raw.padButtonsBefore = f.raw.padButtons;
        f.raw.padButtons = (i / 17) % 2 ? padBit(PadButton::X) | padBit(PadButton::RightTrigger) : 0;
        f.raw.controllerB0 = f.raw.padButtons != 0;
        f.raw.padsConnected = i > 50 ? 1 : 0;
        f.raw.lastDevice = i > 50 ? InputDevice::Pad : InputDevice::Keyboard;
        f.raw.windowFocused = i < 200;
        f.raw.touchFirst = i >= 100 && i < 260;  // a key pressed on the touch screen at 260
        if (i == 150) {
            f.raw.width = 1920;
            f.raw.height = 1080;
            f.raw.dpi = 144.0f;
        }
        f.autopilot = i > 60;
        f.autopilotStick = Vec2(0.35f, -0.2f * static_cast<float>(i % 3));
        f.autopilotB0 = i % 4 == 0;
        if (i % 50 == 49) f.commands = {"DeployFlares", "fixPlane"};
        frames.push_back(f);
    }
    return frames;
}

Replay sampleReplay() {
    Replay r;
    r.build = "skyrain test";
    r.recordedAt = 1700000000;
    r.start.seed = -42;
    r.start.random = {1u, 2u, 3u, 0xdeadbeefu};
    r.start.time = 12.5;
    r.start.realtime = 13.25;
    r.start.frameCount = 777;
    r.start.timeScale = 0.2f;
    r.start.qualityLevel = 1;
    r.start.files["fileData.json"] = "{\"TotalMoney\":5}";
    r.start.files["prefs.json"] = "{\"Level\":5}";
    r.start.parts = {{"battle", std::string("\0\1\2", 3)}, {"noise", "x"}};
    FrameEncoder enc;
    double seconds = 0.0;
    for (const FrameInput& f : busyFrames()) {
        enc.add(f);
        seconds += f.seconds;
    }
    r.frameCount = enc.count();
    r.frames = enc.stream();
    r.seconds = seconds;
    r.checkpoints = {{0, 11}, {60, 22}, {121, 33}};
    r.chapters = {{0, 5, 1, "victory"}, {180, 6, 1, "running"}};
    return r;
}

bool sameFrame(const FrameInput& a, const FrameInput& b) {
    return a.raw == b.raw && std::memcmp(&a.seconds, &b.seconds, sizeof a.seconds) == 0 && a.autopilot == b.autopilot &&
           a.autopilotStick == b.autopilotStick && a.autopilotB0 == b.autopilotB0 && a.commands == b.commands;
}

TEST(ReplayFile, WhatIsWrittenReadsBackExactly) {
    const Replay r = sampleReplay();
    const ReadResult back = decodeReplay(encodeReplay(r));
    ASSERT_TRUE(back.replay) << back.error;
    EXPECT_EQ(*back.replay, r);

    const std::vector<FrameInput> frames = busyFrames();
    FrameDecoder dec(back.replay->frames, back.replay->frameCount);
    FrameInput f;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(dec.next(f)) << "frame " << i;
        EXPECT_TRUE(sameFrame(f, frames[i])) << "frame " << i;
    }
    EXPECT_FALSE(dec.next(f));
    EXPECT_TRUE(dec.finishedCleanly());
}

TEST(ReplayFile, AnIdleFrameTakesOneByte) {
    FrameEncoder enc;
    FrameInput f;
    enc.add(f);
    const std::size_t first = enc.bytes();
    for (int i = 0; i < 100; ++i) enc.add(f);
    EXPECT_EQ(enc.bytes() - first, 100u);
}

// Rewrites the header's length and checksum for a changed body, so that only the damage
// inside the body is left for the reader to find.
std::string resealed(std::string file) {
    const std::string body = file.substr(28);
    ByteWriter head;
    head.u64(body.size());
    head.u32(crc32(body));
    file.replace(16, 12, head.data());
    return file;
}

TEST(ReplayFile, DamagedFilesGiveAMessageAndNoReplay) {
    const std::string good = encodeReplay(sampleReplay());
    std::mt19937 rng(7);
    std::string noise(5000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    std::string newer = good;
    newer[8] = static_cast<char>(kFormatVersion + 1);
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x10);
    std::string framesDamaged = good;
    // Inside the frame stream (the frames section is the third; its bytes lie well past the
    // start state): turn a byte into a mask no encoder writes, then reseal.
    const std::size_t at = good.find("DeployFlares");
    ASSERT_NE(at, std::string::npos);
    framesDamaged[at] = '\x01';  // a name byte that is not printable
    framesDamaged = resealed(framesDamaged);
    std::string hugeCount = good;
    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"empty", "", "is empty"},
        {"magic only", "SKYRPLAY", "cut short"},
        {"header cut", good.substr(0, 20), "cut short"},
        {"body cut in half", good.substr(0, good.size() / 2), "cut short"},
        {"last byte missing", good.substr(0, good.size() - 1), "cut short"},
        {"bytes after the end", good + "x", "damaged"},
        {"newer format", newer, "newer skyrain"},
        {"wrong checksum", flipped, "checksum"},
        {"random bytes", noise, "not a skyrain replay"},
        {"another file", "\x89PNG\r\n\x1a\n" + noise, "not a skyrain replay"},
        {"damaged frame, valid checksum", framesDamaged, "frame"},
        {"huge", std::string(kMaxFileBytes + 1, 'S'), "too large"},
    };
    for (const auto& c : cases) {
        const ReadResult r = decodeReplay(c.bytes);
        EXPECT_FALSE(r.replay) << c.what;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.what << ": " << r.error;
    }
}

TEST(ReplayFile, EveryCutOfAFileIsRefused) {
    // Any prefix at all, and any single flipped byte of the body, is refused: the checksum
    // and the bounds leave no way through.
    const std::string good = encodeReplay(sampleReplay());
    for (std::size_t n = 0; n < good.size(); n += 7) EXPECT_FALSE(decodeReplay(good.substr(0, n)).replay) << n;
    for (std::size_t i = 28; i < good.size(); i += 13) {
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x5a);
        EXPECT_FALSE(decodeReplay(bad).replay) << i;
    }
}

TEST(ReplayFile, StreamsNoEncoderWritesAreRefused) {
    auto stream = [](auto write) {
        ByteWriter w;
        write(w);
        return w.take();
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"unknown field", stream([](ByteWriter& w) { w.varint(1u << 20); })},
        {"NaN frame time", stream([](ByteWriter& w) {
             w.varint(1);
             w.f32Change(std::numeric_limits<float>::quiet_NaN(), 1.0f / 60.0f);
         })},
        {"negative frame time", stream([](ByteWriter& w) {
             w.varint(1);
             w.f32Change(-1.0f, 1.0f / 60.0f);
         })},
        {"a thousand keys", stream([](ByteWriter& w) {
             w.varint(2);
             w.varint(1000);
         })},
        {"a key name of a megabyte", stream([](ByteWriter& w) {
             w.varint(2);
             w.varint(1);
             w.varint(1u << 20);
         })},
        {"keys out of order", stream([](ByteWriter& w) {
             w.varint(2);
             w.varint(2);
             w.bytes("w");
             w.bytes("a");
         })},
        {"a hundred touches", stream([](ByteWriter& w) {
             w.varint(1u << 7);
             w.varint(100);
         })},
        {"a screen of zero pixels", stream([](ByteWriter& w) {
             w.varint(1u << 13);
             w.varint(0);
             w.varint(720);
             w.f32(96.0f);
         })},
        {"stops in the middle", stream([](ByteWriter& w) { w.varint(1); })},
        {"varint that never ends", std::string(20, '\xff')},
    };
    for (const auto& c : cases) {
        FrameDecoder dec(c.bytes, 1);
        FrameInput f;
        EXPECT_FALSE(dec.next(f)) << c.what;
        EXPECT_TRUE(dec.damaged()) << c.what;
    }
}

TEST(ReplayFile, StartStateNamesNoPath) {
    // The start state carries files by name from a fixed list; a file could name anything
    // else only by being damaged, and a damaged one is refused with its checksum intact.
    Replay r = sampleReplay();
    r.start.files["../../.bashrc"] = "echo hi";
    const ReadResult back = decodeReplay(encodeReplay(r));
    EXPECT_FALSE(back.replay);
    EXPECT_NE(back.error.find("start state"), std::string::npos) << back.error;
}

TEST(ReplayFile, ReadingAFileSaysWhatIsWrongWithIt) {
    test::TempDataDir dir;
    EXPECT_NE(readReplayFile(dir.file("none.skyreplay")).error.find("does not exist"), std::string::npos);
    EXPECT_NE(readReplayFile(dir.path()).error.find("not a file"), std::string::npos);
    ASSERT_TRUE(Files::writeTextAtomic(dir.file("r.skyreplay"), encodeReplay(sampleReplay())));
    EXPECT_TRUE(readReplayFile(dir.file("r.skyreplay")).replay);
}

}  // namespace
}  // namespace sr::replay
