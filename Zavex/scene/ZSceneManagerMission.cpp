// The scene manager's mission goals and mission status. The map script declares success and failure goals
// with their combiners; GetMissionStatus advances every goal and answers in progress (0), success (1) or
// failure (2). The human player is the player of the active player id; enemies are the players that are
// neither the human nor the neutral player.
#include "scene/ZSceneManager.h"
#include "scene/IMissionHost.h"

#include "core/ZNode.h"
#include "core/ZRect.h"
#include "core/ZVector3.h"
#include "units/ZEntity.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"
#include "world/ZMapScriptEntity.h"

#include <algorithm>
#include <vector>

namespace {
constexpr float StrengthCheckSeconds = 2.3f;
constexpr uint32_t StartingArmor = 1000;

enum : unsigned long
{
    StatusInProgress = 0,
    StatusSuccess = 1,
    StatusFailure = 2,
};

// The units of both sides, read once per status call.
struct Sides
{
    std::vector<ZEntity*> Own;   // the human player's units
    std::vector<ZEntity*> Enemy; // the units of every other player but the neutral one
};

bool Alive(ZEntity* unit)
{
    return !unit->IsDead();
}

// Alive and not disabled.
bool Active(ZEntity* unit)
{
    return !unit->IsDead() && !unit->IsDisabled();
}

// Alive, not disabled and able to move; something that is no movable unit cannot move.
bool Able(ZEntity* unit)
{
    auto* movable = dynamic_cast<ZMovableEntity*>(unit);
    return Active(unit) && movable && !movable->IsMoveDisabled();
}

// Inside the goal's rectangle on the ground (y of the rectangle is world z), edges excluded.
bool InRegion(const ZRect& rect, ZEntity* unit)
{
    const ZVector3& p = unit->GetPosition();
    return static_cast<float>(rect.MinX) < p.x && p.x < static_cast<float>(rect.MaxX) &&
           static_cast<float>(rect.MinY) < p.z && p.z < static_cast<float>(rect.MaxY);
}

// Whether the goal's target is dead (a goal without a target has none that could be).
bool TargetDead(const ZMISSIONGOAL& goal)
{
    return goal.Target && goal.Target->IsDead();
}

bool TargetAlive(const ZMISSIONGOAL& goal)
{
    return goal.Target && !goal.Target->IsDead();
}

template <class Pred> bool All(const std::vector<ZEntity*>& units, Pred pred)
{
    return std::all_of(units.begin(), units.end(), pred);
}

template <class Pred> bool Any(const std::vector<ZEntity*>& units, Pred pred)
{
    return std::any_of(units.begin(), units.end(), pred);
}

// The timed rule: while the condition holds the timer runs from the first moment it held, and the goal is
// done once it has held longer than the duration; when it does not hold, the timer restarts only where
// restart is set.
bool HeldLongEnough(ZMISSIONGOAL& goal, bool holds, bool restart, float now)
{
    if (!holds) {
        if (restart)
            goal.TimerStart = 0.0f;
        return false;
    }
    if (goal.TimerStart == 0.0f)
        goal.TimerStart = now;
    return now - goal.TimerStart > goal.Duration;
}

bool SuccessReached(ZMISSIONGOAL& goal, const Sides& sides, float now)
{
    const ZRect& area = goal.Region;
    switch (goal.Type) {
    case ZMGT_ELIMINATE:
        return !Any(sides.Enemy, Alive);
    case ZMGT_REACHREGION:
        return All(sides.Own, [&](ZEntity* u) { return !Able(u) || InRegion(area, u); });
    case ZMGT_OCCUPYREGION:
        return HeldLongEnough(goal, All(sides.Own, [&](ZEntity* u) { return InRegion(area, u); }), true, now);
    case ZMGT_HOLDREGION: {
        const bool held = All(sides.Own, [&](ZEntity* u) { return !Able(u) || InRegion(area, u); }) &&
                          !Any(sides.Enemy, [&](ZEntity* u) { return Alive(u) && InRegion(area, u); });
        return HeldLongEnough(goal, held, true, now);
    }
    case ZMGT_DESTROYTARGET:
        return TargetDead(goal);
    case ZMGT_PROTECTTARGET:
        return HeldLongEnough(goal, TargetAlive(goal), false, now);
    default:
        return false;
    }
}

bool FailureReached(ZMISSIONGOAL& goal, const Sides& sides, float now)
{
    const ZRect& area = goal.Region;
    switch (goal.Type) {
    case ZMGT_ELIMINATE:
        return HeldLongEnough(goal, Any(sides.Enemy, Alive), false, now);
    case ZMGT_REACHREGION:
        return HeldLongEnough(goal, Any(sides.Own, [&](ZEntity* u) { return Alive(u) && !InRegion(area, u); }), false,
                              now);
    case ZMGT_OCCUPYREGION:
        return HeldLongEnough(goal, All(sides.Own, [&](ZEntity* u) { return !Alive(u) || InRegion(area, u); }), true,
                              now);
    case ZMGT_HOLDREGION: {
        const bool lost = Any(sides.Own, [&](ZEntity* u) { return !InRegion(area, u); }) ||
                          Any(sides.Enemy, [&](ZEntity* u) { return InRegion(area, u); });
        return HeldLongEnough(goal, lost, true, now);
    }
    case ZMGT_DESTROYTARGET:
        return TargetDead(goal);
    case ZMGT_PROTECTTARGET:
        return HeldLongEnough(goal, TargetAlive(goal), false, now);
    default:
        return false;
    }
}

// Clears the kinds of the done goals from the combiner; the target kind (16) only once every target goal is
// done.
void UpdateCombiner(const std::vector<ZMISSIONGOAL>& goals, uint32_t& combiner)
{
    bool anyTargetGoal = false;
    bool allTargetsDone = true;
    for (const ZMISSIONGOAL& goal : goals) {
        if (goal.Type == ZMGT_DESTROYTARGET) {
            anyTargetGoal = true;
            allTargetsDone = allTargetsDone && goal.Done;
        } else if (goal.Done) {
            combiner &= ~static_cast<uint32_t>(goal.Type);
        }
    }
    if (anyTargetGoal && allTargetsDone)
        combiner &= ~static_cast<uint32_t>(ZMGT_DESTROYTARGET);
}

int32_t AddPoints(int32_t points, uint32_t delta, bool add)
{
    const uint32_t value = static_cast<uint32_t>(points);
    return static_cast<int32_t>(add ? value + delta : value - delta);
}

void ReleaseTargets(std::vector<ZMISSIONGOAL>& goals)
{
    std::vector<ZMISSIONGOAL> released;
    released.swap(goals);
    for (ZMISSIONGOAL& goal : released) {
        if (goal.Target)
            goal.Target->Release();
    }
}
} // namespace

void ZSceneManager::AddMissionGoal(bool success, ZMISSIONGOALTYPE type, unsigned long points, const ZRect* region,
                                   float duration)
{
    ZMISSIONGOAL goal;
    goal.Type = type;
    goal.Duration = duration;
    goal.TimerStart = 0.0f;
    goal.Region = region ? *region : ZRect();
    goal.Points = static_cast<uint32_t>(points);
    goal.Done = false;
    // The goal keeps its target alive: a unit may leave the scene before the goal asks whether it is dead.
    goal.Target = LastAddedEntity;
    if (goal.Target)
        goal.Target->AddRef();
    (success ? m_SuccessGoals : m_FailureGoals).push_back(goal);
}

void ZSceneManager::ClearMissionGoals()
{
    ReleaseTargets(m_SuccessGoals);
    ReleaseTargets(m_FailureGoals);
    m_SuccessCombiner = 0;
    m_FailureCombiner = 0;
}

unsigned long ZSceneManager::GetMissionStatus()
{
    Sides sides;
    ZPlayer* human = nullptr;
    for (ZPlayer* player : m_Players) {
        const uint32_t id = player->GetUniqueID();
        if (id == m_NeutralPlayerID && id != m_ActivePlayerID)
            continue;
        if (id == m_ActivePlayerID && human)
            continue;
        if (id == m_ActivePlayerID)
            human = player;
        std::vector<ZEntity*>& side = id == m_ActivePlayerID ? sides.Own : sides.Enemy;
        for (long i = 0; i < player->GetObjectCount(); ++i) {
            if (ZEntity* unit = player->GetObjectAt(i))
                side.push_back(unit);
        }
    }
    const float now = ZGetMissionHost().GetTimeElapsed();

    bool elimination = false;
    for (ZMISSIONGOAL& goal : m_SuccessGoals) {
        elimination = elimination || goal.Type == ZMGT_ELIMINATE;
        if (goal.Done || !SuccessReached(goal, sides, now))
            continue;
        goal.Done = true;
        m_MissionPoints = AddPoints(m_MissionPoints, goal.Points, true);
    }
    UpdateCombiner(m_SuccessGoals, m_SuccessCombiner);
    if (!m_SuccessGoals.empty() && m_SuccessCombiner == 0)
        return StatusSuccess;

    for (ZMISSIONGOAL& goal : m_FailureGoals) {
        elimination = elimination || goal.Type == ZMGT_ELIMINATE;
        if (goal.Done || !FailureReached(goal, sides, now))
            continue;
        goal.Done = true;
        m_MissionPoints = AddPoints(m_MissionPoints, goal.Points, false);
    }

    if (!Any(sides.Own, Active))
        return StatusFailure;

    if (m_StatusTimer > StrengthCheckSeconds) {
        m_StatusTimer = 0.0f;
        if (elimination && human && IsOutmatched())
            return StatusFailure;
    }

    UpdateCombiner(m_FailureGoals, m_FailureCombiner);
    if (!m_FailureGoals.empty() && m_FailureCombiner == 0)
        return StatusFailure;
    return StatusInProgress;
}

bool ZSceneManager::IsOutmatched() const
{
    // The human side's strongest weapon against each opponent's weakest armour. A side with no active unit
    // is beaten, not invulnerable: it is left out (its armour would stay at the starting 1000).
    // Only movable units do damage (anything else answers 0, which leaves the maximum as it is).
    float humanDamage = 0.0f;
    for (ZPlayer* player : m_Players) {
        if (player->GetUniqueID() != m_ActivePlayerID)
            continue;
        for (long i = 0; i < player->GetObjectCount(); ++i) {
            ZEntity* unit = player->GetObjectAt(i);
            auto* movable = dynamic_cast<ZMovableEntity*>(unit);
            if (movable && Active(unit))
                humanDamage = std::max(humanDamage, movable->GetDamage());
        }
        break;
    }
    for (ZPlayer* player : m_Players) {
        const uint32_t id = player->GetUniqueID();
        if (id == m_ActivePlayerID || id == m_NeutralPlayerID)
            continue;
        uint32_t weakest = StartingArmor;
        bool anyActive = false;
        for (long i = 0; i < player->GetObjectCount(); ++i) {
            ZEntity* unit = player->GetObjectAt(i);
            if (!unit || !Active(unit))
                continue;
            anyActive = true;
            weakest = std::min(weakest, unit->GetArmor());
        }
        if (anyActive && static_cast<float>(weakest) > humanDamage)
            return true;
    }
    return false;
}
