#pragma once
// GameContext: what the parts of the game program share, below the frame loop that calls them: the game
// state and its switch, the program-wide values of the loop, the start-up and the menus, the frame timer,
// and the three things the parts ask of the program (entering the main menu, loading a level, playing a
// movie) with the menus' part (GameFlow) for the GUI callbacks.
//
// The program object (GameProgram, GameLoop.h) is the one GameContext: it registers itself as the current
// one in its constructor and clears it in its destructor. Callbacks the engine calls without a user-data
// pointer (the GUI callbacks, the seed source of a seeded run) reach the program through Current(); the
// rest is passed by reference. Main thread only.
#include <chrono>
#include <cstdint>
#include <string>

class GameFlow;
class ZGUI;

enum GameState : int32_t
{
    GameStateNone = 0,
    MainMenu = 3,
    InGame = 4,
    Paused = 5,
    Movie = 7,
};

// The frame's clock: the seconds between two calls, or 1/30 s a frame when Fixed (headless runs and replays).
class FrameTimer
{
public:
    // The seconds since the previous call of either (the first counts from the timer's making).
    float Elapsed();
    void Reset();

    bool Fixed = false;

private:
    std::chrono::steady_clock::time_point m_Reference = std::chrono::steady_clock::now();
};

class GameContext
{
public:
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;

    // The program object while it exists, else null.
    static GameContext* Current();

    virtual void EnterMainMenu() = 0;
    // Loads the level (the escape and mission-end panels are hidden); false when it did not load.
    virtual bool LoadGameLevel(const char* path) = 0;
    virtual void PlayMovie(const char* name) = 0;
    virtual GameFlow& Flow() = 0;

    // Does nothing for the current state; otherwise remembers the previous one and sets the engine's playing
    // and menu flags and the camera's turn limit for the new one.
    void SwitchGameState(GameState state);
    // The mean of the last 16 values given (the ring starts full of 15.0).
    double AverageOf16(double value);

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
    // What the state switches and level loads write to standard output (the end-to-end test reads it).
    bool Trace = false;
    // --seed's value, the seed the rain and the camera's shake take in a seeded run.
    uint32_t Seed = 0;
    FrameTimer Timer;

protected:
    GameContext(); // registers this one as the current one
    virtual ~GameContext();
};

// The path with every '\\' written as '/', the way the game writes paths (the engine's folders use both).
std::string WithSlashes(std::string path);
