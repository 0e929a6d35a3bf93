#pragma once
// The usual fixtures of battle tests. BattleStateFixture: a fresh data directory, the battle's
// shared state reset before and after each test and the game content registered before it.
// BattleFixture adds a world stepped in whole frames. (A fixture that keeps templates its
// world's copies use declares its own world after them instead.)
#include <gtest/gtest.h>

#include "content/DefaultRecord.h"
#include "mission/BattleTestScene.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"

namespace sr::test {

class BattleStateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetBattleState();
        content::registerGameContent();
    }
    void TearDown() override { resetBattleState(); }

    TempDataDir dir;
};

class BattleFixture : public BattleStateFixture {
protected:
    TestWorld tw;
    World& w = tw.world;
};

}  // namespace sr::test
