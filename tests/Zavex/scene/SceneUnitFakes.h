#pragma once
// Test doubles for the scene's selection, mission and reinforcement tests: units whose state the tests set
// (dead, disabled, unable to move, armour, passengers, selection voices, weapons), players of a chosen
// unique id, and a scene fixture that hands objects to the scene singleton and tears everything down.
#include "api/Zavex.h"
#include "api/ZavexAPI.h"
#include "core/ZBoundAABB.h"
#include "core/ZMessagePacket.h"
#include "core/ZVector3.h"
#include "scene/ZSceneManager.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZLandMineManager.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"
#include "units/ZWeaponEntity.h"
#include "world/ZMapScriptEntity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace scenetest {
inline uint32_t UnitID(uint32_t player, uint32_t counter)
{
    return (counter << 12) | ((player & 7u) << 9) | 22u;
}

// The reference count, read without changing it.
inline long Refs(ZObject* object)
{
    object->AddRef();
    return object->Release();
}

class FakeWeapon : public ZWeaponEntity
{
public:
    FakeWeapon(float damage, float accuracy, float maxRange)
    {
        Damage = damage;
        Accuracy = accuracy;
        Range = ZVector3(1.0f, maxRange, 0.0f);
    }
};

// A unit of any kind (human by default) one tile large, with a box around its position (1 wide, 2 high),
// whose state tests set.
class FakeUnit : public ZMovableEntity
{
public:
    explicit FakeUnit(uint32_t id = 0, ENTID kind = ENTID_HUMAN)
    {
        SetEntityID(kind);
        SetObjID(id);
        Width = Length = 1.0f; // one tile in the obstacle maps
        SetBoundVolume(new ZBoundAABB(ZVector3(-0.5f, 0.0f, -0.5f), ZVector3(0.5f, 2.0f, 0.5f)));
    }

    void SetDead(bool dead) { m_Dead = dead; }
    // Disabled: neither moving nor firing.
    void SetDisabled(bool disabled) { m_MoveDisabled = m_FireDisabled = disabled; }
    void SetMoveDisabled(bool disabled) { m_MoveDisabled = disabled; }
    void SetArmor(uint32_t armor) { Armor = armor; }
    void SetSize(float width, float length)
    {
        Width = width;
        Length = length;
    }
    void PlaceAt(float x, float z, float y = 0.0f) { SetPosition(ZVector3(x, y, z)); }
    void AddPassenger(ZMovableEntity* passenger) { m_Passengers.push_back(passenger); }
    // The unit holds one reference on the voice.
    void AddSelectionVoice(ZObject* voice)
    {
        voice->AddRef();
        m_Voices[0].push_back(voice);
    }
    // A weapon as a child node: the unit holds it.
    FakeWeapon* Arm(float damage, float accuracy = 0.5f, float maxRange = 10.0f)
    {
        auto* weapon = new FakeWeapon(damage, accuracy, maxRange);
        AddChildren(weapon);
        weapon->Release();
        return weapon;
    }

    bool HandleMessage(ZMessagePacket* packet) override
    {
        Received record;
        record.Message = packet->Message;
        record.HasOrder = packet->GetData(record.Order);
        Messages.push_back(record);
        return true;
    }
    struct Received
    {
        ZMessage Message;
        bool HasOrder;
        _ZEUnitCommandData Order;
    };
    std::vector<Received> Messages;
};

class ScenePlayer : public ZPlayer
{
public:
    ScenePlayer(const char* name, uint32_t uniqueId)
    {
        SetName(name);
        SetUniqueID(uniqueId);
        SetObjID((uniqueId << 12) | 31u);
    }
};

// The scene singleton with helpers that file objects in it; the scene, the facade, the land mines and the
// message server are deleted after each test.
class SceneFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = ZSceneManager::GetInstancePtr();
        ZavexGameUpdate(-1.0f);
    }
    void TearDown() override
    {
        LastAddedEntity = nullptr;
        ZSceneManager::DeleteInstance();
        ZLandMineManager::DeleteInstance();
        Zavex::DeleteInstance();
        ZavexGameUpdate(-1.0f);
    }

    ScenePlayer* AddPlayer(const char* name, uint32_t uniqueId)
    {
        auto* player = new ScenePlayer(name, uniqueId);
        scene->AddObject(player);
        player->Release();
        return player;
    }
    // A unit of the player with that unique id, filed with its player (the player holds it). Borrowed.
    FakeUnit* AddUnit(uint32_t player, uint32_t counter, float x, float z, ENTID kind = ENTID_HUMAN)
    {
        auto* unit = new FakeUnit(UnitID(player, counter), kind);
        unit->FlagEnable(ZSceneManager::FlagPlayerUnit);
        unit->PlaceAt(x, z);
        scene->AddObject(unit);
        unit->Release();
        return unit;
    }

    ZSceneManager* scene = nullptr;
};
} // namespace scenetest
