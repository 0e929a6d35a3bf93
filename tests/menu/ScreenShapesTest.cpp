// Every screen fits every shape: the UI scales by the tighter of width and height (times the
// player's UI scale), and the battle HUD and the start menu keep their parts on screen and
// apart at 4:3, 16:9, 21:9 and in portrait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/DefaultRecord.h"
#include "core/Prefs.h"
#include "core/UI.h"
#include "menu/StartMenuWorkshop.h"
#include "scenes/BattleHud.h"
#include "scenes/StartMenuScene.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"

using namespace sr;

namespace {

struct Shape {
    int w, h;
};
const Shape kShapes[] = {{1280, 720}, {1024, 768}, {800, 600}, {2560, 1080}, {3440, 1440}, {720, 1280}, {1080, 2400}};

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
bool onScreen(const Rect& r, const Shape& s) {
    return r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= s.w + 0.5f && r.y + r.h <= s.h + 0.5f;
}

Rect rectOf(World& w, const std::string& name, const Shape& s) {
    GameObject* go = w.find(name);
    EXPECT_NE(go, nullptr) << name;
    return go ? go->getComponent<UIRect>()->screenRect(s.w, s.h) : Rect{};
}

// Each listed part is on screen and overlaps none of the others.
void expectApart(World& w, const std::vector<std::string>& names, const Shape& s) {
    std::vector<Rect> rects;
    for (const std::string& n : names) rects.push_back(rectOf(w, n, s));
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_TRUE(onScreen(rects[i], s)) << names[i] << " at " << s.w << "x" << s.h;
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            EXPECT_FALSE(overlap(rects[i], rects[j])) << names[i] << " and " << names[j] << " at " << s.w << "x" << s.h;
    }
}

TEST(ScreenShapes, ScaleByTheTighterSideTimesTheUserScale) {
    struct Case {
        int w, h;
        float user, want;
    } cases[] = {{1280, 720, 1, 1},        {2560, 1440, 1, 2},    {1024, 768, 1, 0.8f},  {2560, 1080, 1, 1.5f},
                 {720, 1280, 1, 0.5625f},  {720, 1280, 1.5f, 0.84375f}, {1024, 768, 1.25f, 1.0f},
                 {1280, 720, 0.75f, 0.75f},
                 // above 1 only into spare height: a wide screen has none
                 {1280, 720, 1.25f, 1.0f}, {2560, 1080, 1.25f, 1.5f}, {1280, 720, 9, 1},
                 {0, 720, 1, 1}};
    for (const Case& c : cases) {
        UIRect::setUserScale(c.user);
        EXPECT_FLOAT_EQ(UIRect::scaleFor(c.w, c.h), c.want) << c.w << "x" << c.h << " user " << c.user;
    }
    UIRect::setUserScale(1.0f);
}

TEST(ScreenShapes, BattleHudPartsStayOnScreenAndApart) {
    test::TempDataDir dir;
    World world;
    scenes::buildHud(world);
    const std::vector<std::string> parts{
        "HealthIndicator",  "HealthIndicator Label", "FuelIndiicator", "FuelIndiicator Label", "bomb0Indicator",
        "bomb0Indicator Label", "EnemyIndicator",    "LevelIndicator", "MoneyIndicator",       "Pause",
        "CustomizableText", "someLuckyButtons fixPlane", "B0"};
    for (float user : {0.75f, 1.0f, 1.25f}) {
        SCOPED_TRACE(user);
        UIRect::setUserScale(user);
        for (const Shape& s : kShapes) expectApart(world, parts, s);
    }
    UIRect::setUserScale(1.0f);
}

TEST(ScreenShapes, StartMenuPartsStayOnScreenAndApart) {
    test::TempDataDir dir;
    content::registerGameContent();
    Prefs::setInt("TutorialOffered", 1);
    test::TestWorld tw;
    tw.world.registerScene(0, [](World& w) { scenes::buildStartMenuScene(w); });
    tw.world.loadSceneNow(0);
    tw.frames(1);
    const std::vector<std::string> front{"Title", "MoneyBox", "Menu Play", "Menu Upgrade", "Menu Quit",
                                         "Browse Up", "Browse Down", "ChooseThePlane", "planeName"};
    for (const Shape& s : kShapes) expectApart(tw.world, front, s);
    // A large UI scale leaves the menu as designed, so it still fits; a small one shrinks it.
    UIRect::setUserScale(1.25f);
    for (const Shape& s : kShapes) expectApart(tw.world, front, s);
    EXPECT_FLOAT_EQ(rectOf(tw.world, "Menu Play", {1280, 720}).w, 300.0f);
    UIRect::setUserScale(0.75f);
    EXPECT_FLOAT_EQ(rectOf(tw.world, "Menu Play", {1280, 720}).w, 225.0f);
    UIRect::setUserScale(1.0f);
    // The upgrade view, once open, leaves the browser and the buttons clear.
    tw.world.find("StartMenu")->getComponent<StartMenuWorkshop>()->StartMenuButton("Upgrade");
    tw.seconds(0.5);
    for (const Shape& s : kShapes)
        expectApart(tw.world, {"UpgradeView", "Menu Play", "Browse Down", "ChooseThePlane", "MoneyBox"}, s);
    // The settings panel fits whole.
    tw.world.find("StartMenu")->getComponent<StartMenuWorkshop>()->StartMenuButton("Settings");
    for (const Shape& s : kShapes) EXPECT_TRUE(onScreen(rectOf(tw.world, "settingsUi Box", s), s)) << s.w << "x" << s.h;
}

}  // namespace
