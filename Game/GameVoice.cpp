/*
 * Carries the requests of the voice front end into the game. GameVoiceControl forwards them to the
 * in-game control, the flow, the engine calls and the facade, or sets flags that the frame code
 * acts on later. It keeps the last phrase itself, so that a later Space can be traced with the
 * order it confirms. The free functions start voice from the microphone or a sound file, stop it,
 * and feed further files to a source that was started with one.
 */
#include "GameVoice.h"

#include "GameContext.h"
#include "GameControl.h"
#include "GameFlow.h"
#include "GameKeys.h"
#include "PocketSphinxRecogniser.h"
#include "VoiceFileSource.h"
#include "VoiceCommand.h"
#include "VoiceCommands.h"
#include "VoiceFrontEnd.h"
#include "VoicePhrases.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIFrame.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {
constexpr float PanelSlideSeconds = 0.25f;

// Given to the front end as its callback. It touches no game state, since a recogniser that cannot
// be made is reported from the recognition thread.
void Report(const std::string& title, const std::string& text)
{
    std::fprintf(stderr, "Game: voice: %s: %s\n", title.c_str(), text.c_str());
}
} // namespace

VoiceGameState GameVoiceControl::State() const
{
    switch (m_Game.State) {
    case InGame:
        return VoiceGameState::InGame;
    case Paused:
        return VoiceGameState::Paused;
    case Movie:
        return VoiceGameState::Movie;
    default:
        return VoiceGameState::Other;
    }
}

void GameVoiceControl::ResetVoiceCameraMoves()
{
    m_Control.ResetVoiceCameraMoves();
}

// Leaves the zoom and rotation flags as they are, so the moves can run together; ending an earlier
// one takes a call of ResetVoiceCameraMoves.
void GameVoiceControl::StartVoicePan(char direction)
{
    m_Control.Controls.VoicePan = true;
    m_Control.Controls.VoicePanDirection = static_cast<unsigned char>(direction);
}

void GameVoiceControl::StartVoiceZoom(char direction)
{
    m_Control.Controls.VoiceZoom = true;
    m_Control.Controls.VoiceZoomDirection = static_cast<unsigned char>(direction);
}

void GameVoiceControl::StartVoiceRotate(float amount)
{
    m_Control.Controls.VoiceRotate = true;
    m_Control.Controls.VoiceRotateAmount = amount;
}

void GameVoiceControl::CameraShowSelected()
{
    if (Zavex* facade = Zavex::FindInstance())
        facade->CameraShowSelected();
}

float GameVoiceControl::CameraSpeed() const
{
    return m_Control.Controls.CameraSpeed;
}

void GameVoiceControl::SelectMapOrCompass(bool map)
{
    m_Flow.SelectMapOrCompass(map);
}

bool GameVoiceControl::IsPanelHidden() const
{
    return m_Control.Controls.PanelHidden != 0;
}

void GameVoiceControl::SlidePanel(bool hidden)
{
    // The same flag and slide as F6; without the in-game sheet nothing changes.
    GameContext& game = m_Game;
    // Leaving before the flag is set keeps IsPanelHidden from telling of a slide that did not
    // happen.
    if (!game.Ingame)
        return;
    m_Control.Controls.PanelHidden = hidden ? 1 : 0;
    // PanelSlideDistance is 200 scaled by the screen height over 768, so 281 on a screen 1080
    // high; the offset 0 brings the panel back.
    game.Ingame->Move(0, hidden ? game.PanelSlideDistance : 0, PanelSlideSeconds);
}

void GameVoiceControl::PauseGame()
{
    m_Game.SwitchGameState(Paused);
    ZavexEngineShowPause(true);
}

void GameVoiceControl::ResumeGame()
{
    m_Game.SwitchGameState(InGame);
    // The frame step is taken from this timer; the reset keeps the time spent paused out of the
    // next step.
    m_Game.Timer.Reset();
    ZavexEngineShowPause(false);
}

void GameVoiceControl::ExitAtOnce()
{
    // The message loop tests the flag between frames, so the frame under way is still finished
    // before the program ends.
    m_Game.QuitRequested = true;
}

bool GameVoiceControl::IsVoiceEnabled() const
{
    return ZavexGameIsVoiceEnabled();
}

bool GameVoiceControl::IsSpaceReleased() const
{
    // This query also prints: the trace comes before the caller can act on Space, so it shows the
    // selection as it was before the order.
    const bool released = ZavexInputIsKeyUp(KeySpace);
    if (released)
        TraceOrder();
    return released;
}

void GameVoiceControl::TraceOrder() const
{
    // Only a phrase of a command is an order.
    if (m_Game.Trace && PhraseToCommand(m_Shown) != VoiceCommand::None) {
        std::printf("voice order \"%s\"\n", m_Shown.c_str());
        m_Control.TraceSelection("ordered");
    }
}

void GameVoiceControl::SetOutputString(const std::string& text)
{
    // Counts each call, also for speech not understood and with no facade there. The "Voice off"
    // of VoiceStartUp goes straight to the facade and is not counted.
    ++m_PhrasesShown;
    m_Shown = text;
    if (Zavex* facade = Zavex::FindInstance())
        facade->SetOutputString(text.c_str());
    if (m_Game.Trace && text == VoiceNotUnderstood)
        std::printf("voice: not understood\n");
    else if (m_Game.Trace)
        std::printf("voice: \"%s\"\n", text.c_str());
}

void GameVoiceControl::SetVoiceTextColor(uint32_t argb)
{
    m_Colour = argb;
    ZavexSetVoiceTextColor(argb);
}

void GameVoiceControl::DisplayVoice(bool show)
{
    if (Zavex* facade = Zavex::FindInstance())
        facade->DisplayVoice(show);
}

bool VoiceStartUp(VoiceFrontEnd& voice, const std::string& wavFile)
{
    bool started = false;
    if (wavFile.empty()) {
        started = voice.StartUp(&Report);
    } else {
        std::string error;
        // The recogniser is made on the recognition thread: the file waits in the source until it is ready.
        auto recogniser = PocketSphinxRecogniser::CreateDeferred(PocketSphinxRecogniser::DefaultLanguage());
        auto source = std::make_unique<VoiceFileSource>(PocketSphinxRecogniser::Rate);
        // The file is read while source still owns the object and before voice starts, so StartUp
        // is not called for a file that cannot be read.
        if (!source->AppendFile(wavFile, error))
            Report("sound file", error);
        else
            started = voice.StartUp(std::move(recogniser), std::move(source), &Report);
    }
    if (!started) {
        std::fprintf(stderr, "Game: voice commands are off (no microphone or no speech recogniser)\n");
        // Only this run goes without voice: the profile's voice switch stays as the player set it.
        if (Zavex* facade = Zavex::FindInstance()) {
            facade->SetOutputString("Voice off");
            facade->DisplayVoice(false);
        }
        if (ZGUI::pVOICEFRAME)
            ZGUI::pVOICEFRAME->Show(false);
    }
    return started;
}

void VoiceShutDown(VoiceFrontEnd& voice)
{
    voice.ShutDown();
}

bool SayToGameVoice(VoiceFrontEnd& voice, const std::string& wavFile, std::string& error)
{
    // The cast gives null for a source of another kind and for no source at all.
    auto* source = dynamic_cast<VoiceFileSource*>(voice.Source());
    if (!source) {
        error = wavFile + ": voice does not listen to sound files";
        return false;
    }
    if (!source->AppendFile(wavFile, error))
        return false;
    // The recogniser has taken it all once the source waits for more: what it heard is in the phrase
    // buffer for the next frame, however fast the frames run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The caller is blocked meanwhile. Speech appended earlier has to be taken too and uses up the
    // same 20 s; after a timeout the new file stays with the source.
    while (!source->IsDrained()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            error = wavFile + ": the recogniser did not finish the speech within 20 s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
