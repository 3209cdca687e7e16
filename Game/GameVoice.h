#pragma once
// GameVoice: the game program's side of the voice commands. GameVoiceControl answers the voice front end
// from the game's own state (the game state, pausing with the pause picture, ending, the voice line of the
// HUD through the facade, Space released as the confirming key, the panel with F6's flag and slide) and
// leaves the units to the engine (VoiceEngineGame). The voice camera moves are handed to the in-game
// control, which repeats them every frame (GameControl.h). With
// tracing on, every phrase shown ("voice: not understood" for speech rejected) and every Space that gives a
// command's phrase is printed with the selection's positions. Main thread only.
#include "VoiceEngineGame.h"

#include <string>

class GameContext;
class GameControl;
class GameFlow;
class VoiceFrontEnd;

class GameVoiceControl : public VoiceEngineGame
{
public:
    GameVoiceControl(GameContext& game, GameControl& control, GameFlow& flow)
        : m_Game(game)
        , m_Control(control)
        , m_Flow(flow)
    {}

    VoiceGameState State() const override;
    bool IsPanelHidden() const override;
    float CameraSpeed() const override;

    void ResetVoiceCameraMoves() override;
    void StartVoicePan(char direction) override;
    void StartVoiceZoom(char direction) override;
    void StartVoiceRotate(float amount) override;
    void CameraShowSelected() override;
    void SelectMapOrCompass(bool map) override;
    void SlidePanel(bool hidden) override;
    void PauseGame() override;
    void ResumeGame() override;
    void ExitAtOnce() override;

    bool IsVoiceEnabled() const override;
    bool IsSpaceReleased() const override;
    void SetOutputString(const std::string& text) override;
    void SetVoiceTextColor(uint32_t argb) override;
    void DisplayVoice(bool show) override;

    uint32_t VoiceTextColour() const { return m_Colour; }
    // How many newly heard phrases have been shown in a mission.
    uint32_t PhrasesShown() const { return m_PhrasesShown; }

protected:
    // With tracing on, the order Space gives: the phrase shown, when it is a command's.
    void TraceOrder() const;

private:
    GameContext& m_Game;
    GameControl& m_Control;
    GameFlow& m_Flow;
    uint32_t m_PhrasesShown = 0;
    std::string m_Shown;
    uint32_t m_Colour = 0xFFFFFFFF;
};

// Starts voice at game start: from the sound file when wavFile is given (speech at 16 kHz), otherwise from
// the default capture device. False, with the reason printed and the voice line and frame hidden, when the
// source cannot be set up; the game then runs without voice, and the profile's voice switch is left as it is.
// The recogniser is made on the recognition thread meanwhile (phrases are heard once it is ready); one that
// cannot be made is reported from there.
bool VoiceStartUp(VoiceFrontEnd& voice, const std::string& wavFile);
// Stops voice at game end: the recognition thread first, then the recogniser and the source it used.
void VoiceShutDown(VoiceFrontEnd& voice);

// Speaks a sound file (16 kHz) to voice that listens to sound files (VoiceStartUp with a file) and
// returns once the recogniser has taken all of it, so that what it heard is shown by the next frame; false
// with the reason in error otherwise.
bool SayToGameVoice(VoiceFrontEnd& voice, const std::string& wavFile, std::string& error);
