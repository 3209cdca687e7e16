// The scene manager's mission services between the map script, the facade and the units: the entities that
// stand for the special options, the weather's effect on units, the reinforcements that the map script
// registers and the facade calls in, the weapon-range ring's placement, and hiding the GUI sheets.
#include "scene/ZSceneManager.h"
#include "render/IGameHost.h"
#include "scene/ISceneGUI.h"

#include "core/ZClassFarm.h"
#include "core/ZClassIds.h"
#include "core/ZNode.h"
#include "core/ZMessage.h"
#include "core/ZMessageServer.h"
#include "core/ZVector2.h"
#include "core/ZVector3.h"
#include "core/ZObjectID.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZEntity.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"
#include "units/ZUnitTypes.h"
#include "units/ZWeaponEntity.h"
#include "world/ZDynamicMap.h"
#include "world/ZMap.h"

namespace {

// The special-option entities in list order.
const char* const SpecialOptionNames[] = {"ALCM", "Artillery", "LaserBomb", "AirStrike"};

// Index of the option's entity in the list, or -1 for an option without one.
int SpecialOptionIndex(int option)
{
    switch (option) {
    case AirStrike:
        return 3;
    case Artillery:
        return 1;
    case LaserBomb:
        return 2;
    case long_range_missile:
        return 0;
    default:
        return -1;
    }
}

// Each of rain and the lack of sun scales a unit's senses, speed and aim by this.
constexpr float WeatherFactor = 0.66f;
// Where reinforcements face (and gather) when they are given no target: the middle of the map.
const ZVector3 MapCentre(256.0f, 0.0f, 256.0f);
// Reinforcements sent to a point get a move order of this priority.
constexpr uint32_t MoveOrderPriority = 2;
} // namespace

// ---- Special options ---------------------------------------------------------------------------------------

ZEntity* ZSceneManager::GetSpecialOption(int option)
{
    if (m_SpecialOptionEntities.empty()) {
        ZClassFarm& farm = ZClassFarm::GetInstance();
        for (const char* name : SpecialOptionNames) {
            // An entry the farm cannot provide stays null; the update, the draw and the lookups skip it.
            ZObject* object = farm.GetObjectA(ZCLSID_ENTITY, name);
            if (object && !dynamic_cast<ZEntity*>(object)) {
                object->Release();
                object = nullptr;
            }
            m_SpecialOptionEntities.push_back(object);
        }
    }
    const int index = SpecialOptionIndex(option);
    if (index < 0 || static_cast<size_t>(index) >= m_SpecialOptionEntities.size())
        return nullptr;
    return dynamic_cast<ZEntity*>(m_SpecialOptionEntities[static_cast<size_t>(index)]);
}

// ---- Weather -----------------------------------------------------------------------------------------------

void ZSceneManager::AdjustUnitParamsForWeather(ZMovableEntity* unit)
{
    if (!unit)
        return;
    const uint32_t weather = ZGetGameHost().GetWeather();
    float factor = 1.0f;
    if (weather & ZWEATHER_RAIN)
        factor *= WeatherFactor;
    if (!(weather & ZWEATHER_SUN))
        factor *= WeatherFactor;
    if (!(factor < 1.0f))
        return;
    // Through the properties of those names, as a description would set them.
    float viewingRange = factor * unit->GetViewingRange();
    unit->SetProperty("ViewingRange", &viewingRange);
    float maxSpeed = factor * unit->GetMaxSpeed();
    unit->SetProperty("MaxSpeed", &maxSpeed);
    for (long i = 0; i < unit->GetWeaponsCount(); ++i) {
        ZWeaponEntity* weapon = unit->GetWeapon(i);
        if (!weapon)
            continue;
        float accuracy = factor * weapon->GetAccuracy();
        weapon->SetProperty("Accuracy", &accuracy);
    }
}

// ---- Reinforcements ----------------------------------------------------------------------------------------

void ZSceneManager::AddReinforcement(ZMovableEntity* unit)
{
    if (unit)
        m_Reinforcements.push_back(unit);
}

void ZSceneManager::CallReinforcement(float x, float z)
{
    ZPlayer* active = nullptr;
    for (ZPlayer* player : m_Players) {
        if (player->GetUniqueID() == m_ActivePlayerID) {
            active = player;
            break;
        }
    }
    // Without the human player there is no side to join: the units wait for a later call.
    if (!active)
        return;

    const bool hasTarget = x != 0.0f && z != 0.0f;
    const ZVector3 target = hasTarget ? ZVector3(x, m_Map ? m_Map->GetHeight(x, z) : 0.0f, z) : MapCentre;
    ZDynamicMap* ground = m_Map ? m_Map->GetDynamicMap() : nullptr;

    std::vector<ZNode*> arriving;
    arriving.swap(m_Reinforcements);
    for (ZNode* unit : arriving) {
        // The next number of the player's sequence that no object in the scene carries yet: a number already
        // taken would leave the unit filed nowhere while orders went to the other object.
        uint32_t counter = static_cast<uint32_t>(active->GetObjectCount());
        uint32_t id = 0;
        for (;;) {
            id = ZObjectID::Make(counter, m_ActivePlayerID, ZCLSID_ENTITY);
            ZObject* present = GetObjectA(id);
            if (!present)
                break;
            present->Release();
            ++counter;
        }
        unit->SetObjID(id);

        const ZVector3 facing = target - unit->GetPosition();
        if (facing.LengthSquared() > 0.0f)
            unit->SetOrientation(facing.Normalized());

        AddObject(unit);
        ZObject* filed = GetObjectA(id);
        const bool inScene = filed == unit;
        if (filed)
            filed->Release();
        if (inScene) {
            if (ground)
                ground->Push(dynamic_cast<ZEntity*>(unit));
            if (hasTarget) {
                _ZEUnitCommandData order(nullptr, target);
                ZMessage move = {ZUM_MOVE, 0, MoveOrderPriority};
                ZMessageServer::GetInstance().PostLocalMessage(
                    move, unit, unit, 0.0f, ZMP_LOW, reinterpret_cast<const unsigned char*>(&order), sizeof(order));
            }
        }
        unit->Release();
    }
}

// ---- Range ring and GUI sheets -----------------------------------------------------------------------------

void ZSceneManager::SetRangeDecal(float x, float z, float radius)
{
    m_RangeDecal.Set(x, z, radius);
}

void ZSceneManager::RenderRangeDecals()
{
    ZMovableEntity* unit = ZGetSceneGUI().GetLoneSelectedUnit();
    if (unit) {
        const ZVector3& position = unit->GetPosition();
        SetRangeDecal(position.x, position.z, unit->GetMinMaxWeaponRange().y);
    } else {
        SetRangeDecal(0.0f, 0.0f, 0.0f);
    }
    m_RangeDecal.Render(m_Map);
}

void ZSceneManager::HideAllGUIs()
{
    for (ZObject* sheet : m_GUIs)
        ZGetSceneGUI().HideSheet(sheet);
}
