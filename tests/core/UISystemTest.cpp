/*
 * Checks where UI rects land on screen, which widget a pointer reaches, what each widget does with
 * it, and which input source wins. The layout tests ask UIRect::screenRect directly. The fixture
 * tests put mouse or finger state into the world's Input and run UISystem::process, whose effects
 * then show in the widgets' fields, the log of clicks, and the axes and buttons read back from
 * Input. The last tests drive a bare Input without a world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/Input.h"
#include "core/UI.h"
#include "core/World.h"

using namespace sr;

namespace {

// A 1280 × 720 screen with widgets laid out at known pixels, and a frame step that does
// what a platform does: new input frame, pointer handling, then the world's frame.
class UIFixture : public ::testing::Test {
protected:
    // Must be declared before `in`, which binds to this world's input while the members are
    // initialised in order.
    World world;
    Input& in = world.input();
    // Arguments passed to the buttons made by button(), in click order; tests that click
    // repeatedly clear it between cases.
    std::vector<std::string> log;

    // At this size one reference pixel is one screen pixel, so tests that keep it can use widget
    // positions as pointer positions.
    void SetUp() override { in.setScreenSize(1280, 720); }

    // A widget object whose rect is `size` reference pixels, top-left at `pos`.
    template <class T>
    T* widget(const std::string& name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
        GameObject* go = parent ? world.createChild(*parent, name) : world.create(name);
        // Anchors and pivot are all set to the top-left because a rect left alone hangs by its
        // centre from its parent's centre.
        go->addComponent<UIRect>()->anchors({0, 0}, {0, 0}).at(pos, size).pivot = Vec2(0.0f);
        return go->addComponent<T>();
    }

    UIButton* button(const std::string& name, Vec2 pos, const std::string& arg = "") {
        auto* b = widget<UIButton>(name, pos, {100, 40});
        // Without an argument the button logs its own name, so the log tells which one was
        // clicked.
        b->bind([this](const std::string& a) { log.push_back(a); }, arg.empty() ? name : arg);
        return b;
    }

    // Input set before the call is handled first and its per-frame state cleared last. Lifted
    // fingers are dropped only at the end, so process() gets to see each one once as Ended.
    void step() {
        UISystem::process(world);
        world.frame(1.0f / 60.0f);
        in.beginFrame();
        for (auto it = in.touches().begin(); it != in.touches().end();)
            it = it->phase == TouchPhase::Ended ? in.touches().erase(it) : std::next(it);
    }

    // Points into the touch list, so don't keep the result across fingerDown() or step(), which
    // add and remove entries. It is null for an unknown finger, and fingerMove() and fingerUp()
    // need one that is down.
    Touch* touch(int id) {
        for (Touch& t : in.touches())
            if (t.fingerId == id) return &t;
        return nullptr;
    }
    void fingerDown(int id, Vec2 p) {
        Touch t;
        t.fingerId = id;
        t.position = p;
        t.phase = TouchPhase::Began;
        in.touches().push_back(t);
    }
    void fingerMove(int id, Vec2 p) {
        Touch* t = touch(id);
        // Taken before the position is overwritten, or the delta would be zero.
        t->deltaPosition = p - t->position;
        t->position = p;
        t->phase = TouchPhase::Moved;
    }
    // Only marks the touch, which ends where it last was; the next step() handles the release and
    // removes it.
    void fingerUp(int id) { touch(id)->phase = TouchPhase::Ended; }

    void mouseDown(Vec2 p) {
        // The position goes first so that the press is recorded at p and not at the pointer's old
        // place.
        in.setMousePosition(p);
        in.setMouseButton(0, true);
    }
    void mouseUp(Vec2 p) {
        in.setMousePosition(p);
        in.setMouseButton(0, false);
    }
};

}  // namespace

TEST(UIRectLayout, AnchorsAtTwoScreenSizes) {
    World world;
    // Offsets and sizes scale with the screen. At 1920 x 1080 the scale is 1.5: the corner rect's
    // right edge is 1920 - 30 = 1890, less its width of 300 gives x = 1590. Between stretched
    // anchors the size is added to the span, so -40 means 40 shorter. At 1600 x 360 the scale is
    // 360 / 720 = 0.5, not 1600 / 1280, so the width is 1600 - 20 = 1580.
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        int w, h;
        Rect want;
    } cases[] = {
        // centred
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, 1280, 720, {590, 340, 100, 40}},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, 2560, 1440, {1180, 680, 200, 80}},
        // bottom-right corner, 20 reference pixels in
        {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100}, 1280, 720, {1060, 600, 200, 100}},
        {{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100}, 1920, 1080, {1590, 900, 300, 150}},
        // stretched over the screen with a margin; a wide screen only widens it
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, 1280, 720, {20, 20, 1240, 680}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, 1600, 360, {10, 10, 1580, 340}},
    };
    for (const Case& c : cases) {
        auto* r = world.create("r")->addComponent<UIRect>();
        r->anchors(c.anchorMin, c.anchorMax).at(c.pos, c.size).pivot = c.pivot;
        const Rect got = r->screenRect(c.w, c.h);
        EXPECT_FLOAT_EQ(got.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(got.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(got.w, c.want.w) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(got.h, c.want.h) << c.w << "x" << c.h;
    }
}

TEST(UIRectLayout, ChildLaysOutInsideItsParent) {
    World world;
    GameObject* panel = world.create("panel");
    panel->addComponent<UIRect>()->at({0, 0}, {400, 200});
    GameObject* group = world.createChild(*panel, "group");  // no rect: a plain grouping
    auto* child = world.createChild(*group, "child")->addComponent<UIRect>();
    child->anchors({0, 0}, {0, 0}).at({10, 10}, {50, 50}).pivot = Vec2(0.0f);
    // The panel is centred, so its left edge is 640 - 200 = 440 and its top 360 - 100 = 260; the
    // child's offset of 10 counts from there, straight through the group that has no rect.
    const Rect r = child->screenRect(1280, 720);
    EXPECT_FLOAT_EQ(r.x, 450.0f);
    EXPECT_FLOAT_EQ(r.y, 270.0f);
    EXPECT_FLOAT_EQ(r.w, 50.0f);
}

TEST(UIRectLayout, SafeAreaKeepsPlacedRectsClearAndSpanningOnesWhole) {
    World world;
    // A notch on the left and a bar below, in screen pixels.
    UIRect::setSafeArea(40, 0, 10, 20);
    auto* corner = world.create("corner")->addComponent<UIRect>();
    corner->anchors({0, 1}, {0, 1}).at({0, 0}, {100, 100}).pivot = Vec2(0, 1);
    GameObject* hud = world.create("hud");
    auto* whole = hud->addComponent<UIRect>();
    whole->anchors({0, 0}, {1, 1}).at({0, 0}, {0, 0});
    auto* onHud = world.createChild(*hud, "button")->addComponent<UIRect>();
    onHud->anchors({1, 0}, {1, 0}).at({0, 0}, {100, 50}).pivot = Vec2(1, 0);
    // The margins are static and shared by all rects, so everything is measured first and they are
    // zeroed before the checks; left set, they would shift the layouts of later tests.
    const Rect c = corner->screenRect(1280, 720), h = whole->screenRect(1280, 720), b = onHud->screenRect(1280, 720);
    UIRect::setSafeArea(0, 0, 0, 0);
    EXPECT_FLOAT_EQ(c.x, 40.0f);
    EXPECT_FLOAT_EQ(c.y + c.h, 700.0f);
    EXPECT_FLOAT_EQ(h.x, 0.0f);      // the backdrop still covers the notch's side
    EXPECT_FLOAT_EQ(h.w, 1280.0f);
    // The HUD itself spans the full 1280, yet a button placed in its corner still moves in by the
    // right margin of 10.
    EXPECT_FLOAT_EQ(b.x + b.w, 1270.0f);
    EXPECT_FLOAT_EQ(b.y, 0.0f);
    EXPECT_FLOAT_EQ(corner->screenRect(1280, 720).x, 0.0f);  // no margins: as designed
}

TEST_F(UIFixture, DescribeListsWhatIsOnScreenAtItsSize) {
    in.setScreenSize(640, 360);  // half the reference: half the pixels
    UIButton* b = button("Fire", {20, 30});
    b->label = "FIRE";
    b->fontSize = 30.0f;
    auto* t = widget<UIToggle>("Shake", {20, 100}, {200, 40});
    t->isOn = true;
    auto* hidden = widget<UIText>("Gone", {0, 0}, {10, 10});
    hidden->text = "never shown";
    hidden->gameObject().setActive(false);
    widget<UIText>("Empty", {0, 0}, {10, 10});  // no text: nothing to read
    const std::string json = UISystem::describe(world);
    // Positions, sizes and fonts come out in screen pixels, so (20, 30) reads as (10, 15) and font
    // 30 as 15. The text is compared whole, so a change in key order, number format or fields
    // breaks it.
    EXPECT_EQ(json, R"([{"name":"Fire","kind":"button","x":10.0,"y":15.0,"w":50.0,"h":20.0,"font":15.0,"text":"FIRE"},)"
                    R"({"name":"Shake","kind":"toggle","on":true,"x":10.0,"y":50.0,"w":100.0,"h":20.0}])");
}

TEST_F(UIFixture, DrawOrderIsParentsFirstAndSkipsInactive) {
    GameObject* a = world.create("a");
    a->addComponent<UIRect>();
    GameObject* b = world.create("b");
    b->addComponent<UIRect>();
    world.createChild(*a, "a1")->addComponent<UIRect>();
    GameObject* hidden = world.createChild(*a, "a2");
    hidden->addComponent<UIRect>();
    world.createChild(*hidden, "a2x")->addComponent<UIRect>();
    world.createChild(*a, "a3")->addComponent<UIRect>();
    world.create("plain");
    hidden->setActive(false);
    std::vector<std::string> names;
    // The walk is depth first: b was created before a1 but follows a's whole subtree. a2x is
    // active itself yet drops out with its inactive parent, and "plain" is left out for having no
    // rect.
    for (GameObject* go : UISystem::drawOrder(world)) names.push_back(go->name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a1", "a3", "b"}));
}

TEST_F(UIFixture, ClickByNameRunsTheBoundCall) {
    button("Play", {0, 0}, "StartGame");
    auto* upgrade = widget<UIButton>("Upgrade", {0, 100}, {100, 40});
    // An int argument is stored as text in `argument`, while the bound call still receives it as a
    // number.
    upgrade->bind([this](int k) { log.push_back("upgrade " + std::to_string(k)); }, 3);
    EXPECT_EQ(upgrade->argument, "3");

    EXPECT_TRUE(UISystem::click(world, "Play"));
    EXPECT_TRUE(UISystem::click(world, "Upgrade"));
    EXPECT_EQ(log, (std::vector<std::string>{"StartGame", "upgrade 3"}));

    upgrade->interactable = false;
    button("Hidden", {0, 200})->gameObject().setActive(false);
    // A name that is missing, not interactable or inactive returns false and runs nothing, so the
    // log stays at two entries.
    for (const char* name : {"Missing", "Upgrade", "Hidden"}) EXPECT_FALSE(UISystem::click(world, name)) << name;
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(UIFixture, ButtonClicksOnReleaseOverWhereItWasPressed) {
    button("A", {0, 0});
    button("B", {200, 0});
    const Vec2 onA{50, 20}, onB{250, 20}, nowhere{600, 600};
    // Only a press and release over the same button click it. A covers x 0 to 100 and B 200 to
    // 300, so going from A to B must click neither.
    struct Case { Vec2 press, release; std::vector<std::string> want; } cases[] = {
        {onA, onA, {"A"}}, {onA, onB, {}}, {onA, nowhere, {}}, {nowhere, onA, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        mouseDown(c.press);
        step();
        mouseUp(c.release);
        step();
        EXPECT_EQ(log, c.want);

        log.clear();
        fingerDown(5, c.press);
        step();
        // A finger lifts where it last was, so it has to be moved to the release point before
        // fingerUp().
        fingerMove(5, c.release);
        step();
        fingerUp(5);
        step();
        EXPECT_EQ(log, c.want) << "touch";
    }
    // A press and release inside one frame is still a click.
    log.clear();
    // The button is already up again when process() runs, so the click can't depend on seeing it
    // held.
    mouseDown(onB);
    mouseUp(onB);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"B"}));
}

TEST_F(UIFixture, PanelOnTopBlocksTheButtonBelow) {
    button("A", {0, 0});
    widget<UIPanel>("cover", {50, 0}, {300, 300});
    // The cover spans x 50 to 350 and was created later, so it wins at 75, where both lie; at 25
    // there is only A. A panel has no action of its own but still swallows the press.
    EXPECT_EQ(UISystem::hit(world, {75, 20})->name(), "cover");
    EXPECT_EQ(UISystem::hit(world, {25, 20})->name(), "A");
    EXPECT_EQ(UISystem::hit(world, {900, 20}), nullptr);
    mouseDown({75, 20});
    mouseUp({75, 20});
    step();
    EXPECT_TRUE(log.empty());
}

TEST_F(UIFixture, TouchKeepsWhereItBeganForItsWholeLife) {
    button("A", {0, 0});
    fingerDown(0, {50, 20});      // on the button
    fingerDown(1, {600, 400});    // on the open scene
    UISystem::process(world);
    EXPECT_TRUE(touch(0)->beganOverUI);
    EXPECT_FALSE(touch(1)->beganOverUI);
    step();

    // The free finger slides over the button and the other one off it: nothing changes,
    // even when the platform hands over fresh touch records without the flag.
    fingerMove(0, {600, 600});
    fingerMove(1, {60, 20});
    for (Touch& t : in.touches()) t.beganOverUI = false;
    // The flag has to be restored by finger id, not worked out from the present position: finger 0
    // is now over the open scene and finger 1 over the button.
    UISystem::process(world);
    EXPECT_TRUE(touch(0)->beganOverUI);
    EXPECT_FALSE(touch(1)->beganOverUI);
}

TEST_F(UIFixture, JoystickFollowsTheDragAndRecentres) {
    auto* js = widget<UIJoystick>("stick", {100, 400}, {240, 240});
    js->radius = 90.0f;
    const Vec2 start{220, 520};
    // The stick is the offset divided by the radius with y flipped: 45 / 90 = 0.5. Offsets longer
    // than the radius keep their direction and are cut to length 1, so (300, -300) gives 0.7071 on
    // both axes. The start point is the widget's centre, 100 + 120 and 400 + 120.
    struct Case { Vec2 offset; Vec2 want; } cases[] = {
        {{45, 0}, {0.5f, 0.0f}},
        {{0, -45}, {0.0f, 0.5f}},          // dragging up the screen is stick up
        {{-45, 45}, {-0.5f, -0.5f}},
        {{300, 0}, {1.0f, 0.0f}},          // held to the rim
        {{300, -300}, {0.70710677f, 0.70710677f}},
    };
    fingerDown(3, start);
    step();
    EXPECT_EQ(js->fingerId, 3);
    for (const Case& c : cases) {
        fingerMove(3, start + c.offset);
        UISystem::process(world);
        EXPECT_NEAR(js->stick.x, c.want.x, 1e-5f);
        EXPECT_NEAR(js->stick.y, c.want.y, 1e-5f);
        // The same values must reach the game through Input's axes, not just the widget.
        EXPECT_NEAR(in.getAxis("Horizontal"), c.want.x, 1e-5f);
        EXPECT_NEAR(in.getAxis("Vertical"), c.want.y, 1e-5f);
        step();
    }
    // A second finger on the joystick does not take it over.
    fingerDown(4, start);
    step();
    EXPECT_EQ(js->fingerId, 3);
    fingerUp(3);
    step();
    UISystem::process(world);
    EXPECT_EQ(js->stick, Vec2(0.0f));
    EXPECT_EQ(in.screenStick, Vec2(0.0f));
}

TEST_F(UIFixture, JoystickScalesWithTheScreenAndTakesTheMouse) {
    in.setScreenSize(2560, 1440);
    auto* js = widget<UIJoystick>("stick", {100, 400}, {240, 240});
    // The scale is 2 here, so the widget's centre (220, 520) is at pixel (440, 1040).
    mouseDown({440, 1040});
    step();
    // fingerId is -1 while the mouse holds the stick and -2 when nothing does; touches store their
    // own id.
    EXPECT_EQ(js->fingerId, -1);
    in.setMousePosition({530, 1040});  // 90 pixels = 45 reference pixels
    UISystem::process(world);
    // The radius is left at its default, so 0.5 at 45 reference pixels also pins that default to
    // 90.
    EXPECT_NEAR(js->stick.x, 0.5f, 1e-5f);
    mouseUp({530, 1040});
    UISystem::process(world);
    EXPECT_EQ(js->fingerId, -2);
    EXPECT_EQ(in.screenStick, Vec2(0.0f));
}

TEST_F(UIFixture, HoldButtonIsB0WhileHeld) {
    auto* bomb = widget<UIHoldButton>("bomb", {1000, 500}, {150, 150});
    fingerDown(0, {1050, 550});
    step();
    UISystem::process(world);
    EXPECT_TRUE(bomb->held);
    EXPECT_TRUE(in.getButton("B0"));
    fingerMove(0, {100, 100});  // sliding off keeps it held until the finger lifts
    step();
    UISystem::process(world);
    EXPECT_TRUE(in.getButton("B0"));
    fingerUp(0);
    step();
    UISystem::process(world);
    EXPECT_FALSE(in.getButton("B0"));

    // Hidden while held, it lets go at once.
    fingerDown(1, {1050, 550});
    step();
    // The finger stays down, so process() must release the widget because it is hidden; waiting
    // for a lift would leave B0 pressed.
    bomb->gameObject().setActive(false);
    UISystem::process(world);
    EXPECT_FALSE(bomb->held);
    EXPECT_FALSE(in.screenB0);
}

TEST_F(UIFixture, SliderFollowsTheDrag) {
    auto* sl = widget<UISlider>("volume", {400, 300}, {200, 40});
    std::vector<float> seen;
    sl->onValueChanged = [&](float v) { seen.push_back(v); };
    mouseDown({450, 320});
    step();
    // The value is the pointer's place along the width: (450 - 400) / 200 = 0.25. Past the right
    // end, at 900, it is held to 1.
    EXPECT_FLOAT_EQ(sl->value, 0.25f);
    in.setMousePosition({550, 600});  // off the slider vertically: still dragging
    step();
    EXPECT_FLOAT_EQ(sl->value, 0.75f);
    in.setMousePosition({900, 320});
    step();
    EXPECT_FLOAT_EQ(sl->value, 1.0f);
    mouseUp({900, 320});
    step();
    in.setMousePosition({420, 320});
    step();
    // After the release the pointer no longer counts; at 420 a live drag would have given 0.1.
    EXPECT_FLOAT_EQ(sl->value, 1.0f);
    // The callback runs on changes only: the release step at 900 leaves the value at 1 and adds no
    // entry.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.75f, 1.0f}));
}

TEST_F(UIFixture, ToggleFlipsAndDropdownOpensAndPicks) {
    auto* tg = widget<UIToggle>("invert", {0, 0}, {200, 40});
    auto* dd = widget<UIDropdown>("quality", {400, 0}, {200, 40});
    dd->options = {"Low", "Medium", "High"};
    // Created after the dropdown, so by drawing order alone this button would get the tap; the
    // open list must come before it.
    button("under", {400, 80});  // beneath the second row of the open list
    int picked = -1;
    dd->onValueChanged = [&](int v) { picked = v; };
    auto tap = [&](Vec2 p) {
        mouseDown(p);
        step();
        mouseUp(p);
        step();
    };
    tap({20, 20});
    EXPECT_TRUE(tg->isOn);
    tap({450, 20});
    EXPECT_TRUE(dd->expanded);
    tap({450, 100});  // row 1 lies over the button: the list wins
    EXPECT_FALSE(dd->expanded);
    EXPECT_EQ(picked, 1);
    EXPECT_TRUE(log.empty());

    // Open, then a tap elsewhere only closes the list.
    tap({450, 20});
    // This tap lands on the toggle, which would flip to off if closing the list let the tap
    // through.
    tap({20, 20});
    EXPECT_FALSE(dd->expanded);
    EXPECT_TRUE(tg->isOn);
}

TEST(InputSources, VirtualStickPriority) {
    // Order of priority: autopilot, screen stick, controller, keys. A centred screen or controller
    // stick gives way to the next source, but the autopilot wins by its flag, even at zero. Where
    // "d" is held as well, a leak from the keyboard would show as x = 1.
    struct Case {
        const char* what;
        bool autopilot;
        Vec2 pilot, screen, pad;
        const char* key;
        Vec2 want;
    } cases[] = {
        {"keyboard alone", false, {}, {}, {}, "a", {-1, 0}},
        {"arrow keys too", false, {}, {}, {}, "up", {0, 1}},
        {"controller beats keys", false, {}, {}, {0.3f, 0.2f}, "d", {0.3f, 0.2f}},
        {"screen beats controller", false, {}, {0.5f, -0.5f}, {0.3f, 0.2f}, "d", {0.5f, -0.5f}},
        {"autopilot beats all", true, {0.1f, 0.9f}, {0.5f, -0.5f}, {0.3f, 0.2f}, "d", {0.1f, 0.9f}},
        {"autopilot centred still wins", true, {}, {0.5f, -0.5f}, {0.3f, 0.2f}, "d", {0, 0}},
        {"nothing", false, {}, {}, {}, "", {0, 0}},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so a key held in one can't steer the next.
        Input in;
        in.autopilotActive = c.autopilot;
        in.autopilotStick = c.pilot;
        in.screenStick = c.screen;
        in.controllerStick = c.pad;
        if (*c.key) in.setKey(c.key, true);
        EXPECT_EQ(in.virtualStick(), c.want) << c.what;
        EXPECT_EQ(in.getAxis("Horizontal"), c.want.x) << c.what;
    }

    Input in;
    in.setKey("space", true);
    EXPECT_TRUE(in.getButton("B0"));
    // An active autopilot hides the space key even while its own button is up, the same rule as
    // for its stick.
    in.autopilotActive = true;
    EXPECT_FALSE(in.getButton("B0")) << "the autopilot's button wins over the keyboard";
    in.autopilotB0 = true;
    EXPECT_TRUE(in.getButton("B0"));
}

TEST(InputSources, KeysAndMouseAxesPerFrame) {
    Input in;
    in.setScreenSize(1000, 500);
    in.setMousePosition({100, 100});  // the first position is no movement
    EXPECT_EQ(in.getAxis("Mouse X"), 0.0f);
    in.setMousePosition({150, 100});
    in.setMousePosition({200, 50});
    // Moves within a frame add up and are divided by the screen size: x goes 50 + 50 = 100 of
    // 1000, y goes 50 up of 500, both 0.1.
    EXPECT_FLOAT_EQ(in.getAxis("Mouse X"), 0.1f);
    EXPECT_FLOAT_EQ(in.getAxis("Mouse Y"), 0.1f);  // up the screen is positive

    in.setKey("f", true);
    in.setKey("f", true);  // auto-repeat
    EXPECT_TRUE(in.getKeyDown("f"));
    // A new frame clears the mouse movement and the key's down edge but keeps the key held until
    // it is released.
    in.beginFrame();
    EXPECT_EQ(in.getAxis("Mouse X"), 0.0f);
    EXPECT_FALSE(in.getKeyDown("f"));
    EXPECT_TRUE(in.getKey("f"));
    in.setKey("f", false);
    EXPECT_TRUE(in.getKeyUp("f"));
    EXPECT_FALSE(in.getKey("f"));
}
