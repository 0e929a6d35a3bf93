/*
 * Spends the battle money on aircraft and upgrades, one purchase at a time. A visit copies the
 * running battle's record, or reads the stored one when there is no battle, and loops over that
 * copy: next() proposes, the start menu's workshop carries it out, and the changed record feeds
 * the next proposal. Only a visit that bought something writes the copy back, logs its purchases
 * and refits the battle.
 */
#include "scenes/AutopilotWorkshop.h"

#include <cstdio>
#include <string>

#include "battle/BattleStats.h"
#include "core/Log.h"
#include "core/Prefs.h"
#include "menu/StartMenuWorkshop.h"
#include "mission/BattleManager.h"
#include "progress/ProgressStore.h"

namespace sr::scenes {

int AutopilotWorkshop::savings(const ProgressData& record, const ProgressData& defaults) {
    const bool more = static_cast<std::size_t>(record.totalPlanesUnlocked + 1) < defaults.aircraft.size();
    // Integer division: 1001 coins keep 500. With the last aircraft unlocked nothing is held back.
    return more ? record.TotalMoney / 2 : 0;
}

AutopilotWorkshop::Purchase AutopilotWorkshop::next(const ProgressData& record, const ProgressData& defaults, int keep) {
    Purchase p;
    if (keep < 0) keep = savings(record, defaults);
    const int nextAircraft = record.totalPlanesUnlocked + 1;
    const bool more = static_cast<std::size_t>(nextAircraft) < defaults.aircraft.size();
    if (more) {
        const auto n = static_cast<std::size_t>(nextAircraft);
        const int price = n < record.aircraft.size() ? record.aircraft[n].price : defaults.aircraft[n].price;
        // An aircraft ignores `keep`, since the savings are meant for it, and a price equal to the
        // money is enough.
        if (record.TotalMoney >= price) return {Purchase::Kind::Aircraft, nextAircraft, price};
    }
    const int spendable = record.TotalMoney - keep;
    const auto s = static_cast<std::size_t>(record.SelectedPlane);
    // A negative selection wraps to a huge index in the cast, so this check catches it too and the
    // answer is None.
    if (s >= record.aircraft.size()) return p;
    float best = 0.0f;
    const auto& upgrades = record.aircraft[s].upgrades;
    for (int k = 0; k < ProgressRecord::kUpgradeKinds && static_cast<std::size_t>(k) < upgrades.size(); ++k) {
        const UpgradeData& d = upgrades[static_cast<std::size_t>(k)];
        if (d.level >= ProgressRecord::kMaxLevel || d.coefficients.empty()) continue;
        const int cost = ProgressRecord::upgradeCost(d);
        // The workshop sells only while the money is above the price.
        if (cost <= 0 || cost >= spendable || cost >= record.TotalMoney) continue;
        const int value = ProgressRecord::statValue(d);
        const float share = static_cast<float>(d.coefficients[0]) / static_cast<float>(value > 0 ? value : 1);
        // With weight 1.3, first coefficient 10, value 100 and cost 200, the share is 0.1 and the
        // score 0.00065; weight 1.0 with the same share at cost 100 scores 0.001 and wins. On a
        // tie the lower kind stays.
        const float perCoin = kHelp[k] * share / static_cast<float>(cost);
        if (perCoin > best) {
            best = perCoin;
            p = {Purchase::Kind::Upgrade, k, cost};
        }
    }
    return p;
}

int AutopilotWorkshop::shop(ProgressData& record, const ProgressData& defaults, std::vector<Purchase>* made) {
    int count = 0;
    // What the visit keeps is decided as it begins; an aircraft bought changes it.
    int keep = savings(record, defaults);
    for (Purchase p = next(record, defaults, keep); p.kind != Purchase::Kind::None; p = next(record, defaults, keep)) {
        const bool done = p.kind == Purchase::Kind::Aircraft ? StartMenuWorkshop::chooseAircraft(record, defaults, p.index)
                                                             : StartMenuWorkshop::buyUpgrade(record, p.index);
        // A refused purchase would be proposed again from the same record, so the loop must end
        // here.
        if (!done) break;
        // With 1000 coins `keep` is 500; an aircraft for 800 leaves 200, and the old figure would
        // block every upgrade. Upgrades leave `keep` alone, or each would shrink the savings.
        if (p.kind == Purchase::Kind::Aircraft) keep = savings(record, defaults);
        ++count;
        if (made) made->push_back(p);
    }
    return count;
}

void AutopilotWorkshop::visit() {
    // The battle's copy holds what the battle paid since the record was last written.
    BattleManager* gm = BattleManager::instance.get();
    ProgressData record = gm ? gm->progress : ProgressStore::read();
    std::vector<Purchase> made;
    if (shop(record, ProgressStore::defaultRecord(), &made) == 0) return;
    ProgressStore::write(record);
    // One line a purchase, for the balance table's count of what the money bought when.
    static const char* const kinds[] = {"speed", "handling", "altitude", "armour", "blast", "fuel", "bombs"};
    // An upgrade's index picks its word, so `kinds` must stay in the order of kHelp.
    for (const Purchase& p : made)
        std::fprintf(Log::console(), "skyrain workshop: battle %zu level %d bought %s %s for %d\n", BattleStats::battles.size(),
                     Prefs::getInt("Level", 0), p.kind == Purchase::Kind::Aircraft ? "aircraft" : "upgrade",
                     p.kind == Purchase::Kind::Aircraft ? std::to_string(p.index).c_str() : kinds[p.index], p.cost);
    if (gm) gm->refitFromRecord();
}

}  // namespace sr::scenes
