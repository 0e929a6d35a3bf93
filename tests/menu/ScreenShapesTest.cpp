// Every screen fits every shape: the UI scales by the tighter of width and height (times the
// player's UI scale), and the battle HUD and the start menu keep their parts on screen and
// apart at 4:3, 16:9, 21:9 and in portrait.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/DefaultRecord.h"
#include "core/Prefs.h"
#include "core/Render.h"
#include "core/UI.h"
#include "menu/StartMenuWorkshop.h"
#include "scenes/BattleHud.h"
#include "scenes/StartMenuScene.h"
#include "scenes/TerrainContent.h"
#include "scenes/BattlePresentation.h"
#include "support/TempDataDir.h"
#include "support/TouchTargets.h"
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
    // The tall reference (720 x 1280) fills an upright screen's width; a UI scale above 1
    // would run its rows into each other, a smaller one still applies.
    const Case upright[] = {{720, 1280, 1, 1}, {1080, 2400, 1, 1.5f}, {720, 1280, 1.25f, 1}, {720, 1280, 0.75f, 0.75f},
                            {1440, 1280, 1, 1}};
    for (const Case& c : upright) {
        UIRect::setUserScale(c.user);
        EXPECT_FLOAT_EQ(UIRect::tallScaleFor(c.w, c.h), c.want) << c.w << "x" << c.h << " user " << c.user;
    }
    EXPECT_TRUE(UIRect::tallScreen(720, 1280));
    EXPECT_FALSE(UIRect::tallScreen(1280, 1280));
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

// Every shown text and button caption, in screen pixels, that is smaller than `least`.
std::vector<std::string> smallText(World& w, const Shape& s, float least) {
    std::vector<std::string> out;
    for (GameObject* go : UISystem::drawOrder(w)) {
        const UIRect* r = go->getComponent<UIRect>();
        float size = 0.0f;
        if (const auto* t = go->getComponent<UIText>(); t && !t->text.empty()) size = t->fontSize;
        else if (const auto* b = go->getComponent<UIButton>(); b && !b->label.empty()) size = b->fontSize;
        if (size > 0.0f && size * r->scale(s.w, s.h) < least) out.push_back(go->name());
    }
    return out;
}

class MenuShapes : public ::testing::Test {
protected:
    void SetUp() override {
        content::registerGameContent();
        Prefs::setInt("TutorialOffered", 1);
        tw.world.registerScene(0, [](World& w) { scenes::buildStartMenuScene(w); });
        tw.world.loadSceneNow(0);
        tw.frames(1);
    }
    void TearDown() override { UIRect::setUserScale(1.0f); }
    // The screen takes this shape, and the menu a few frames to follow it.
    void shape(const Shape& s) {
        tw.world.input().setScreenSize(s.w, s.h);
        tw.frames(2);
    }
    StartMenuWorkshop& menu() { return *tw.world.find("StartMenu")->getComponent<StartMenuWorkshop>(); }
    test::TempDataDir dir;
    test::TestWorld tw;
};

TEST_F(MenuShapes, StartMenuPartsStayOnScreenAndApart) {
    const std::vector<std::string> front{"Title", "MoneyBox", "Menu Play", "Menu Upgrade", "Menu Quit",
                                         "Browse Up", "Browse Down", "ChooseThePlane", "planeName"};
    for (const Shape& s : kShapes) {
        shape(s);
        expectApart(tw.world, front, s);
    }
    // A large UI scale leaves the menu as designed, so it still fits; a small one shrinks it.
    UIRect::setUserScale(1.25f);
    for (const Shape& s : kShapes) {
        shape(s);
        expectApart(tw.world, front, s);
    }
    shape({1280, 720});
    EXPECT_FLOAT_EQ(rectOf(tw.world, "Menu Play", {1280, 720}).w, 300.0f);
    UIRect::setUserScale(0.75f);
    EXPECT_FLOAT_EQ(rectOf(tw.world, "Menu Play", {1280, 720}).w, 225.0f);
    UIRect::setUserScale(1.0f);
    // The upgrade view, once open, leaves the browser and the money clear; held upright it
    // covers the main buttons, which step aside meanwhile.
    const ObjectRef mainButtons = tw.world.find("MainButtons");
    menu().StartMenuButton("Upgrade");
    tw.seconds(0.5);
    for (const Shape& s : kShapes) {
        shape(s);
        const bool upright = s.h > s.w;
        std::vector<std::string> parts{"UpgradeView", "Browse Down", "ChooseThePlane", "MoneyBox"};
        if (!upright) parts.push_back("Menu Play");
        expectApart(tw.world, parts, s);
        EXPECT_EQ(mainButtons->activeSelf(), !upright) << s.w << "x" << s.h;
    }
    // The settings panel fits whole.
    menu().StartMenuButton("Settings");
    for (const Shape& s : kShapes) EXPECT_TRUE(onScreen(rectOf(tw.world, "settingsUi Box", s), s)) << s.w << "x" << s.h;
}

TEST_F(MenuShapes, TheNameAndArrowsSitCentredUnderTheStand) {
    const Camera* cam = tw.world.find("Main Camera")->getComponent<Camera>();
    for (int browsed = 0; browsed < 2; ++browsed) {
        if (browsed) {
            menu().PlaneSelector("down");
            tw.seconds(4.0);  // the camera's glide to the next stand
        }
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
            shape(s);
            const Vec3 centre = tw.world.find("PlaneHolder")->transform().child(static_cast<std::size_t>(browsed))->position();
            const Vec3 v = cam->viewportPoint(centre, static_cast<float>(s.w) / static_cast<float>(s.h));
            ASSERT_GT(v.z, 0.0f);
            const float standX = (v.x + 1.0f) * 0.5f * static_cast<float>(s.w);
            const float standY = (1.0f - v.y) * 0.5f * static_cast<float>(s.h);
            const Rect name = rectOf(tw.world, "planeName", s), up = rectOf(tw.world, "Browse Up", s),
                       down = rectOf(tw.world, "Browse Down", s), status = rectOf(tw.world, "ChooseThePlane", s);
            // Within 2 % of the width of the stand's middle (it was 11 % off at 16:9, more at 21:9).
            EXPECT_NEAR(name.x + name.w * 0.5f, standX, s.w * 0.02f);
            EXPECT_NEAR(status.x + status.w * 0.5f, standX, s.w * 0.02f);
            EXPECT_NEAR((up.x + down.x + down.w) * 0.5f, standX, s.w * 0.02f);
            EXPECT_GT(name.y, standY) << "under the stand, not over it";
            // The longest name keeps clear of the arrows.
            EXPECT_GE(name.x, up.x + up.w);
            EXPECT_LE(name.x + name.w, down.x);
        }
    }
}

TEST_F(MenuShapes, UprightTheMenuReadsAtTwelvePixelsOrMore) {
    const Shape upright{720, 1280};
    shape(upright);
    EXPECT_EQ(smallText(tw.world, upright, 12.0f), std::vector<std::string>{});
    menu().StartMenuButton("Upgrade");
    tw.seconds(0.5);
    EXPECT_EQ(smallText(tw.world, upright, 12.0f), std::vector<std::string>{});
    menu().StartMenuButton("Settings");
    tw.frames(2);
    EXPECT_EQ(smallText(tw.world, upright, 12.0f), std::vector<std::string>{});
    // Before, everything was the wide layout shrunk to the width: captions came out at 7 px.
    EXPECT_GE(rectOf(tw.world, "settingsUi Box", upright).h, 1100.0f);
}

TEST(ScreenShapes, UprightTheHudsPassingPartsHaveRoomsOfTheirOwn) {
    // What comes and goes (the missile warning, a power-up's timer, a defend battle's command
    // post) stays clear of the gauges, the targets' row and the items when held upright.
    test::TempDataDir dir;
    World world;
    scenes::buildHud(world);
    scenes::buildFriendlyHealthPanel(world);
    const std::vector<std::string> parts{"ThreatHud Banner",        "PowerUpIndicator",         "FriendlyHealth",
                                         "LevelIndicator",          "EnemyIndicator Label",     "MoneyIndicator",
                                         "someLuckyButtons NuclearBomb", "someLuckyButtons fixPlane", "bomb0Indicator"};
    std::vector<GameObject*> found(parts.size(), nullptr);
    world.forEachObject([&](GameObject& go) {
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (go.name() == parts[i]) found[i] = &go;
    });
    for (const Shape& s : {Shape{720, 1280}, Shape{1080, 2400}}) {
        std::vector<Rect> rects;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            ASSERT_NE(found[i], nullptr) << parts[i];
            Rect r = found[i]->getComponent<UIRect>()->screenRect(s.w, s.h);
            if (parts[i] == "FriendlyHealth") r.h *= 2.5f;  // its caption hangs under it
            rects.push_back(r);
            EXPECT_TRUE(onScreen(r, s)) << parts[i];
        }
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(overlap(rects[i], rects[j])) << parts[i] << " and " << parts[j] << " at " << s.w << "x" << s.h;
    }
}

TEST(ScreenShapes, UprightTheBattleHudReadsAtTwelvePixelsOrMore) {
    test::TempDataDir dir;
    World world;
    scenes::buildHud(world);
    const Shape upright{720, 1280};
    EXPECT_EQ(smallText(world, upright, 12.0f), std::vector<std::string>{});
    // And its parts take the tall layout: the gauges' captions at their designed size.
    const Rect label = rectOf(world, "HealthIndicator Label", upright);
    EXPECT_FLOAT_EQ(label.h, 30.0f);
}

// ---- a phone held sideways: the touch layout -------------------------------------------------

const Shape kPhone{844, 390};

// A player at a window on a touch screen, no key pressed yet.
class TouchMenu : public ::testing::Test {
protected:
    void SetUp() override {
        content::registerGameContent();
        Prefs::setInt("TutorialOffered", 1);
        tw.world.presented = true;
        tw.world.input().touchFirst = true;
        tw.world.input().setScreenSize(kPhone.w, kPhone.h);
        tw.world.registerScene(0, [](World& w) { scenes::buildStartMenuScene(w); });
        tw.world.loadSceneNow(0);
        tw.frames(2);
    }
    StartMenuWorkshop& menu() { return *tw.world.find("StartMenu")->getComponent<StartMenuWorkshop>(); }
    test::TempDataDir dir;
    test::TestWorld tw;
};

TEST_F(TouchMenu, EveryPageIsFingertipSizedAndReadable) {
    struct Page {
        const char* name;
        std::function<void()> open, close;
    };
    auto panel = [this](const char* name, bool on) {
        return [this, name, on] {
            // Panels that stay inactive are out of find()'s reach: found once, from the root.
            tw.world.forEachObject([&](GameObject& go) {
                if (go.name() == name) go.setActive(on);
            });
        };
    };
    const Page pages[] = {
        {"front", [] {}, [] {}},
        {"workshop", [this] { menu().StartMenuButton("Upgrade"); }, [this] {
             if (UIAnimator* a = menu().upgradeMenuAnimation.get()) a->setTrigger("HideUpgradeMenu");
         }},
        {"battle kind", [this] { menu().StartMenuButton("Play"); }, [this] { menu().StartMenuButton("close"); }},
        {"settings", [this] { menu().StartMenuButton("Settings"); }, [this] { menu().StartMenuButton("SettingsClose"); }},
        {"controller", panel("padUi", true), panel("padUi", false)},
        {"stats", panel("recordsUi", true), panel("recordsUi", false)},
        {"purchase question", panel("PurchaseConfirm", true), panel("PurchaseConfirm", false)},
    };
    tw.world.input().touchFirst = false;
    tw.frames(2);
    EXPECT_GT(test::touchFaults(tw.world, kPhone.w, kPhone.h).size(), 3u) << "the designed menu, for comparison";
    tw.world.input().touchFirst = true;
    for (const Page& p : pages) {
        SCOPED_TRACE(p.name);
        p.open();
        tw.seconds(0.5);
        EXPECT_EQ(test::touchFaults(tw.world, kPhone.w, kPhone.h), std::vector<std::string>{});
        p.close();
        tw.seconds(0.5);
    }
}

TEST_F(TouchMenu, KeyBindingsAndVerticalSyncComeBackWithTheFirstKey) {
    menu().StartMenuButton("Settings");
    tw.frames(2);
    for (const char* name : {"Key 0", "VSync", "Keys Reset", "Head KEYS"}) EXPECT_EQ(tw.world.find(name), nullptr) << name;
    // The controller's panel stays within reach: a pad may be paired with a phone.
    ASSERT_NE(tw.world.find("Keys Pad"), nullptr);
    EXPECT_GE(rectOf(tw.world, "Keys Pad", kPhone).h, 44.0f);
    tw.world.input().touchFirst = false;
    tw.frames(2);
    for (const char* name : {"Key 0", "VSync", "Keys Reset", "Head KEYS"}) EXPECT_NE(tw.world.find(name), nullptr) << name;
    EXPECT_LT(rectOf(tw.world, "Keys Pad", kPhone).h, 44.0f);
    EXPECT_GT(rectOf(tw.world, "Menu Play", kPhone).w, 0.0f);
}

class TouchHud : public ::testing::Test {
protected:
    void SetUp() override {
        tw.world.presented = true;
        tw.world.input().touchFirst = true;
        tw.world.input().setScreenSize(kPhone.w, kPhone.h);
        hud = scenes::buildHud(tw.world);
        scenes::buildBattlePresentation(tw.world, hud);
        tw.frames(2);
    }
    void show(std::size_t panel) {
        for (std::size_t i = 0; i < hud.panels.size(); ++i) hud.panels[i]->setActive(i == panel);
        tw.frames(2);
    }
    test::TempDataDir dir;
    test::TestWorld tw;
    scenes::Hud hud;
};

TEST_F(TouchHud, EveryPanelIsFingertipSizedAndReadable) {
    // As designed, the HUD is too small for a finger there: what the touch layout is for.
    tw.world.input().touchFirst = false;
    show(1);
    EXPECT_GT(test::touchFaults(tw.world, kPhone.w, kPhone.h).size(), 5u);
    tw.world.input().touchFirst = true;
    const char* names[] = {"in play", "pause", "defeat", "victory"};
    for (std::size_t i = 0; i < hud.panels.size(); ++i) {
        SCOPED_TRACE(names[i]);
        show(i);
        EXPECT_EQ(test::touchFaults(tw.world, kPhone.w, kPhone.h), std::vector<std::string>{});
        // The end panels' box, wider there, still fits a phone held sideways.
        if (Transform* box = i > 0 ? hud.panels[i]->transform().child(0) : nullptr) {
            const Rect r = box->gameObject().getComponent<UIRect>()->screenRect(kPhone.w, kPhone.h);
            EXPECT_TRUE(onScreen(r, kPhone)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
        }
    }
}

TEST_F(TouchHud, HintsFollowTheDeviceUsedLast) {
    struct Case {
        const char* what;
        bool touchFirst;
        InputDevice last;
        bool hints;
        const char* pauseHint;  // what the pause button's hint says, when shown
    } cases[] = {
        {"a finger, no key pressed", true, InputDevice::Touch, false, ""},
        {"a pad taken up on the touch screen", true, InputDevice::Pad, true, "START"},
        {"back to the finger", true, InputDevice::Touch, false, ""},
        {"a key pressed", false, InputDevice::Keyboard, true, "ESC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tw.world.input().touchFirst = c.touchFirst;
        tw.world.input().lastDevice = c.last;
        tw.frames(2);
        GameObject* hint = tw.world.find("Pause Key");
        ASSERT_EQ(hint != nullptr, c.hints);
        if (hint) EXPECT_EQ(hint->getComponent<UIText>()->text, c.pauseHint);
        EXPECT_EQ(tw.world.find("B0 Key") != nullptr, c.hints);
        // The layout stays a fingertip's while no key has been pressed, whatever else is used.
        EXPECT_EQ(rectOf(tw.world, "Pause", kPhone).h >= 44.0f, c.touchFirst);
    }
}

}  // namespace
