// The pad's bindings and rumble in the settings: kept across runs, buttons that always mean
// something else refused, a button taken from another command swapped with it, and rumble
// stilled by either its own switch or camera shake.
#include <gtest/gtest.h>

#include "core/Input.h"
#include "core/Settings.h"
#include "core/World.h"
#include "support/TempDataDir.h"

namespace sr {
namespace {

using A = Settings::PadAction;

TEST(PadBindings, KeptAcrossRunsWithTheButtonsThatMeanSomethingElseRefused) {
    test::TempDataDir dir;
    World world;
    Settings::resetPad();
    for (PadButton b : {PadButton::B, PadButton::RightTrigger, PadButton::DpadUp, PadButton::DpadDown,
                        PadButton::DpadLeft, PadButton::DpadRight}) {
        EXPECT_FALSE(Settings::bindPad(A::Repair, b)) << padButtonName(b);
        EXPECT_EQ(Settings::padButton(A::Repair), PadButton::RightShoulder);
    }
    ASSERT_TRUE(Settings::bindPad(A::Repair, PadButton::A));
    EXPECT_EQ(Settings::padButton(A::Bomb), PadButton::RightShoulder) << "the bomb takes repair's old button";
    ASSERT_TRUE(Prefs::flush(true));

    Input::padBindings() = Input::PadBindings{};
    Prefs::reload();
    Settings::load(world);
    EXPECT_EQ(Input::padBindings().repair, PadButton::A);
    EXPECT_EQ(Input::padBindings().bomb, PadButton::RightShoulder);

    // A stored number that names no bindable button reads as the default.
    Prefs::setInt("PadFlares", 99);
    Prefs::setInt("PadNuke", static_cast<int>(PadButton::B));
    Settings::load(world);
    EXPECT_EQ(Input::padBindings().flares, PadButton::LeftShoulder);
    EXPECT_EQ(Input::padBindings().nuke, PadButton::Y);
    Settings::resetPad();
    EXPECT_EQ(Input::padBindings().repair, PadButton::RightShoulder);
}

TEST(PadBindings, RumbleRunsOnlyWithBothItsSwitchAndCameraShake) {
    test::TempDataDir dir;
    World world;
    const struct {
        bool rumble, shake, runs;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
    for (const auto& c : cases) {
        Settings::setRumble(c.rumble);
        Settings::setCameraShake(c.shake);
        EXPECT_EQ(Input::rumbleEnabled, c.runs);
        Settings::load(world);
        EXPECT_EQ(Input::rumbleEnabled, c.runs);
        Input in;
        in.rumble(0.5f, 0.2f);
        EXPECT_EQ(in.takeRumble().strength > 0.0f, c.runs);
    }
    Settings::setRumble(true);
    Settings::setCameraShake(true);
    // The strongest request of a frame wins, and a read clears it.
    Input in;
    in.rumble(0.3f, 0.1f);
    in.rumble(0.8f, 0.5f);
    in.rumble(0.4f, 0.2f);
    const Input::RumbleRequest r = in.takeRumble();
    EXPECT_FLOAT_EQ(r.strength, 0.8f);
    EXPECT_FLOAT_EQ(r.seconds, 0.5f);
    EXPECT_FLOAT_EQ(in.takeRumble().strength, 0.0f);
}

}  // namespace
}  // namespace sr
