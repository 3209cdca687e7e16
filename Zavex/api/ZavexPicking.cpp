// Picking, selection and the pointer: mouse positions become selections of the local player's units and
// ground targets, and every frame the GUI learns what lies under the pointer (its pointer kind, the tool tip
// of the unit there, the targeting decal of an aimed special option). Orders are given by the GUI root.
//
// Only units of the scene's players whose unique id is the local player's index and that are active are
// picked. The double-click flag is set only while ZavexEngineDoubleClick runs its click; the one-shot decal
// lives from Hover to the end of the same RenderNodes, which draws and deletes it.
#include "api/Zavex.h"
#include "api/ZApiFailure.h"
#include "api/ZInputDevice.h"
#include "api/ZavexAPI.h"

#include "core/ZBoundVolume.h"
#include "core/ZRect.h"
#include "gui/ZGUI.h"
#include "gui/ZGUIControl.h"
#include "render/ZDecal.h"
#include "render/ZDecalManager.h"
#include "render/ZRenderWindow.h"
#include "render/ZViewport.h"
#include "render/ZViewportManager.h"
#include "scene/ZSceneManager.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"
#include "world/ZMap.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Screen positions become rays or projected points, which are tested against the local player's
// units to change the scene's selection. Click and ApplySelectionBox share the modifier rules:
// DeSelect(nullptr) runs first unless Ctrl or Alt is held, and with Alt the units hit are
// deselected. A box too small to be a drag is handed to Click. Hover works from the stored cursor
// position and leaves its results in the GUI's action override and in g_HoverDecal. The flat
// functions at the end forward to these methods or straight to the scene manager, and pass
// exceptions to ZApiFailure.
bool g_DoubleClick = false;
ZDecal* g_HoverDecal = nullptr; // owned until RenderNodes draws it

// Cleared on every unit a click or box pass visits, whether or not it was hit.
constexpr uint32_t FlagPicked = 4;
constexpr uint32_t FlagInSight = ZSceneManager::FlagInSight;
// The three tip colours have their top bit set, so they are written as unsigned literals and cast
// to the signed type of the colour variable in Hover.
constexpr int32_t ToolTipEnemy = static_cast<int32_t>(0x8FAF0000u);
constexpr int32_t ToolTipNeutral = static_cast<int32_t>(0x8FAFAF00u);
constexpr int32_t ToolTipOwn = static_cast<int32_t>(0x8F0000AFu);
constexpr float TargetDecalSize = 10.0f;

// Without an input device no key counts as held, so a click then behaves as one without modifiers.
bool KeyHeld(uint8_t a, uint8_t b)
{
    const ZInputDevice* input = ZInputDevice::Find();
    return input && (input->IsKey(a) || input->IsKey(b));
}
bool AltHeld()
{
    return KeyHeld(ZInputDevice::KeyLeftAlt, ZInputDevice::KeyRightAlt);
}
// Alt counts here too because it removes single units from the current selection; clearing the
// selection first would leave nothing to remove them from.
bool ControlOrAltHeld()
{
    return AltHeld() || KeyHeld(ZInputDevice::KeyLeftCtrl, ZInputDevice::KeyRightCtrl);
}

// Calls visit(unit) for every living unit outside a vehicle of the local player's active players, in
// player order and then in each player's object order.
template <typename Visit> void ForEachPickable(ZSceneManager& scene, Visit visit)
{
    const uint32_t local = scene.GetLocalPlayerIndex();
    for (long p = 0; p < scene.GetNumPlayers(); ++p) {
        ZPlayer* player = scene.GetPlayer(p);
        // p is only a position in the scene's player list, so the owner is recognised by unique
        // id. The loop goes on after a match.
        if (!player || player->GetUniqueID() != local || !player->IsActive())
            continue;
        // Objects are reached by index and the count is read again at each step, so a visitor that
        // adds or removes objects of this player would change what the loop sees.
        for (long i = 0; i < player->GetObjectCount(); ++i) {
            // The cast gives null for an empty entry and for objects that are not movable
            // entities; both are skipped.
            auto* unit = dynamic_cast<ZMovableEntity*>(player->GetObjectAt(i));
            if (unit && !unit->IsDead() && !unit->InVehicle())
                visit(unit);
        }
    }
}

// The owner of an entity among the scene's players (by the player index in its object id); null when that
// player is missing or not active.
ZPlayer* ActiveOwner(ZSceneManager& scene, const ZEntity* entity)
{
    // The owner sits in bits 9 to 11 of the object id, which allows 0 to 7. For example id 2570 is
    // 5 * 512 + 10: the shift drops the 10 and leaves 5, and the mask removes anything above bit
    // 11.
    const uint32_t owner = (entity->GetObjID() >> 9) & 7u;
    for (long p = 0; p < scene.GetNumPlayers(); ++p) {
        ZPlayer* player = scene.GetPlayer(p);
        // The first player with this id settles the answer; if inactive, the search ends with
        // null.
        if (player && player->GetUniqueID() == owner)
            return player->IsActive() ? player : nullptr;
    }
    return nullptr;
}
} // namespace

// Shoots a ray from the active viewport through the pixel and returns where it meets the map. Each
// failure (no map, no viewport, no ray, no tile hit) gives the point (-10, -10, -10), so a caller
// that must tell a miss from a hit has to compare with it.
ZVector3 Zavex::PickGroundPoint(unsigned long x, unsigned long y)
{
    ZSceneManager& scene = ZSceneManager::GetInstance();
    ZMap* map = scene.GetMap();
    ZViewport* viewport = m_ActiveViewport;
    if (!map || !viewport)
        return ZVector3(-10.0f, -10.0f, -10.0f);
    ZVector3 origin;
    ZVector3 direction;
    // Only a negative status is a failure; zero and positive values count as success.
    if (viewport->Unproject(static_cast<float>(x), static_cast<float>(y), origin, direction) < 0)
        return ZVector3(-10.0f, -10.0f, -10.0f);
    long tileX = 0;
    long tileZ = 0;
    ZVector3 point(-10.0f, -10.0f, -10.0f);
    if (!map->IntersectRayTile(origin, direction, tileX, tileZ, point, 1))
        return ZVector3(-10.0f, -10.0f, -10.0f);
    return point;
}

ZSceneManager* Zavex::GetSceneManager() const
{
    return ZSceneManager::GetInstancePtr();
}

// Null when the viewport manager, the viewport with the working id or its window is missing, so
// callers check the result before they project anything.
ZRenderWindow* Zavex::WorkingRenderWindow()
{
    ZViewport* viewport = m_ViewportManager ? m_ViewportManager->GetViewportByID(m_WorkingViewportID) : nullptr;
    return viewport ? viewport->GetRenderWindow() : nullptr;
}

// An aimed special option takes the click for itself: the ground point starts the option and the
// selection stays as it is. Otherwise the pass over the units does not stop at the first hit, so
// each unit whose volume the ray crosses is handled. The third argument is ignored and the status
// is 0 on every path.
long Zavex::Click(unsigned long x, unsigned long y, unsigned long)
{
    if (ZGUI::SpecialOption != ZSPECIAL_OPTION_NONE) {
        const ZVector3 p = PickGroundPoint(x, y);
        ZavexGameStartInitiatedSpecialOption(p.x, p.z);
        return 0;
    }
    ZRenderWindow* window = WorkingRenderWindow();
    ZVector3 origin;
    ZVector3 direction;
    const bool ray = window && window->Unproject(static_cast<float>(x), static_cast<float>(y), origin, direction) >= 0;
    ZSceneManager& scene = ZSceneManager::GetInstance();
    const bool alt = AltHeld();
    // This comes before the ray is checked, so a click that yields no ray still gets here. With
    // Ctrl held the hits are added to the existing selection instead.
    if (!ControlOrAltHeld())
        scene.DeSelect(nullptr);
    if (!ray)
        return 0;
    ForEachPickable(scene, [&](ZMovableEntity* unit) {
        ZBoundVolume* volume = unit->GetBoundingVolume();
        ZVector3 hit;
        if (volume) {
            // The volume is given the unit's current matrix just before the test, so that the ray
            // meets it where the unit stands now.
            volume->Transform(unit->GetTransformationM());
            if (volume->Intersect(origin, direction, hit)) {
                // Alt is tested before the double click, so a double click with Alt held deselects
                // the units hit and does not select by type.
                if (alt) {
                    scene.DeSelect(unit);
                } else if (g_DoubleClick) {
                    // The type is found through the description's name; a unit without a
                    // description selects nothing here. The argument true is the one
                    // ZavexEngineSelectBySubType calls deselectOthers.
                    const ZObject* description = unit->GetDescriptionPtr();
                    if (description)
                        scene.SelectBySubType(description->GetName(), true);
                } else {
                    scene.Select(unit, true);
                }
                SelectObject(unit->GetClassID(), const_cast<char*>(unit->GetName()));
            }
        }
        unit->FlagDisable(FlagPicked);
    });
    return 0;
}

// Does nothing while the pause display is up. A real drag picks units by their projected position,
// with the same modifier rules as Click.
long Zavex::ApplySelectionBox()
{
    if (m_PauseShown)
        return 0;
    const ZRect& box = m_SelectionBox;
    // Both sides must be under 2 pixels for a click, so a box 40 wide and 1 high is still a drag.
    // A box from (100, 50) to (101, 50) clicks at its middle: 201 >> 1 is 100 and 100 >> 1 is 50.
    if (std::abs(box.MaxX - box.MinX) < 2 && std::abs(box.MaxY - box.MinY) < 2)
        return Click(static_cast<unsigned long>((box.MinX + box.MaxX) >> 1),
                     static_cast<unsigned long>((box.MinY + box.MaxY) >> 1), 0);
    ZSceneManager& scene = ZSceneManager::GetInstance();
    const bool alt = AltHeld();
    if (!ControlOrAltHeld())
        scene.DeSelect(nullptr);
    ZRenderWindow* window = WorkingRenderWindow();
    // Dragged either way: the rectangle is ordered before the test.
    const ZRect ordered(std::min(box.MinX, box.MaxX), std::min(box.MinY, box.MaxY), std::max(box.MinX, box.MaxX),
                        std::max(box.MinY, box.MaxY));
    ForEachPickable(scene, [&](ZMovableEntity* unit) {
        // Without a window no unit can be tested, but the picked flag is still cleared below.
        if (window) {
            ZVector3 screen;
            window->Project(unit->GetPosition(), screen);
            // Only the unit's position counts, not its volume: a unit that reaches into the box
            // with its body alone is not picked. The casts cut the fraction, so 99.8 is tested as
            // 99.
            if (ordered.IsInside(static_cast<int32_t>(screen.x), static_cast<int32_t>(screen.y))) {
                if (alt)
                    scene.DeSelect(unit);
                else
                    scene.Select(unit, true);
            }
        }
        unit->FlagDisable(FlagPicked);
    });
    return 0;
}

// Works in stages: the GUI panel, then the states without hovering, then the entity under the
// cursor with its tool tip, pointer override and decal. The status is 0 in each case.
long Zavex::Hover()
{
    const unsigned long x = m_CursorX;
    const unsigned long y = m_CursorY;
    // Beyond the frame's MinY the cursor belongs to the GUI, so the override is reset and the
    // world is not examined. The test is strict: with MinY 600, y 600 still hovers the world and
    // 601 does not.
    if (ZGUI::InGameFrame &&
        y > static_cast<unsigned long>(static_cast<uint32_t>(ZGUI::InGameFrame->GetBoundRec().MinY))) {
        ZGUI::SetActionOverride(POINTEROVERRIDE_RESET, nullptr);
        return 0;
    }
    // Leaves the pointer override as the last call set it.
    if (m_ShowSelectionBox || !m_Playing)
        return 0;
    ZSceneManager& scene = ZSceneManager::GetInstance();
    ZEntity* entity = scene.CollideRay(static_cast<int>(x), static_cast<int>(y));
    // An entity whose owner is missing or inactive is treated as bare ground from here on.
    if (entity && !ActiveOwner(scene, entity))
        entity = nullptr;
    // The 0 for no entity is a filler, not player 0; each use of owner below comes after a check
    // that entity is set.
    const uint32_t owner = entity ? (entity->GetObjID() >> 9) & 7u : 0u;
    const uint32_t local = scene.GetLocalPlayerIndex();
    const uint32_t neutral = scene.GetNeutralPlayerID();

    if (entity) {
        int32_t colour = ToolTipEnemy;
        // Other players' entities show a tip only when flagged in sight; neutral and own ones show
        // it regardless.
        bool tip = entity->IsFlagSet(FlagInSight);
        if (owner == neutral) {
            colour = ToolTipNeutral;
            tip = true;
        } else if (owner == local) {
            colour = ToolTipOwn;
            tip = true;
        }
        const char* text = entity->GetDescription();
        if (tip && text && *text)
            DrawToolTip(text, static_cast<int>(x), static_cast<int>(y), colour, static_cast<int32_t>(0xFFFFFFFFu));
    }

    // With nothing selected there is no unit to order, so no entity is passed on. The unit flag is
    // tested before the owner, so an entity without it gets 256 whoever owns it. Another player's
    // unit looks like ground.
    if (scene.SelectionCount() == 0) {
        if (!entity)
            ZGUI::SetActionOverride(POINTEROVERRIDE_GROUND, nullptr);
        else if (!entity->IsFlagSet(ZSceneManager::FlagPlayerUnit))
            ZGUI::SetActionOverride(static_cast<POINTEROVERRIDE>(256), nullptr);
        else if (owner == local)
            ZGUI::SetActionOverride(POINTEROVERRIDE_OWNUNIT, nullptr);
        else
            ZGUI::SetActionOverride(POINTEROVERRIDE_GROUND, nullptr);
    } else {
        // With a selection the entity goes along as a possible target. Neutral entities qualify
        // without being in sight, while another player's must be in sight and a player unit;
        // otherwise the pointer shows ground and does not give the entity away.
        if (!entity)
            ZGUI::SetActionOverride(POINTEROVERRIDE_GROUND, nullptr);
        else if (owner == local)
            ZGUI::SetActionOverride(POINTEROVERRIDE_OWNUNIT, entity);
        else if (owner == neutral)
            ZGUI::SetActionOverride(POINTEROVERRIDE_OTHERSIDE, entity);
        else if (entity->IsFlagSet(FlagInSight) && entity->IsFlagSet(ZSceneManager::FlagPlayerUnit))
            ZGUI::SetActionOverride(POINTEROVERRIDE_OTHERSIDE, entity);
        else
            ZGUI::SetActionOverride(POINTEROVERRIDE_GROUND, nullptr);
    }

    if (ZGUI::SpecialOption != ZSPECIAL_OPTION_NONE && ZGUI::GetPointer() == 1) {
        if (ZTexture* texture = ZavexGameGetSpecialOptionDecalTexture()) {
            const ZVector3 p = PickGroundPoint(x, y);
            // Hover may run again before a frame is drawn, so the undrawn decal is freed before
            // its pointer is replaced. Deleting null does nothing.
            delete g_HoverDecal;
            g_HoverDecal =
                ZDecalManager::GetInstance().CreateDecal(p.x, p.z, TargetDecalSize, texture, 0.0f, 1.0f, false, 1.0f);
        }
    }
    return 0;
}

void Zavex::RenderHoverDecal()
{
    if (!g_HoverDecal)
        return;
    g_HoverDecal->Render(true);
    delete g_HoverDecal;
    // Must be reset, since the next Hover deletes whatever this still points to.
    g_HoverDecal = nullptr;
}

// ---- Flat functions ------------------------------------------------------------------------------------------

long ZavexEngineClick(unsigned long x, unsigned long y, unsigned long button)
try {
    return Zavex::GetInstance().Click(x, y, button);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineDoubleClick(unsigned long x, unsigned long y)
try {
    g_DoubleClick = true;
    const long status = Zavex::GetInstance().Click(x, y, 0);
    g_DoubleClick = false;
    return status;
} catch (...) {
    // Without this reset an exception in Click would leave the flag set, and later single clicks
    // would select by type.
    g_DoubleClick = false;
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexApplySelectionBox()
try {
    return Zavex::GetInstance().ApplySelectionBox();
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexShowSelectionBox(bool show)
try {
    return Zavex::GetInstance().ShowSelectionBox(show);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexSetSelectionBox(ZRect& box)
try {
    return Zavex::GetInstance().SetSelectionBox(box);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineHover()
try {
    return Zavex::GetInstance().Hover();
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineCreateGroup(int group)
try {
    ZSceneManager::GetInstance().CreateGroup(group);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineDisbandGroup(int group)
try {
    ZSceneManager::GetInstance().DisbandGroup(group);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexEngineSelectGroup(int group)
try {
    ZSceneManager::GetInstance().SelectGroup(group);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

// False also stands for an exception, so it does not prove that the group is absent.
bool ZavexEngineGroupExists(int group)
try {
    return ZSceneManager::GetInstance().GroupExists(group);
} catch (...) {
    return ZApiFailure(__func__, false);
}

long ZavexEngineSelectBySubType(char* name, bool deselectOthers)
try {
    ZSceneManager::GetInstance().SelectBySubType(name, deselectOthers);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

bool ZavexEngineIsSelectableBySubType(char* name)
try {
    return ZSceneManager::GetInstance().IsSelectableBySubType(name);
} catch (...) {
    return ZApiFailure(__func__, false);
}

unsigned long ZavexEngineSelectionCount()
try {
    return static_cast<unsigned long>(ZSceneManager::GetInstance().SelectionCount());
} catch (...) {
    return ZApiFailure(__func__, 0ul);
}

// Indices 0 to 8 pass unchanged and anything else becomes 0. A negative argument wraps to a large
// unsigned value and so also ends as 0.
long ZavexEngineSetPointerAnimIndex(unsigned index)
try {
    Zavex::GetInstance().SetPointerAnimIndex(index < 9 ? static_cast<int32_t>(index) : 0);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}
