#pragma once
// Test doubles for navigation: entities with a given sub-type, object id, size, strength and pose, and a
// scene of players' units and updatable entities for ZDynamicMap::Populate.
#include "core/ZBoundAABB.h"
#include "core/ZVector3.h"
#include "units/ZMovableEntity.h"
#include "world/ZDynamicMapScene.h"

#include <cstdint>
#include <vector>

namespace navtest {
// Object id of an entity (class id 22) of a player index and running counter.
inline uint32_t EntityId(uint32_t player, uint32_t counter)
{
    return (counter << 12) | ((player & 7u) << 9) | 22u;
}

class FakeEntity : public ZMovableEntity
{
public:
    FakeEntity(ENTID kind, uint32_t objId, float width, float length, float x, float z,
               const ZVector3& dir = ZVector3(0.0f, 0.0f, 1.0f), uint32_t strength = 100)
    {
        SetEntityID(kind);
        SetObjID(objId);
        Width = width;
        Length = length;
        Strength = strength;
        SetPosition(ZVector3(x, 0.0f, z));
        SetOrientation(dir);
    }

    void SetStrength(uint32_t strength) { Strength = strength; }
    void SetGoingClose(bool on) { m_GoingClose = on; }
    void SetInfoWord(uint32_t word) { m_Info.SetWord(word); }
    void MoveTo(float x, float z, const ZVector3& dir)
    {
        SetPosition(ZVector3(x, 0.0f, z));
        SetOrientation(dir);
    }
    // A world box from (x0, 0, z0) to (x1, top, z1).
    void GiveBox(float top)
    {
        const ZVector3& p = GetPosition();
        SetBoundVolume(new ZBoundAABB(ZVector3(p.x - 1.0f, 0.0f, p.z - 1.0f), ZVector3(p.x + 1.0f, top, p.z + 1.0f)));
    }
};

class FakeScene : public ZDynamicMapScene
{
public:
    std::vector<std::vector<ZEntity*>> players;
    std::vector<ZEntity*> updatable;
    std::vector<ZEntity*> water;       // entities that PushWater takes
    std::vector<ZEntity*> waterPushed; // what it was handed
    uint32_t localPlayer = 1;

    long GetNumPlayers() override { return static_cast<long>(players.size()); }
    long GetPlayerUnitCount(long player) override { return static_cast<long>(players[player].size()); }
    ZEntity* GetPlayerUnit(long player, long index) override { return players[player][index]; }
    long GetNumUpdEnt() override { return static_cast<long>(updatable.size()); }
    ZEntity* GetUpdEnt(long index) override { return updatable[index]; }
    bool PushWater(ZEntity* entity) override
    {
        for (ZEntity* w : water)
            if (w == entity) {
                waterPushed.push_back(entity);
                return true;
            }
        return false;
    }
    uint32_t GetLocalPlayerIndex() override { return localPlayer; }
};
} // namespace navtest
