// Game: the program a player starts. It starts the engine on its own window, prepares the GUI (scale, the
// engine's callbacks, the game's 25 callbacks, the game's sheets), shows the rating picture and the intro
// movies (a key skips each; "/skipintro" skips them all), enters the main menu and runs the frames until
// the window is closed or the player quits; then it undoes all of this in order. The player profiles are
// written when the engine library unloads.
//
// The window is the render plug-in's: OpenGL when a display is there (or ZAVEX_RENDER_DEVICE=opengl),
// else the headless recording device. Exit status 0 after a clean end; 1 for a bad command line (a mission
// the campaign does not have included), an input script that cannot be read, or an engine that does not
// start.
#include "GameCampaign.h"
#include "GameKeys.h"
#include "GameLoop.h"

#include "ZRand.h"
#include "ZSDLInput.h"
#include "ZWindowMessageQueue.h"
#include "api/ZPlayerProfileManager.h"
#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "core/ZLog.h"
#include "core/ZStartUpClock.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIGlobals.h"
#include "render/ZCamera.h"
#include "render/ZRainSeed.h"
#include "render/ZTexture.h"
#include "world/ZPathManager.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
constexpr ZTCLSID SoundClass = 24;
constexpr int SplashPolls = 500;
const char* const IntroMovies[] = {"QRT.mpg", "Palisade.mpg", "Brinmoor.mpg", "Nvidia.mpg", "Trailer.mpg"};

// The seed source of a seeded run's rain and camera shake (plain functions of the engine's).
uint32_t Seed()
{
    const GameContext* game = GameContext::Current();
    return game ? game->Seed : 0;
}

// The window system's events pass the recorder (when one runs) on their way to the input devices; the
// system pointer's moves over the game's window place the game's pointer. Events that an input script makes
// belong to no window and move it by their relative motion only.
void GameEvent(const void* raw, void* context)
{
    auto& game = *static_cast<GameProgram*>(context);
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    if (game.Recording)
        game.Recorder.Observe(event);
    if (event.type == SDL_MOUSEMOTION && event.motion.windowID != 0) {
        int width = 0, height = 0;
        if (SDL_Window* window = SDL_GetWindowFromID(event.motion.windowID)) {
            SDL_GetWindowSize(window, &width, &height);
            game.Control.SystemPointerAt(event.motion.x, event.motion.y, width, height);
        }
    }
    ZSDLInput::OnEvent(raw, nullptr);
}

void WindowEvent(const ZWindowEvent& event, void* context)
{
    static_cast<GameProgram*>(context)->Control.GameWindowProc(event);
}

void SetScreenScale(GameProgram& game, unsigned long width, unsigned long height)
{
    game.ScreenWidth = width;
    game.ScreenHeight = height;
    game.ScaleX = static_cast<float>(width) / 1024.0f;
    game.ScaleY = static_cast<float>(height) / 768.0f;
    game.PanelSlideDistance = static_cast<int>(200.0f * game.ScaleY);
    game.Control.Cursor.Speed = game.ScaleX * 1.2f;
}

// The engine on the render plug-in's own window (full screen), the screen's scale and the viewport "ELN";
// false, with the reason told, when the engine does not start.
bool CreateGameWindow(GameProgram& game)
{
    if (ZavexEngineInit(0, 1, nullptr, false) != 0) {
        ZLog::ReportError("Initialization Error !: Your graphics card does not support Pixel Shaders v1.1+");
        std::fprintf(stderr, "Game: the engine did not start (Your graphics card does not support Pixel Shaders "
                             "v1.1+)\n");
        ZavexEngineRelease();
        return false;
    }
    SetScreenScale(game, ZavexGetScreenWidth(), ZavexGetScreenHeight());
    if (game.CommandLine.Seed >= 0) {
        ZSRand(static_cast<unsigned int>(game.CommandLine.Seed));
        ZPathManager::GetInstance().SetThreadless(true);
    }
    char viewportName[] = "ELN";
    unsigned long viewport = 0;
    ZavexEngineCreateViewportWindow(viewportName, static_cast<ZVIEWPORTTYPE>(2), 0, &viewport);
    return true;
}

// The rating picture, until Escape or about a second has passed.
void ShowSplash(GameProgram& game)
{
    char name[] = "GUI/T_ESRB.dds";
    ZObject* object = ZavexTextureLoad(name, 0, 0);
    auto* texture = dynamic_cast<ZTexture*>(object);
    if (!texture) {
        if (object)
            object->Release();
        return;
    }
    ZRect source(0, 0, 1024, 768);
    ZavexRenderClear(false);
    ZavexRenderBegin();
    ZavexDrawSprite(texture, 0, 0, static_cast<long>(game.ScreenWidth), static_cast<long>(game.ScreenHeight), &source,
                    true, 1.0f);
    ZavexRenderEnd();
    ZavexRenderBlit();
    for (int i = 0; i < SplashPolls; ++i) {
        const bool escape = ZavexInputIsKey(KeyEscape);
        game.GameInputUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (escape)
            break;
    }
    texture->Release();
}

// A mission asked for on the command line: as if chosen in the mission list and its briefing accepted, in
// the campaign when it is the mission offered, else as a replay.
void StartMission(GameProgram& game, int mission)
{
    CampaignMode = PlaysInCampaign(mission, ZavexGameGetCurrentPlayerMissionCount(), CampaignLength(game));
    ZavexGameSetLevelIndex(mission - 1);
    ZavexGameGetLevelFilePath(game.CurrentLevelPath);
    game.SwitchGameState(InGame);
    if (!game.LoadGameLevel(game.CurrentLevelPath)) {
        game.EnterMainMenu();
        return;
    }
    ZavexSetActiveGUI("ingame");
}

// Runs frames until the window closes, the player quits or the frame limit is reached.
void MessageLoop(GameProgram& game, long frameLimit)
{
    ZWindowMessageQueue& messages = ZWindowMessageQueue::Get();
    long frames = 0;
    while (!game.QuitRequested) {
        messages.RunPump();
        ZWindowMessage message{};
        while (messages.Peek(message) && message.Kind != ZWindowMessageKind::Quit) {
            messages.Take(message);
            if (message.Kind == ZWindowMessageKind::Activate)
                game.WindowActive = message.Active != 0;
        }
        if (messages.HasQuit() || game.QuitRequested)
            break;
        if (!game.WindowActive || !game.EngineReady) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (frameLimit >= 0 && frames >= frameLimit)
            break;
        game.UpdateFrame(game.Timer.Elapsed());
        game.RenderFrame();
        ++frames;
    }
    if (game.Trace) {
        std::printf("frames: %ld\n", frames);
        game.Control.TraceSelection("finally");
    }
}

// Undoes the start-up in order.
void EndProgram(GameProgram& game)
{
    ZSDLInput::Get().SetWindowHandler(nullptr, nullptr);
    // The recognition thread is stopped before anything it could reach goes.
    VoiceShutDown(game.Voice);
    game.Flow().ReleaseGameSheets();
    ZavexGetPlayerProfileManager()->Save();
    ZavexEngineRelease();
    game.EngineReady = false;
}
} // namespace

int main(int argc, char** argv)
{
    GameOptions options;
    std::string error;
    if (!ParseGameOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "Game: %s\n%s", error.c_str(), GameUsage);
        return 1;
    }
    if (options.Help) {
        std::fputs(GameUsage, stdout);
        return 0;
    }
    GameProgram game(options);
    if (!options.Replay.empty()) {
        if (!game.Script.LoadFile(options.Replay, error)) {
            std::fprintf(stderr, "Game: input script %s: %s\n", options.Replay.c_str(), error.c_str());
            return 1;
        }
        game.Replaying = true;
    }
    game.Timer.Fixed = game.Replaying || options.Frames >= 0;
    if (options.Seed >= 0) {
        // A seeded run repeats exactly: the rain (made with the engine, its drops drawing random numbers every
        // frame) and the camera's shake reseed the generator from the seed instead of the clock.
        game.Seed = static_cast<uint32_t>(options.Seed);
        ZRainSetSeedSource(&Seed);
        ZCamera::SetShakeClock(&Seed);
    }

    if (!CreateGameWindow(game))
        return 1;
    ZSDLInput::Get().SetWindowHandler(&WindowEvent, &game);
    game.Recording = !options.Record.empty();
    ZWindowMessageQueue::Get().SetEventListener(&GameEvent, &game);

    game.Control.Cursor.SetPosition(10.0f, 10.0f);
    ZavexGUISetScaleFactor(game.ScaleX, game.ScaleY);
    {
        ZStartUpClock::Scope timed("sheets");
        ZavexPGUIInit();
        game.Flow().RegisterGameCallbacks();
        // The system's key combinations stay with the window system here: nothing to block.
        if (ZObject* click = ZClassFarm::GetInstance().GetObjectA(SoundClass, "click"))
            click->Release();
        game.Flow().LoadGameSheets(options.FrameRate);
    }
    ZavexGameSetCurrentPlayerName(false);
    KeepProgressInCampaign(game);
    if (options.Mission > CampaignLength(game)) {
        std::fprintf(stderr, "Game: --mission wants a mission of the campaign, from 1 to %d, not %d\n",
                     CampaignLength(game), options.Mission);
        ZWindowMessageQueue::Get().SetEventListener(&ZSDLInput::OnEvent, nullptr);
        EndProgram(game);
        return 1;
    }
    // Voice commands: off when there is no microphone or recogniser (the profile's voice switch stays as the
    // player set it); the switch decides whether a started front end listens.
    game.VoiceStarted = VoiceStartUp(game.Voice, options.VoiceFile) ? 1 : 0;

    if (!options.SkipIntro) {
        ShowSplash(game);
        for (const char* movie : IntroMovies)
            if (!game.QuitRequested && !ZWindowMessageQueue::Get().HasQuit())
                game.PlayMovie(movie);
    }
    // A window closed during the intro ends the game here.
    if (!game.QuitRequested && !ZWindowMessageQueue::Get().HasQuit()) {
        game.EnterMainMenu();
        if (options.Mission > 0)
            StartMission(game, options.Mission);
        MessageLoop(game, options.Frames);
    }

    ZWindowMessageQueue::Get().SetEventListener(&ZSDLInput::OnEvent, nullptr);
    if (game.Recording) {
        if (!game.Recorder.Save(options.Record))
            std::fprintf(stderr, "Game: the input script %s could not be written\n", options.Record.c_str());
    }
    EndProgram(game);
    if (game.Trace)
        std::printf("game over\n");
    return 0;
}
