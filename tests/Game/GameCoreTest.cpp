// The game program's logic without a window: the software cursor, the frame-time smoothing and the
// frames-per-second ring, the state switch, the window procedure's GUI messages, the command line, and
// input scripts (reading, timing by input reads and by game state, recording and reading back).
#include "GameControl.h"
#include "GameKeys.h"
#include "GameLoop.h"
#include "GameOptions.h"
#include "InputScript.h"

#include "ZScanCodes.h"
#include "ZSDLInput.h"

#include "api/ZCameraMotion.h"
#include "api/ZavexAPI.h"
#include "core/IMessageRouting.h"
#include "core/ZMessagePacket.h"
#include "core/ZMessageServer.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIGeometry.h"
#include "support/FileFixtures.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
// From (10, 10) a move of 5000 would end at 5010 and has to stop at 799 or 599, one below the
// edge; -50 stops at 0. The test sets no bounds, so these numbers rest on the ones a new cursor
// starts with.
TEST(SoftwareCursorTest, StaysInsideItsBoundsAtMostOneBelowTheMaximum)
{
    struct Case
    {
        long Dx, Dy;
        float X, Y;
    } cases[] = {{5000, 0, 799.0f, 10.0f}, {0, 5000, 10.0f, 599.0f}, {-50, -50, 0.0f, 0.0f}, {3, 4, 13.0f, 14.0f}};
    for (const Case& c : cases) {
        SoftwareCursor cursor;
        cursor.SetPosition(10.0f, 10.0f);
        cursor.Move(c.Dx, c.Dy);
        EXPECT_EQ(cursor.X, c.X) << c.Dx << "," << c.Dy;
        EXPECT_EQ(cursor.Y, c.Y) << c.Dx << "," << c.Dy;
        EXPECT_TRUE(cursor.Changed());
    }
    SoftwareCursor fast;
    fast.Speed = 1.5f;
    // This cursor was given no position, so the results rest on a start at (0, 0): 3 * 1.5 = 4.5
    // and 1 * 1.5 = 1.5. Both end in a half to tell rounding from truncation.
    fast.Move(3, 1);
    EXPECT_EQ(fast.RoundedX(), 5); // 4.5 rounds up
    EXPECT_EQ(fast.RoundedY(), 2); // 1.5 rounds up
    // Changed speaks of the latest Move: this one goes nowhere, so the earlier real move must no
    // longer count.
    fast.Move(0, 0);
    EXPECT_FALSE(fast.Changed());
}

TEST(GameLoopTest, FrameTimeIsSmoothedAndAStallCountsAsTheSmoothedTime)
{
    // The new value is a quarter of the result and the previous one three quarters: (3 * 0 + 0.04)
    // / 4 = 0.01.
    EXPECT_FLOAT_EQ(SmoothFrameTime(0.0f, 0.04f), 0.01f);
    EXPECT_FLOAT_EQ(SmoothFrameTime(0.04f, 0.04f), 0.04f);
    // Averaged in as it is, the stall would give (3 * 0.04 + 7) / 4 = 1.78 seconds and the game
    // would leap ahead.
    EXPECT_FLOAT_EQ(SmoothFrameTime(0.04f, 7.0f), 0.04f); // the stall is replaced
    // The previous value counts as 0.5 at most, so the result is 0.4; with 0.9 taken whole it
    // would be 0.7.
    EXPECT_FLOAT_EQ(SmoothFrameTime(0.9f, 0.1f), (3.0f * 0.5f + 0.1f) / 4.0f);
}

TEST(GameLoopTest, TheFrameRateNeedsSixteenFramesToForgetTheStartingRing)
{
    GameProgram game;
    double mean = 0.0;
    // Each call overwrites one of sixteen slots and returns the mean of them all, so the mean
    // stays below 31 while a starting value is left.
    for (int i = 0; i < 15; ++i) {
        mean = game.AverageOf16(31.0);
        EXPECT_LT(mean, 31.0);
    }
    EXPECT_DOUBLE_EQ(game.AverageOf16(31.0), 31.0);
    // mean still holds the fifteenth call's result, since the sixteenth was not stored in it. One
    // slot then kept its starting value of 15: (465 + 15) / 16 = 30.
    EXPECT_DOUBLE_EQ(mean, (15.0 * 31.0 + 15.0) / 16.0);
}

TEST(GameLoopTest, SwitchingToTheCurrentStateChangesNothing)
{
    GameProgram game;
    game.SwitchGameState(MainMenu);
    // The engine asks through this free function, which is given no game object, so a switch has
    // to show outside the GameProgram too.
    EXPECT_TRUE(ZavexGameIsMenuActive());
    game.SwitchGameState(InGame);
    EXPECT_FALSE(ZavexGameIsMenuActive());
    EXPECT_EQ(game.PreviousState, MainMenu);
    // Were this repeated switch carried out, PreviousState would become InGame and the way back to
    // the menu would be lost.
    game.SwitchGameState(InGame);
    EXPECT_EQ(game.PreviousState, MainMenu);
    EXPECT_EQ(game.State, InGame);
}

TEST(GameLoopTest, TheCameraTurnsSlowlyBehindTheMenuAndQuicklyInAMission)
{
    struct Case
    {
        GameState State;
        float TurnLimit;
    } cases[] = {{MainMenu, 0.13f}, {InGame, 2.3f}, {Paused, 2.3f}, {MainMenu, 0.13f}, {Movie, 0.13f}};
    // One game runs through all the rows, so each starts from the state the row before it left.
    // The second MainMenu shows the limit coming down again from 2.3; Paused and Movie expect the
    // same limit as the row before them.
    GameProgram game;
    for (const Case& c : cases) {
        game.SwitchGameState(c.State);
        EXPECT_FLOAT_EQ(ZCameraMotion::Get().GetMaxSpin(), c.TurnLimit) << c.State;
    }
}

TEST(GameLoopTest, ThePointerShowsTenOfItsEightPicturesASecond)
{
    struct Case
    {
        float Clock;
        int Frame;
    } cases[] = {{0.0f, 0},  {0.04f, 0}, {0.05f, 1}, {0.14f, 1}, {0.36f, 4},
                 {0.75f, 0}, {0.84f, 0}, {0.85f, 1}, {7.3f, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(PointerFrame(c.Clock), c.Frame) << c.Clock;
}

TEST(GameLoopTest, TheVoiceStepRunsInEveryFrameButAMovies)
{
    GameProgram game;
    int voiceSteps = 0;
    game.VoiceStep = [&voiceSteps] { ++voiceSteps; };
    const struct
    {
        GameState State;
        int Steps;
    } cases[] = {{MainMenu, 1}, {Paused, 1}, {Movie, 0}};
    for (const auto& c : cases) {
        voiceSteps = 0;
        // The state is set directly, without SwitchGameState, so the count depends on what
        // UpdateFrame does in that state and not on the work of a switch.
        game.State = c.State;
        game.UpdateFrame(0.01f);
        EXPECT_EQ(voiceSteps, c.Steps) << c.State;
    }
}

// The Pause key held for some input reads, then released: a press pauses or resumes once.
TEST(GameLoopTest, ThePauseKeyTogglesOncePerPressHoweverLongItIsHeld)
{
    // SDL events carry scancodes while the game compares its own key codes, so the scancode is
    // found by trying each one until it maps to KeyPause.
    SDL_Scancode pause = SDL_SCANCODE_UNKNOWN;
    for (int s = 0; s < SDL_NUM_SCANCODES && pause == SDL_SCANCODE_UNKNOWN; ++s)
        if (ZPlatformKeyFromSDL(s) == KeyPause)
            pause = static_cast<SDL_Scancode>(s);
    ASSERT_NE(pause, SDL_SCANCODE_UNKNOWN);
    const auto key = [pause](bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.keysym.scancode = pause;
        ZSDLInput::OnEvent(&event, nullptr);
    };
    // The input object is shared by the whole process; keys left down by another test would
    // otherwise be read here as held.
    ZSDLInput::Get().Reset();
    ASSERT_TRUE(ZavexInputInit(nullptr, 7));
    // Several lengths are needed: a step that toggled on every read with the key down would still
    // look right after 1 or 3 reads, but after 2 or 4 it would be back in the state it started
    // from.
    for (int reads = 1; reads <= 4; ++reads) {
        GameProgram game;
        game.SwitchGameState(InGame);
        // The first press must pause and the second resume, both on the same game, so the second
        // also shows that the release made the key ready again.
        for (GameState after : {Paused, InGame}) {
            key(true);
            for (int i = 0; i < reads; ++i) {
                ZavexInputUpdate();
                game.Control.PauseKeyStep();
            }
            // The release needs an input read and a step of its own. Without them the next press
            // would look like the same one still being held.
            key(false);
            ZavexInputUpdate();
            game.Control.PauseKeyStep();
            EXPECT_EQ(game.State, after) << "held for " << reads << " reads";
        }
    }
    ZavexInputDestroy();
    ZSDLInput::Get().Reset();
}

// The window procedure's messages reach the active sheet at the cursor's position.
class ProbeSheet : public ZGUI
{
public:
    bool HandleMessage(ZMessagePacket* packet) override
    {
        // Types and Params grow together, so one index names the same message in both; Posted
        // relies on this.
        Types.push_back(packet->Message.Type);
        Params.push_back(packet->Message.Param1);
        return true;
    }
    std::vector<uint32_t> Types;
    std::vector<uint32_t> Params;
};

// Delivers every local message to the probe.
class ProbeRouting : public IMessageRouting
{
public:
    void SendToGameServer(ZMessagePacket*) override {}
    ZObject* FindReceiver(uint32_t) override
    {
        Sheet->AddRef(); // the server releases the receiver it was given
        return Sheet;
    }
    ZObject* Sheet = nullptr;
};

// Window events go into the game's window procedure, and the messages it posts wait in the message
// server until Posted runs it. The routing then hands every one to the probe, whichever receiver
// was asked for.
class WindowProcTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Sheet = new ProbeSheet();
        m_Routing.Sheet = m_Sheet;
        // The server is given the address of a member of this fixture, so TearDown has to take it
        // back before the fixture is destroyed.
        ZMessageServer::SetRouting(&m_Routing);
        m_Sheet->SetName("probe");
        ZGUI::SetActiveGUI(m_Sheet);
        // The half in 12.5 is deliberate: the messages must carry 13, and a truncated position
        // would give 12.
        m_Game.Control.Cursor.SetPosition(12.5f, 7.0f);
        // SpecialOption is static and outlives a test; an option left armed would change what a
        // right click does in the next one.
        ZGUI::SpecialOption = ZSPECIAL_OPTION_NONE;
    }
    void TearDown() override
    {
        // The server is reset while the routing and the probe still exist; the probe's own
        // reference is given up last.
        ZMessageServer::GetInstance().ResetMessages();
        ZMessageServer::SetRouting(nullptr);
        m_Sheet->Release();
    }

    // The types delivered so far; every position is the cursor's, rounded.
    std::vector<uint32_t> Posted()
    {
        // Posting only queues; this update delivers, so nothing is in the probe's lists before it.
        ZMessageServer::GetInstance().Update(0.0f);
        // A character message carries the character's code, here 65, in the place where the mouse
        // messages carry the packed cursor position.
        for (size_t i = 0; i < m_Sheet->Types.size(); ++i)
            EXPECT_EQ(m_Sheet->Types[i] == ZGUIM_CHARACTER ? 65u : ZGUIGeometry::PackedPosition(13, 7),
                      m_Sheet->Params[i]);
        std::vector<uint32_t> types;
        // The swap empties the probe's list, so a second call in the same test returns only what
        // was posted since the first.
        types.swap(m_Sheet->Types);
        m_Sheet->Params.clear();
        return types;
    }

    void GameWindowProc(const ZWindowEvent& event) { m_Game.Control.GameWindowProc(event); }

    GameProgram m_Game;
    ProbeSheet* m_Sheet = nullptr;
    ProbeRouting m_Routing;
};

TEST_F(WindowProcTest, AReleaseAfterADoubleClickPostsNothingAndTheNextReleaseDoes)
{
    for (ZWindowEventKind kind :
         {ZWindowEventKind::LeftButtonDown, ZWindowEventKind::LeftButtonUp, ZWindowEventKind::LeftDoubleClick,
          ZWindowEventKind::LeftButtonUp, ZWindowEventKind::LeftButtonUp})
        GameWindowProc(ZWindowEvent{kind, 0, 0, 0});
    GameWindowProc(ZWindowEvent{ZWindowEventKind::Character, 65, 0, 0});
    // Press 0, release 1, double click 3, then nothing for the release that ends the double click,
    // 1 for the release after it, and 17 for the character: six events make five messages.
    EXPECT_EQ(Posted(), (std::vector<uint32_t>{0, 1, 3, 1, 17}));
}

// Over a window the game's pointer is where the system pointer is (scaled from the window's size to the
// screen's, kept inside the screen); without a new place from the window it stays put.
TEST_F(WindowProcTest, OverAWindowThePointerIsWhereTheSystemPointerIs)
{
    GameProgram& game = m_Game;
    game.State = MainMenu;
    game.ScreenWidth = 800;
    game.ScreenHeight = 600;
    struct Case
    {
        long X, Y, Width, Height;
        long WantedX, WantedY;
    } cases[] = {{300, 150, 1000, 750, 240, 120}, // a window larger than the screen
                 {0, 0, 0, 0, 240, 120},          // no size: ignored
                 {400, 300, 800, 600, 400, 300},
                 {-20, 900, 800, 600, 0, 599}}; // past the window's edges (a grabbed pointer)
    // The cursor is kept from row to row. The first gives 300 * 800 / 1000 = 240 and 150 * 600 /
    // 750 = 120; the second has no size to divide by and must leave exactly that place standing.
    for (const Case& c : cases) {
        game.Control.SystemPointerAt(c.X, c.Y, c.Width, c.Height);
        game.Control.CursorAndKeyboardStep();
        EXPECT_EQ(game.Control.Cursor.RoundedX(), c.WantedX) << c.X << "," << c.Y;
        EXPECT_EQ(game.Control.Cursor.RoundedY(), c.WantedY) << c.X << "," << c.Y;
        game.Control.CursorAndKeyboardStep(); // nothing new: it stays
        EXPECT_EQ(game.Control.Cursor.RoundedX(), c.WantedX) << c.X << "," << c.Y;
    }
    ZGUI::PointerOverride = ZGUI::NoPointerOverride; // the steps found the pointer off the scene
}

TEST_F(WindowProcTest, ARightClickWithAnArmedOptionOnlyDisarmsIt)
{
    ZGUI::SpecialOption = AirStrike;
    ZGUI::Pointer = 1;
    GameWindowProc(ZWindowEvent{ZWindowEventKind::RightButtonDown, 0, 0, 0});
    GameWindowProc(ZWindowEvent{ZWindowEventKind::RightButtonUp, 0, 0, 0});
    EXPECT_EQ(ZGUI::SpecialOption, ZSPECIAL_OPTION_NONE);
    // Both halves of the click are swallowed: the press disarms the option, and its release must
    // not reach the sheet as a lone message 7.
    EXPECT_TRUE(Posted().empty());
    GameWindowProc(ZWindowEvent{ZWindowEventKind::RightButtonDown, 0, 0, 0});
    GameWindowProc(ZWindowEvent{ZWindowEventKind::RightButtonUp, 0, 0, 0});
    EXPECT_EQ(Posted(), (std::vector<uint32_t>{6, 7}));
    // Pointer is static as well, and SetUp restores only SpecialOption, so the test puts it back
    // itself.
    ZGUI::Pointer = 0;
}

TEST(GameOptionsTest, SwitchesCountAnywhereAndOptionsAreChecked)
{
    // A slash switch is found in either case and inside a longer word, as in "x/skipintroy". The
    // double-dash options take the next argument, which must be a number in full: "12x" is refused
    // and not read as 12.
    struct Case
    {
        std::vector<const char*> Args;
        bool Ok;
        const char* Error;
    } cases[] = {
        {{"Game", "/SKIPINTRO"}, true, ""},
        {{"Game", "x/skipintroy", "/frate"}, true, ""},
        {{"Game", "--frames", "12", "--mission", "3", "--replay", "a.txt", "--record", "b.txt"}, true, ""},
        {{"Game", "--frames", "12x"}, false, "--frames wants a whole number"},
        {{"Game", "--mission", "0"}, false, "--mission wants a mission number from 1"},
        {{"Game", "--seed", "-1"}, false, "--seed wants a whole number from 0 to 2147483647"},
        {{"Game", "--voice"}, false, "missing value for --voice"},
        {{"Game", "--record"}, false, "missing value for --record"},
        {{"Game", "-x"}, false, "unknown option \"-x\""},
    };
    for (const Case& c : cases) {
        GameOptions options;
        std::string error;
        // Printing Args[1] relies on every row having an argument after the program's name.
        EXPECT_EQ(ParseGameOptions(static_cast<int>(c.Args.size()), c.Args.data(), options, error), c.Ok) << c.Args[1];
        EXPECT_NE(error.find(c.Error), std::string::npos) << error;
    }
    GameOptions options;
    std::string error;
    const char* args[] = {"Game", "x/skipintroy", "/frate", "--mission", "3", "--frames",
                          "0",    "--voice",      "v.wav",  "--seed",    "7"};
    // The count must match the array's eleven entries. A frame count of 0 is accepted here,
    // whereas a mission number of 0 is refused above.
    ASSERT_TRUE(ParseGameOptions(11, args, options, error));
    EXPECT_EQ(options.Seed, 7);
    EXPECT_EQ(options.VoiceFile, "v.wav");
    EXPECT_TRUE(options.SkipIntro);
    EXPECT_TRUE(options.FrameRate);
    EXPECT_EQ(options.Mission, 3);
    EXPECT_EQ(options.Frames, 0);
}

TEST(InputScriptTest, MalformedLinesAreRefusedWithTheirNumber)
{
    struct Case
    {
        const char* Text;
        const char* Error;
    } cases[] = {
        {"key down Return\n", "line 1: a line starts with a wait"},
        {"# fine\n\n0 key down Nokey\n", "line 3: unknown key name \"Nokey\""},
        {"0 key sideways A\n", "a key wants down or up"},
        {"0 button down left 3\n", "1 or 2 clicks"},
        {"0 move 1\n", "a move wants two whole numbers"},
        {"0 move 100001 0\n", "a move wants two whole numbers"},
        {"0 wheel x\n", "a wheel wants a whole number"},
        {"0 text abcdefghijklmnopqrstuvwxyz0123456\n", "1 to 31 bytes"},
        {"@lobby quit\n", "unknown game state \"lobby\""},
        {"0 say\n", "a say wants a sound file"},
        {"0 quit now\n", "more words than the event takes"},
        {"0 dance\n", "unknown event \"dance\""},
        {"100001 quit\n", "a line starts with a wait"},
    };
    for (const Case& c : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.Text, error)) << c.Text;
        EXPECT_NE(error.find(c.Error), std::string::npos) << c.Text << " -> " << error;
        EXPECT_EQ(script.StepCount(), 0u);
    }
}

TEST(InputScriptTest, ALineOverTheLimitIsRefusedBeforeTheRestIsRead)
{
    // A script whose first line goes on for 16 MB, written into a pipe: the reader refuses it once the line
    // has passed 4096 bytes and lets go of the pipe, so the writer is turned away long before the end.
    fixtures::TempFolder folder;
    const std::string path = (folder.Path() / "endless.txt").string();
    // A named pipe holds only a small buffer, so the writer can get little further than the reader
    // has read; the bytes written thus show how much of the line was taken.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    struct sigaction ignore = {}, previous = {};
    // Writing to a pipe whose reader has gone raises SIGPIPE, which by default ends the process.
    // Ignored, it makes write return -1 and the loop below stops.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
    constexpr size_t Offered = size_t(16) << 20;
    size_t written = 0;
    std::thread writer([&] {
        // Opening a pipe for writing waits until someone opens it for reading, so this has to run
        // in a thread beside LoadFile.
        const int fd = open(path.c_str(), O_WRONLY);
        const std::string chunk(65536, 'a');
        while (fd >= 0 && written < Offered) {
            const ssize_t n = write(fd, chunk.data(), chunk.size());
            if (n <= 0)
                break;
            written += size_t(n);
        }
        if (fd >= 0)
            close(fd);
    });
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.LoadFile(path, error));
    // The join comes first: written is a plain variable that the thread changes, and the thread
    // must not write once SIGPIPE has its old action back.
    writer.join();
    sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_EQ(error, "line 1: longer than 4096 bytes");
    // A quarter is 4 MB, far more than the 4096 bytes needed, which leaves room for whatever the
    // pipe and the reader's stream buffer ahead.
    EXPECT_LT(written, Offered / 4) << "the whole line was read before it was refused";

    // The limit itself, and a last line without its newline, read from a stream.
    const struct
    {
        // "0 text a" is 8 bytes, so 4088 spaces make a line of exactly 4096 and 4089 make one too
        // many. The first also shows that trailing spaces do not count towards the 31 bytes of a
        // text.
        std::string Text;
        bool Read;
    } cases[] = {
        {"0 text a" + std::string(4088, ' ') + "\n0 quit", true},
        {"0 text a" + std::string(4089, ' ') + "\n0 quit", false},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.Text);
        // The same script is read into twice. It holds two steps after the first case, and the
        // refused second read must leave it with none.
        EXPECT_EQ(script.Read(in, error), c.Read) << error;
        EXPECT_EQ(script.StepCount(), c.Read ? 2u : 0u);
    }
}

// The log that the callbacks below share: the script passes their context pointer through
// untouched, and they append in the order they are called.
struct Fed
{
    std::vector<std::string> Events;
};

// Writes an event as its SDL type number, followed by the key's name or the relative motion, so
// that a whole run can be compared as a list of strings.
void Record(const SDL_Event& event, void* context)
{
    auto* fed = static_cast<Fed*>(context);
    std::string text = std::to_string(event.type);
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
        text += std::string(" ") + SDL_GetScancodeName(event.key.keysym.scancode);
    if (event.type == SDL_MOUSEMOTION)
        text += " " + std::to_string(event.motion.xrel) + "," + std::to_string(event.motion.yrel);
    fed->Events.push_back(text);
}

void Shot(const std::string& file, void* context)
{
    static_cast<Fed*>(context)->Events.push_back("shot " + file);
}

TEST(InputScriptTest, EventsComeByInputReadsAndByGameState)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("0 key down Return  # at once\n"
                             "2 key up Return\n"
                             "@mission move 3 -4\n"
                             "0 screenshot a.png\n"
                             "1 quit\n",
                             error))
        << error;
    Fed fed;
    // State 4 is the mission. Read 1 gives the key down and read 3, two later, the key up. The
    // move waits for the first read in state 4, the fifth, and the screenshot with its wait of 0
    // comes in that same read; quit follows one read later.
    const int32_t states[] = {3, 3, 3, 3, 4, 4, 4};
    std::vector<size_t> seen;
    for (int32_t state : states) {
        script.Tick(state, &Record, &Shot, &fed);
        // The running total after each read pins down when an event came; the final list alone
        // would show only the order.
        seen.push_back(fed.Events.size());
    }
    EXPECT_EQ(seen, (std::vector<size_t>{1, 1, 2, 2, 4, 5, 5}));
    const std::vector<std::string> wanted = {
        std::to_string(SDL_KEYDOWN) + " Return", std::to_string(SDL_KEYUP) + " Return",
        std::to_string(SDL_MOUSEMOTION) + " 3,-4", "shot a.png", std::to_string(SDL_QUIT)};
    EXPECT_EQ(fed.Events, wanted);
    EXPECT_TRUE(script.Finished());
}

void Said(const std::string& file, void* context)
{
    static_cast<Fed*>(context)->Events.push_back("say " + file);
}

TEST(InputScriptTest, SpeechIsSaidAndTheNthHeardWaitWaitsForTheNthPhrase)
{
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("0 say move.wav\n"
                             "@heard key down Space\n"
                             "0 say stop.wav\n"
                             "@heard key up Space\n"
                             "@heard quit\n",
                             error))
        << error;
    Fed fed;
    // Phrases shown by the game before each input read: the first comes late, the second and third
    // together (a wait reached after its phrase was heard is due at once).
    const uint32_t heard[] = {0, 0, 1, 1, 3, 3};
    std::vector<size_t> seen;
    for (uint32_t phrases : heard) {
        // SetHeard takes the total of phrases so far, not the new ones, and comes before Tick so
        // that a wait can end in the same read.
        script.SetHeard(phrases);
        script.Tick(4, &Record, &Shot, &fed, &Said);
        seen.push_back(fed.Events.size());
    }
    // The first phrase, at read 3, frees the key down and the speech right behind it. At read 5
    // the total jumps from 1 to 3, which satisfies the second and the third wait together, so the
    // key up and quit both come then.
    EXPECT_EQ(seen, (std::vector<size_t>{1, 1, 3, 3, 5, 5}));
    const std::vector<std::string> wanted = {"say move.wav", std::to_string(SDL_KEYDOWN) + " Space", "say stop.wav",
                                             std::to_string(SDL_KEYUP) + " Space", std::to_string(SDL_QUIT)};
    EXPECT_EQ(fed.Events, wanted);
    EXPECT_TRUE(script.Finished());
}

TEST(InputScriptTest, ARecordingReadsBackAsTheSameEvents)
{
    InputRecorder recorder;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    recorder.Observe(event);
    // Each Tick stands for one input read. The key came before any, so its wait is 0; the two
    // ticks here become the wait of 2 before the button.
    recorder.Tick();
    recorder.Tick();
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.clicks = 2;
    recorder.Observe(event);
    // SDL_Event is a union, so the button's bytes lie under the wheel's fields; clearing them
    // keeps leftovers out of the fields not set here.
    std::memset(&event, 0, sizeof event);
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 1;
    // A flipped wheel reports the opposite sign, so y = 1 has to be recorded as -1.
    event.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    recorder.Observe(event);
    event.type = SDL_TEXTINPUT;
    // The text overlays the wheel's fields, but strcpy writes its own closing zero, so the old
    // bytes behind "hi" are not read.
    std::strcpy(event.text.text, "hi");
    recorder.Observe(event);

    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(recorder.Text(), error)) << error << "\n" << recorder.Text();
    ASSERT_EQ(script.StepCount(), 4u);
    EXPECT_EQ(script.Steps()[1].Ticks, 2u);
    // Searching for the four lines, not comparing the whole text, leaves the recorder free to
    // write other lines around them.
    EXPECT_NE(recorder.Text().find("0 key down Escape\n2 button down right 2\n0 wheel -1\n0 text hi\n"),
              std::string::npos)
        << recorder.Text();
}
} // namespace
