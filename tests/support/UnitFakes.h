#pragma once
// Test doubles for the units: an entity whose protected state tests can set and whose hooks record
// their calls, and a game server that stands in for the engine's one and hands every message to the test.
#include "core/ZVector3.h"
#include "units/ZEntity.h"
#include "units/ZFStateMachine.h"
#include "units/ZGameServer.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace unittest {
// An object id of an entity (class id 22) of a player and running counter.
inline uint32_t EntityObjID(uint32_t player, uint32_t counter)
{
    return (counter << 12) | ((player & 7u) << 9) | 22u;
}

class FakeEntity : public ZEntity
{
public:
    explicit FakeEntity(ENTID kind = ENTID_HUMAN, uint32_t objId = 0)
    {
        SetEntityID(kind);
        SetObjID(objId);
    }

    void SetDead(bool dead) { m_Dead = dead; }
    void SetSize(float width, float length)
    {
        Width = width;
        Length = length;
    }
    void SetStrength(uint32_t strength) { Strength = strength; }
    void SetViewingRange(float range) { ViewingRange = range; }
    void SetInfoWord(uint32_t word) { m_Info.SetWord(word); }
    void SetGoingClose(bool on) { m_GoingClose = on; }
    void SetDisabled(bool disabled) { m_Disabled = disabled; }
    void SetUnitName(const char* name) { SetProperty("UnitName", name); }
    void PlaceAt(float x, float z, const ZVector3& facing = ZVector3(0.0f, 0.0f, 1.0f))
    {
        SetPosition(ZVector3(x, 0.0f, z));
        SetOrientation(facing);
    }
    // Gives the entity a state machine over the given states (all friends of nothing), default first.
    ZFStateMachine& MakeStateMachine(const std::vector<uint32_t>& states)
    {
        delete m_StateMachine;
        m_StateMachine = new ZFStateMachine(this, states.empty() ? 0 : states.front());
        for (uint32_t state : states)
            m_StateMachine->AddStateDescription(state, 0, ZFSMP_AUTOMATIC);
        return *m_StateMachine;
    }

    using ZEntity::Update;
    // Records the state and its event; keeps the state running while KeepStates allows, moving an entered
    // state on to running.
    bool Update(float dt, ZFSMState& state) override
    {
        StateCalls.push_back({state.GetStateID(), state.ActiveEvent(), dt});
        if (state.ActiveEvent() == ZFSME_LEAVE)
            return false;
        state.ActivateEvent(ZFSME_RUNNING);
        return KeepStates;
    }
    bool IsDisabled() override { return m_Disabled; }
    bool HandleMessage(ZMessagePacket* packet) override
    {
        Messages.push_back(packet);
        return HandleResult;
    }

    struct StateCall
    {
        uint32_t State;
        _ZFSMEID Event;
        float Dt;
    };
    std::vector<StateCall> StateCalls;
    std::vector<ZMessagePacket*> Messages; // valid only during delivery
    bool KeepStates = true;
    bool HandleResult = true;

private:
    bool m_Disabled = false;
};

// Stands in for the engine's game server while it lives (ZGameServer::GetInstance returns it); hands
// every message to OnMessage during delivery and counts them.
class FakeGameServer : public ZGameServer
{
public:
    FakeGameServer() { Instance = this; }
    ~FakeGameServer() override = default;

    bool HandleMessage(ZMessagePacket* packet) override
    {
        ++MessageCount;
        if (OnMessage)
            OnMessage(packet);
        return packet != nullptr;
    }

    int MessageCount = 0;
    std::function<void(ZMessagePacket*)> OnMessage;
};
} // namespace unittest
