/*
 * Holds the one program object that callbacks find through Current(), and switches the game
 * between its states. SwitchGameState is where a state change reaches the engine: the playing
 * flag, the menu flag and the camera's turn limit follow from the new state.
 */
#include "GameContext.h"

#include "api/ZavexAPI.h"

#include <cstdio>

namespace {
// How fast the camera may turn: slowly behind the main menu, quickly in a mission.
constexpr float MenuTurnLimit = 0.13f;
constexpr float MissionTurnLimit = 2.3f;
constexpr float FixedFrameSeconds = 1.0f / 30.0f;

// The program object: set and cleared by GameContext's constructor and destructor only.
GameContext* g_current = nullptr;

const char* StateName(GameState state)
{
    switch (state) {
    case MainMenu:
        return "MainMenu";
    case InGame:
        return "InGame";
    case Paused:
        return "Paused";
    case Movie:
        return "Movie";
    default:
        return "None";
    }
}
} // namespace

float FrameTimer::Elapsed()
{
    if (Fixed)
        return FixedFrameSeconds;
    // A Fixed timer has returned by now, so it never moves the reference.
    const auto now = std::chrono::steady_clock::now();
    const float seconds = std::chrono::duration<float>(now - m_Reference).count();
    m_Reference = now;
    return seconds;
}

void FrameTimer::Reset()
{
    m_Reference = std::chrono::steady_clock::now();
}

GameContext::GameContext()
{
    g_current = this;
}

GameContext::~GameContext()
{
    // A context made later may have replaced this one, and its registration must stay.
    if (g_current == this)
        g_current = nullptr;
}

GameContext* GameContext::Current()
{
    return g_current;
}

void GameContext::SwitchGameState(GameState state)
{
    // Without this return, pausing twice would make PreviousState Paused, and resuming to it would
    // not resume.
    if (state == State)
        return;
    PreviousState = State;
    State = state;
    if (Trace)
        std::printf("game state: %s\n", StateName(state));
    if (state == MainMenu) {
        ZavexSetMaxCameraRotateSpeed(MenuTurnLimit);
        ZavexEnginePlayingStatus(true);
        ZavexGameMenuActivate(true);
        return;
    }
    ZavexGameMenuActivate(false);
    if (state == InGame)
        ZavexSetMaxCameraRotateSpeed(MissionTurnLimit);
    // Only InGame plays; a pause keeps the turn limit it found.
    ZavexEnginePlayingStatus(state == InGame);
}

double GameContext::AverageOf16(double value)
{
    // The oldest value leaves the sum as the new one takes its slot: a first value of 31 gives
    // (240 - 15 + 31) / 16 = 16.
    RingSum -= Ring[RingIndex];
    Ring[RingIndex] = value;
    RingSum += value;
    RingIndex = static_cast<uint8_t>((RingIndex + 1) % 16);
    return RingSum / 16.0;
}

std::string WithSlashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}
