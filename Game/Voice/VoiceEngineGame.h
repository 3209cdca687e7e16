#pragma once
// VoiceEngineGame: the part of VoiceGame that the engine answers and carries out: the selection and its
// groups, the special options, the unit commands of the selection panel and the selection by kind, through
// the engine's flat functions, its scene manager and its selection box. The game program derives from it
// and adds what is its own: its state, the voice camera moves, the panel, pausing, ending, the voice line
// of the HUD and the keys. Main thread only, while the engine runs.
#include "VoiceGame.h"

class VoiceEngineGame : public VoiceGame
{
public:
    long SelectionCount() const override;
    bool GroupExists(int group) const override;
    bool IsSpecialOptionEnabled(ZSPECIAL_OPTION option) const override;
    uint32_t ActionFrameCommands() const override;
    bool IsSelectableBySubType(const char* subType) const override;
    int CountSelectByEntID(ENTID kind) const override;

    void CreateGroup(int group) override;
    void DisbandGroup(int group) override;
    void SelectGroup(int group) override;
    void InitiateSpecialOption(ZSPECIAL_OPTION option) override;
    void SetFireMode(ZFIREMODE mode) override;
    void SetMovingMode(ZMOVINGMODE mode) override;
    void SetFormation(E_FORMATION_TYPE type) override;
    void SetDefaultAction(ZUNITCOMMANDS command) override;
    void StopAllActions() override;
    void OrderSelected(ZUNITCOMMANDS command) override;
    void SelectAll() override;
    void DeselectAll() override;
    void SelectBySubType(const char* subType, bool exclusive) override;
    void SelectByEntID(ENTID kind) override;
};
