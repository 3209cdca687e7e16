#pragma once
// ZFSMState and ZFStateMachine: the priority state machine every unit carries. The machine holds the
// behaviours (states) that run at the same time, decides by priority and friendship whether a new one
// starts at once, waits or is refused, and each frame calls the owner's per-state update
// (ZEntity::Update(float, ZFSMState&)) for every running state; the owner ends a state by returning false.
//
// The record handed to the owner lives in the active list; the owner may start or kill states from its
// update, and appending never moves the records already there (the active list is a deque and records
// are only removed between owner calls). Main thread only: a path hand-over from another thread must
// reach the machine through the owner's own synchronisation.
#include "ZExport.h"
#include "units/ZUnitTypes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class ZEntity;

class ZAVEX_API ZFSMState
{
public:
    // All zero, event none.
    ZFSMState()
        : m_Priority(ZFSMP_AUTOMATIC)
        , m_Event(ZFSME_NONE)
        , m_StateID(0)
        , m_FriendMask(0)
    {}
    ZFSMState(uint32_t stateId, uint32_t friendMask, _ZFSMPRIORITY priority)
        : m_Priority(priority)
        , m_Event(ZFSME_NONE)
        , m_StateID(stateId)
        , m_FriendMask(friendMask)
    {}

    // Records are equal when their state ids are.
    bool operator==(const ZFSMState& other) const { return m_StateID == other.m_StateID; }
    // True when this record's friend mask has a bit of the other's id (not symmetric).
    bool IsFriend(const ZFSMState& other) const { return (m_FriendMask & other.m_StateID) != 0; }

    uint32_t GetStateID() const { return m_StateID; }
    uint32_t GetFriendMask() const { return m_FriendMask; }
    _ZFSMPRIORITY GetPriority() const { return m_Priority; }
    void SetPriority(_ZFSMPRIORITY priority) { m_Priority = priority; }
    _ZFSMEID ActiveEvent() const { return m_Event; }
    void ActivateEvent(_ZFSMEID event) { m_Event = event; }

private:
    _ZFSMPRIORITY m_Priority;
    _ZFSMEID m_Event;
    uint32_t m_StateID;
    uint32_t m_FriendMask;
};

static_assert(sizeof(ZFSMState) == 16, "four 32-bit fields");

class ZAVEX_API ZFStateMachine
{
public:
    // owner is borrowed; defaultState runs (priority 0) whenever nothing else does.
    ZFStateMachine(ZEntity* owner, uint32_t defaultState);
    ZFStateMachine(const ZFStateMachine& other) = default;
    ZFStateMachine& operator=(const ZFStateMachine& other) = default;
    ~ZFStateMachine();

    // Registers (or replaces) the description of a state.
    void AddStateDescription(uint32_t stateId, uint32_t friendMask, _ZFSMPRIORITY priority);
    // Asks for a state: true when it was started, restarted or queued behind non-friends it displaced.
    bool SetState(uint32_t stateId, _ZFSMPRIORITY priority);
    // Asks a running state to leave: false when it is unknown, not running or of higher priority.
    bool KillState(uint32_t stateId, _ZFSMPRIORITY priority);
    // The running record of that state, or null. Borrowed until the next Update.
    ZFSMState* IsStateActive(uint32_t stateId);
    bool ActivateModifier(uint32_t stateId);
    bool IsModifierActive(uint32_t stateId) const;
    // Empties the waiting list.
    void ClearWaitEvents() { m_Waiting.clear(); }
    // Once per frame: the default state when none runs, then the owner's update for every running state.
    void Update(float dt);

    ZEntity* GetOwner() const { return m_Owner; }
    uint32_t GetDefaultState() const { return m_DefaultState; }
    size_t GetActiveCount() const { return m_Active.size(); }
    size_t GetWaitingCount() const { return m_Waiting.size(); }

private:
    const ZFSMState* FindKnownState(uint32_t stateId) const;
    void ActivateWaitingStates();
    bool AnyActiveUnfriendedBy(const ZFSMState& state) const;

    std::vector<ZFSMState> m_Known;
    ZEntity* m_Owner;
    std::vector<ZFSMState> m_Modifiers;
    std::deque<ZFSMState> m_Active;
    std::vector<ZFSMState> m_Waiting;
    uint32_t m_DefaultState;
};
