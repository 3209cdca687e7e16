/*
 * Carries out the engine's share of VoiceGame by forwarding each call to the scene manager, the
 * flat Zavex functions or the selection box. It keeps no state: the scene manager is fetched anew
 * in each method that needs it, and group numbers pass through unchanged, counted from 0. Only
 * ActionFrameCommands and OrderSelected do more than forward, the one unpacking a bit mask and the
 * other choosing a handler.
 */
#include "VoiceEngineGame.h"

#include "api/ZavexAPI.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIControl.h"
#include "gui/ZGUISelectionBox.h"
#include "scene/ZSceneManager.h"

#include <cstdint>

long VoiceEngineGame::SelectionCount() const
{
    return ZSceneManager::GetInstance().SelectionCount();
}

bool VoiceEngineGame::GroupExists(int group) const
{
    return ZSceneManager::GetInstance().GroupExists(group);
}

bool VoiceEngineGame::IsSpecialOptionEnabled(ZSPECIAL_OPTION option) const
{
    return ZavexSpecialOptionsIsEnabled(option);
}

// The custom data is a pointer-sized field holding a number, hence the cast through uintptr_t
// before it is cut to 32 bits. Without an action frame the result is 0, which makes every unit
// command unavailable.
uint32_t VoiceEngineGame::ActionFrameCommands() const
{
    // The selection panel keeps the commands its units can carry out as the action frame's custom data.
    return ZGUI::pActionFrame ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ZGUI::pActionFrame->GetCustomData()))
                              : 0u;
}

bool VoiceEngineGame::IsSelectableBySubType(const char* subType) const
{
    return ZSceneManager::GetInstance().IsSelectableBySubType(subType);
}

int VoiceEngineGame::CountSelectByEntID(ENTID kind) const
{
    return ZSceneManager::GetInstance().CountSelectByEntID(kind);
}

void VoiceEngineGame::CreateGroup(int group)
{
    ZSceneManager::GetInstance().CreateGroup(group);
}

void VoiceEngineGame::DisbandGroup(int group)
{
    ZSceneManager::GetInstance().DisbandGroup(group);
}

void VoiceEngineGame::SelectGroup(int group)
{
    ZSceneManager::GetInstance().SelectGroup(group);
}

void VoiceEngineGame::InitiateSpecialOption(ZSPECIAL_OPTION option)
{
    ZavexGameInitiateSpecialOption(option);
}

void VoiceEngineGame::SetFireMode(ZFIREMODE mode)
{
    ZavexSetFireMode(static_cast<int>(mode));
}

void VoiceEngineGame::SetMovingMode(ZMOVINGMODE mode)
{
    ZavexSetMovingMode(static_cast<int>(mode));
}

void VoiceEngineGame::SetFormation(E_FORMATION_TYPE type)
{
    ZavexSetFormation(type);
}

void VoiceEngineGame::SetDefaultAction(ZUNITCOMMANDS command)
{
    ZavexGUISetDefaultAction(command);
}

void VoiceEngineGame::StopAllActions()
{
    ZavexGUIStopAllActions();
}

// Handles the seven commands that UnitCommands marks as Immediate and ignores the rest without a
// report. A new Immediate row in that table needs a case here as well.
void VoiceEngineGame::OrderSelected(ZUNITCOMMANDS command)
{
    switch (command) {
    case ZUC_EXIT:
        ZGUISelectionBox::ExitSelected(nullptr);
        break;
    case ZUC_DEPLOY:
        ZGUISelectionBox::DeploySelected(nullptr);
        break;
    case ZUC_SWITCHWEAPON:
        ZGUISelectionBox::SwitchSelected(nullptr);
        break;
    // Reached by the immediate radio bomb order; the armed one goes through SetDefaultAction and
    // waits for a click.
    case ZUC_RADIOBOMB:
        ZGUISelectionBox::RadioBombSelected(nullptr);
        break;
    case ZUC_STAND:
        ZGUISelectionBox::StandSelected(nullptr);
        break;
    case ZUC_KNEEL:
        ZGUISelectionBox::KneelSelected(nullptr);
        break;
    case ZUC_LAYDOWN:
        ZGUISelectionBox::LaySelected(nullptr);
        break;
    default:
        break;
    }
}

// Goes through the scene manager's general Select with a null pointer rather than looping over
// units.
void VoiceEngineGame::SelectAll()
{
    ZSceneManager::GetInstance().Select(nullptr, true);
}

void VoiceEngineGame::DeselectAll()
{
    ZSceneManager::GetInstance().DeSelect(nullptr);
}

// The flag is passed straight on; for a code with several descriptions ExecuteCommand sets it for
// the first one only.
void VoiceEngineGame::SelectBySubType(const char* subType, bool exclusive)
{
    ZSceneManager::GetInstance().SelectBySubType(subType, exclusive);
}

// Offers no choice between replacing and adding, so ExecuteCommand calls DeselectAll before it.
void VoiceEngineGame::SelectByEntID(ENTID kind)
{
    ZSceneManager::GetInstance().SelectByEntID(kind);
}
