// Costs of the progress record and the preferences store on their hot paths: every standard
// bomb and homing missile asks for the record (a file status when it is unchanged, a read and
// a parse when it is not), and settings are read per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Files.h"
#include "core/Prefs.h"
#include "progress/ProgressRecord.h"
#include "progress/ProgressStore.h"

namespace {

// Points Files and Prefs at a throw-away directory for one benchmark run.
class BenchDataDir {
public:
    BenchDataDir() {
        // mkdtemp replaces the six X's in place, so the pattern is copied into a writable buffer
        // that ends in a null byte.
        std::string pattern = "/tmp/skyrain-bench-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
        path_ = buf.data();
        sr::Files::setDataDir(path_);
        // The reload comes after the switch of directory, so that settings held from an earlier
        // benchmark are not carried into this one.
        sr::Prefs::reload();
    }
    ~BenchDataDir() {
        sr::Prefs::reload();
        sr::Files::setDataDir("");
        // The error_code overload reports a failed removal through ec instead of throwing, which
        // would end the process if it left a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::string path_;
};

// What a player a few hours in has: four aircraft, levels bought here and there.
ProgressData realisticRecord() {
    ProgressData r;
    for (int i = 0; i < 4; ++i) {
        AircraftData plane;
        plane.price = i * 2500;
        for (int k = 0; k < ProgressRecord::kUpgradeKinds; ++k)
            plane.upgrades.push_back({{3 + k, 60 + 20 * k + 15 * i, 100 + 25 * k, 40 + 10 * i}, (i * 3 + k) % 11});
        r.aircraft.push_back(plane);
    }
    r.maxValues = {100, 40, 250, 300, 15, 300, 30};
    r.TotalMoney = 12840;
    r.totalPlanesUnlocked = 2;
    r.SelectedPlane = 1;
    return r;
}

} // namespace

// Arg 0: the file unchanged since the last read (a bomb's or a missile's case); arg 1: the
// file read and parsed each time (the first read of a battle, a read after a save).
static void BM_RecordRead(benchmark::State& state) {
    BenchDataDir dir;
    const ProgressData record = realisticRecord();
    const ProgressData previousDefault = ProgressStore::defaultRecord();
    ProgressStore::setDefaultRecord(record);
    ProgressStore::write(record);
    const bool parse = state.range(0) != 0;
    for (auto _ : state) {
        ProgressData r = parse ? ProgressRecord::load(ProgressStore::recordPath(), ProgressStore::defaultRecord())
                               : ProgressStore::read();
        benchmark::DoNotOptimize(r.TotalMoney);
    }
    ProgressStore::setDefaultRecord(previousDefault);
    state.counters["bytes"] = static_cast<double>(ProgressRecord::toJson(record).size());
}
BENCHMARK(BM_RecordRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_RecordParseOnly(benchmark::State& state) {
    // The text is built once, outside the timed loop, so the figure holds parsing alone and no
    // file access; hence no BenchDataDir either.
    const std::string text = ProgressRecord::toJson(realisticRecord());
    for (auto _ : state) {
        auto r = ProgressRecord::parse(text);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RecordParseOnly)->Unit(benchmark::kMicrosecond);

static void BM_RecordSerialise(benchmark::State& state) {
    const ProgressData record = realisticRecord();
    for (auto _ : state) {
        std::string s = ProgressRecord::toJson(record);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_RecordSerialise)->Unit(benchmark::kMicrosecond);

// Includes the backup copy and the fsyncs: the price of one workshop action's write.
static void BM_RecordWrite(benchmark::State& state) {
    BenchDataDir dir;
    ProgressData record = realisticRecord();
    ProgressStore::write(record);
    for (auto _ : state) {
        ++record.TotalMoney;
        ProgressStore::write(record);
    }
}
BENCHMARK(BM_RecordWrite)->Unit(benchmark::kMicrosecond);

static void BM_PrefsGetInt(benchmark::State& state) {
    // Must be constructed before the first setInt, so that the settings below land in the
    // throw-away directory.
    BenchDataDir dir;
    sr::Prefs::setInt("Level", 7);
    sr::Prefs::setInt("Playmode", 1);
    sr::Prefs::setFloat("RenderDistance", 850.0f);
    int sum = 0;
    for (auto _ : state) {
        sum += sr::Prefs::getInt("Level", 0);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PrefsGetInt);

static void BM_PrefsGetFloat(benchmark::State& state) {
    BenchDataDir dir;
    sr::Prefs::setInt("Level", 7);
    sr::Prefs::setFloat("Senstivity", 1.25f);
    sr::Prefs::setFloat("RenderDistance", 850.0f);
    float sum = 0.0f;
    for (auto _ : state) {
        // The key was stored above, so the lookup yields 850 and not the fallback of 650.
        sum += sr::Prefs::getFloat("RenderDistance", 650.0f);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PrefsGetFloat);

static void BM_PrefsFlushUnchanged(benchmark::State& state) {
    BenchDataDir dir;
    sr::Prefs::setInt("Level", 7);
    // Writes out the new setting before timing starts; nothing is set inside the loop, so each
    // timed flush has no change to save.
    sr::Prefs::flush();
    for (auto _ : state) benchmark::DoNotOptimize(sr::Prefs::flush());
}
BENCHMARK(BM_PrefsFlushUnchanged);
