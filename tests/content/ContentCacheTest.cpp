/*
 * Exercises the on-disk content cache through its static calls: store, load and holds, each keyed
 * by an entry name and a version. The fixture points the cache at a fresh temporary directory
 * before a test, and the tests then either go through the cache alone or alter an entry's file
 * behind its back. Enabling is process-wide state, so the cache must be switched off before the
 * directory is removed.
 */
#include "content/ContentCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace sr::content {
namespace {

// A private cache directory per test; the cache is switched off again afterwards, as the
// rest of the suite expects.
class ContentCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing X's in place, so it needs a writable buffer and the
        // final path is known only after it succeeds.
        std::string t = "/tmp/skyrain-cache-test-XXXXXX";
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir = t;
        ContentCache::enable(dir);
    }
    void TearDown() override {
        ContentCache::disable();
        std::filesystem::remove_all(dir);
    }
    // Has to match the path the cache itself uses for an entry, since the damage cases edit that
    // file directly.
    std::string file(const char* name) const { return dir + "/" + name + ".bin"; }
    std::string dir;
};

TEST_F(ContentCacheTest, StoredPayloadReadsBackUnderItsVersionOnly) {
    std::string payload(100000, '\0');
    // The cast keeps the low byte of i * 7; as 7 is odd, every byte value turns up, zero included,
    // so a store that stopped at a zero byte would be caught.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(ContentCache::store("sounds", 42, payload));
    EXPECT_EQ(ContentCache::load("sounds", 42), payload);
    EXPECT_TRUE(ContentCache::holds("sounds", 42));
    EXPECT_FALSE(ContentCache::load("sounds", 43)) << "a stale version must read as absent";
    EXPECT_FALSE(ContentCache::holds("sounds", 43));
    EXPECT_FALSE(ContentCache::holds("textures", 42));
    EXPECT_FALSE(ContentCache::load("textures", 42));
    // Storing again replaces the entry whole.
    ASSERT_TRUE(ContentCache::store("sounds", 43, "new"));
    EXPECT_EQ(ContentCache::load("sounds", 43), std::string("new"));
    EXPECT_FALSE(ContentCache::load("sounds", 42));
}

TEST_F(ContentCacheTest, DamagedEntriesReadAsAbsentAndAreRebuilt) {
    const std::string payload(5000, 'x');
    struct Damage {
        const char* what;
        void (*apply)(const std::string& path);
        bool headerWhole;  // holds() reads only the header: it cannot tell this damage
    };
    const Damage cases[] = {
        {"a flipped payload byte", [](const std::string& p) {
             // Opening for both reading and writing keeps the contents; ten bytes before the end
             // is inside the 5000-byte payload, so one 'x' becomes 'y' while the length stays
             // right.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(-10, std::ios::end);
             f.put('y');
         }, true},
        {"a truncated file", [](const std::string& p) { std::filesystem::resize_file(p, 3000); }, false},
        {"a file shorter than the header", [](const std::string& p) { std::filesystem::resize_file(p, 5); }, false},
        {"a foreign file", [](const std::string& p) { std::ofstream(p, std::ios::binary | std::ios::trunc) << std::string(5100, 'z'); }, false},
        {"an empty file", [](const std::string& p) { std::ofstream(p, std::ios::binary | std::ios::trunc); }, false},
        {"a directory in its place", [](const std::string& p) {
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         }, false},
    };
    for (const Damage& d : cases) {
        // Clears a file or a directory alike, so each case starts with no entry.
        std::filesystem::remove_all(file("music"));
        ASSERT_TRUE(ContentCache::store("music", 7, payload)) << d.what;
        d.apply(file("music"));
        EXPECT_FALSE(ContentCache::load("music", 7)) << d.what;
        EXPECT_EQ(ContentCache::holds("music", 7), d.headerWhole) << d.what;
        if (std::filesystem::is_directory(file("music"))) continue;
        // The caller generates anew and stores again: the entry is whole once more.
        ASSERT_TRUE(ContentCache::store("music", 7, payload)) << d.what;
        EXPECT_EQ(ContentCache::load("music", 7), payload) << d.what;
    }
}

TEST_F(ContentCacheTest, OffOrOddNamesTouchNothing) {
    for (const char* name : {"", "../escape", "a/b", ".hidden", "name with space"}) {
        EXPECT_FALSE(ContentCache::store(name, 1, "p")) << name;
        EXPECT_FALSE(ContentCache::load(name, 1)) << name;
        EXPECT_FALSE(ContentCache::holds(name, 1)) << name;
    }
    ContentCache::disable();
    EXPECT_FALSE(ContentCache::enabled());
    EXPECT_FALSE(ContentCache::store("sounds", 1, "p"));
    EXPECT_FALSE(ContentCache::load("sounds", 1));
    // Covers the refused names above as well as the calls made while switched off.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir).parent_path() / "escape.bin"));
}

}  // namespace
}  // namespace sr::content
