#include "GameLoop.h"

#include "GameCampaign.h"
#include "GameControl.h"
#include "GameFlow.h"
#include "MovieInTexture.h"

#include "ZFileIO.h"
#include "ZWindowMessageQueue.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "core/ZMessageServer.h"
#include "core/ZRect.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIButton.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUIEditBoxBase.h"
#include "gui/ZGUIRadioButton.h"
#include "gui/ZGUIGlobals.h"
#include "render/ZRenderDevice.h"
#include "scene/ZSceneManager.h"
#include "sound/ZSoundDriver.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

namespace {
constexpr float MaxFrameTime = 0.5f;
constexpr float FixedFrameTime = 1.0f / 30.0f;
constexpr float MissionCheckSeconds = 3.0f;
constexpr float FadeSeconds = 0.5f;
constexpr int LastLevel = 15;
constexpr int MiddleLevel = 7;
// How fast the camera may turn: slowly behind the main menu, quickly in a mission.
constexpr float MenuTurnLimit = 0.13f;
constexpr float MissionTurnLimit = 2.3f;
constexpr int PointerFrames = 8;
constexpr float PointerFramesPerSecond = 10.0f;
constexpr size_t PathBuffer = 260;
constexpr ZTFILESYSPATH MovieKind = static_cast<ZTFILESYSPATH>(20);
constexpr ZTFILESYSPATH MenuLevelKind = static_cast<ZTFILESYSPATH>(28);

GameProgram g_game;
InputTickHook g_inputTick = nullptr;
VoiceStepHook g_voiceStep = nullptr;
std::chrono::steady_clock::time_point g_frameReference = std::chrono::steady_clock::now();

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

// The folder of a search-path kind followed by the name; empty (and told once) when it does not fit the
// program's 260-character path buffers.
std::string FolderPath(ZTFILESYSPATH kind, const char* name)
{
    const ZTPath* folder = ZFileSystem::GetInstance().GetPath(kind);
    std::string path = WithSlashes(std::string(folder ? folder->GetPath() : "") + name);
    if (path.size() >= PathBuffer) {
        static std::set<std::string> told;
        if (told.insert(name).second)
            ZLog::ReportError("Game: the path of \"%s\" is longer than %zu characters; not used", name, PathBuffer - 1);
        return std::string();
    }
    return path;
}

bool FileExists(const std::string& path)
{
    char byte = 0;
    return !path.empty() && ZPlatformReadFile(path.c_str(), &byte, 1) >= 0;
}

void StopAllSounds()
{
    if (SoundDriver)
        SoundDriver->StopPlayingAll();
}

// The top edge of the in-game panel in a mission, else the screen's height.
long SceneBottom()
{
    if (g_game.State == InGame && ZGUI::InGameFrame) {
        ZRect rect;
        ZGUI::InGameFrame->GetAbsolutePosition(rect);
        return static_cast<long>(rect.MinY);
    }
    return static_cast<long>(g_game.ScreenHeight);
}

void MissionStatusStep(float s)
{
    if (g_game.State != InGame) {
        ZGUI::SetDefaultAction(static_cast<ZUNITCOMMANDS>(ZGUI::NoAction));
        return;
    }
    g_game.MissionTimer += s;
    if (g_game.MissionTimer <= MissionCheckSeconds)
        return;
    ZSceneManager* scene = ZSceneManager::FindInstance();
    const unsigned long status = scene ? scene->GetMissionStatus() : 0;
    if (status == 1) {
        const int level = ZavexGameGetLevelIndex();
        if (level == LastLevel) {
            StopAllSounds();
            if (g_game.EndFade < FadeSeconds) {
                ZavexSetFadeFactor(g_game.EndFade / FadeSeconds);
                g_game.EndFade += s;
                return;
            }
            PlayMovie("end.mpg");
            PlayMovie("credits.mpg");
            ZavexGameSetLevelIndex(-1);
            ZavexSetFadeFactor(0.0f);
            g_game.EndFade = 0.0f;
            EnterMainMenu();
            return;
        }
        if (level == MiddleLevel && FileExists(FolderPath(MovieKind, "sredina.mpg"))) {
            StopAllSounds();
            if (g_game.MidFade < FadeSeconds) {
                ZavexSetFadeFactor(g_game.MidFade / FadeSeconds);
                g_game.MidFade += s;
                return;
            }
            // The middle of the campaign never takes a player's progress back.
            RecordMissionWon(level);
            PlayMovie("sredina.mpg");
            ZavexSetFadeFactor(0.0f);
            g_game.MidFade = 0.0f;
            EnterMainMenu();
            return;
        }
        ShowMissionEndPanel(true);
        RecordMissionWon(level);
    } else if (status == 2) {
        ShowMissionEndPanel(false);
    }
    g_game.MissionTimer = 0.0f;
}
} // namespace

void RecordMissionWon(int level)
{
    const int count = ZavexGameGetCurrentPlayerMissionCount();
    const int next = CountAfterWin(count, level + 1, CampaignMode, CampaignLength());
    if (next != count)
        ZavexGameSetCurrentPlayerMissionCount(static_cast<unsigned long>(next));
}

std::string WithSlashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

GameProgram& Game()
{
    return g_game;
}

void ResetGameProgram()
{
    g_game = GameProgram();
}

void SwitchGameState(GameState state)
{
    if (state == g_game.State)
        return;
    g_game.PreviousState = g_game.State;
    g_game.State = state;
    if (g_game.Trace)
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
    ZavexEnginePlayingStatus(state == InGame);
}

int PointerFrame(float clock)
{
    const auto tenths = static_cast<long>(clock * PointerFramesPerSecond + 0.5f);
    return static_cast<int>(tenths % PointerFrames);
}

double AverageOf16(double value)
{
    g_game.RingSum -= g_game.Ring[g_game.RingIndex];
    g_game.Ring[g_game.RingIndex] = value;
    g_game.RingSum += value;
    g_game.RingIndex = static_cast<uint8_t>((g_game.RingIndex + 1) % 16);
    return g_game.RingSum / 16.0;
}

float SmoothFrameTime(float smoothed, float dt)
{
    if (smoothed > MaxFrameTime)
        smoothed = MaxFrameTime;
    if (dt > MaxFrameTime)
        dt = smoothed;
    return (3.0f * smoothed + dt) / 4.0f;
}

void UpdateFrame(float dt)
{
    const float s = SmoothFrameTime(g_game.SmoothedFrameTime, dt);
    g_game.SmoothedFrameTime = s;
    g_game.FramesPerSecond = static_cast<float>(AverageOf16(s > 0.0f ? 1.0 / s : 0.0));
    if (g_game.State == Movie)
        return;
    ZavexSoundUpdate();
    g_game.PointerClock += s;
    ZavexEngineSetPointerAnimIndex(static_cast<unsigned>(PointerFrame(g_game.PointerClock)));
    MissionStatusStep(s);
    if (g_game.State == Movie)
        return; // a movie played at the end of the campaign
    if (g_game.EngineReady)
        GameInputUpdate();
    ZMessageServer::GetInstance().Update(s);
    CursorAndKeyboardStep();
    Controls().CameraSpeed = 17.0f;
    if (g_voiceStep)
        g_voiceStep();
    PauseKeyStep();
    if (g_game.State == InGame)
        InGameControlStep();
    if (ZSceneManager* scene = ZSceneManager::FindInstance()) {
        if (g_game.State == InGame || g_game.State == MainMenu)
            scene->Update(s);
        else
            scene->UpdateGui(s);
    }
    if (g_game.State == MainMenu)
        if (Zavex* facade = Zavex::FindInstance())
            facade->CameraMove('f', -0.17f);
}

void RenderFrame()
{
    if (g_game.State == Movie)
        return;
    ZRect rect(0, 0, static_cast<int32_t>(g_game.ScreenWidth), static_cast<int32_t>(SceneBottom()));
    // A frame the engine could not draw ends the voice camera moves.
    if (ZavexEngineRender(true, &rect) != 0)
        ResetVoiceCameraMoves();
}

bool LoadGameLevel(const char* name)
{
    std::string path = WithSlashes(name);
    g_game.PointerClock = 0.0f;
    ZavexEnginePlayingStatus(false);
    ZavexEngineLoadLevel(path.data());
    ShowControl(Panels().EscapePanel, false);
    ShowControl(Panels().MissionEndPanel, false);
    ZSceneManager* scene = ZSceneManager::FindInstance();
    const bool loaded = scene && scene->GetMap();
    if (g_game.Trace)
        std::printf("level %s: %s\n", path.c_str(), loaded ? "loaded" : "NOT loaded");
    return loaded;
}

void EnterMainMenu()
{
    UpdateFrame(0.0f);
    SwitchGameState(MainMenu);
    const std::string path = FolderPath(MenuLevelKind, "main.map");
    ZavexGameMenuActivate(true);
    LoadGameLevel(path.c_str());
    ZavexSetActiveGUI("Menu");
    FrameTimerReset();
}

void PlayMovie(const char* name)
{
    const GameState remembered = g_game.State;
    SwitchGameState(Movie);
    GameInputUpdate();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    GameInputUpdate();
    const std::string path = FolderPath(MovieKind, name);
    if (!FileExists(path)) {
        static std::set<std::string> told;
        if (!path.empty() && told.insert(name).second)
            ZLog::ReportError("Game: the movie \"%s\" is missing; skipped", path.c_str());
    } else if (PlayMovieInTexture(static_cast<IDirect3DDevice9*>(ZRenderDevice::Device), path) != 0 &&
               ZavexVideoPlay(0, path.c_str()) == 0) {
        // The engine's player runs on its own: poll it until it ends or a key ends it.
        ZWindowMessageQueue& messages = ZWindowMessageQueue::Get();
        while (!messages.HasQuit()) {
            messages.RunPump();
            GameInputUpdate();
            if (!ZavexVideoIsPlaying())
                break;
            ZavexVideoOnPaint();
        }
        ZavexVideoStop();
    }
    if (g_game.Trace)
        std::printf("movie %s: over\n", name);
    SwitchGameState(remembered);
}

float FrameTimerElapsed()
{
    if (g_game.FixedFrameTime)
        return FixedFrameTime;
    const auto now = std::chrono::steady_clock::now();
    const float seconds = std::chrono::duration<float>(now - g_frameReference).count();
    g_frameReference = now;
    return seconds;
}

void FrameTimerReset()
{
    g_frameReference = std::chrono::steady_clock::now();
}

void GameInputUpdate()
{
    if (g_inputTick)
        g_inputTick();
    ZavexInputUpdate();
}

void SetInputTickHook(InputTickHook hook)
{
    g_inputTick = hook;
}

void SetVoiceStepHook(VoiceStepHook hook)
{
    g_voiceStep = hook;
}
