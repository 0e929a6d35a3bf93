/*
 * Packs the battle's global state into byte strings and restores it, so that a replay can start
 * from what the battle started from. connectReplays registers each save and load pair under a name
 * with replay::GameState, and gives the player a sink that carries out recorded command words.
 * During play, giveCommand and visitWorkshop note a word in the recorder and then act on it, while
 * the sink acts without noting. Each load must read exactly the fields its save wrote, in the same
 * order and width.
 */
#include "scenes/BattleReplay.h"

#include "aircraft/PlaneController.h"
#include "battle/BattleState.h"
#include "battle/BattleStats.h"
#include "menu/BackgroundMusic.h"
#include "mission/BattleManager.h"
#include "mission/MissionPopulation.h"
#include "replay/Bytes.h"
#include "replay/GameState.h"
#include "replay/Player.h"
#include "replay/Recorder.h"
#include "replay/Viewer.h"
#include "scenes/Autopilot.h"
#include "scenes/AutopilotWorkshop.h"
#include "stats/PlayerStats.h"
#include "terrain/ChunkGrid.h"
#include "terrain/SimplexField.h"
#include "tutorial/TutorialManager.h"

namespace sr::scenes {

namespace {

using replay::ByteReader;
using replay::ByteWriter;

// Upper limit passed for each text read back, apart from the records, which use StatsBook's own
// file limit.
constexpr std::size_t kMostText = 4096;
// The autopilot's workshop visit among the commands of a replay: no command word of the
// manager's, so the two cannot be taken for each other.
constexpr const char* kWorkshopVisit = "WorkshopVisit";
// 1,048,576 battles, the limit given when the list's length is read back.
constexpr std::size_t kMostBattles = 1u << 20;

// Zigzag coding keeps small values of either sign short: 0, -1, 1, -2 become 0, 1, 2, 3.
void putInt(ByteWriter& w, int v) { w.zigzag(v); }
// A value outside the int range, such as 3000000000, marks the reader as failed, but a number is
// still returned. Callers therefore have to check failed() before using anything they read.
int getInt(ByteReader& r) {
    const std::int64_t v = r.zigzag();
    if (v < INT32_MIN || v > INT32_MAX) r.fail();
    return static_cast<int>(v);
}

// The battle's class-level state: play mode, power-up, item stocks, money, retries, the
// start message, the aircraft's health, and the few values the terrain and the tutorial keep.
std::string saveBattle() {
    // The order of these writes is the format: a field added, moved or widened here needs the same
    // change in loadBattle.
    ByteWriter w;
    putInt(w, BattleState::CurrentPlayMode);
    putInt(w, BattleState::currentPowerUp);
    putInt(w, BattleState::nuclearBombs);
    putInt(w, BattleState::splitBombs);
    putInt(w, BattleState::flareSalvos);
    putInt(w, BattleState::repairKits);
    putInt(w, BattleState::Money);
    putInt(w, BattleManager::retries);
    w.bytes(BattleManager::startingText);
    w.u8(BattleManager::AlreadyRevived ? 1 : 0);
    w.f32(PlaneController::Health);
    w.f32(MissionPopulation::waterLevelHeight);
    w.f32(ChunkGrid::frequency);
    putInt(w, TutorialManager::PlayersProgressInTutorial);
    return w.take();
}

void loadBattle(std::string_view bytes) {
    ByteReader r(bytes);
    // Declarators in one statement are initialised from left to right, so these reads follow the
    // order of the writes. As arguments of a single call they would have no fixed order.
    const int mode = getInt(r), powerUp = getInt(r), nuclear = getInt(r), split = getInt(r), flares = getInt(r),
              repairs = getInt(r), money = getInt(r), retries = getInt(r);
    std::string text = r.bytes(kMostText);
    const bool revived = r.u8() != 0;
    const float health = r.f32(), water = r.f32(), frequency = r.f32();
    const int tutorial = getInt(r);
    if (r.failed()) return;  // another build's bytes: leave the state as it is
    // Assignment starts only after every read has succeeded, so the state is replaced as a whole
    // or not at all.
    BattleState::CurrentPlayMode = mode;
    BattleState::currentPowerUp = powerUp;
    BattleState::nuclearBombs = nuclear;
    BattleState::splitBombs = split;
    BattleState::flareSalvos = flares;
    BattleState::repairKits = repairs;
    BattleState::Money = money;
    BattleManager::retries = retries;
    BattleManager::startingText = std::move(text);
    BattleManager::AlreadyRevived = revived;
    PlaneController::Health = health;
    MissionPopulation::waterLevelHeight = water;
    ChunkGrid::frequency = frequency;
    TutorialManager::PlayersProgressInTutorial = tutorial;
}

// The run's counters and list of battles: the report of a replay is the report of its run.
std::string saveReport() {
    ByteWriter w;
    // loadReport takes these eight back by position, as counts[0] to counts[7], so both lists must
    // keep the same order.
    for (int v : {BattleStats::targetsDestroyed, BattleStats::bombsDropped, BattleStats::cratersDug,
                  BattleStats::moneyEarned, BattleStats::missilesLaunched, BattleStats::missilesDodged,
                  BattleStats::flaresUsed, BattleStats::flaresOffered})
        putInt(w, v);
    w.f32(BattleStats::healthLost);
    w.bytes(BattleStats::causeOfLoss);
    putInt(w, BattleStats::bombsOnTarget);
    putInt(w, BattleStats::bestLevelBefore);
    // The length goes ahead of the entries, since the reader has no other mark for where the list
    // ends.
    w.varint(BattleStats::battles.size());
    for (const BattleStats::Battle& b : BattleStats::battles) {
        putInt(w, b.level);
        putInt(w, b.kind);
        w.bytes(b.outcome);
        w.f64(b.gameSeconds);
        putInt(w, b.moneyChange);
        w.bytes(b.cause);
        w.f32(b.healthLost);
        putInt(w, b.missilesLaunched);
        putInt(w, b.missilesDodged);
        putInt(w, b.flaresUsed);
        putInt(w, b.flaresOffered);
    }
    return w.take();
}

void loadReport(std::string_view bytes) {
    ByteReader r(bytes);
    int counts[8];
    for (int& c : counts) c = getInt(r);
    const float lost = r.f32();
    std::string cause = r.bytes(kMostText);
    const int onTarget = getInt(r), bestBefore = getInt(r);
    const std::uint64_t n = r.count(kMostBattles);
    std::vector<BattleStats::Battle> battles;
    // Testing failed() on each pass ends the loop at the first bad read, so a large count over
    // short data doesn't fill the list with empty battles.
    for (std::uint64_t i = 0; i < n && !r.failed(); ++i) {
        BattleStats::Battle b;
        b.level = getInt(r);
        b.kind = getInt(r);
        b.outcome = r.bytes(kMostText);
        b.gameSeconds = r.f64();
        b.moneyChange = getInt(r);
        b.cause = r.bytes(kMostText);
        b.healthLost = r.f32();
        b.missilesLaunched = getInt(r);
        b.missilesDodged = getInt(r);
        b.flaresUsed = getInt(r);
        b.flaresOffered = getInt(r);
        battles.push_back(std::move(b));
    }
    // A battle cut off halfway may already be in the local list; returning here drops it along
    // with everything else that was read.
    if (r.failed()) return;
    BattleStats::targetsDestroyed = counts[0];
    BattleStats::bombsDropped = counts[1];
    BattleStats::cratersDug = counts[2];
    BattleStats::moneyEarned = counts[3];
    BattleStats::missilesLaunched = counts[4];
    BattleStats::missilesDodged = counts[5];
    BattleStats::flaresUsed = counts[6];
    BattleStats::flaresOffered = counts[7];
    BattleStats::healthLost = lost;
    BattleStats::causeOfLoss = std::move(cause);
    BattleStats::bombsOnTarget = onTarget;
    BattleStats::bestLevelBefore = bestBefore;
    BattleStats::battles = std::move(battles);
}

std::string saveNoise() {
    const SimplexField::State s = SimplexField::state();
    ByteWriter w;
    putInt(w, s.seed);
    putInt(w, s.octaves);
    w.f32(s.falloff);
    // The flag tells the loader whether table bytes follow. Each entry is stored as one byte, so
    // only values from 0 to 255 come back unchanged.
    w.u8(s.hasTable ? 1 : 0);
    if (s.hasTable)
        for (int v : s.table) w.u8(static_cast<std::uint8_t>(v));
    return w.take();
}

void loadNoise(std::string_view bytes) {
    ByteReader r(bytes);
    SimplexField::State s;
    s.seed = getInt(r);
    s.octaves = getInt(r);
    s.falloff = r.f32();
    s.hasTable = r.u8() != 0;
    if (s.hasTable)
        for (int& v : s.table) v = r.u8();
    // The noise state is set in one go, and a failed read leaves the present one in use.
    if (!r.failed()) SimplexField::setState(s);
}

// The player's records: the end panels show the best so far, and a replay's must show what
// the battle's did.
std::string saveRecords() {
    // Besides the statistics, the book's dirty flag and saved text are kept, so restoring brings
    // back the whole StatsBook state and not just the figures.
    const StatsBook::State s = StatsBook::state();
    ByteWriter w;
    w.bytes(s.stats.toJson());
    w.u8(s.dirty ? 1 : 0);
    w.bytes(s.saved);
    return w.take();
}

void loadRecords(std::string_view bytes) {
    ByteReader r(bytes);
    const std::string json = r.bytes(StatsBook::kMaxFileBytes);
    StatsBook::State s;
    s.dirty = r.u8() != 0;
    s.saved = r.bytes(StatsBook::kMaxFileBytes);
    // The JSON is parsed only if the bytes were read in full, and the book is replaced only if the
    // parsing succeeds too.
    if (!r.failed() && PlayerStats::fromJson(json, s.stats)) StatsBook::setState(s);
}

// Handles and callbacks of the battle that is interrupted by a replay watched beside it.
std::function<void()> holdHandles() {
    // The captures copy the handles at the moment holdHandles is called; running the returned
    // function later puts those copies back.
    return [current = BattleState::current, instance = BattleManager::instance,
            replacement = BattleState::replacement, offering = MissionPopulation::offering(),
            music = BackgroundMusic::survivor()] {
        BattleState::current = current;
        BattleManager::instance = instance;
        BattleState::replacement = replacement;
        MissionPopulation::setOffering(offering);
        BackgroundMusic::setSurvivor(music);
    };
}

}  // namespace

void connectReplays() {
    // Only the battle entry supplies a hold function; the others pass nullptr, as they have only
    // values to save and load.
    replay::GameState::add({"battle", saveBattle, loadBattle, holdHandles});
    // Who flew it, for the report: the replay flies without the autopilot, in its place.
    replay::GameState::add({"autopilot", [] { return std::string(Autopilot::personaName(Autopilot::persona)); },
                            [](std::string_view b) { Autopilot::personaFromName(b, Autopilot::persona); }, nullptr});
    replay::GameState::add({"report", saveReport, loadReport, nullptr});
    replay::GameState::add({"noise", saveNoise, loadNoise, nullptr});
    replay::GameState::add({"records", saveRecords, loadRecords, nullptr});
    // Calls the workshop and the manager directly, not through visitWorkshop or giveCommand, so
    // playback doesn't note its own commands. With no manager present, the word is dropped.
    replay::Player::setCommandSink([](World&, const std::string& word) {
        if (word == kWorkshopVisit) return AutopilotWorkshop::visit();
        if (BattleManager* gm = BattleManager::instance.get()) gm->runCommand(word);
    });
}

int battlesSoFar() { return static_cast<int>(BattleStats::battles.size()); }

// An index outside 0 to battlesSoFar() - 1 gives a default Chapter. The negative test comes first,
// before the cast to an unsigned type.
replay::Chapter describeBattle(int index) {
    replay::Chapter c;
    if (index < 0 || static_cast<std::size_t>(index) >= BattleStats::battles.size()) return c;
    const BattleStats::Battle& b = BattleStats::battles[static_cast<std::size_t>(index)];
    c.level = b.level;
    c.kind = b.kind;
    c.outcome = b.outcome;
    return c;
}

// Returns false, requesting nothing, unless the world has a recorder that is recording. With
// chapters starting at frames 0, 900 and 2400, viewing starts from 2400.
bool watchReplay(World& world) {
    const replay::Recorder* r = replay::Recorder::of(world);
    if (!r || !r->recording()) return false;
    auto replay = std::make_shared<const replay::Replay>(r->snapshot());
    // From the start of the battle just played: the ones before it are played unseen.
    const std::uint32_t from = replay->chapters.empty() ? 0 : replay->chapters.back().frame;
    // The starting frame had to be read before this line, because the move leaves replay empty.
    replay::Viewer::request({std::move(replay), from});
    return true;
}

// The visit takes place even without a recorder; it is then just not noted.
void visitWorkshop(World& world) {
    if (replay::Recorder* r = replay::Recorder::of(world)) r->noteCommand(kWorkshopVisit);
    AutopilotWorkshop::visit();
}

// Without a manager the word is neither noted nor run, so the recording holds no command that had
// nothing to act on.
void giveCommand(World& world, const std::string& word) {
    BattleManager* gm = BattleManager::instance.get();
    if (!gm) return;
    if (replay::Recorder* r = replay::Recorder::of(world)) r->noteCommand(word);
    gm->runCommand(word);
}

}  // namespace sr::scenes
