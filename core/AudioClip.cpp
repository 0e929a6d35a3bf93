#include "core/AudioClip.h"

#include <cstring>

#include "core/LittleEndian.h"

namespace sr {

namespace {

// Block layout, bits taken from the high end of each byte, every block starting on a byte:
// the predictor's order (2 bits), that many samples as they are (16 bits each), then the
// misses of the remaining samples in runs of kRun, each run a 5-bit Rice parameter k and
// per miss its zigzag value u as u >> k zeros, a one, and the k low bits of u.
constexpr std::size_t kRun = 256;
constexpr int kMaxOrder = 3;

// Fixed polynomial predictors: a sound made of smooth waves is nearly a line, or a parabola,
// through its last few samples.
inline std::int64_t predict(int order, const std::int16_t* x, std::size_t i) {
    switch (order) {
        case 1: return x[i - 1];
        case 2: return 2 * std::int64_t{x[i - 1]} - x[i - 2];
        case 3: return 3 * std::int64_t{x[i - 1]} - 3 * std::int64_t{x[i - 2]} + x[i - 3];
        default: return 0;
    }
}

inline std::uint32_t zigzag(std::int64_t r) { return static_cast<std::uint32_t>(r < 0 ? -2 * r - 1 : 2 * r); }
inline std::int64_t unzigzag(std::uint32_t u) { return (u & 1u) ? -static_cast<std::int64_t>(u >> 1) - 1 : static_cast<std::int64_t>(u >> 1); }

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    // The low `count` bits of value (count up to 32), highest first.
    void put(std::uint32_t value, int count) {
        if (count == 0) return;
        acc_ = (acc_ << count) | (value & (count == 32 ? 0xFFFFFFFFu : ((1u << count) - 1u)));
        used_ += count;
        if (used_ >= 32) {
            used_ -= 32;
            const auto w = static_cast<std::uint32_t>(acc_ >> used_);
            out_.insert(out_.end(), {static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
                                     static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)});
        }
    }
    void zeros(std::uint32_t count) {
        for (; count >= 32; count -= 32) put(0, 32);
        put(0, static_cast<int>(count));
    }
    // Writes what is left, the last byte padded with zeros.
    void align() {
        for (; used_ >= 8; used_ -= 8) out_.push_back(static_cast<std::uint8_t>(acc_ >> (used_ - 8)));
        if (used_ > 0) out_.push_back(static_cast<std::uint8_t>(acc_ << (8 - used_)));
        acc_ = 0;
        used_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t acc_ = 0;
    int used_ = 0;  // bits in acc_ not yet written, fewer than 32 between calls
};

class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t bytes, std::size_t from) : data_(data), at_(from), end_(bytes) {}
    // Past the end every bit reads as one: a damaged stream ends its codes instead of
    // running on.
    std::uint32_t get(int count) {
        if (count == 0) return 0;
        fill();
        used_ -= count;
        return static_cast<std::uint32_t>(acc_ >> used_) & (count == 32 ? 0xFFFFFFFFu : ((1u << count) - 1u));
    }
    // Zeros before the next one, and that one.
    std::uint32_t unary() {
        std::uint32_t q = 0;
        for (;;) {
            fill();
            const std::uint64_t bits = used_ == 64 ? acc_ : acc_ & ((std::uint64_t{1} << used_) - 1);
            if (bits != 0) {
                const int lead = __builtin_clzll(bits) - (64 - used_);
                q += static_cast<std::uint32_t>(lead);
                used_ -= lead + 1;
                return q;
            }
            q += static_cast<std::uint32_t>(used_);
            used_ = 0;
        }
    }

private:
    // At least 33 bits in hand.
    void fill() {
        while (used_ <= 56) {
            const std::uint8_t next = at_ < end_ ? data_[at_] : 0xFF;
            ++at_;
            acc_ = (acc_ << 8) | next;
            used_ += 8;
        }
    }
    const std::uint8_t* data_;
    std::size_t at_, end_;
    std::uint64_t acc_ = 0;
    int used_ = 0;
};

// The parameter near log2 of the mean miss, or the one above it when that codes shorter.
int bestRice(const std::uint32_t* u, std::size_t n) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += u[i];
    const std::uint64_t mean = sum / std::max<std::size_t>(n, 1);
    int k = 0;
    while (k < 30 && (std::uint64_t{1} << (k + 1)) <= mean) ++k;
    // Bits beyond the shared (1 + k) per miss, for k and k + 1.
    std::uint64_t atK = 0, above = 0;
    for (std::size_t i = 0; i < n; ++i) {
        atK += u[i] >> k;
        above += u[i] >> (k + 1);
    }
    return above + n < atK ? k + 1 : k;
}

}  // namespace

PackedSamples::PackedSamples(const std::vector<std::int16_t>& samples) : size_(samples.size()) {
    std::vector<std::uint32_t> misses(kBlock);
    starts_.reserve(blockCount());
    // Room for what sounds usually pack to; shrunk to fit at the end.
    bits_.reserve(samples.size() * 3 / 2);
    BitWriter out(bits_);
    for (std::size_t first = 0; first < size_; first += kBlock) {
        const std::size_t n = std::min(kBlock, size_ - first);
        const std::int16_t* x = samples.data() + first;
        starts_.push_back(static_cast<std::uint32_t>(bits_.size()));
        // The order that misses least over the block: each order's miss is the difference of
        // the one below it, so one pass sums them all (from the third sample, where all apply).
        int order = 0;
        if (n > static_cast<std::size_t>(kMaxOrder)) {
            std::uint64_t sum[kMaxOrder + 1] = {};
            for (std::size_t i = kMaxOrder; i < n; ++i) {
                const std::int64_t e0 = x[i], e1 = e0 - x[i - 1], e2 = e1 - (x[i - 1] - x[i - 2]),
                                   e3 = e2 - (x[i - 1] - 2 * std::int64_t{x[i - 2]} + x[i - 3]);
                sum[0] += static_cast<std::uint64_t>(e0 < 0 ? -e0 : e0);
                sum[1] += static_cast<std::uint64_t>(e1 < 0 ? -e1 : e1);
                sum[2] += static_cast<std::uint64_t>(e2 < 0 ? -e2 : e2);
                sum[3] += static_cast<std::uint64_t>(e3 < 0 ? -e3 : e3);
            }
            for (int p = 1; p <= kMaxOrder; ++p)
                if (sum[p] < sum[order]) order = p;
        }
        out.put(static_cast<std::uint32_t>(order), 2);
        for (int i = 0; i < order; ++i) out.put(static_cast<std::uint16_t>(x[i]), 16);
        const std::size_t count = n - static_cast<std::size_t>(order);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t j = i + static_cast<std::size_t>(order);
            misses[i] = zigzag(x[j] - predict(order, x, j));
        }
        for (std::size_t r = 0; r < count; r += kRun) {
            const std::size_t m = std::min(kRun, count - r);
            const int k = bestRice(&misses[r], m);
            out.put(static_cast<std::uint32_t>(k), 5);
            for (std::size_t i = r; i < r + m; ++i) {
                const std::uint32_t q = misses[i] >> k;
                if (q + 1 + static_cast<std::uint32_t>(k) <= 32) {
                    out.put((1u << k) | (k == 0 ? 0u : misses[i] & ((1u << k) - 1u)), static_cast<int>(q) + 1 + k);
                } else {
                    out.zeros(q);
                    out.put(1, 1);
                    out.put(misses[i], k);
                }
            }
        }
        out.align();
    }
    bits_.shrink_to_fit();
}

std::size_t PackedSamples::unpackBlock(std::size_t b, std::int16_t* out) const {
    if (b >= starts_.size()) return 0;
    const std::size_t n = std::min(kBlock, size_ - b * kBlock);
    BitReader in(bits_.data(), bits_.size(), starts_[b]);
    const int order = static_cast<int>(in.get(2));
    std::size_t i = 0;
    for (; i < static_cast<std::size_t>(order) && i < n; ++i) out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(in.get(16)));
    while (i < n) {
        const int k = static_cast<int>(in.get(5));
        for (std::size_t m = 0; m < kRun && i < n; ++m, ++i) {
            const std::uint32_t q = in.unary();
            const std::uint32_t u = (q << k) | in.get(k);
            // Only a damaged stream leaves the 16-bit range.
            const std::int64_t v = predict(order, out, i) + unzigzag(u);
            out[i] = static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
        }
    }
    return n;
}

std::vector<std::int16_t> PackedSamples::unpack() const {
    std::vector<std::int16_t> out(size_);
    for (std::size_t b = 0; b < starts_.size(); ++b) unpackBlock(b, out.data() + b * kBlock);
    return out;
}

std::string PackedSamples::toBytes() const {
    std::string out;
    put64(out, size_);
    put64(out, bits_.size());
    for (std::uint32_t s : starts_) out.append(reinterpret_cast<const char*>(&s), sizeof s);
    out.append(reinterpret_cast<const char*>(bits_.data()), bits_.size());
    return out;
}

bool PackedSamples::fromBytes(std::string_view in, PackedSamples& out) {
    if (in.size() < 16) return false;
    const std::uint64_t size = get64(in.data()), bits = get64(in.data() + 8);
    const std::uint64_t blocks = (size + kBlock - 1) / kBlock;
    if (size > (std::uint64_t{1} << 32) || bits > in.size() || in.size() - 16 != blocks * sizeof(std::uint32_t) + bits) return false;
    PackedSamples p;
    p.size_ = static_cast<std::size_t>(size);
    p.starts_.resize(static_cast<std::size_t>(blocks));
    // A clip of no samples has no blocks, and memcpy to the empty vector's null data would be
    // undefined even for no bytes.
    if (!p.starts_.empty()) std::memcpy(p.starts_.data(), in.data() + 16, p.starts_.size() * sizeof(std::uint32_t));
    for (std::size_t b = 0; b < p.starts_.size(); ++b)
        if (p.starts_[b] >= bits || (b > 0 && p.starts_[b] <= p.starts_[b - 1])) return false;
    const char* from = in.data() + 16 + p.starts_.size() * sizeof(std::uint32_t);
    p.bits_.assign(from, from + bits);
    out = std::move(p);
    return true;
}

std::string PackedSamples::joinBytes(const std::vector<const PackedSamples*>& clips) {
    std::string out;
    for (const PackedSamples* c : clips) {
        const std::string bytes = c->toBytes();
        const auto n = static_cast<std::uint32_t>(bytes.size());
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        out += bytes;
    }
    return out;
}

bool PackedSamples::splitBytes(std::string_view in, const std::vector<PackedSamples*>& clips) {
    std::size_t at = 0;
    for (PackedSamples* c : clips) {
        std::uint32_t n = 0;
        if (in.size() - at < sizeof n) return false;
        std::memcpy(&n, in.data() + at, sizeof n);
        at += sizeof n;
        if (in.size() - at < n || !fromBytes(in.substr(at, n), *c)) return false;
        at += n;
    }
    return at == in.size();
}

}  // namespace sr
