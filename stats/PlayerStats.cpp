/*
 * Counts what happens in battles and keeps the totals in one in-memory book that is read from disk
 * on first use. A noted event goes through loaded(), which fills the book once from the file or
 * its backup, then into PlayerStats::note, and marks the book dirty. save() turns a dirty book
 * into JSON and remembers the written text, which later serves as the backup if linking the old
 * file fails. Reading and writing share one key table, eachField. The book is a plain static with
 * no locking, so its callers must not overlap.
 */
#include "stats/PlayerStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/Files.h"

namespace sr {

double PlayerStats::accuracy() const {
    if (bombsDropped <= 0) return 0.0;
    // Both counts become doubles first, so 3 of 4 gives 0.75 and not an integer 0. The clamp holds
    // the result at 1 when a loaded file claims more hits than drops.
    return std::clamp(static_cast<double>(bombsOnTarget) / static_cast<double>(bombsDropped), 0.0, 1.0);
}

// Count events add exactly one whatever `amount` says; only the money, flight time and defend
// events read it, and only BattleStarted reads `level` and `kind`.
void PlayerStats::note(Event e, double amount, int level, int kind) {
    const bool defend = kind == 0;
    auto bump = [](auto& v, auto by) {
        using V = std::remove_reference_t<decltype(v)>;
        // A counter stops at its top rather than wrap round to a negative figure.
        if constexpr (std::is_integral_v<V>)
            v = by > 0 && v > std::numeric_limits<V>::max() - by ? std::numeric_limits<V>::max() : static_cast<V>(v + by);
        else
            v += by;
    };
    // NaN, infinite and negative amounts become 0, so one bad figure cannot spoil a running sum or
    // lower a record.
    const double a = std::isfinite(amount) && amount > 0.0 ? amount : 0.0;
    switch (e) {
        case Event::BattleStarted:
            bump(battles, 1);
            // The best level rises when a battle starts, won or not.
            if (defend) bestDefendLevel = std::max(bestDefendLevel, level);
            else bestAttackLevel = std::max(bestAttackLevel, level);
            break;
        case Event::Victory: bump(wins, 1); break;
        case Event::Defeat: bump(defeats, 1); break;
        case Event::VictoryLost:
            // The victory was already counted, so it is moved over rather than added: 3 wins and 1
            // defeat become 2 and 2, with `battles` unchanged.
            if (wins > 0) --wins;
            bump(defeats, 1);
            break;
        case Event::BuildingDestroyed: bump(buildingsDestroyed, 1); break;
        case Event::VehicleDestroyed: bump(vehiclesDestroyed, 1); break;
        case Event::AircraftDestroyed: bump(aircraftDestroyed, 1); break;
        case Event::BombDropped: bump(bombsDropped, 1); break;
        case Event::BombOnTarget: bump(bombsOnTarget, 1); break;
        case Event::MissileDodged: bump(missilesDodged, 1); break;
        case Event::FlareUsed: bump(flaresUsed, 1); break;
        // Capping before llround keeps the value within long long, where the rounding is defined;
        // 2.5 is noted as 3.
        case Event::MoneyEarned: bump(moneyEarned, static_cast<long long>(std::llround(std::min(a, 1e15)))); break;
        case Event::MoneySpent: bump(moneySpent, static_cast<long long>(std::llround(std::min(a, 1e15)))); break;
        case Event::SecondsFlown: secondsFlown += a; break;
        // The amount is the battle's length so far, not a step, so the larger one is kept: 40 and
        // then 65 leave 65.
        case Event::DefendHeld: longestDefendSeconds = std::max(longestDefendSeconds, a); break;
    }
}

namespace {

using Json = nlohmann::ordered_json;

// One table for the keys: the file's form, its reading and its writing cannot drift apart.
template <class Fn>
void eachField(PlayerStats& s, Fn&& fn) {
    // These strings are the file format. A renamed key makes the figure in existing files read as
    // 0, and the order here is the order written.
    fn("battles", s.battles);
    fn("wins", s.wins);
    fn("defeats", s.defeats);
    fn("buildingsDestroyed", s.buildingsDestroyed);
    fn("vehiclesDestroyed", s.vehiclesDestroyed);
    fn("aircraftDestroyed", s.aircraftDestroyed);
    fn("bombsDropped", s.bombsDropped);
    fn("bombsOnTarget", s.bombsOnTarget);
    fn("missilesDodged", s.missilesDodged);
    fn("flaresUsed", s.flaresUsed);
    fn("moneyEarned", s.moneyEarned);
    fn("moneySpent", s.moneySpent);
    fn("bestDefendLevel", s.bestDefendLevel);
    fn("bestAttackLevel", s.bestAttackLevel);
    fn("longestDefendSeconds", s.longestDefendSeconds);
    fn("secondsFlown", s.secondsFlown);
}

}  // namespace

std::string PlayerStats::toJson() const {
    Json doc = Json::object();
    // eachField takes a non-const reference, so a const object has to hand it a copy.
    PlayerStats copy = *this;
    eachField(copy, [&](const char* key, auto& v) { doc[key] = v; });
    return doc.dump(2) + "\n";
}

bool PlayerStats::fromJson(std::string_view text, PlayerStats& out) {
    // With exceptions turned off, bad text comes back as a discarded value instead of throwing.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return false;
    // Filling a fresh object leaves `out` untouched on failure and gives 0 for each key that is
    // absent or refused.
    PlayerStats s;
    eachField(s, [&](const char* key, auto& v) {
        using V = std::remove_reference_t<decltype(v)>;
        const auto it = doc.find(key);
        if (it == doc.end() || !it->is_number()) return;
        const double d = it->get<double>();
        if (!std::isfinite(d) || d < 0.0) return;
        // Casting a double beyond the integer's range is undefined, so it is capped first: 1e12
        // battles read as the largest int, and 7.9 as 7.
        if constexpr (std::is_integral_v<V>)
            v = d >= static_cast<double>(std::numeric_limits<V>::max()) ? std::numeric_limits<V>::max()
                                                                           : static_cast<V>(d);
        else
            v = d;
    });
    out = s;
    return true;
}

namespace {

struct Book {
    bool loaded = false;
    bool dirty = false;
    PlayerStats stats;
    std::string saved;  // what the file holds, as far as this run knows
};

Book& book() {
    static Book b;
    return b;
}

std::string backupPath() { return StatsBook::path() + ".bak"; }

// The figures from the file, else from its backup; a damaged file is kept aside (never
// thrown away) and said in one line.
PlayerStats readFile() {
    const std::string path = StatsBook::path();
    Files::ReadFailure why{};
    const auto text = Files::readText(path, StatsBook::kMaxFileBytes, &why);
    PlayerStats s;
    // No file at all means a first run: empty records, no message, and the book stays clean.
    if (why == Files::ReadFailure::Missing) return s;
    if (text && PlayerStats::fromJson(*text, s)) {
        // Set only after a good read of the main file. On the paths below it stays empty, which
        // makes save() skip the backup step and leave the existing backup alone.
        book().saved = *text;
        return s;
    }
    const auto bak = Files::readText(backupPath(), StatsBook::kMaxFileBytes);
    const bool fromBackup = bak && PlayerStats::fromJson(*bak, s);
    // Only a file whose content was judged bad or too large is set aside; one that could not be
    // read stays where it is.
    const auto aside = text || why == Files::ReadFailure::TooLarge ? Files::keepAside(path, "damaged") : std::nullopt;
    std::fprintf(stderr, "skyrain: the records file %s %s%s%s; using %s\n", path.c_str(),
                 text || why == Files::ReadFailure::TooLarge ? "is damaged" : "cannot be read",
                 aside ? "; kept it as " : "", aside ? aside->c_str() : "", fromBackup ? "its backup" : "empty records");
    if (!fromBackup) s = PlayerStats{};
    // Whatever was read, the next save writes a good file again.
    book().dirty = true;
    return s;
}

Book& loaded() {
    Book& b = book();
    if (!b.loaded) {
        // Clearing must come before readFile(), which sets `saved` and `dirty` itself through
        // book(). Calling loaded() from there would recurse, as the flag is not yet set.
        b.saved.clear();
        b.dirty = false;
        b.stats = readFile();
        b.loaded = true;
    }
    return b;
}

}  // namespace

std::string StatsBook::path() { return Files::dataPath("stats.json"); }

PlayerStats& StatsBook::current() { return loaded().stats; }

void StatsBook::note(PlayerStats::Event e, double amount, int level, int kind) {
    Book& b = loaded();
    b.stats.note(e, amount, level, kind);
    b.dirty = true;
}

bool StatsBook::save() {
    // Uses book() and not loaded(), so a run that never touched the records reads and writes
    // nothing.
    Book& b = book();
    if (!b.loaded || !b.dirty) return true;
    const std::string text = b.stats.toJson();
    const std::string path = StatsBook::path();
    // The file as it stands becomes the backup (a second name of its bytes), so a write cut
    // short by a crash still leaves the figures of the battle before.
    if (!b.saved.empty() && Files::exists(path) && !Files::linkOver(path, backupPath()))
        Files::writeTextAtomic(backupPath(), b.saved);
    // On failure `dirty` stays set, so the next save tries again.
    if (!Files::writeTextAtomic(path, text)) {
        std::fprintf(stderr, "skyrain: cannot write the records file %s: %s\n", path.c_str(), Files::lastError().c_str());
        return false;
    }
    b.saved = text;
    b.dirty = false;
    return true;
}

// Changes not yet saved are dropped with the rest.
void StatsBook::reload() { book() = Book{}; }

StatsBook::State StatsBook::state() {
    const Book& b = loaded();
    return {b.stats, b.dirty, b.saved};
}

void StatsBook::setState(const State& s) {
    // Loading first sets the flag; otherwise the next use would read the file over the figures put
    // back here.
    Book& b = loaded();
    b.stats = s.stats;
    b.dirty = s.dirty;
    b.saved = s.saved;
}

}  // namespace sr
