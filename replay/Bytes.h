#pragma once
// The byte layer of the replay file: a writer that appends little-endian numbers, varints and
// length-prefixed strings, a reader that never reads past its end (a bad length or a short
// buffer sets `failed` and yields zeros from then on), and the CRC-32 the file is checked with.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace sr::replay {

class ByteWriter {
public:
    void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    /// Seven bits a byte, low first.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            u8(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        u8(static_cast<std::uint8_t>(v));
    }
    /// Small magnitudes of either sign in few bytes.
    void zigzag(std::int64_t v) { varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63)); }
    /// Floats and doubles travel as their bits: a replay must give back the very same values.
    void f32(float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        u32(b);
    }
    void f64(double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        u64(b);
    }
    /// A float that usually changes by little from `before`: the bits that differ, as a varint.
    void f32Change(float v, float before) {
        std::uint32_t a, b;
        std::memcpy(&a, &v, 4);
        std::memcpy(&b, &before, 4);
        varint(a ^ b);
    }
    void bytes(std::string_view s) {
        varint(s.size());
        out_.append(s.data(), s.size());
    }
    void raw(std::string_view s) { out_.append(s.data(), s.size()); }
    const std::string& data() const { return out_; }
    std::string take() { return std::move(out_); }
    std::size_t size() const { return out_.size(); }
    void clear() { out_.clear(); }

private:
    std::string out_;
};

class ByteReader {
public:
    explicit ByteReader(std::string_view in) : in_(in) {}
    bool failed() const { return failed_; }
    bool atEnd() const { return pos_ >= in_.size(); }
    std::size_t left() const { return failed_ ? 0 : in_.size() - pos_; }
    std::size_t position() const { return pos_; }
    void fail() { failed_ = true; }

    std::uint8_t u8() {
        if (failed_ || pos_ >= in_.size()) {
            failed_ = true;
            return 0;
        }
        return static_cast<std::uint8_t>(in_[pos_++]);
    }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(u8()) << (8 * i);
        return v;
    }
    std::uint64_t u64() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(u8()) << (8 * i);
        return v;
    }
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = u8();
            v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        failed_ = true;  // more than ten bytes: no varint of ours
        return 0;
    }
    /// A varint that must not exceed `most`; anything bigger is damage.
    std::uint64_t count(std::uint64_t most) {
        const std::uint64_t v = varint();
        if (v > most) {
            failed_ = true;
            return 0;
        }
        return v;
    }
    std::int64_t zigzag() {
        const std::uint64_t v = varint();
        return static_cast<std::int64_t>((v >> 1) ^ (~(v & 1) + 1));
    }
    float f32() {
        const std::uint32_t b = u32();
        float v;
        std::memcpy(&v, &b, 4);
        return v;
    }
    double f64() {
        const std::uint64_t b = u64();
        double v;
        std::memcpy(&v, &b, 8);
        return v;
    }
    float f32Change(float before) {
        const std::uint64_t x = varint();
        if (x > 0xffffffffull) failed_ = true;
        std::uint32_t b;
        std::memcpy(&b, &before, 4);
        b ^= static_cast<std::uint32_t>(x);
        float v;
        std::memcpy(&v, &b, 4);
        return v;
    }
    /// A length-prefixed string of at most `most` bytes.
    std::string bytes(std::size_t most) {
        const std::uint64_t n = count(most);
        if (failed_ || n > in_.size() - pos_) {
            failed_ = true;
            return {};
        }
        std::string s(in_.substr(pos_, static_cast<std::size_t>(n)));
        pos_ += static_cast<std::size_t>(n);
        return s;
    }
    /// The next `n` bytes as they are.
    std::string_view raw(std::size_t n) {
        if (failed_ || n > in_.size() - pos_) {
            failed_ = true;
            return {};
        }
        const std::string_view s = in_.substr(pos_, n);
        pos_ += n;
        return s;
    }

private:
    std::string_view in_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

/// CRC-32 (the IEEE polynomial of zip and PNG), continuing from `crc` for data in pieces.
std::uint32_t crc32(std::string_view data, std::uint32_t crc = 0);

/// FNV-1a over bytes, continuing from `h`: the state hash's mixer.
inline std::uint64_t fnv1a(const void* data, std::size_t n, std::uint64_t h = 0xcbf29ce484222325ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace sr::replay
