// The input object over injected window-system events: keys, modifiers, released keys, mouse buttons,
// movement and wheel, focus loss, and the hidden key sequences the frame watches.
#include "ZSDLInput.h"
#include "ZScanCodes.h"
#include "api/ZHiddenSequences.h"
#include "api/ZInputDevice.h"
#include "api/ZavexAPI.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {
// Engine key code -> one SDL scan code that gives it.
SDL_Scancode ScancodeOf(uint8_t code)
{
    // Searches the platform's table backwards, since it only maps SDL codes to engine codes. If
    // several SDL keys give the same engine code, the lowest is taken; an engine code without a
    // key gives SDL_SCANCODE_UNKNOWN.
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        if (ZPlatformKeyFromSDL(s) == code)
            return static_cast<SDL_Scancode>(s);
    }
    return SDL_SCANCODE_UNKNOWN;
}

// Passes the event straight to the input handler, with no window or SDL event queue. The queries
// see the change only after the next ZavexInputUpdate.
void Key(uint8_t code, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = ScancodeOf(code);
    ZSDLInput::OnEvent(&event, nullptr);
}

// Takes SDL's button number, which differs from the engine's index: the queries below use 0 for
// left, 1 for right and 2 for middle.
void Button(uint8_t sdlButton, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = sdlButton;
    event.button.clicks = 1;
    ZSDLInput::OnEvent(&event, nullptr);
}

void Focus(bool gained)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    ZSDLInput::OnEvent(&event, nullptr);
}

// Lives outside the fixture so that the callback can count without capturing anything. SetUp sets
// it back to zero for each test.
int LostCalls = 0;

class ZInputDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The SDL input is one object shared by all tests, so held keys and focus from an earlier
        // test are cleared before the device is made.
        ZSDLInput::Get().Reset();
        LostCalls = 0;
        ASSERT_TRUE(ZavexInputInit([] { ++LostCalls; }, 7));
    }
    void TearDown() override
    {
        // The device goes first, then the state it read from. The hidden sequences keep progress
        // and shown overlays between frames, so they are reset as well.
        ZavexInputDestroy();
        ZSDLInput::Get().Reset();
        ZHiddenSequences::Get().Reset();
    }
    // Presses and releases each key, one frame for each change.
    static void Type(const std::vector<uint8_t>& codes)
    {
        // Press and release need an update each, because a key that goes down and up between two
        // updates is never seen. Check follows each update, so it sees every change once.
        for (uint8_t code : codes) {
            Key(code, true);
            ZavexInputUpdate();
            ZHiddenSequences::Get().Check(ZInputDevice::Find());
            Key(code, false);
            ZavexInputUpdate();
            ZHiddenSequences::Get().Check(ZInputDevice::Find());
        }
    }
};
} // namespace

TEST_F(ZInputDeviceTest, KeyWordsFromHeldKeys)
{
    struct Case
    {
        std::vector<uint8_t> Held;
        long Word;
    };
    // The word is the highest held key that is no modifier, times 65536, plus a bit for each
    // modifier: left and right Shift 1 and 2, Ctrl 4 and 8, Alt 16 and 32. In the last row right
    // Ctrl has the higher code, 157, but W is the key: 17 * 65536 + 8 + 1. Modifiers alone leave
    // the upper part zero.
    const Case cases[] = {
        {{}, 0},
        {{42, 30}, 30 * 65536 + 1},      // left Shift and A
        {{29, 157}, 12},                 // both Ctrl keys
        {{54, 184, 56}, 2 + 32 + 16},    // right Shift, right Alt, left Alt
        {{30, 200}, 200 * 65536},        // the highest key wins
        {{157, 17, 42}, 17 * 65536 + 9}, // right Ctrl, W, left Shift
    };
    for (const Case& c : cases) {
        for (uint8_t code : c.Held)
            Key(code, true);
        ZavexInputUpdate();
        EXPECT_EQ(ZavexInputGetKeyPressed(), c.Word);
        EXPECT_EQ(ZavexInputIsAnyKeyDown(), !c.Held.empty());
        // Everything is let go and read once more, so the next row starts with no key held.
        for (uint8_t code : c.Held)
            Key(code, false);
        ZavexInputUpdate();
    }
}

TEST_F(ZInputDeviceTest, PressAndReleaseAcrossUpdates)
{
    Key(30, true);
    EXPECT_FALSE(ZavexInputIsKey(30)) << "state is as fresh as the latest update";
    ZavexInputUpdate();
    EXPECT_TRUE(ZavexInputIsKey(30));
    EXPECT_FALSE(ZavexInputIsKeyUp(30));
    Key(30, false);
    ZavexInputUpdate();
    EXPECT_FALSE(ZavexInputIsKey(30));
    EXPECT_TRUE(ZavexInputIsKeyUp(30));
    EXPECT_TRUE(ZavexInputIsKeyUp(30)) << "keeps its answer without an update";
    ZavexInputUpdate();
    EXPECT_FALSE(ZavexInputIsKeyUp(30)) << "released once, reported for one frame";

    // A release is reported only for a key that an earlier update saw down, so this quick tap
    // leaves no trace in either query.
    Key(31, true);
    Key(31, false);
    ZavexInputUpdate();
    EXPECT_FALSE(ZavexInputIsKey(31)) << "pressed and released between updates: never seen down";
    EXPECT_FALSE(ZavexInputIsKeyUp(31));
    EXPECT_EQ(LostCalls, 0);
}

TEST_F(ZInputDeviceTest, MouseButtonsMovementAndWheel)
{
    Button(SDL_BUTTON_LEFT, true);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.xrel = 7;
    move.motion.yrel = 4;
    ZSDLInput::OnEvent(&move, nullptr);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // Each wheel step counts 120, so 2 is read as 240 below.
    wheel.wheel.y = 2;
    ZSDLInput::OnEvent(&wheel, nullptr);
    ZavexInputUpdate();
    EXPECT_TRUE(ZavexInputIsMouse(0));
    EXPECT_FALSE(ZavexInputIsMouse(1));
    EXPECT_TRUE(ZavexInputIsMButtonChanged(0));
    EXPECT_EQ(ZavexInputGetMouseX(), 7);
    EXPECT_EQ(ZavexInputGetMouseY(), 4);
    EXPECT_EQ(ZavexInputGetMouseZ(), 240);
    EXPECT_TRUE(ZavexInputIsWheel());
    EXPECT_TRUE(ZavexInputIsWheelUp());
    EXPECT_FALSE(ZavexInputIsWheelDown());

    Button(SDL_BUTTON_RIGHT, true);
    // The event from above is reused with the opposite sign. The motion event is not sent again,
    // so the movement has to read as 0.
    wheel.wheel.y = -1;
    ZSDLInput::OnEvent(&wheel, nullptr);
    ZavexInputUpdate();
    EXPECT_TRUE(ZavexInputIsMouse(0));
    EXPECT_FALSE(ZavexInputIsMButtonChanged(0)) << "still down";
    EXPECT_TRUE(ZavexInputIsMButtonChanged(1));
    EXPECT_EQ(ZavexInputGetMouseX(), 0) << "movement is per read";
    EXPECT_TRUE(ZavexInputIsWheelDown());

    // Letting go counts as a change just as pressing does: button 0 is up and changed in the same
    // update.
    Button(SDL_BUTTON_LEFT, false);
    Button(SDL_BUTTON_MIDDLE, true);
    ZavexInputUpdate();
    EXPECT_FALSE(ZavexInputIsMouse(0));
    EXPECT_TRUE(ZavexInputIsMButtonChanged(0));
    EXPECT_TRUE(ZavexInputIsMouse(2));
    EXPECT_FALSE(ZavexInputIsWheel());
    EXPECT_FALSE(ZavexInputIsMouse(8)) << "buttons beyond 7 are never down";
    EXPECT_FALSE(ZavexInputIsMouseAction());
}

TEST_F(ZInputDeviceTest, FocusLossClearsStateAndTellsTheCallback)
{
    // Neither the key nor the button gets a release event in this test, so only the loss of focus
    // can clear them.
    Key(17, true);
    Button(SDL_BUTTON_LEFT, true);
    ZavexInputUpdate();
    ASSERT_TRUE(ZavexInputIsKey(17));
    Focus(false);
    ZavexInputUpdate();
    EXPECT_FALSE(ZavexInputIsKey(17)) << "nothing stays held in the background";
    EXPECT_FALSE(ZavexInputIsAnyKeyDown());
    EXPECT_FALSE(ZavexInputIsMouse(0));
    EXPECT_EQ(LostCalls, 1) << "the keyboard read failed and could not be acquired";
    ZavexInputUpdate();
    EXPECT_EQ(LostCalls, 2) << "told at each failed read";

    // The lost state is noticed on reading, not on the focus event. The first read after the
    // return therefore still fails and calls back a third time, but it acquires the keyboard and
    // sees key 17 within the same update. The next read succeeds and the count stays at 3.
    Focus(true);
    Key(17, true);
    ZavexInputUpdate();
    EXPECT_EQ(LostCalls, 3) << "the first read after the focus returns acquires again";
    EXPECT_TRUE(ZavexInputIsKey(17));
    ZavexInputUpdate();
    EXPECT_EQ(LostCalls, 3);
}

TEST_F(ZInputDeviceTest, WithoutTheObjectQueriesAnswerNothing)
{
    Key(30, true);
    ZavexInputUpdate();
    // TearDown destroys the input again, so a second call without an object has to be harmless, as
    // do the update and the queries below.
    ZavexInputDestroy();
    EXPECT_EQ(ZInputDevice::Find(), nullptr);
    ZavexInputUpdate();
    EXPECT_FALSE(ZavexInputIsKey(30));
    EXPECT_EQ(ZavexInputGetMouseZ(), 0);
}

TEST_F(ZInputDeviceTest, HiddenSequencesToggleTheirOverlays)
{
    ZHiddenSequences& sequences = ZHiddenSequences::Get();
    sequences.Reset();
    // Copies the keys out of the record, so the test follows whatever sequences the engine defines
    // instead of repeating them.
    auto keysOf = [&](int index) {
        const ZHiddenSequences::Record& record = sequences.GetRecord(index);
        return std::vector<uint8_t>(record.Keys, record.Keys + record.Length);
    };
    // With other keys in between (Q is in no sequence).
    std::vector<uint8_t> team;
    // Puts key 16 before each key of the sequence. Foreign keys must not throw away the progress
    // made so far.
    for (uint8_t code : keysOf(0)) {
        team.push_back(16);
        team.push_back(code);
    }
    Type(team);
    EXPECT_TRUE(sequences.IsShown(0));
    EXPECT_FALSE(sequences.IsShown(1));
    Type(keysOf(0));
    EXPECT_FALSE(sequences.IsShown(0)) << "completing it again hides the overlay";

    Type(keysOf(1));
    EXPECT_TRUE(sequences.IsShown(1));
    for (int i = 0; i < ZHiddenSequences::Count; ++i)
        EXPECT_EQ(sequences.GetRecord(i).Progress, 0) << "completing one restarts all";

    // Half a sequence, then another one completed: the first starts again from its beginning.
    const std::vector<uint8_t> credits = keysOf(1);
    // Stops after five keys with the sequence still open, which needs a sequence of more than
    // five.
    Type(std::vector<uint8_t>(credits.begin(), credits.begin() + 5));
    EXPECT_EQ(sequences.GetRecord(1).Progress, 5);
    Type(keysOf(0));
    EXPECT_TRUE(sequences.IsShown(0));
    EXPECT_EQ(sequences.GetRecord(1).Progress, 0);
    // Overlay 1 has been shown since it was completed above. Had the remaining keys counted as a
    // completion, they would have toggled it off, so still being shown proves that the progress
    // was lost.
    Type(std::vector<uint8_t>(credits.begin() + 5, credits.end()));
    EXPECT_TRUE(sequences.IsShown(1)) << "still shown: the rest alone does not complete it";

    // The third has no overlay: an action.
    EXPECT_EQ(sequences.GetRecord(2).Overlay, nullptr);
    // This record carries a function to run in place of an overlay name, yet completing it flips
    // its shown flag like the others.
    EXPECT_NE(sequences.GetRecord(2).Run, nullptr);
    Type(keysOf(2));
    EXPECT_TRUE(sequences.IsShown(2));
    EXPECT_NE(std::string(sequences.GetRecord(0).Overlay).find(".dds"), std::string::npos);
}
