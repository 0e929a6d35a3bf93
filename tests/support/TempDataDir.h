#pragma once
// A fresh, empty data directory for one test, so no test ever reads or writes the player's
// real files. Construction points Files and Prefs at it; destruction removes it and drops the
// override. Use TempDataDir directly, or derive a fixture from TempDataDirTest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Files.h"
#include "core/Prefs.h"
#include "stats/PlayerStats.h"

namespace sr::test {

class TempDataDir {
public:
    TempDataDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/skyrain-test-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        path_ = buf.data();
        Files::setDataDir(path_);
        Prefs::reload();
        StatsBook::reload();
    }
    ~TempDataDir() {
        Prefs::reload();  // unsaved test values must not leak into the next test
        StatsBook::reload();
        Files::setDataDir("");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
    // Names in the directory that start with prefix, sorted; for finding kept-aside files.
    std::vector<std::string> filesStartingWith(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) == 0) out.push_back(name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string path_;
};

class TempDataDirTest : public ::testing::Test {
protected:
    TempDataDir dataDir;
};

} // namespace sr::test
