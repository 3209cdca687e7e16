#include "GameVoice.h"

#include "GameFlow.h"
#include "GameLoop.h"
#include "PocketSphinxRecogniser.h"
#include "VoiceFileSource.h"
#include "VoiceFrontEnd.h"
#include "api/Zavex.h"
#include "api/ZavexAPI.h"

#include <cstdio>

namespace {
// The keyboard's scan code of Space.
constexpr unsigned char KeySpace = 0x39;

void Report(const std::string& title, const std::string& text)
{
    std::fprintf(stderr, "Game: voice: %s: %s\n", title.c_str(), text.c_str());
}
} // namespace

VoiceGameState GameVoiceControl::State() const
{
    switch (Game().State) {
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

void GameVoiceControl::SelectMapOrCompass(bool map)
{
    ::SelectMapOrCompass(map);
}

void GameVoiceControl::PauseGame()
{
    SwitchGameState(Paused);
}

void GameVoiceControl::ResumeGame()
{
    SwitchGameState(InGame);
}

void GameVoiceControl::ExitAtOnce()
{
    Game().QuitRequested = true;
}

bool GameVoiceControl::IsVoiceEnabled() const
{
    return ZavexGameIsVoiceEnabled();
}

bool GameVoiceControl::IsSpaceReleased() const
{
    return ZavexInputIsKeyUp(KeySpace);
}

void GameVoiceControl::SetOutputString(const std::string& text)
{
    if (Zavex* facade = Zavex::FindInstance())
        facade->SetOutputString(text.c_str());
    if (Game().Trace)
        std::printf("voice: \"%s\"\n", text.c_str());
}

void GameVoiceControl::DisplayVoice(bool show)
{
    if (Zavex* facade = Zavex::FindInstance())
        facade->DisplayVoice(show);
}

bool StartGameVoice(VoiceFrontEnd& voice, const std::string& wavFile)
{
    bool started = false;
    if (wavFile.empty()) {
        started = voice.StartUp(&Report);
    } else {
        std::string error;
        auto recogniser = PocketSphinxRecogniser::Create(PocketSphinxRecogniser::DefaultLanguage(), error);
        auto source = std::make_unique<VoiceFileSource>(PocketSphinxRecogniser::Rate);
        if (!recogniser)
            Report("speech recogniser", error);
        else if (!source->AppendFile(wavFile, error))
            Report(wavFile, error);
        else
            started = voice.StartUp(std::move(recogniser), std::move(source), &Report);
    }
    if (!started) {
        std::fprintf(stderr, "Game: voice commands are off (no microphone or no speech recogniser)\n");
        if (Zavex* facade = Zavex::FindInstance())
            facade->SetOutputString("Voice off");
    }
    return started;
}
