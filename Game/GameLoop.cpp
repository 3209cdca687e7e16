/*
 * Runs the game frame by frame: UpdateFrame advances the state, RenderFrame draws it, and
 * GameInputUpdate is the input read they and the movie loops share. State steers them all; while
 * it is Movie, updating and drawing return early. MissionStatusStep watches for a won or lost
 * mission and leads to the end panel, or through a fade to a movie and the main menu. PlayMovie
 * and EnterMainMenu run inside that step, and EnterMainMenu calls UpdateFrame again, so timers and
 * fades must be in order before either is called.
 */
#include "GameLoop.h"

#include "GameCampaign.h"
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

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
constexpr float MaxFrameTime = 0.5f;
constexpr float MissionCheckSeconds = 3.0f;
constexpr float FadeSeconds = 0.5f;
constexpr int LastLevel = 15;
constexpr int MiddleLevel = 7;
constexpr int PointerFrames = 8;
constexpr float PointerFramesPerSecond = 10.0f;
constexpr size_t PathBuffer = 260;
constexpr ZTFILESYSPATH MovieKind = static_cast<ZTFILESYSPATH>(20);
constexpr ZTFILESYSPATH MenuLevelKind = static_cast<ZTFILESYSPATH>(28);

// The folder of a search-path kind followed by the name; empty (and told once, told keeps the names) when it
// does not fit the program's 260-character path buffers.
std::string FolderPath(ZTFILESYSPATH kind, const char* name, std::set<std::string>& told)
{
    // A kind without a folder leaves the bare name as the path.
    const ZTPath* folder = ZFileSystem::GetInstance().GetPath(kind);
    std::string path = WithSlashes(std::string(folder ? folder->GetPath() : "") + name);
    // The limit counts the closing zero, so 259 characters still fit and 260 do not. Callers get
    // an empty string, which FileExists takes as a missing file.
    if (path.size() >= PathBuffer) {
        if (told.insert(name).second)
            ZLog::ReportError("Game: the path of \"%s\" is longer than %zu characters; not used", name, PathBuffer - 1);
        return std::string();
    }
    return path;
}

bool FileExists(const std::string& path)
{
    // Opening and reading one byte is the test; a negative result means the file could not be
    // read.
    char byte = 0;
    return !path.empty() && ZPlatformReadFile(path.c_str(), &byte, 1) >= 0;
}

void StopAllSounds()
{
    if (SoundDriver)
        SoundDriver->StopPlayingAll();
}

// The top edge of the in-game panel in a mission, else the screen's height.
long SceneBottom(const GameContext& game)
{
    if (game.State == InGame && ZGUI::InGameFrame) {
        ZRect rect;
        ZGUI::InGameFrame->GetAbsolutePosition(rect);
        return static_cast<long>(rect.MinY);
    }
    return static_cast<long>(game.ScreenHeight);
}

// A script's event takes the window system's way: through the recorder (when one runs) to the devices.
void FeedEvent(const SDL_Event& event, void*)
{
    ZWindowMessageQueue::Get().DispatchEvent(&event);
}

void TakeScreenshot(const std::string& file, void* context)
{
    auto& game = *static_cast<GameProgram*>(context);
    setenv("ZAVEX_SCREENSHOT_FILE", file.c_str(), 1);
    const long status = ZavexEngineScreenShot();
    // Counts attempts, so a headless run that writes no picture still moves the number.
    ++game.Screenshots;
    if (game.Trace)
        std::printf("screenshot %s: %s\n", file.c_str(), status == 0 ? "written" : "not written (headless)");
}

// A script's speech goes to the voice commands when they listen to files.
void Say(const std::string& file, void* context)
{
    auto& game = *static_cast<GameProgram*>(context);
    std::string error;
    if (!SayToGameVoice(game.Voice, file, error))
        std::fprintf(stderr, "Game: the input script's speech: %s\n", error.c_str());
    else if (game.Trace)
        std::printf("said %s\n", file.c_str());
}
} // namespace

// Members are built in the order the class declares them: m_Flow before Control, and both before
// VoiceControl, which takes references to them. VoiceStep captures this, so the object has to stay
// where it was made.
GameProgram::GameProgram(GameOptions options)
    : m_Flow(*this)
    , Control(*this, m_Flow)
    , VoiceControl(*this, Control, m_Flow)
    , CommandLine(std::move(options))
    , VoiceStep([this] { Voice.Update(VoiceControl); })
{
    // Read from the member, because options has already been moved from.
    Trace = CommandLine.Trace;
}

GameProgram::~GameProgram()
{
    // The recognition thread is stopped before anything it could reach goes.
    VoiceShutDown(Voice);
}

void GameProgram::MissionStatusStep(float s)
{
    if (State != InGame) {
        ZGUI::SetDefaultAction(static_cast<ZUNITCOMMANDS>(ZGUI::NoAction));
        return;
    }
    // The timer passes 3 seconds before the status is asked for. The fade branches return without
    // resetting it, so during a fade this step goes on at every frame instead of every 3 seconds.
    MissionTimer += s;
    if (MissionTimer <= MissionCheckSeconds)
        return;
    ZSceneManager* scene = ZSceneManager::FindInstance();
    const unsigned long status = scene ? scene->GetMissionStatus() : 0;
    if (status == 1) {
        const int level = ZavexGameGetLevelIndex();
        if (level == LastLevel) {
            StopAllSounds();
            // One fade step a frame. With s at 0.25 the factors are 0 and 0.5, and the third frame
            // finds EndFade at 0.5 and starts the movies.
            if (EndFade < FadeSeconds) {
                ZavexSetFadeFactor(EndFade / FadeSeconds);
                EndFade += s;
                return;
            }
            PlayMovie("end.mpg");
            PlayMovie("credits.mpg");
            ZavexGameSetLevelIndex(-1);
            ZavexSetFadeFactor(0.0f);
            EndFade = 0.0f;
            EnterMainMenu();
            return;
        }
        // Without the movie file the middle mission ends like the others, with the panel below.
        if (level == MiddleLevel && FileExists(FolderPath(MovieKind, "sredina.mpg", m_TooLongTold))) {
            StopAllSounds();
            if (MidFade < FadeSeconds) {
                ZavexSetFadeFactor(MidFade / FadeSeconds);
                MidFade += s;
                return;
            }
            // The middle of the campaign never takes a player's progress back.
            RecordMissionWon(level);
            PlayMovie("sredina.mpg");
            ZavexSetFadeFactor(0.0f);
            // Must be cleared before EnterMainMenu: its UpdateFrame can come back to this branch
            // while State is still InGame, and a finished fade would start the movie again.
            MidFade = 0.0f;
            EnterMainMenu();
            return;
        }
        m_Flow.ShowMissionEndPanel(true);
        RecordMissionWon(level);
    } else if (status == 2) {
        m_Flow.ShowMissionEndPanel(false);
    }
    MissionTimer = 0.0f;
}

// Level indices count from 0, so winning level 4 passes 5 to CountAfterWin. The count is written
// only when it changes.
void GameProgram::RecordMissionWon(int level)
{
    const int count = ZavexGameGetCurrentPlayerMissionCount();
    const int next = CountAfterWin(count, level + 1, CampaignMode, CampaignLength(*this));
    if (next != count)
        ZavexGameSetCurrentPlayerMissionCount(static_cast<unsigned long>(next));
}

// Rounds to the nearest tenth of a second, then wraps at 8: 0.26 s gives picture 3, and 0.84 s
// gives 8, which is picture 0 again.
int PointerFrame(float clock)
{
    const auto tenths = static_cast<long>(clock * PointerFramesPerSecond + 0.5f);
    return static_cast<int>(tenths % PointerFrames);
}

float SmoothFrameTime(float smoothed, float dt)
{
    if (smoothed > MaxFrameTime)
        smoothed = MaxFrameTime;
    if (dt > MaxFrameTime)
        dt = smoothed;
    return (3.0f * smoothed + dt) / 4.0f;
}

void GameProgram::UpdateFrame(float dt)
{
    const float s = SmoothFrameTime(SmoothedFrameTime, dt);
    SmoothedFrameTime = s;
    // A zero frame time counts as 0 frames per second, which avoids dividing by zero.
    FramesPerSecond = static_cast<float>(AverageOf16(s > 0.0f ? 1.0 / s : 0.0));
    if (State == Movie)
        return;
    ZavexSoundUpdate();
    PointerClock += s;
    ZavexEngineSetPointerAnimIndex(static_cast<unsigned>(PointerFrame(PointerClock)));
    MissionStatusStep(s);
    if (State == Movie)
        return; // a movie played at the end of the campaign
    if (EngineReady)
        GameInputUpdate();
    // Messages are delivered after the input read and before the control steps, so those steps act
    // on what this frame brought.
    ZMessageServer::GetInstance().Update(s);
    Control.CursorAndKeyboardStep();
    Control.Controls.CameraSpeed = 17.0f;
    // Calling an empty std::function would throw, so a cleared step is skipped.
    if (VoiceStep)
        VoiceStep();
    Control.PauseKeyStep();
    if (State == InGame)
        Control.InGameControlStep();
    if (ZSceneManager* scene = ZSceneManager::FindInstance()) {
        if (State == InGame || State == MainMenu)
            scene->Update(s);
        else
            scene->UpdateGui(s);
    }
    if (State == MainMenu)
        if (Zavex* facade = Zavex::FindInstance())
            facade->CameraMove('f', -0.17f);
}

void GameProgram::RenderFrame()
{
    if (State == Movie)
        return;
    ZRect rect(0, 0, static_cast<int32_t>(ScreenWidth), static_cast<int32_t>(SceneBottom(*this)));
    // A frame the engine could not draw ends the voice camera moves.
    if (ZavexEngineRender(true, &rect) != 0)
        Control.ResetVoiceCameraMoves();
}

bool GameProgram::LoadGameLevel(const char* name)
{
    // A copy of its own, because the engine is handed a writable buffer.
    std::string path = WithSlashes(name);
    PointerClock = 0.0f;
    ZavexEnginePlayingStatus(false);
    ZavexEngineLoadLevel(path.data());
    ShowControl(m_Flow.Panels.EscapePanel, false);
    ShowControl(m_Flow.Panels.MissionEndPanel, false);
    ZSceneManager* scene = ZSceneManager::FindInstance();
    // Success is judged by the scene holding a map after the load.
    const bool loaded = scene && scene->GetMap();
    if (Trace)
        std::printf("level %s: %s\n", path.c_str(), loaded ? "loaded" : "NOT loaded");
    return loaded;
}

void GameProgram::EnterMainMenu()
{
    // Runs one more frame under the old state. Coming from MissionStatusStep this nests a second
    // UpdateFrame inside the first.
    UpdateFrame(0.0f);
    SwitchGameState(MainMenu);
    const std::string path = FolderPath(MenuLevelKind, "main.map", m_TooLongTold);
    ZavexGameMenuActivate(true);
    LoadGameLevel(path.c_str());
    ZavexSetActiveGUI("Menu");
    // Restarts the timer after loading, so the time the load took is not counted as a frame.
    Timer.Reset();
}

void GameProgram::PlayMovie(const char* name)
{
    const GameState remembered = State;
    SwitchGameState(Movie);
    // Each of these reads also steps the input script and the recorder, so dropping one would
    // shift the later events of a recording against its replay.
    GameInputUpdate();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    GameInputUpdate();
    const std::string path = FolderPath(MovieKind, name, m_TooLongTold);
    // A missing file is skipped. Otherwise the program's own player goes first, and only if it
    // returns nonzero is the engine's player tried, where 0 means it started.
    if (!FileExists(path)) {
        if (!path.empty() && m_MissingMoviesTold.insert(name).second)
            ZLog::ReportError("Game: the movie \"%s\" is missing; skipped", path.c_str());
    } else if (PlayMovieInTexture(static_cast<IDirect3DDevice9*>(ZRenderDevice::Device), path,
                                  [this] { GameInputUpdate(); }) != 0 &&
               ZavexVideoPlay(0, path.c_str()) == 0) {
        // The engine's player runs on its own: poll it until it ends or a key ends it.
        ZWindowMessageQueue& messages = ZWindowMessageQueue::Get();
        // A quit request also leaves the loop, and the player is still stopped and the earlier
        // state restored.
        while (!messages.HasQuit()) {
            messages.RunPump();
            GameInputUpdate();
            if (!ZavexVideoIsPlaying())
                break;
            ZavexVideoOnPaint();
        }
        ZavexVideoStop();
    }
    if (Trace)
        std::printf("movie %s: over\n", name);
    SwitchGameState(remembered);
}

void GameProgram::GameInputUpdate()
{
    // The script must feed its events before the engine reads the devices, or they would wait for
    // the next read.
    InputTick();
    ZavexInputUpdate();
}

void GameProgram::InputTick()
{
    if (Replaying) {
        // Handed over before Tick, so the script decides on the phrases shown as of this read.
        Script.SetHeard(VoiceControl.PhrasesShown());
        Script.Tick(State, &FeedEvent, &TakeScreenshot, this, &Say);
    }
    if (Recording)
        Recorder.Tick();
}
