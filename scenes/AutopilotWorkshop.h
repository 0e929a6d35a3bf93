#pragma once
// The human autopilot's visit to the workshop between battles: it spends the battle money with
// the workshop's own operations (StartMenuWorkshop::chooseAircraft and buyUpgrade) on a plain
// strategy, the next aircraft as soon as its price is in hand, otherwise the upgrade of the
// flown aircraft that helps most per coin, keeping half the money towards the next aircraft.
#include <vector>

#include "progress/ProgressRecord.h"

namespace sr::scenes {

class AutopilotWorkshop {
public:
    struct Purchase {
        enum class Kind { None, Upgrade, Aircraft };
        Kind kind = Kind::None;
        int index = -1;  ///< upgrade kind, or aircraft index
        int cost = 0;
    };

    /// How much one kind helps, weighed against the share of its value a level adds: speed,
    /// handling, altitude, armour, blast radius, fuel, bomb bay.
    static constexpr float kHelp[ProgressRecord::kUpgradeKinds] = {0.2f, 0.7f, 0.1f, 1.0f, 1.3f, 0.8f, 0.6f};

    /// The money a visit keeps towards the next aircraft: half of it while there is one to buy.
    static int savings(const ProgressData& record, const ProgressData& defaults);
    /// The strategy's next purchase for a record, keeping `keep` (the savings when negative);
    /// None when nothing fits the money.
    static Purchase next(const ProgressData& record, const ProgressData& defaults, int keep = -1);
    /// Makes the strategy's purchases until none fits; the number made.
    static int shop(ProgressData& record, const ProgressData& defaults, std::vector<Purchase>* made = nullptr);
    /// The visit: the stored record shopped with, written back, and the battle's aircraft
    /// fitted to it when anything was bought.
    static void visit();
};

}  // namespace sr::scenes
