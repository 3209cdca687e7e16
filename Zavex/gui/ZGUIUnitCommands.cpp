// The unit commands of the command buttons (direct commands, modes, the stop order and formations) and the
// orders at a point or an entity, on the units that the selection box yields.
#include "gui/ZGUISelectionBox.h"

#include "core/ZGlobal.h"
#include "core/ZMessage.h"
#include "core/ZMessageServer.h"
#include "core/ZVector3.h"
#include "core/ZObjectID.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIGlobals.h"
#include "render/ZCamera.h"
#include "scene/ZSceneManager.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZHumanEntity.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"

#include <algorithm>
#include <cmath>

namespace {
// The order priority that marks an order given for the player.
constexpr uint32_t PlayerOrder = 2;

// Every unit GetSelected yields, from 0 until the first null.
template <class Action> void ForEachSelected(Action action)
{
    // The loop has no count of its own and ends only at a null, so GetSelected must yield null
    // beyond its last unit.
    if (!SelectionBox)
        return;
    for (long i = 0;; ++i) {
        ZMovableEntity* unit = SelectionBox->GetSelected(i);
        if (!unit)
            return;
        action(unit);
    }
}

// Answers true even when nothing is selected, so the button's message always counts as handled.
bool CommandSelected(ZUNITCOMMANDS command)
{
    ForEachSelected([command](ZMovableEntity* unit) { unit->ProcessCommand(command); });
    return true;
}

// The mode setters visit every position the box counts and skip the empty ones.
template <class Action> bool ForEachCounted(Action action)
{
    if (!SelectionBox)
        return true;
    // The count is read once, before the first action. A null in the middle does not end this
    // walk, unlike the one in ForEachSelected.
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

// One order message (kind, parameter) with its record to each unit, from the sheet that holds the box.
void OrderSelected(uint32_t kind, uint32_t parameter, ZEntity* target, const ZVector3& position)
{
    // Without a selection box the sender is null, but then there are no units either and nothing
    // is posted.
    ZObject* sender = SelectionBox ? SelectionBox->GetGUI() : nullptr;
    const _ZEUnitCommandData data(target, position);
    ForEachSelected([&](ZMovableEntity* unit) {
        ZMessage message{kind, parameter, PlayerOrder};
        ZMessageServer::GetInstance().PostLocalMessage(message, sender, unit, 0.0f, ZMP_LOW, data);
    });
}

// An order that needs a target is dropped when there is none. Otherwise the record carries both
// the entity and its position.
void OrderAtEntity(uint32_t kind, ZEntity* entity)
{
    if (entity)
        OrderSelected(kind, 0, entity, entity->GetPosition());
}

bool FormAndReset(E_FORMATION_TYPE type)
{
    ZGUISelectionBox::FormationSelected(type);
    ZGUI::ResetDefaultAction();
    return true;
}
} // namespace

// This and the following button callbacks have the ZGUICALLBACK form. They ignore the control that
// fired and act on the whole selection.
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

// The button serves two steps. A soldier whose bomb is already placed gets the command at once;
// one without a placed bomb makes the pointer wait for a point, which ActionSelected later turns
// into an order. With one placed bomb among three soldiers both happen, and the pointer action is
// set just once.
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

// Posts the stop as a message without a command record, then resets the default action, so that
// one chosen earlier does not remain.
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

// The fire and moving modes are set directly on the units. No order is posted, and the default
// action stays as it is.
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

// The formation is not given to the units one by one but to the player who owns the first selected
// unit, so that unit decides the side for the whole selection.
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
        // The direction runs from the camera to the point it looks at. It is not brought to unit
        // length here.
        facing = camera->GetLookAt() - camera->GetPosition();
    }
    const uint32_t side = ZObjectID::PlayerOf(first->GetObjID());
    ZSceneManager& scene = ZSceneManager::GetInstance();
    // The side is compared with each player's unique ID, not with its index in the scene, hence
    // the search. Empty player places are skipped.
    for (long i = 0; i < scene.GetNumPlayers(); ++i) {
        ZPlayer* player = scene.GetPlayer(i);
        if (player && player->GetUniqueID() == side)
            player->MoveInFormation(type, 3.0f, facing);
    }
}

// Works in two passes, because the bounds of the whole selection must be known before the first
// destination can be worked out.
void ZGUISelectionBox::MoveSelected(const ZVector3& point)
{
    // The bounds start inverted, so the first unit sets them. This holds for coordinates between 0
    // and 1000.
    float minX = 1000.0f, minZ = 1000.0f, maxX = 0.0f, maxZ = 0.0f;
    ForEachSelected([&](ZMovableEntity* unit) {
        unit->SetSearchingPath();
        const ZVector3& position = unit->GetPosition();
        minX = std::min(minX, position.x);
        minZ = std::min(minZ, position.z);
        maxX = std::max(maxX, position.x);
        maxZ = std::max(maxZ, position.z);
    });
    // The centre is the middle of the bounds, not the average of the units, so a dense cluster on
    // one side does not pull it over.
    const float centreX = (minX + maxX) / 2.0f;
    const float centreZ = (minZ + maxZ) / 2.0f;
    const float diagonal = std::hypot(maxX - minX, maxZ - minZ);
    const float distance = std::hypot(point.x - centreX, point.z - centreZ);
    // A point close to the middle of a wide group calls the units together; a farther one moves
    // the group as it stands. Units spread over 30 by 40 have a diagonal of 50, so they gather
    // when the point is less than 19 from the centre.
    const bool gather = 0.4f * diagonal > distance + 1.0f;
    ForEachSelected([&](ZMovableEntity* unit) {
        const ZVector3& position = unit->GetPosition();
        // When the group keeps its shape, each unit keeps its offset from the centre: with the
        // centre at 100, a unit at 103 and the point at 150, it goes to 153.
        float x = gather ? point.x : position.x - centreX + point.x;
        float z = gather ? point.z : position.z - centreZ + point.z;
        // Clamped after the offset is added, since a unit at the edge of the group can land
        // outside the range even if the point lies within it.
        x = std::clamp(x, ZCamera::RangeXMin, ZCamera::RangeXMax);
        z = std::clamp(z, ZCamera::RangeZMin, ZCamera::RangeZMax);
        ZMessage message{ZUM_MOVE, 0, PlayerOrder};
        const _ZEUnitCommandData data(nullptr, ZVector3(x, 0.0f, z));
        // Each unit has its own destination, so it gets its own record, and it is its own sender
        // here.
        ZMessageServer::GetInstance().PostLocalMessage(message, unit, unit, 0.0f, ZMP_LOW, data);
    });
}

void ZGUISelectionBox::AttackPointSelected(const ZVector3& point)
{
    OrderSelected(ZUM_ATTACK, 0, nullptr, point);
}

void ZGUISelectionBox::AttackUnitSelected(ZEntity* entity)
{
    OrderAtEntity(ZUM_ATTACK, entity);
}

void ZGUISelectionBox::GuardPointSelected(const ZVector3& point)
{
    OrderSelected(ZUM_GUARD, 0, nullptr, point);
}

void ZGUISelectionBox::GuardUnitSelected(ZEntity* entity)
{
    OrderAtEntity(ZUM_GUARD, entity);
}

void ZGUISelectionBox::EnterSelected(ZEntity* entity)
{
    OrderAtEntity(ZUM_ENTER, entity);
}

void ZGUISelectionBox::HealSelected(ZEntity* entity)
{
    OrderAtEntity(ZUM_HELP, entity);
}

// Posts the same message as HealSelected; nothing in the order tells the two apart.
void ZGUISelectionBox::RepairSelected(ZEntity* entity)
{
    OrderAtEntity(ZUM_HELP, entity);
}

void ZGUISelectionBox::RadioBombPointSelected(const ZVector3& point)
{
    // The parameter 1 marks a radio bomb; BombPointSelected posts the same message with 0.
    OrderSelected(ZUM_BOMB, 1, nullptr, point);
}

void ZGUISelectionBox::BombPointSelected(const ZVector3& point)
{
    OrderSelected(ZUM_BOMB, 0, nullptr, point);
}

void ZGUISelectionBox::DeminePointSelected(const ZVector3& point)
{
    OrderSelected(ZUM_DEMINE, 0, nullptr, point);
}

void ZGUISelectionBox::DeployPointSelected(const ZVector3& point)
{
    OrderSelected(ZUM_DEPLOY, 0, nullptr, point);
}

// Turns a chosen command and what was pointed at into an order. Attack and guard prefer the entity
// and fall back to the point. Enter, heal and repair need an entity and do nothing without one.
// The others use only the point.
void ZGUISelectionBox::ActionSelected(ZUNITCOMMANDS command, ZEntity* entity, const ZVector3& point)
{
    switch (command) {
    case ZUC_MOVE:
        MoveSelected(point);
        break;
    case ZUC_ATTACK:
        entity ? AttackUnitSelected(entity) : AttackPointSelected(point);
        break;
    case ZUC_GUARD:
        entity ? GuardUnitSelected(entity) : GuardPointSelected(point);
        break;
    case ZUC_ENTER:
        EnterSelected(entity);
        break;
    case ZUC_HEAL:
        HealSelected(entity);
        break;
    case ZUC_REPAIR:
        RepairSelected(entity);
        break;
    // Both commands lead to the same order, so the message does not say which of them was chosen.
    case ZUC_TIMEBOMB:
    case ZUC_GRENADE:
        BombPointSelected(point);
        break;
    case ZUC_RADIOBOMB:
        RadioBombPointSelected(point);
        break;
    case ZUC_DEMINE:
        DeminePointSelected(point);
        break;
    case ZUC_DEPLOY:
        DeployPointSelected(point);
        break;
    // Commands without a target, such as standing or kneeling, have their own callbacks and are
    // ignored here.
    default:
        break;
    }
}
