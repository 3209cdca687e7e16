#pragma once
// GameVoice: the game program's side of the voice commands. GameVoiceControl answers the voice front end
// from the game's own state (the game state, pausing, ending, the voice line of the HUD through the facade,
// Space released as the confirming key) and leaves the units to the engine (VoiceEngineGame). The voice
// camera moves are not carried out yet: the engine has no camera functions for them. Main thread only.
#include "VoiceEngineGame.h"

#include <string>

class VoiceFrontEnd;

class GameVoiceControl : public VoiceEngineGame
{
public:
    VoiceGameState State() const override;
    bool IsPanelHidden() const override { return m_PanelHidden; }
    float CameraSpeed() const override { return 1.0f; }

    void ResetVoiceCameraMoves() override {}
    void StartVoicePan(char) override {}
    void StartVoiceZoom(char) override {}
    void StartVoiceRotate(float) override {}
    void CameraShowSelected() override {}
    void SelectMapOrCompass(bool map) override;
    void SlidePanel(bool hidden) override { m_PanelHidden = hidden; }
    void PauseGame() override;
    void ResumeGame() override;
    void ExitAtOnce() override;

    bool IsVoiceEnabled() const override;
    bool IsSpaceReleased() const override;
    void SetOutputString(const std::string& text) override;
    void SetVoiceTextColor(uint32_t argb) override { m_Colour = argb; }
    void DisplayVoice(bool show) override;

    uint32_t VoiceTextColour() const { return m_Colour; }

private:
    bool m_PanelHidden = false;
    uint32_t m_Colour = 0xFFFFFFFF;
};

// Starts voice at game start: from the sound file when wavFile is given (speech at 16 kHz), otherwise from
// the default capture device. False, with the reason printed and the engine's voice switch off, when the
// recogniser or the source cannot be set up; the game then runs without voice.
bool StartGameVoice(VoiceFrontEnd& voice, const std::string& wavFile);
