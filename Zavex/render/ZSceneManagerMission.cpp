// The scene manager's mission goals and mission status. The map script declares success and failure goals
// with their combiners; GetMissionStatus advances every goal and answers in progress (0), success (1) or
// failure (2). The human player is the player of the active player id; enemies are the players that are
// neither the human nor the neutral player.
#include "render/ZSceneManager.h"
#include "render/IGameHost.h"
#include "render/ISceneUnits.h"
#include "render/ISceneWorld.h"

#include "core/ZNode.h"
#include "core/ZRect.h"
#include "core/ZVector3.h"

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
    std::vector<ZNode*> Own;   // the human player's units
    std::vector<ZNode*> Enemy; // the units of every other player but the neutral one
};

bool Alive(ZNode* unit)
{
    return !ZGetSceneUnits().IsDead(unit);
}

// Alive and not disabled.
bool Active(ZNode* unit)
{
    ISceneUnits& units = ZGetSceneUnits();
    return !units.IsDead(unit) && !units.IsDisabled(unit);
}

// Alive, not disabled and able to move; something that is no movable unit cannot move.
bool Able(ZNode* unit)
{
    return Active(unit) && ZGetSceneUnits().CanMove(unit);
}

// Inside the goal's rectangle on the ground (y of the rectangle is world z), edges excluded.
bool InRegion(const ZRect& rect, ZNode* unit)
{
    const ZVector3& p = unit->GetPosition();
    return static_cast<float>(rect.MinX) < p.x && p.x < static_cast<float>(rect.MaxX) &&
           static_cast<float>(rect.MinY) < p.z && p.z < static_cast<float>(rect.MaxY);
}

// Whether the goal's target is dead (a goal without a target has none that could be).
bool TargetDead(const ZMISSIONGOAL& goal)
{
    ISceneUnits& units = ZGetSceneUnits();
    ZNode* target = goal.Target ? units.AsNode(goal.Target) : nullptr;
    return target && units.IsDead(target);
}

bool TargetAlive(const ZMISSIONGOAL& goal)
{
    ISceneUnits& units = ZGetSceneUnits();
    ZNode* target = goal.Target ? units.AsNode(goal.Target) : nullptr;
    return target && !units.IsDead(target);
}

template <class Pred> bool All(const std::vector<ZNode*>& units, Pred pred)
{
    return std::all_of(units.begin(), units.end(), pred);
}

template <class Pred> bool Any(const std::vector<ZNode*>& units, Pred pred)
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
        return All(sides.Own, [&](ZNode* u) { return !Able(u) || InRegion(area, u); });
    case ZMGT_OCCUPYREGION:
        return HeldLongEnough(goal, All(sides.Own, [&](ZNode* u) { return InRegion(area, u); }), true, now);
    case ZMGT_HOLDREGION: {
        const bool held = All(sides.Own, [&](ZNode* u) { return !Able(u) || InRegion(area, u); }) &&
                          !Any(sides.Enemy, [&](ZNode* u) { return Alive(u) && InRegion(area, u); });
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
        return HeldLongEnough(goal, Any(sides.Own, [&](ZNode* u) { return Alive(u) && !InRegion(area, u); }), false,
                              now);
    case ZMGT_OCCUPYREGION:
        return HeldLongEnough(goal, All(sides.Own, [&](ZNode* u) { return !Alive(u) || InRegion(area, u); }), true,
                              now);
    case ZMGT_HOLDREGION: {
        const bool lost = Any(sides.Own, [&](ZNode* u) { return !InRegion(area, u); }) ||
                          Any(sides.Enemy, [&](ZNode* u) { return InRegion(area, u); });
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
        if (ZNode* target = goal.Target ? ZGetSceneUnits().AsNode(goal.Target) : nullptr)
            target->Release();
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
    goal.Target = ZGetSceneWorld().GetScriptEntity();
    if (ZNode* target = goal.Target ? ZGetSceneUnits().AsNode(goal.Target) : nullptr)
        target->AddRef();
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
    ISceneUnits& units = ZGetSceneUnits();
    Sides sides;
    ZObject* human = nullptr;
    for (ZObject* player : m_Players) {
        const uint32_t id = units.GetUniqueID(player);
        if (id == m_NeutralPlayerID && id != m_ActivePlayerID)
            continue;
        if (id == m_ActivePlayerID && human)
            continue;
        if (id == m_ActivePlayerID)
            human = player;
        std::vector<ZNode*>& side = id == m_ActivePlayerID ? sides.Own : sides.Enemy;
        for (long i = 0; i < units.GetUnitCount(player); ++i) {
            if (ZNode* unit = units.GetUnit(player, i))
                side.push_back(unit);
        }
    }
    const float now = ZGetGameHost().GetTimeElapsed();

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
    ISceneUnits& units = ZGetSceneUnits();
    float humanDamage = 0.0f;
    for (ZObject* player : m_Players) {
        if (units.GetUniqueID(player) != m_ActivePlayerID)
            continue;
        for (long i = 0; i < units.GetUnitCount(player); ++i) {
            ZNode* unit = units.GetUnit(player, i);
            if (unit && Active(unit))
                humanDamage = std::max(humanDamage, units.GetDamage(unit));
        }
        break;
    }
    for (ZObject* player : m_Players) {
        const uint32_t id = units.GetUniqueID(player);
        if (id == m_ActivePlayerID || id == m_NeutralPlayerID)
            continue;
        uint32_t weakest = StartingArmor;
        bool anyActive = false;
        for (long i = 0; i < units.GetUnitCount(player); ++i) {
            ZNode* unit = units.GetUnit(player, i);
            if (!unit || !Active(unit))
                continue;
            anyActive = true;
            weakest = std::min(weakest, units.GetArmor(unit));
        }
        if (anyActive && static_cast<float>(weakest) > humanDamage)
            return true;
    }
    return false;
}
