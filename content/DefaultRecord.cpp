#include "content/DefaultRecord.h"

#include <array>

#include "progress/ProgressStore.h"

namespace sr::content {

namespace {

// coefficients per kind: gain per level, value at level 0, price of the first level, price step.
using Kind = std::array<int, 4>;

struct Aircraft {
    int price;
    std::array<Kind, ProgressRecord::kUpgradeKinds> kinds;  // speed, handling, altitude, health, blast, fuel, bombs
};

// Tuning notes.
// - Speed barely matters in the air: the aircraft flies at (speed + 600) x 0.02 units per
//   second, so 50 gives 13 u/s and every 10 points add only 0.2 u/s; its second use is the
//   homing missile, which flies at aircraft 0's speed stat + 1300, so the first aircraft's
//   speed upgrades also make missiles a little faster.
// - Handling is the full-stick pitch/bank in degrees and turns 0.05 x handling degrees per
//   frame: 16 gives 48 degrees a second at 60 frames, a full circle in 7.5 s. A first battle
//   is mostly coming round onto vehicles that chase the aircraft: at 12 (a circle in 10 s)
//   came in under the slower turn, and the run had to be flown again. The later aircraft
//   keep their own handling: they are bought for the middle levels, which turned easy with
//   a third more turn on every airframe.
// - Altitude is the start height; the ceiling is twice it. Trees and buildings stay well below.
// - A level-5 attack battle has 4 buildings and up to 15 vehicles, paying twice (buildings)
//   or 1.6 times (vehicles) their starting health: about 1,500 to 3,000 when won. The first
//   aircraft's first levels cost 500 to 800, so a won battle buys two or three upgrades;
//   each level costs a whole first price more than the one before, so that the tenth is
//   a saving of several battles and the money goes as far later as early.
// - Later aircraft start stronger in their own direction and cost about two to eight won
//   battles each. Each starts about where the one before it stands half upgraded (armour,
//   blast, fuel, bay), so that buying it with the money at hand is a step up, not down to a
//   bare airframe that a well-kept older one outflies. Their levels grow dearer twice as
//   fast as the first aircraft's (each costs two first prices more than the one before):
//   a campaign pours a few battles' money into the airframe it flies through the middle
//   levels, and at the first aircraft's pace that bought them out of any fight. The jet
//   starts lighter on armour (150) than the twin stands half upgraded.
constexpr std::array<Aircraft, 4> kAircraft{{
    // plane_light: the all-rounder the player starts with.
    {0,
     {{{10, 50, 500, 500},
       {1, 16, 600, 600},
       {5, 110, 500, 500},
       {10, 100, 700, 700},
       {1, 8, 800, 800},
       {10, 100, 500, 500},
       {2, 20, 600, 600}}}},
    // plane_twin: tougher, longer-legged, a bigger bay.
    {9000,
     {{{10, 60, 700, 1400},
       {1, 12, 700, 1400},
       {5, 120, 600, 1200},
       {15, 140, 800, 1600},
       {1, 7, 900, 1800},
       {10, 130, 600, 1200},
       {2, 26, 700, 1400}}}},
    // plane_jet: fast and nimble, lighter on armour than its bombs.
    {21000,
     {{{15, 90, 900, 1800},
       {2, 16, 900, 1800},
       {6, 130, 800, 1600},
       {15, 150, 900, 1800},
       {1, 9, 1000, 2000},
       {10, 160, 700, 1400},
       {2, 28, 800, 1600}}}},
    // plane_heavy: slow and heavily armed.
    {39000,
     {{{10, 50, 1100, 2200},
       {1, 15, 1100, 2200},
       {5, 120, 1000, 2000},
       {20, 260, 1200, 2400},
       {2, 12, 1300, 2600},
       {15, 200, 1000, 2000},
       {3, 40, 1200, 2400}}}},
}};

// Bar scales: about the best level-10 value of each kind on the stand.
constexpr std::array<int, ProgressRecord::kUpgradeKinds> kMaxValues{250, 40, 200, 460, 32, 350, 70};

}  // namespace

ProgressData defaultRecord() {
    ProgressData r;
    for (const Aircraft& a : kAircraft) {
        AircraftData plane;
        plane.price = a.price;
        for (const Kind& k : a.kinds) plane.upgrades.push_back(UpgradeData{{k[0], k[1], k[2], k[3]}, 0});
        r.aircraft.push_back(std::move(plane));
    }
    r.maxValues.assign(kMaxValues.begin(), kMaxValues.end());
    r.TotalMoney = 0;
    r.totalPlanesUnlocked = 0;
    r.SelectedPlane = 0;
    return r;
}

void registerGameContent() { ProgressStore::setDefaultRecord(defaultRecord()); }

}  // namespace sr::content
