/*
 * Runs an entity's concurrent states and settles conflicts between them. Requests copy a known
 * description into the active or waiting list, or just mark running records with an event. Removal
 * happens in the frame update, once the owner's per-state update returns false, and each removal
 * gives waiting states a chance to start. States must be described before they can be requested.
 */
#include "units/ZFStateMachine.h"

#include "units/ZEntity.h"

#include <algorithm>

ZFStateMachine::ZFStateMachine(ZEntity* owner, uint32_t defaultState)
    : m_Owner(owner)
    , m_DefaultState(defaultState)
{}

ZFStateMachine::~ZFStateMachine() = default;

void ZFStateMachine::AddStateDescription(uint32_t stateId, uint32_t friendMask, _ZFSMPRIORITY priority)
{
    const ZFSMState record(stateId, friendMask, priority);
    for (ZFSMState& known : m_Known) {
        if (known == record) {
            // Records already running or waiting are copies and keep their old mask.
            known = record;
            return;
        }
    }
    m_Known.push_back(record);
}

const ZFSMState* ZFStateMachine::FindKnownState(uint32_t stateId) const
{
    for (const ZFSMState& known : m_Known) {
        if (known.GetStateID() == stateId)
            return &known;
    }
    return nullptr;
}

bool ZFStateMachine::SetState(uint32_t stateId, _ZFSMPRIORITY priority)
{
    const ZFSMState* known = FindKnownState(stateId);
    if (!known)
        return false;
    // A modifier that does not befriend the state blocks it when its priority is strictly higher;
    // at equal priority the request passes.
    for (const ZFSMState& modifier : m_Modifiers) {
        if (!modifier.IsFriend(*known) && modifier.GetPriority() > priority)
            return false;
    }
    if (ZFSMState* running = IsStateActive(stateId)) {
        if (running->GetPriority() > priority)
            return false;
        running->SetPriority(priority);
        running->ActivateEvent(ZFSME_ENTER);
        return true;
    }
    bool allFriends = true;
    bool displaced = false;
    // The newcomer's mask decides here. Say A runs at priority 1 and B at 3, neither a friend, and
    // C is asked for at 2: A is told to leave, B stays, and C waits until both are gone.
    for (ZFSMState& active : m_Active) {
        if (known->IsFriend(active))
            continue;
        allFriends = false;
        if (active.GetPriority() <= priority) {
            active.ActivateEvent(ZFSME_LEAVE);
            displaced = true;
        }
    }
    ZFSMState record = *known;
    record.SetPriority(priority);
    if (allFriends) {
        record.ActivateEvent(ZFSME_ENTER);
        m_Active.push_back(record);
        return true;
    }
    // Every non-friend outranks the request, so nothing will make room and it is refused instead
    // of queued.
    if (!displaced)
        return false;
    record.ActivateEvent(ZFSME_WAITING);
    m_Waiting.push_back(record);
    return true;
}

bool ZFStateMachine::KillState(uint32_t stateId, _ZFSMPRIORITY priority)
{
    if (!FindKnownState(stateId))
        return false;
    ZFSMState* running = IsStateActive(stateId);
    if (!running || running->GetPriority() > priority)
        return false;
    // Marks the record only; it still counts as active until the owner ends it in Update.
    running->ActivateEvent(ZFSME_LEAVE);
    return true;
}

ZFSMState* ZFStateMachine::IsStateActive(uint32_t stateId)
{
    for (ZFSMState& active : m_Active) {
        if (active.GetStateID() == stateId)
            return &active;
    }
    return nullptr;
}

bool ZFStateMachine::ActivateModifier(uint32_t stateId)
{
    const ZFSMState* known = FindKnownState(stateId);
    if (!known)
        return false;
    // Repeating the call must not send running states another leave event.
    if (IsModifierActive(stateId))
        return true;
    const ZFSMState record = *known;
    // Priority plays no part here: modifiers and running states that the new one does not befriend
    // have to go.
    m_Modifiers.erase(
        std::remove_if(m_Modifiers.begin(), m_Modifiers.end(), [&](const ZFSMState& m) { return !record.IsFriend(m); }),
        m_Modifiers.end());
    m_Modifiers.push_back(record);
    for (ZFSMState& active : m_Active) {
        if (!record.IsFriend(active))
            active.ActivateEvent(ZFSME_LEAVE);
    }
    return true;
}

bool ZFStateMachine::IsModifierActive(uint32_t stateId) const
{
    return std::any_of(m_Modifiers.begin(), m_Modifiers.end(),
                       [&](const ZFSMState& m) { return m.GetStateID() == stateId; });
}

bool ZFStateMachine::AnyActiveUnfriendedBy(const ZFSMState& state) const
{
    return std::any_of(m_Active.begin(), m_Active.end(),
                       [&](const ZFSMState& active) { return !state.IsFriend(active); });
}

// Each started state joins the active list at once and so counts against later entries: of two
// waiting states that are not friends, the first starts and the second stays.
void ZFStateMachine::ActivateWaitingStates()
{
    size_t i = 0;
    while (i < m_Waiting.size()) {
        if (AnyActiveUnfriendedBy(m_Waiting[i])) {
            ++i;
            continue;
        }
        ZFSMState record = m_Waiting[i];
        record.ActivateEvent(ZFSME_ENTER);
        m_Active.push_back(record);
        // The next record moves into slot i, so the index is not advanced.
        m_Waiting.erase(m_Waiting.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void ZFStateMachine::Update(float dt)
{
    if (m_Active.empty())
        SetState(m_DefaultState, ZFSMP_AUTOMATIC);
    size_t i = 0;
    // The size is read again on each pass, so states appended during the loop get their first
    // update in the same frame.
    while (i < m_Active.size()) {
        bool keep = false;
        // A record without an event, or a machine without an owner, is dropped without asking.
        if (m_Active[i].ActiveEvent() != ZFSME_NONE && m_Owner)
            keep = m_Owner->Update(dt, m_Active[i]);
        if (keep) {
            ++i;
            continue;
        }
        m_Active.erase(m_Active.begin() + static_cast<std::ptrdiff_t>(i));
        ActivateWaitingStates();
    }
}
