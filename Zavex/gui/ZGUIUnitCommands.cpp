// The unit commands of the command buttons: direct commands, modes, the stop order and formations, on the
// units that the selection box yields.
#include "gui/ZGUISelectionBox.h"

#include "core/ZGlobal.h"
#include "core/ZMessage.h"
#include "core/ZMessageServer.h"
#include "core/ZVector3.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIGlobals.h"
#include "render/ZCamera.h"
#include "render/ZSceneManager.h"
#include "units/ZHumanEntity.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"

namespace
{
// The order priority that marks an order given for the player.
constexpr uint32_t PlayerOrder = 2;

// Every unit GetSelected yields, from 0 until the first null.
template<class Action>
void ForEachSelected(Action action)
{
    if (!SelectionBox)
        return;
    for (long i = 0;; ++i) {
        ZMovableEntity* unit = SelectionBox->GetSelected(i);
        if (!unit)
            return;
        action(unit);
    }
}

bool CommandSelected(ZUNITCOMMANDS command)
{
    ForEachSelected([command](ZMovableEntity* unit) { unit->ProcessCommand(command); });
    return true;
}

// The mode setters visit every position the box counts and skip the empty ones.
template<class Action>
bool ForEachCounted(Action action)
{
    if (!SelectionBox)
        return true;
    const long count = SelectionBox->GetSelectedCount(true);
    for (long i = 0; i < count; ++i) {
        if (ZMovableEntity* unit = SelectionBox->GetSelected(i))
            action(unit);
    }
    return true;
}

bool FireModeSelected(ZFIREMODE mode)
{
    return ForEachCounted([mode](ZMovableEntity* unit) { unit->SetFireMode(mode); });
}

bool MovingModeSelected(ZMOVINGMODE mode)
{
    return ForEachCounted([mode](ZMovableEntity* unit) { unit->SetMovingMode(mode); });
}

bool FormAndReset(E_FORMATION_TYPE type)
{
    ZGUISelectionBox::FormationSelected(type);
    ZGUI::ResetDefaultAction();
    return true;
}
} // namespace

bool ZGUISelectionBox::ExitSelected(ZGUIControl*)
{
    return CommandSelected(ZUC_EXIT);
}

bool ZGUISelectionBox::DeploySelected(ZGUIControl*)
{
    return CommandSelected(ZUC_DEPLOY);
}

bool ZGUISelectionBox::SwitchSelected(ZGUIControl*)
{
    return CommandSelected(ZUC_SWITCHWEAPON);
}

bool ZGUISelectionBox::StandSelected(ZGUIControl*)
{
    return CommandSelected(ZUC_STAND);
}

bool ZGUISelectionBox::KneelSelected(ZGUIControl*)
{
    return CommandSelected(ZUC_KNEEL);
}

bool ZGUISelectionBox::LaySelected(ZGUIControl*)
{
    return CommandSelected(ZUC_LAYDOWN);
}

bool ZGUISelectionBox::RadioBombSelected(ZGUIControl*)
{
    bool place = false;
    ForEachSelected([&place](ZMovableEntity* unit) {
        if (unit->GetEntityID() != ENTID_HUMAN)
            return;
        auto* soldier = dynamic_cast<ZHumanEntity*>(unit);
        if (soldier && soldier->IsRadioBombPlaced())
            unit->ProcessCommand(ZUC_RADIOBOMB);
        else
            place = true;
    });
    if (place)
        ZGUI::SetDefaultAction(ZUC_RADIOBOMB);
    return true;
}

bool ZGUISelectionBox::StopSelected(ZGUIControl*)
{
    ZObject* sender = SelectionBox ? SelectionBox->GetGUI() : nullptr;
    ForEachSelected([sender](ZMovableEntity* unit) {
        ZMessage message{ZUM_STOP, 0, PlayerOrder};
        ZMessageServer::GetInstance().PostLocalMessage(message, sender, unit, 0.0f, ZMP_LOW, nullptr, 0);
    });
    ZGUI::ResetDefaultAction();
    return true;
}

bool ZGUISelectionBox::FireHoldSelected(ZGUIControl*)
{
    return FireModeSelected(ZFM_HOLDFIRE);
}

bool ZGUISelectionBox::FireReturnSelected(ZGUIControl*)
{
    return FireModeSelected(ZFM_RETURNFIRE);
}

bool ZGUISelectionBox::FireAtWillSelected(ZGUIControl*)
{
    return FireModeSelected(ZFM_FIREATWILL);
}

bool ZGUISelectionBox::MoveStrictSelected(ZGUIControl*)
{
    return MovingModeSelected(ZMM_STRICT);
}

bool ZGUISelectionBox::MoveLooseSelected(ZGUIControl*)
{
    return MovingModeSelected(ZMM_LOOSE);
}

bool ZGUISelectionBox::FormTriangleSelected(ZGUIControl*)
{
    return FormAndReset(E_FORMATION_TRIANGLE);
}

bool ZGUISelectionBox::FormCircleSelected(ZGUIControl*)
{
    return FormAndReset(E_FORMATION_CIRCLE);
}

bool ZGUISelectionBox::FormLineSelected(ZGUIControl*)
{
    return FormAndReset(E_FORMATION_LINE);
}

bool ZGUISelectionBox::FormColumnSelected(ZGUIControl*)
{
    return FormAndReset(E_FORMATION_COLUMN);
}

bool ZGUISelectionBox::FormVeeSelected(ZGUIControl*)
{
    return FormAndReset(E_FORMATION_VEE);
}

void ZGUISelectionBox::FormationSelected(E_FORMATION_TYPE type)
{
    ForEachSelected([](ZMovableEntity* unit) { unit->SetSearchingPath(); });
    ZMovableEntity* first = SelectionBox ? SelectionBox->GetSelected(0) : nullptr;
    if (!first)
        return;
    // Without an active camera the formation faces +z.
    ZVector3 facing(0.0f, 0.0f, 1.0f);
    if (Global && Global->ActiveCamera) {
        ZCamera* camera = Global->ActiveCamera;
        facing = camera->GetLookAt() - camera->GetPosition();
    }
    const uint32_t side = (first->GetObjID() >> 9) & 7u;
    ZSceneManager& scene = ZSceneManager::GetInstance();
    for (long i = 0; i < scene.GetNumPlayers(); ++i) {
        ZPlayer* player = scene.GetPlayer(i);
        if (player && player->GetUniqueID() == side)
            player->MoveInFormation(type, 3.0f, facing);
    }
}
