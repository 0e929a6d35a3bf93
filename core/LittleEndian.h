#pragma once
// 64-bit numbers in files the game writes: little-endian bytes, whatever the machine's order.
#include <cstdint>
#include <string>

namespace sr {

inline void put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

/// Reads the 8 bytes at `p`.
inline std::uint64_t get64(const char* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

}  // namespace sr
