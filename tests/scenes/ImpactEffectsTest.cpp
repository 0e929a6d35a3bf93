/*
 * Checks how blastLook turns one BattleState::Spectacle into the counts, sizes, hit stop and kick
 * of a BlastLook. A helper fills in the spectacle, and the test changes one input at a time, first
 * the size, then the kind, the enemy flag and the cause, so that each difference in the look can
 * be laid to that input.
 */
#include <gtest/gtest.h>

#include "scenes/ImpactEffects.h"

using namespace sr;
using Kind = BattleState::Spectacle::Kind;

namespace {

BattleState::Spectacle blast(Kind kind, float size, bool enemy = true, const char* cause = "") {
    BattleState::Spectacle s;
    s.kind = kind;
    s.size = size;
    s.enemy = enemy;
    s.cause = cause;
    return s;
}

// A blast is sized to what blew up, within bounds that keep the picture cheap; only a kill of
// an enemy stops the action; the crash into the water throws water.
TEST(ImpactEffectsTest, BlastsAreSizedToWhatBlewUp) {
    // The size of 1000 is there to run into the upper bounds, while 4 and 30 show growth. Counts
    // may tie between those two, so they use GE; the fire size must really grow.
    for (Kind kind : {Kind::BuildingDestroyed, Kind::VehicleDestroyed, Kind::AircraftDowned, Kind::BombBurst}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const scenes::BlastLook small = scenes::blastLook(blast(kind, 4.0f));
        const scenes::BlastLook big = scenes::blastLook(blast(kind, 30.0f));
        const scenes::BlastLook huge = scenes::blastLook(blast(kind, 1000.0f));
        EXPECT_GT(big.fireSize, small.fireSize);
        EXPECT_GE(big.fire, small.fire);
        EXPECT_GE(big.debris, small.debris);
        EXPECT_LE(huge.fire, 64) << "bounded";
        EXPECT_LE(huge.fireSize, 16.0f);
        EXPECT_GT(small.fire, 0);
        EXPECT_GT(small.seconds, 0.7f) << "outlives its fire";
    }
    const auto building = scenes::blastLook(blast(Kind::BuildingDestroyed, 20.0f));
    const auto bomb = scenes::blastLook(blast(Kind::BombBurst, 20.0f));
    EXPECT_GT(building.debris, 0);
    EXPECT_GT(building.smoke, 0);
    EXPECT_EQ(bomb.debris, 0) << "a bomb's burst is fire only: bombs fall five a second";
    EXPECT_EQ(bomb.hitStop, 0.0f);
    EXPECT_GT(building.hitStop, 0.0f);
    EXPECT_GT(building.kick, 0.0f);
    EXPECT_EQ(scenes::blastLook(blast(Kind::BuildingDestroyed, 20.0f, false)).hitStop, 0.0f) << "no pause for a friendly lost";

    // Same kind, size and side in both; the cause string alone decides whether water is thrown.
    const auto water = scenes::blastLook(blast(Kind::PlayerLost, 8.0f, false, "water"));
    const auto ground = scenes::blastLook(blast(Kind::PlayerLost, 8.0f, false, "terrain"));
    EXPECT_GT(water.splash, 0);
    EXPECT_EQ(ground.splash, 0);
    EXPECT_GT(ground.kick, building.kick) << "the crash shakes hardest";
    EXPECT_EQ(ground.hitStop, 0.0f);
}

}  // namespace
