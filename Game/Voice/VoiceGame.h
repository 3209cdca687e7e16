#pragma once
// VoiceGame: what the voice front end asks of the game and orders it to do. The game program implements
// it over the engine (VoiceEngineGame holds the part that only the engine answers); tests record it.
// Every call comes from the game's main thread.
//
// Numbers count from 0: group g is the engine's group g, which the player says as g + 1.
#include "render/ZLevelOptions.h"
#include "units/ZUnitTypes.h"

#include <cstdint>
#include <string>

enum class VoiceGameState
{
    Other,
    InGame,
    Paused,
    Movie,
};

class VoiceGame
{
public:
    virtual ~VoiceGame() = default;

    // ---- What the game answers ----------------------------------------------------------------------------
    virtual VoiceGameState State() const = 0;
    virtual long SelectionCount() const = 0;
    virtual bool GroupExists(int group) const = 0;
    virtual bool IsSpecialOptionEnabled(ZSPECIAL_OPTION option) const = 0;
    // The unit commands the selection can carry out now: one bit per ZUNITCOMMANDS value.
    virtual uint32_t ActionFrameCommands() const = 0;
    virtual bool IsSelectableBySubType(const char* subType) const = 0;
    virtual int CountSelectByEntID(ENTID kind) const = 0;
    virtual bool IsPanelHidden() const = 0;
    virtual float CameraSpeed() const = 0;

    // ---- Camera, panel and program ------------------------------------------------------------------------
    virtual void ResetVoiceCameraMoves() = 0;
    // Direction keys: 'd' left, 'a' right, 'w' up, 's' down; 't' in, 'g' out.
    virtual void StartVoicePan(char direction) = 0;
    virtual void StartVoiceZoom(char direction) = 0;
    virtual void StartVoiceRotate(float amount) = 0;
    virtual void CameraShowSelected() = 0;
    virtual void SelectMapOrCompass(bool map) = 0;
    // Slides the in-game panel out (hidden) or back, and notes it.
    virtual void SlidePanel(bool hidden) = 0;
    virtual void PauseGame() = 0;
    virtual void ResumeGame() = 0;
    // Ends the program at once (the voice threads are stopped first, nothing else is released).
    virtual void ExitAtOnce() = 0;

    // ---- Units --------------------------------------------------------------------------------------------
    virtual void CreateGroup(int group) = 0;
    virtual void DisbandGroup(int group) = 0;
    virtual void SelectGroup(int group) = 0;
    virtual void InitiateSpecialOption(ZSPECIAL_OPTION option) = 0;
    virtual void SetFireMode(ZFIREMODE mode) = 0;
    virtual void SetMovingMode(ZMOVINGMODE mode) = 0;
    virtual void SetFormation(E_FORMATION_TYPE type) = 0;
    // Arms the command that the next click in the scene gives.
    virtual void SetDefaultAction(ZUNITCOMMANDS command) = 0;
    virtual void StopAllActions() = 0;
    // The selection box's immediate orders: exit, deploy, switch weapon, radio bomb, stand, kneel, lay down.
    virtual void OrderSelected(ZUNITCOMMANDS command) = 0;
    virtual void SelectAll() = 0;
    virtual void DeselectAll() = 0;
    // Exclusive replaces the selection; otherwise the units are added to it.
    virtual void SelectBySubType(const char* subType, bool exclusive) = 0;
    virtual void SelectByEntID(ENTID kind) = 0;

    // ---- The voice line of the HUD and the confirming key ---------------------------------------------------
    virtual bool IsVoiceEnabled() const = 0;
    virtual bool IsSpaceReleased() const = 0;
    virtual void SetOutputString(const std::string& text) = 0;
    virtual void SetVoiceTextColor(uint32_t argb) = 0;
    virtual void DisplayVoice(bool show) = 0;
};
