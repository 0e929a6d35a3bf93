// The workshop as the player presses it, on the real menu scene: what the upgrade buttons
// offer (dimmed, with what is missing, and never an upgrade for an aircraft not on the stand),
// the question before an aircraft is bought, and what a purchase shows.
#include <gtest/gtest.h>

#include <string>

#include "content/DefaultRecord.h"
#include "core/Audio.h"
#include "core/Input.h"
#include "core/Prefs.h"
#include "core/Render.h"
#include "core/UI.h"
#include "menu/StartMenuWorkshop.h"
#include "progress/ProgressStore.h"
#include "scenes/MenuWidgets.h"
#include "scenes/StartMenuScene.h"
#include "scenes/WorkshopView.h"
#include "support/TempDataDir.h"
#include "support/TestWorld.h"

using namespace sr;
using scenes::WorkshopDisplay;

namespace {

// Drives the real menu scene from stored figures to visible widgets. A test stores a progress
// record, loads the scene over it through open(), presses buttons by object name, and then
// compares labels and colours with the record read back from ProgressStore. The store is the link
// between test and menu, so a record changed after loading is followed by
// PlaneSelector("refresh"), and a frame must run before a widget is read. Purchases are judged by
// the stored record, their effects by the scene.
class WorkshopViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        content::registerGameContent();
        Prefs::setInt("TutorialOffered", 1);
    }
    // The menu on a record with this much money, flying `selected` and owning up to `unlocked`.
    StartMenuWorkshop& open(int money, int unlocked = 0, int selected = 0) {
        // Starting from the default record keeps every upgrade at its default level, so only the
        // three figures set below differ between tests.
        ProgressData r = content::defaultRecord();
        r.TotalMoney = money;
        r.totalPlanesUnlocked = unlocked;
        r.SelectedPlane = selected;
        // Stored before the scene loads, so the menu comes up on these figures.
        ProgressStore::write(r);
        tw.world.registerScene(0, [](World& w) { scenes::buildStartMenuScene(w); });
        tw.world.loadSceneNow(0);
        tw.frames(1);
        menu().StartMenuButton("Upgrade");
        tw.seconds(0.5);
        return menu();
    }
    // Looked up anew on each call and dereferenced unchecked, so open() must have loaded the scene
    // first. display() has the same precondition.
    StartMenuWorkshop& menu() { return *tw.world.find("StartMenu")->getComponent<StartMenuWorkshop>(); }
    WorkshopDisplay& display() { return *tw.world.find("MenuUI")->getComponent<WorkshopDisplay>(); }
    // A click as the pointer does it, then a frame for the display to follow.
    void click(const std::string& name) {
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // function returning void.
        ASSERT_TRUE(UISystem::click(tw.world, name)) << name;
        tw.frames(1);
    }
    // A missing object or one without a UIText gives "<hidden>", which stays distinct from a label
    // that is there but empty, as an affordable aircraft's hint is.
    std::string text(const std::string& name) {
        GameObject* go = tw.world.find(name);
        return go && go->getComponent<UIText>() ? go->getComponent<UIText>()->text : std::string("<hidden>");
    }
    Vec4 colourOf(const std::string& name) { return tw.world.find(name)->getComponent<UIButton>()->color; }
    // Presence is judged by lookup alone. A label faded to alpha 0 is still found, which is why
    // the fade checks read color.w instead.
    bool shown(const std::string& name) { return tw.world.find(name) != nullptr; }
    // Takes the price from the game's own rule for the level held in the given record, so pass the
    // record as it was before the purchase.
    static int cost(const ProgressData& r, int plane, int kind) {
        return ProgressRecord::upgradeCost(r.aircraft[static_cast<std::size_t>(plane)].upgrades[static_cast<std::size_t>(kind)]);
    }

    // Declared before the world, so it is created first and destroyed last: the data directory
    // outlasts everything the scene does.
    test::TempDataDir dir;
    test::TestWorld tw;
};

TEST_F(WorkshopViewTest, ButtonsShowWhatTheyOfferAndRefusalsSayWhy) {
    open(0);
    const ProgressData defaults = content::defaultRecord();
    const int speed = cost(defaults, 0, 0);  // 500 for the first level
    // Upgrades need strictly more money than their price. With a price of 500, 501 buys, 500 is 1
    // short and 0 is 501 short. The texts spell these numbers out, so a new first-level price
    // means changing the table too.
    struct Case {
        const char* what;
        int money;
        int topLevelKind;         // a kind already at level 10, or -1
        WorkshopDisplay::Offer offer;
        const char* hint;
        const char* message;      // part of what a press says, "" when it buys
    } cases[] = {
        {"more than the price", speed + 1, -1, WorkshopDisplay::Offer::Buy, "", ""},
        {"exactly the price is not enough", speed, -1, WorkshopDisplay::Offer::Short, "need 1 more", "Need 1 more for the next SPEED"},
        {"nothing", 0, -1, WorkshopDisplay::Offer::Short, "need 501 more", "Need 501 more"},
        {"at the top level", 1000000, 0, WorkshopDisplay::Offer::Top, "top level", "SPEED is at its top level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from the defaults, because all cases share one scene and the
        // first one really buys a level.
        ProgressData r = defaults;
        r.TotalMoney = c.money;
        if (c.topLevelKind >= 0) r.aircraft[0].upgrades[static_cast<std::size_t>(c.topLevelKind)].level = 10;
        ProgressStore::write(r);
        menu().PlaneSelector("refresh");
        tw.frames(1);
        // The rule is checked directly first, then through the colour and hint drawn from it,
        // which separates a wrong decision from a wrong display.
        EXPECT_EQ(WorkshopDisplay::offer(menu().shownRecord(), 0, 0), c.offer);
        EXPECT_EQ(colourOf("SPEED Buy"), c.offer == WorkshopDisplay::Offer::Buy ? scenes::kMenuGreen : scenes::kMenuDim);
        EXPECT_EQ(text("SPEED Hint"), c.hint);
        EXPECT_EQ(text("SPEED Level"), c.topLevelKind == 0 ? "10 / 10" : "0 / 10");
        // Dimmed buttons are pressed too: they still take the click and answer with a message
        // instead of buying.
        click("SPEED Buy");
        const ProgressData after = ProgressStore::read();
        if (c.offer == WorkshopDisplay::Offer::Buy) {
            EXPECT_EQ(after.aircraft[0].upgrades[0].level, 1);
            EXPECT_EQ(text("SPEED Level"), "1 / 10");
        } else {
            // Compared with the record written for this case, since the top-level case starts at
            // 10 and the others at 0.
            EXPECT_EQ(after.aircraft[0].upgrades[0].level, r.aircraft[0].upgrades[0].level) << "nothing bought";
            EXPECT_EQ(after.TotalMoney, c.money);
            EXPECT_NE(text("UpgradeMessage").find(c.message), std::string::npos) << text("UpgradeMessage");
        }
    }
    // A refusal's message goes after a while.
    tw.seconds(WorkshopDisplay::kMessageSeconds + 0.5);
    EXPECT_FLOAT_EQ(tw.world.find("UpgradeMessage")->getComponent<UIText>()->color.w, 0.0f);
}

TEST_F(WorkshopViewTest, AnotherAircraftOnTheStandIsNeverUpgradedInTheFlownOnesPlace) {
    // The fault seen: with the Twin Hawk on the stand, ten handling levels went to the Sparrow.
    open(100000);
    // Moves the stand to aircraft 1 while the record still flies aircraft 0, and aircraft 1 is not
    // owned.
    menu().PlaneSelector("down");
    tw.frames(1);
    EXPECT_NE(text("UpgradeAircraft").find("TWIN HAWK"), std::string::npos) << text("UpgradeAircraft");
    EXPECT_NE(text("UpgradeAircraft").find("buy it"), std::string::npos);
    // Ten presses would take a kind from level 0 to its top. The money is ample, so only the
    // aircraft on the stand can be the reason for refusing.
    for (int i = 0; i < 10; ++i) click("HANDLING Buy");
    const ProgressData now = ProgressStore::read();
    EXPECT_EQ(now.aircraft[0].upgrades[1].level, 0);
    EXPECT_EQ(now.TotalMoney, 100000);
    EXPECT_EQ(colourOf("HANDLING Buy"), scenes::kMenuDim);
    EXPECT_NE(text("UpgradeMessage").find("Sparrow"), std::string::npos) << text("UpgradeMessage");
    // Back on the Sparrow, the same button buys for it, and the view says so.
    menu().PlaneSelector("up");
    tw.frames(1);
    EXPECT_NE(text("UpgradeAircraft").find("SPARROW  -  the aircraft you fly"), std::string::npos);
    click("HANDLING Buy");
    EXPECT_EQ(ProgressStore::read().aircraft[0].upgrades[1].level, 1);
}

TEST_F(WorkshopViewTest, BuyingAnAircraftAsksFirstAndCancelOrEscapeBuysNothing) {
    const int price = content::defaultRecord().aircraft[1].price;
    // The 250 above the price is what the question must announce as left, and what must remain
    // after buying.
    open(price + 250);
    menu().PlaneSelector("down");
    tw.frames(1);
    EXPECT_EQ(colourOf("ChooseThePlane"), scenes::kMenuBuy);
    EXPECT_EQ(text("PlanePrice Hint"), "");
    click("ChooseThePlane");
    ASSERT_TRUE(display().confirming());
    EXPECT_EQ(text("PurchaseConfirm Title"), "BUY THE TWIN HAWK?");
    EXPECT_NE(text("PurchaseConfirm Text").find(std::to_string(price)), std::string::npos);
    EXPECT_NE(text("PurchaseConfirm Text").find("250 will be left"), std::string::npos) << text("PurchaseConfirm Text");
    EXPECT_EQ(ProgressStore::read().SelectedPlane, 0) << "nothing bought while asking";
    click("PurchaseConfirm Cancel");
    EXPECT_FALSE(display().confirming());
    EXPECT_EQ(ProgressStore::read().TotalMoney, price + 250);

    click("ChooseThePlane");
    ASSERT_TRUE(display().confirming());
    for (bool down : {true, false}) {  // Escape, as the player presses it
        // The new input frame is opened before the key changes, then the UI handles it. The second
        // pass releases the key so it is not left held.
        tw.world.input().beginFrame();
        tw.world.input().setKey("escape", down);
        UISystem::process(tw.world);
        tw.frames(1);
    }
    EXPECT_FALSE(display().confirming());
    EXPECT_EQ(ProgressStore::read().totalPlanesUnlocked, 0);

    // Said yes: bought, with its effects.
    const auto plays = tw.world.find("StartMenu")->getComponent<SoundEmitter>()->playCount();
    click("ChooseThePlane");
    click("PurchaseConfirm Buy");
    const ProgressData now = ProgressStore::read();
    // Buying also selects the aircraft, and the highest owned index rises from 0 to 1.
    EXPECT_EQ(now.SelectedPlane, 1);
    EXPECT_EQ(now.totalPlanesUnlocked, 1);
    EXPECT_EQ(now.TotalMoney, 250);
    EXPECT_FALSE(display().confirming());
    EXPECT_EQ(text("PurchaseBanner"), "TWIN HAWK IS YOURS!");
    EXPECT_EQ(text("MoneySpent"), "-" + std::to_string(price));
    ASSERT_NE(tw.world.find("Purchase Burst"), nullptr);
    EXPECT_FALSE(tw.world.find("Purchase Burst")->getComponent<ParticleEmitter>()->particles().empty());
    EXPECT_GT(tw.world.find("StartMenu")->getComponent<SoundEmitter>()->playCount(), plays);
    // Unlike the fading labels, the banner and the burst can no longer be found once their time is
    // up.
    tw.seconds(3.5);
    EXPECT_FALSE(shown("PurchaseBanner"));
    EXPECT_EQ(tw.world.find("Purchase Burst"), nullptr);
}

TEST_F(WorkshopViewTest, AnAircraftTooDearIsDimmedAndAnOwnedOneIsChosenAtOnce) {
    const int price = content::defaultRecord().aircraft[1].price;
    // One below the price gives "need 1 more", so an aircraft's shortfall is counted to the price
    // itself, whereas an upgrade's is counted to one above it.
    open(price - 1);
    menu().PlaneSelector("down");
    tw.frames(1);
    EXPECT_EQ(colourOf("ChooseThePlane"), scenes::kMenuDim);
    EXPECT_EQ(text("PlanePrice Hint"), "need 1 more");
    EXPECT_EQ(text("PlanePrice"), std::to_string(price));  // the status label keeps its rule
    click("ChooseThePlane");
    EXPECT_FALSE(display().confirming());
    EXPECT_EQ(ProgressStore::read().SelectedPlane, 0);
    EXPECT_NE(text("UpgradeMessage").find("1 more needed"), std::string::npos) << text("UpgradeMessage");

    // Owned already: pressing chooses it, no question asked.
    ProgressData r = ProgressStore::read();
    // Ownership is granted in the record alone. The refresh keeps aircraft 1 on the stand although
    // aircraft 0 is still selected, so the next press chooses aircraft 1.
    r.totalPlanesUnlocked = 1;
    ProgressStore::write(r);
    menu().PlaneSelector("refresh");
    tw.frames(1);
    EXPECT_EQ(colourOf("ChooseThePlane"), scenes::kMenuBlue);
    click("ChooseThePlane");
    EXPECT_FALSE(display().confirming());
    EXPECT_EQ(ProgressStore::read().SelectedPlane, 1);
    // Choosing an owned aircraft takes no money.
    EXPECT_EQ(ProgressStore::read().TotalMoney, price - 1);
}

TEST_F(WorkshopViewTest, AnUpgradeBoughtGlowsAndShowsWhatItCost) {
    const ProgressData defaults = content::defaultRecord();
    open(5000);
    click("FUEL Buy");
    // Kind 5 is FUEL. The cost comes from the untouched defaults, as the stored record is already
    // a level higher.
    EXPECT_EQ(text("MoneySpent"), "-" + std::to_string(cost(defaults, 0, 5)));
    // Only one frame has passed since the press, so the glow is still strong, and only on the row
    // that was bought.
    EXPECT_GT(tw.world.find("FUEL Glow")->getComponent<UIImage>()->color.w, 0.3f);
    EXPECT_FLOAT_EQ(tw.world.find("SPEED Glow")->getComponent<UIImage>()->color.w, 0.0f);
    tw.seconds(1.5);
    EXPECT_FLOAT_EQ(tw.world.find("FUEL Glow")->getComponent<UIImage>()->color.w, 0.0f);
    EXPECT_FLOAT_EQ(tw.world.find("MoneySpent")->getComponent<UIText>()->color.w, 0.0f);
}

}  // namespace
