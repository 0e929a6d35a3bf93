// Fuzz target for the content cache's formats. The bytes are taken three ways:
//  - as an entry file in the cache directory: load() must give nothing, or a payload whose
//    checksum matches, and holds() must agree that such an entry is there;
//  - as the sound entry's payload, up to three packed clips: what decodes must unpack to its
//    stated length, block by block too, and pack again to the same samples;
//  - as a payload to store: reading it back must give exactly the bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "content/ContentCache.h"
#include "core/AudioClip.h"
#include "core/LittleEndian.h"
#include "tests/fuzz/FuzzDir.h"

namespace {

using sr::PackedSamples;
using sr::content::ContentCache;
using sr::fuzz::fail;

constexpr std::size_t kMagicBytes = 8;

void asEntryFile(std::string_view bytes) {
    const auto& dir = sr::fuzz::FuzzDir::get();
    dir.put("entry.bin", bytes);
    // The version key the file claims, so that the fuzzer can reach past the version check.
    const std::uint64_t version = bytes.size() >= kMagicBytes + 8 ? sr::get64(bytes.data() + kMagicBytes) : 0;
    const auto payload = ContentCache::load("entry", version);
    if (!payload) return;
    if (!ContentCache::holds("entry", version)) fail("load found an entry that holds() does not see");
    if (payload->size() > bytes.size()) fail("payload longer than the file");
    if (ContentCache::hash(*payload) != sr::get64(bytes.data() + kMagicBytes + 16)) fail("payload does not match its checksum");
}

void asPackedClips(std::string_view bytes) {
    // However many clips the bytes hold whole, up to three (the sound entry holds a list).
    std::vector<PackedSamples> clips;
    for (std::size_t count = 1; count <= 3 && clips.empty(); ++count) {
        std::vector<PackedSamples> tried(count);
        std::vector<PackedSamples*> slots;
        for (auto& c : tried) slots.push_back(&c);
        if (PackedSamples::splitBytes(bytes, slots)) clips = std::move(tried);
    }
    if (clips.empty()) return;
    std::vector<const PackedSamples*> forms;
    for (const auto& c : clips) forms.push_back(&c);
    if (PackedSamples::joinBytes(forms) != bytes) fail("clips do not give back their flat form");
    std::vector<std::int16_t> block(PackedSamples::kBlock);
    for (const PackedSamples& c : clips) {
        // A damaged stream decodes to something; only its length is promised.
        const std::vector<std::int16_t> samples = c.unpack();
        if (samples.size() != c.size()) fail("unpacked length differs from the stated one");
        for (std::size_t b = 0; b < c.blockCount(); ++b) {
            const std::size_t n = c.unpackBlock(b, block.data());
            if (n != std::min(PackedSamples::kBlock, c.size() - b * PackedSamples::kBlock)) fail("block length");
            if (std::memcmp(block.data(), samples.data() + b * PackedSamples::kBlock, n * sizeof(std::int16_t)) != 0)
                fail("a block unpacked alone differs from the whole");
        }
        if (PackedSamples(samples).unpack() != samples) fail("packing the samples again loses some");
    }
}

void asStoredPayload(std::string_view bytes) {
    const std::uint64_t version = ContentCache::hash(bytes.substr(0, 8));
    if (!ContentCache::store("stored", version, bytes)) fail("store failed");
    const auto back = ContentCache::load("stored", version);
    if (!back || *back != bytes) fail("a stored payload does not read back");
    if (ContentCache::load("stored", version + 1)) fail("another version key reads the entry");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& dir = sr::fuzz::FuzzDir::get();
    dir.clear();
    ContentCache::enable(dir.path());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    asEntryFile(bytes);
    asPackedClips(bytes);
    asStoredPayload(bytes);
    return 0;
}
