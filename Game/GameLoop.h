#pragma once
// The game program's heartbeat: the game state and its switch, the per-frame update and render, level
// loading, entering the main menu and playing a movie, over the engine's flat API.
//
// Frames: UpdateFrame smooths the frame time (never above 0.5 s), keeps the frames-per-second figure as the
// mean of the last 16 values, and, by state, checks the mission status every 3 seconds, delivers messages,
// runs the cursor and keyboard step and updates the scene or only the GUI. In the Movie state update and
// render do nothing. Main thread only.
#include <cstdint>
#include <string>

class ZGUI;

enum GameState : int32_t
{
    GameStateNone = 0,
    MainMenu = 3,
    InGame = 4,
    Paused = 5,
    Movie = 7,
};

// The program-wide values of the loop, the start-up and the menus.
struct GameProgram
{
    GameState State = GameStateNone;
    GameState PreviousState = GameStateNone;
    float SmoothedFrameTime = 0.0f;
    float FramesPerSecond = 0.0f;
    double Ring[16] = {15.0, 15.0, 15.0, 15.0, 15.0, 15.0, 15.0, 15.0, 15.0, 15.0, 15.0, 15.0, 15.0, 15.0, 15.0, 15.0};
    double RingSum = 240.0;
    uint8_t RingIndex = 0;
    float PointerClock = 0.0f;
    float MissionTimer = 0.0f;
    float EndFade = 0.0f;
    float MidFade = 0.0f;
    char CurrentLevelPath[260] = {};

    unsigned long ScreenWidth = 800;
    unsigned long ScreenHeight = 600;
    float ScaleX = 1.0f;
    float ScaleY = 1.0f;
    int PanelSlideDistance = 200;
    bool WindowActive = true;
    bool EngineReady = true;
    int VoiceStarted = 0;

    // The game's sheets (one reference each; null when missing).
    ZGUI* Ingame = nullptr;
    ZGUI* Menu = nullptr;
    ZGUI* Options = nullptr;
    ZGUI* Difficulty = nullptr;
    ZGUI* AreYouSure = nullptr;
    ZGUI* Briefings[16] = {};
    ZGUI* Mission = nullptr;
    ZGUI* Profile = nullptr;

    // Set by the quit paths (the window closed, the quit question answered Yes).
    bool QuitRequested = false;
    // Each frame counts as 1/30 s instead of the clock's time (headless runs and replays).
    bool FixedFrameTime = false;
    // What the state switches and level loads write to standard output (the end-to-end test reads it).
    bool Trace = false;
};

GameProgram& Game();

// Resets every program-wide value (tests).
void ResetGameProgram();

// Does nothing for the current state; otherwise remembers the previous one and sets the engine's playing
// and menu flags and the camera's turn limit for the new one.
void SwitchGameState(GameState state);
// The mean of the last 16 values given (the ring starts full of 15.0).
double AverageOf16(double value);
// The pointer's picture (0 to 7) after clock seconds: ten pictures a second, round and round.
int PointerFrame(float clock);
// The frame's first step: the smoothed frame time after a frame of dt seconds.
float SmoothFrameTime(float smoothed, float dt);

void UpdateFrame(float dt);
void RenderFrame();
// The current profile's progress after the mission at this level index was won, in the campaign or as a
// replay as CampaignMode says (GameCampaign.h); saved when it moves.
void RecordMissionWon(int level);
// The path with every '\\' written as '/', the way the game writes paths (the engine's folders use both).
std::string WithSlashes(std::string path);
// Loads the level (the escape and mission-end panels are hidden); false when it did not load.
bool LoadGameLevel(const char* path);
void EnterMainMenu();
// Plays the movie of the movie folder in the Movie state, with the program's own player or else the
// engine's; a key ends it. A movie that does not exist is told once and skipped.
void PlayMovie(const char* name);

// The seconds since the previous call (the first call counts from program start).
float FrameTimerElapsed();
void FrameTimerReset();

// The one place where the game reads its input devices: the input script (when one runs) feeds the events
// due now, then the engine reads the devices. The movie loops read through it too.
void GameInputUpdate();
using InputTickHook = void (*)();
void SetInputTickHook(InputTickHook hook);
// The frame's voice step, run by UpdateFrame after the keyboard and mouse in every state but Movie (none
// by default).
using VoiceStepHook = void (*)();
void SetVoiceStepHook(VoiceStepHook hook);
