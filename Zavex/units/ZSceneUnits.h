#pragma once
// ZSceneUnits: the units folder's answers to the scene (ISceneUnits): players are ZPlayer objects, units and
// mines are entities, and each question reads the object's own member (a player's object list, an entity's
// state, a movable unit's weapons, voices and passengers, the level's ZLandMineManager). An object of another
// kind gets the "nothing" answer. Stateless; the facade installs one.
#include "render/ISceneUnits.h"

class ZSceneUnits : public ISceneUnits
{
public:
    ZPlayer* AsPlayer(ZObject* object) override;
    uint32_t GetUniqueID(ZObject* player) override;
    bool IsActive(ZObject* player) override;
    void AddUnit(ZObject* player, ZObject* unit) override;
    long GetUnitCount(ZObject* player) override;
    ZNode* GetUnit(ZObject* player, long index) override;
    ZObject* FindUnit(ZObject* player, uint32_t id) override;
    ZObject* FindUnitByName(ZObject* player, const char* name) override;

    ZEntity* AsEntity(ZObject* object) override;
    ZNode* AsNode(ZEntity* entity) override;
    ZNode* AsNode(ZMovableEntity* unit) override;
    bool IsScenery(ZObject* object) override;
    bool IsKind(ZObject* object, ENTID kind) override;
    void EnterScene(ZObject* entity) override;
    bool IsDead(ZObject* entity) override;
    bool IsDisabled(ZObject* entity) override;
    bool CanMove(ZObject* unit) override;
    bool IsRocketLaunched(ZObject* unit) override;
    float GetDamage(ZObject* unit) override;
    uint32_t GetArmor(ZObject* entity) override;
    bool GetBulletPass(ZObject* entity) override;
    void SetGroupNumber(ZObject* entity, int32_t group) override;
    const ZObjectArray* GetVoices(ZObject* unit, int kind) override;
    long GetPassengerCount(ZObject* unit) override;
    ZNode* GetPassenger(ZObject* unit, long index) override;
    void ScaleForWeather(ZMovableEntity* unit, float factor) override;
    float GetLongestWeaponRange(ZMovableEntity* unit) override;
    void PostMoveOrder(ZObject* unit, const ZVector3& target) override;
    bool PushWater(ZEntity* entity) override;

    unsigned long GetMineCount() override;
    ZNode* GetMine(unsigned long index) override;
    void UpdateMines(float dt) override;
    ZNode* FindShownMineAt(float x, float z) override;
};
