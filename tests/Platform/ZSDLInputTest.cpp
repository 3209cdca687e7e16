// The event-fed keyboard and mouse: key codes from SDL scan codes, immediate and buffered reads, focus,
// and the window messages made from the window's own events. Events are fed as the window's pump hands
// them over, and once through SDL's own queue.
#include "ZScanCodes.h"
#include "ZSDLInput.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {
// Everything but the type, scan code and state stays zero, the repeat field included. A held key
// fed twice therefore looks like two first presses, and only the device's own key state can tell
// them apart.
SDL_Event Key(SDL_Scancode code, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = code;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

// The direction travels in the event type alone, as the button's state field stays zero. The click
// count is what marks a double click: 2 on a press, 1 otherwise.
SDL_Event Button(uint8_t button, bool down, uint8_t clicks = 1)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.clicks = clicks;
    return event;
}

// For SDL_WINDOWEVENT_SIZE_CHANGED the two numbers are the new width and height; the focus and
// close events leave them at 0.
SDL_Event Window(uint8_t kind, int32_t a = 0, int32_t b = 0)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.data1 = a;
    event.window.data2 = b;
    return event;
}

// The input object is one per process, so the fixture resets it before and after a test to keep
// held keys, buffered records and focus from leaking into the next one. Tests start with both
// devices acquired and with window messages collected in m_Messages.
class ZSDLInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZSDLInput::Get().Reset();
        ASSERT_TRUE(ZSDLInput::Get().AcquireKeyboard());
        ASSERT_TRUE(ZSDLInput::Get().AcquireMouse());
        // The lambda captures nothing and gets the vector through the context pointer. That
        // pointer aims into this fixture, so no event may be fed to the handler once the fixture
        // is gone.
        ZSDLInput::Get().SetWindowHandler(
            [](const ZWindowEvent& message, void* context) {
                static_cast<std::vector<ZWindowEvent>*>(context)->push_back(message);
            },
            &m_Messages);
    }
    void TearDown() override { ZSDLInput::Get().Reset(); }

    // Calls the event callback directly, without SDL's queue, so these tests need no SDL
    // initialisation and can read the result on the next line.
    static void Feed(const SDL_Event& event) { ZSDLInput::OnEvent(&event, nullptr); }

    std::vector<ZWindowEvent> m_Messages;
};
} // namespace

TEST(ZScanCodes, KeysMapToTheEngineCodes)
{
    struct Case
    {
        SDL_Scancode From;
        int To;
    };
    // Left and right keys must stay distinct. The right-hand or keypad twin of a key has the same
    // code plus 128: left control 29 and right control 157, left alt 56 and right alt 184, return
    // 28 and keypad enter 156.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},   {SDL_SCANCODE_A, 30},      {SDL_SCANCODE_W, 17},         {SDL_SCANCODE_Z, 44},
        {SDL_SCANCODE_LSHIFT, 42},  {SDL_SCANCODE_RSHIFT, 54}, {SDL_SCANCODE_LCTRL, 29},     {SDL_SCANCODE_RCTRL, 157},
        {SDL_SCANCODE_LALT, 56},    {SDL_SCANCODE_RALT, 184},  {SDL_SCANCODE_SPACE, 57},     {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_F1, 59},      {SDL_SCANCODE_F12, 88},    {SDL_SCANCODE_UP, 200},       {SDL_SCANCODE_LEFT, 203},
        {SDL_SCANCODE_RIGHT, 205},  {SDL_SCANCODE_DOWN, 208},  {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_PAUSE, 197},
        {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_0, 11},      {SDL_SCANCODE_1, 2},          {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZPlatformKeyFromSDL(c.From), c.To) << SDL_GetScancodeName(c.From);
    // One below the first scan code and one past the last must give 0, the same answer as an
    // unknown key, instead of indexing outside a table.
    EXPECT_EQ(ZPlatformKeyFromSDL(-1), 0);
    EXPECT_EQ(ZPlatformKeyFromSDL(SDL_NUM_SCANCODES), 0);
}

TEST_F(ZSDLInputTest, ImmediateReadsShowTheStateAsItStands)
{
    // Left uninitialised on purpose of the checks below: an entry compares equal to 0 only if the
    // read has written it.
    uint8_t keys[256];
    Feed(Key(SDL_SCANCODE_A, true));
    ASSERT_TRUE(ZSDLInput::Get().ReadKeyboard(keys));
    EXPECT_EQ(keys[30], 0x80);
    Feed(Key(SDL_SCANCODE_B, true));
    Feed(Key(SDL_SCANCODE_B, false));
    ASSERT_TRUE(ZSDLInput::Get().ReadKeyboard(keys));
    EXPECT_EQ(keys[48], 0) << "pressed and released between reads: never seen down";
    EXPECT_EQ(keys[30], 0x80);

    // Movement adds up between reads: two moves of (5, -3) read as (10, -6). One wheel step of -1
    // reads as -120, and the right button is index 1.
    Feed(Button(SDL_BUTTON_RIGHT, true));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.xrel = 5;
    move.motion.yrel = -3;
    Feed(move);
    Feed(move);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    Feed(wheel);
    ZMouseState mouse{};
    ASSERT_TRUE(ZSDLInput::Get().ReadMouse(mouse));
    EXPECT_EQ(mouse.X, 10);
    EXPECT_EQ(mouse.Y, -6);
    EXPECT_EQ(mouse.Z, -120);
    EXPECT_EQ(mouse.Buttons[1], 0x80);
    // The struct still holds 10 and -120 from the first read, so the zeros below show that the
    // read overwrites the movement rather than adding to it.
    ASSERT_TRUE(ZSDLInput::Get().ReadMouse(mouse));
    EXPECT_EQ(mouse.X, 0) << "movement is relative to the previous read";
    EXPECT_EQ(mouse.Z, 0);
    EXPECT_EQ(mouse.Buttons[1], 0x80) << "buttons stay as they are";
}

TEST_F(ZSDLInputTest, BufferedReadsKeepTheOrderAndTheNewestRecords)
{
    Feed(Key(SDL_SCANCODE_A, true));
    Feed(Key(SDL_SCANCODE_A, true)); // key repeat: no new record
    Feed(Key(SDL_SCANCODE_S, true));
    Feed(Key(SDL_SCANCODE_A, false));
    Feed(Button(SDL_BUTTON_LEFT, true));
    ZInputRecord records[8];
    // Four key events give three records: A down, S down, A up. The button press waits in the
    // mouse's own buffer and does not count here.
    ASSERT_EQ(ZSDLInput::Get().ReadBufferedKeyboard(records, 8), 3);
    EXPECT_EQ(records[0].Offset, 30u);
    EXPECT_EQ(records[0].Data, 0x80u);
    EXPECT_EQ(records[1].Offset, 31u);
    EXPECT_EQ(records[2].Offset, 30u);
    EXPECT_EQ(records[2].Data, 0u);
    EXPECT_LT(records[0].Sequence, records[1].Sequence);
    EXPECT_EQ(ZSDLInput::Get().ReadBufferedKeyboard(records, 8), 0) << "records are handed out once";
    ASSERT_EQ(ZSDLInput::Get().ReadBufferedMouse(records, 8), 1);
    EXPECT_EQ(records[0].Offset, 12u);
    // The three key records came first, so a counter shared by both devices has already passed 3,
    // while one kept for the mouse alone would not have.
    EXPECT_GT(records[0].Sequence, 3u) << "one sequence across both devices";

    // Forty presses and releases make 80 records. The array below has room for 64, so the 32 that
    // come back are the device's limit and not the caller's.
    for (int i = 0; i < 40; ++i) {
        Feed(Key(SDL_SCANCODE_Q, true));
        Feed(Key(SDL_SCANCODE_Q, false));
    }
    ZInputRecord many[64];
    ASSERT_EQ(ZSDLInput::Get().ReadBufferedKeyboard(many, 64), 32) << "at most 32 kept";
    // A distance of 31 between the first and the last of 32 records means that none is missing in
    // between.
    EXPECT_EQ(many[31].Sequence - many[0].Sequence, 31u);

    ZSDLInput::Get().UnacquireMouse();
    // -1 tells a device that is not acquired from an acquired one with nothing to report, which
    // gives 0 as above.
    EXPECT_EQ(ZSDLInput::Get().ReadBufferedMouse(records, 8), -1);
}

TEST_F(ZSDLInputTest, FocusLossReleasesEverythingAndLosesTheKeyboard)
{
    Feed(Key(SDL_SCANCODE_W, true));
    Feed(Button(SDL_BUTTON_LEFT, true));
    Feed(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    uint8_t keys[256];
    EXPECT_FALSE(ZSDLInput::Get().ReadKeyboard(keys));
    EXPECT_FALSE(ZSDLInput::Get().AcquireKeyboard()) << "a foreground device needs the focus";
    ZMouseState mouse{};
    ASSERT_TRUE(ZSDLInput::Get().ReadMouse(mouse)) << "the mouse is a background device";
    EXPECT_EQ(mouse.Buttons[0], 0);
    // E is pressed while the focus is away; keys[18] below must still be 0 after the focus
    // returns.
    Feed(Key(SDL_SCANCODE_E, true)); // no key reaches a window without the focus

    Feed(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    ASSERT_TRUE(ZSDLInput::Get().AcquireKeyboard());
    ASSERT_TRUE(ZSDLInput::Get().ReadKeyboard(keys));
    EXPECT_EQ(keys[17], 0);
    EXPECT_EQ(keys[18], 0);
    // The three messages are the left button's press, the focus loss with value 0 and the focus
    // gain with value 1. Releasing the held button on focus loss changes the device state but
    // sends no message of its own.
    ASSERT_EQ(m_Messages.size(), 3u);
    EXPECT_EQ(m_Messages[1].Kind, ZWindowEventKind::Activate);
    EXPECT_EQ(m_Messages[1].Value, 0u);
    EXPECT_EQ(m_Messages[2].Value, 1u);
}

TEST_F(ZSDLInputTest, WindowEventsBecomeWindowMessages)
{
    Feed(Button(SDL_BUTTON_LEFT, true, 1));
    Feed(Button(SDL_BUTTON_LEFT, false, 1));
    // A click count of 2 turns this press into a double-click message that replaces the plain
    // button-down one.
    Feed(Button(SDL_BUTTON_LEFT, true, 2));
    Feed(Button(SDL_BUTTON_RIGHT, true));
    Feed(Button(SDL_BUTTON_RIGHT, false));
    Feed(Button(SDL_BUTTON_MIDDLE, true));
    Feed(Button(SDL_BUTTON_MIDDLE, false));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Three bytes of UTF-8 for two characters: 0x61 is 'a', and 0xC3 0xA9 decode to U+00E9. One
    // text event must therefore give two Character messages, each with a code point and not a
    // byte.
    SDL_strlcpy(text.text.text, "a\xc3\xa9", sizeof text.text.text);
    Feed(text);
    Feed(Key(SDL_SCANCODE_A, true)); // keys are read from the device, no message
    Feed(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768));
    Feed(Window(SDL_WINDOWEVENT_CLOSE));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Feed(quit);

    const ZWindowEventKind expected[] = {
        ZWindowEventKind::LeftButtonDown,  ZWindowEventKind::LeftButtonUp,
        ZWindowEventKind::LeftDoubleClick, ZWindowEventKind::RightButtonDown,
        ZWindowEventKind::RightButtonUp,   ZWindowEventKind::MiddleButtonDown,
        ZWindowEventKind::MiddleButtonUp,  ZWindowEventKind::Character,
        ZWindowEventKind::Character,       ZWindowEventKind::Size,
        ZWindowEventKind::Close,           ZWindowEventKind::Close,
    };
    // Twelve events give twelve messages only because the text counts twice and the key not at
    // all. The check must stop the test on a mismatch, since the lines below index the vector.
    ASSERT_EQ(m_Messages.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(m_Messages[i].Kind, expected[i]) << i;
    EXPECT_EQ(m_Messages[7].Value, uint32_t{'a'});
    EXPECT_EQ(m_Messages[8].Value, 0xE9u);
    EXPECT_EQ(m_Messages[9].Width, 1024);
    EXPECT_EQ(m_Messages[9].Height, 768);
}

TEST_F(ZSDLInputTest, EventsPushedIntoSdlsQueueArrive)
{
    // The final 0 keeps a video driver that the environment already names.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event down = Key(SDL_SCANCODE_SPACE, true);
    // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative
    // number on error.
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ZSDLInput::Get().DrainEvents();
    uint8_t keys[256];
    ASSERT_TRUE(ZSDLInput::Get().ReadKeyboard(keys));
    EXPECT_EQ(keys[57], 0x80);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
