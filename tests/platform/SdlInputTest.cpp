// Game controllers as SDL reports them, with a virtual pad: one plugged in while the game
// runs is picked up, its buttons and triggers reach the input with the bound meaning, what
// was used last follows the events, rumble reaches the pad, and one pulled out leaves
// nothing held.
#include <gtest/gtest.h>

#include <SDL.h>

#include "core/Input.h"
#include "platform/sdl/SdlInput.h"

namespace sr {
namespace {

struct Rumbled {
    int calls = 0;
    Uint16 low = 0;
};

int rumble(void* user, Uint16 low, Uint16) {
    auto* r = static_cast<Rumbled*>(user);
    ++r->calls;
    r->low = low;
    return 0;
}

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS) != 0)
            GTEST_SKIP() << "no SDL game controller subsystem: " << SDL_GetError();
        started_ = true;
    }
    void TearDown() override {
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        if (started_) SDL_Quit();
    }
    // The platform's frame: the events, then the controllers.
    void frame() {
        sdl.beginFrame(in);
        SDL_Event e;
        SDL_PumpEvents();
        while (SDL_PollEvent(&e)) sdl.handleEvent(e, in, 1280, 720);
        SDL_GameControllerUpdate();
        sdl.pollControllers(in);
    }
    void plugIn() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.userdata = &rumbled;
        desc.Rumble = rumble;
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index_, 0) << SDL_GetError();
        frame();
    }
    SDL_Joystick* joystick() { return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index_)); }

    SdlInput sdl;
    Input in;
    Rumbled rumbled;
    int index_ = -1;
    bool started_ = false;
};

TEST_F(SdlInputTest, APadPluggedInMidGameIsReadWithItsBindingsAndLeavesNothingHeldWhenPulledOut) {
    frame();
    EXPECT_EQ(in.padsConnected, 0);
    plugIn();
    EXPECT_EQ(in.padsConnected, 1);
    EXPECT_EQ(sdl.padCount(), 1);
    SDL_Joystick* j = joystick();
    ASSERT_NE(j, nullptr);
    // A virtual pad's triggers rest at the middle of the axis: let them go.
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);

    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    frame();
    EXPECT_TRUE(in.getPadButtonDown(PadButton::LeftShoulder));
    EXPECT_TRUE(in.getPadButton(PadButton::RightTrigger));
    EXPECT_TRUE(in.controllerB0) << "the right trigger always drops bombs";
    EXPECT_GT(in.controllerStick.x, 0.9f);
    EXPECT_EQ(in.lastDevice, InputDevice::Pad);
    frame();
    EXPECT_TRUE(in.getPadButton(PadButton::LeftShoulder));
    EXPECT_FALSE(in.getPadButtonDown(PadButton::LeftShoulder)) << "pressed once, then held";

    // Bound elsewhere, A no longer bombs and Y does.
    Input::padBindings().bomb = PadButton::Y;
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
    frame();
    EXPECT_FALSE(in.controllerB0);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_Y, 1);
    frame();
    EXPECT_TRUE(in.controllerB0);
    Input::padBindings() = Input::PadBindings{};

    // A key after the pad: the keyboard is the device of the moment again.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_g;
    sdl.handleEvent(key, in, 1280, 720);
    EXPECT_EQ(in.lastDevice, InputDevice::Keyboard);

    sdl.rumble(0.5f, 0.2f);
    EXPECT_EQ(rumbled.calls, 1);
    EXPECT_NEAR(rumbled.low, 32767, 2);

    SDL_JoystickDetachVirtual(index_);
    index_ = -1;
    frame();
    EXPECT_EQ(in.padsConnected, 0);
    EXPECT_EQ(in.padButtons, 0u);
    EXPECT_EQ(in.controllerStick, Vec2(0.0f));
    EXPECT_FALSE(in.controllerB0);
}

}  // namespace
}  // namespace sr
