// Kill trials: a child process writes the progress record (or the preferences) over and over
// and is killed with SIGKILL at a random moment; after every kill the files must parse and
// hold the content of one whole write, no older than before the child started, and be the
// player's alone (each file starts out as a symbolic link to a file anyone may write, which
// the writes must replace, never carry over). The leftover temporaries of the killed writer
// are counted and must all go in the start-up sweep.
//
//   skyrain_kill_trial [--trials N] [--seed S] [--dir DIR]
//
// Prints one line per file kind with the counts; exit status 1 when any file was torn.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/Files.h"
#include "core/Prefs.h"
#include "progress/ProgressRecord.h"

namespace {

using sr::Files;

// A large record whose every price says which write it came from: a file mixed from two
// writes cannot pass consistent().
ProgressData recordNumber(int n) {
    ProgressData r;
    for (int i = 0; i < 120; ++i) {
        AircraftData plane;
        plane.price = n;
        for (int k = 0; k < ProgressRecord::kUpgradeKinds; ++k) plane.upgrades.push_back({{k, i, n, 7}, k % 11});
        r.aircraft.push_back(plane);
    }
    r.maxValues = {1, 2, 3, 4, 5, 6, 7};
    r.TotalMoney = n;
    return r;
}

// The write number a record file holds, or -1 when it is torn, mixed or missing.
int recordWriteNumber(const std::string& path) {
    const auto text = Files::readText(path);
    if (!text) return -1;
    const auto r = ProgressRecord::parse(*text);
    if (!r || !(recordNumber(r->TotalMoney) == *r)) return -1;
    return r->TotalMoney;
}

int prefsWriteNumber(const std::string& path) {
    const auto text = Files::readText(path);
    if (!text) return -1;
    const auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("Counter") || !doc.contains("Check") || !doc.contains("Music")) return -1;
    const int n = doc["Counter"].get<int>();
    if (doc["Check"].get<int>() != n * 7 || static_cast<float>(doc["Music"].get<double>()) != static_cast<float>(n % 100) / 100.0f) return -1;
    return n;
}

int countTemporaries(const std::string& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".tmp-") != std::string::npos) ++n;
    return n;
}

struct Result {
    int kills = 0, torn = 0, stale = 0, unchanged = 0, tempsLeft = 0, tempsAfterSweep = 0, shared = 0;
};

// A file the game wrote that someone else may read or write, or that is still a link.
bool openToOthers(const std::string& path) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return false;  // not there (yet)
    return !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0;
}

// Puts a symbolic link to a world-writable file in path's place, as a careless setup might.
void linkToSharedFile(const std::string& path, const std::string& content) {
    const std::string shared = path + ".shared";
    std::FILE* f = std::fopen(shared.c_str(), "w");
    if (f) {
        std::fputs(content.c_str(), f);
        std::fclose(f);
    }
    ::chmod(shared.c_str(), 0666);
    ::symlink(shared.c_str(), path.c_str());
}

// One kind of file: `write(n)` performs the n-th write in the child; `number(dir)` reads
// back the write number of the main file, `backup(dir)` that of its backup (or -2 when the
// kind has none or it does not exist yet); `files` are the paths whose modes are checked.
Result trial(const char* what, const std::string& dir, int trials, std::mt19937& rng,
             const std::function<void(int)>& write, const std::function<int()>& number,
             const std::function<int()>& backup, const std::vector<std::string>& files) {
    Result res;
    write(0);
    // Time a write, so the kills land anywhere in one: before, inside and between writes.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 1; i <= 10; ++i) write(i);
    const double writeUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / 10;
    std::uniform_int_distribution<int> delay(0, static_cast<int>(writeUs * 3) + 50);
    int last = number();
    for (int t = 0; t < trials; ++t) {
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            std::exit(2);
        }
        if (child == 0) {
            for (int n = last + 1;; ++n) write(n);
        }
        usleep(static_cast<useconds_t>(delay(rng)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ++res.kills;
        const int now = number();
        const int bak = backup();
        if (now < 0 || bak == -1 || (bak >= 0 && bak != now && bak != now - 1)) {
            if (++res.torn <= 10) std::fprintf(stderr, "%s: kill %d left a torn file (main %d, backup %d)\n", what, t, now, bak);
        } else if (now < last) {
            if (++res.stale <= 10) std::fprintf(stderr, "%s: kill %d went back from write %d to %d\n", what, t, last, now);
        }
        for (const std::string& f : files)
            if (openToOthers(f) && ++res.shared <= 10) std::fprintf(stderr, "%s: kill %d left %s open to others\n", what, t, f.c_str());
        if (now == last) ++res.unchanged;
        if (now >= 0) last = now;
        const int temps = countTemporaries(dir);
        res.tempsLeft += temps > 0;
        Files::sweepTemporaries(dir);
        res.tempsAfterSweep += countTemporaries(dir);
    }
    std::printf("%s: %d kills, %d torn, %d older than before, %d with the old content, %d with a newer one; "
                "%d left temporaries, %d of them still there after the start-up sweep; %d left a file open to others\n",
                what, res.kills, res.torn, res.stale, res.unchanged, res.kills - res.unchanged - res.torn,
                res.tempsLeft, res.tempsAfterSweep, res.shared);
    return res;
}

}  // namespace

int main(int argc, char** argv) {
    int trials = 1000;
    unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::string base;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--trials") trials = std::atoi(argv[i + 1]);
        else if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (a == "--dir") base = argv[i + 1];
    }
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && *tmp ? tmp : "/tmp";
    }
    std::string pattern = base + "/skyrain-kill-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string dir = pattern;
    std::printf("kill trials: %d per file, seed %u, in %s\n", trials, seed, dir.c_str());
    std::fflush(stdout);
    std::mt19937 rng(seed);

    const std::string record = dir + "/fileData.json";
    linkToSharedFile(record, ProgressRecord::toJson(recordNumber(0)));
    const Result r = trial(
        "progress record", dir, trials, rng, [&](int n) { ProgressRecord::save(record, recordNumber(n)); },
        [&] { return recordWriteNumber(record); },
        [&] { return Files::exists(ProgressRecord::backupPath(record)) ? recordWriteNumber(ProgressRecord::backupPath(record)) : -2; },
        {record, ProgressRecord::backupPath(record)});

    Files::setDataDir(dir);
    sr::Prefs::reload();
    const std::string prefs = dir + "/prefs.json";
    linkToSharedFile(prefs, "{}");
    const Result p = trial(
        "preferences", dir, trials, rng,
        [&](int n) {
            sr::Prefs::setInt("Counter", n);
            sr::Prefs::setInt("Check", n * 7);
            sr::Prefs::setFloat("Music", static_cast<float>(n % 100) / 100.0f);
            sr::Prefs::flush(/*force=*/true);
        },
        [&] { return prefsWriteNumber(prefs); }, [] { return -2; }, {prefs});

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    const bool ok = r.torn + r.stale + r.tempsAfterSweep + r.shared + p.torn + p.stale + p.tempsAfterSweep + p.shared == 0;
    std::printf("%s: %d torn files in %d kills\n", ok ? "PASS" : "FAIL", r.torn + p.torn, r.kills + p.kills);
    return ok ? 0 : 1;
}
