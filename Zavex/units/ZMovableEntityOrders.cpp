// ZMovableEntity: the unit messages, the per-frame and per-state behaviour, patrol and guard, passengers
// and the selection ring.
#include "units/ZMovableEntity.h"

#include "Platform/ZRand.h"
#include "core/ZMessage.h"
#include "core/ZMessagePacket.h"
#include "core/ZObjectProperty.h"
#include "core/ZClassIds.h"
#include "core/ZObjectID.h"
#include "render/IGameHost.h"
#include "render/ZDecal.h"
#include "render/ZGameState.h"
#include "render/ZLevelOptions.h"
#include "render/ZPSTATE.h"
#include "render/ZParticleSystem.h"
#include "render/ZRenderDevice.h"
#include "render/ZRenderDriver.h"
#include "sound/ZSound.h"
#include "sound/ZSoundDriver.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZFStateMachine.h"
#include "units/ZPlayer.h"
#include "units/ZUnitServices.h"
#include "units/ZWeaponEntity.h"
#include "world/ZPath.h"
#include "world/ZTerrainPoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr uint32_t SelectedFlag = 2;
constexpr uint32_t SeenFlag = 0x100;
constexpr uint32_t InSightFlag = 0x200;
// Counts updates, not seconds: FindEnemy and OnMove load it when a path search starts, and
// StepEveryState takes one off per call, so the real time allowed depends on the frame rate.
constexpr int SearchUpdates = 37;
constexpr float AlertSeconds = 5.0f;
constexpr float WreckSeconds = 5.0f;

// Scales ZRand to the span between low and high: for 1 and 2, a draw at half of ZRAND_MAX gives
// 1.5. Each call draws anew, which matters where the result is compared with a running timer.
float RandomBetween(float low, float high)
{
    return low + static_cast<float>(ZRand()) / static_cast<float>(ZRAND_MAX) * (high - low);
}

// Places a unit's own sound (may be null or another object) at the unit and plays it, unless it plays.
void PlayOwnSound(ZObject* object, const ZVector3& at)
{
    // The cast yields null both for a null object and for one that is not a sound, so one test
    // covers both cases.
    auto* sound = dynamic_cast<ZSound*>(object);
    if (!sound || !SoundDriver || SoundDriver->IsObjectPlaying(sound))
        return;
    ZVector3 position = at;
    sound->SetPosition(position, 0.0f);
    SoundDriver->PlaySoundA(sound, false);
}

// Squared distance on the ground plane, with height left out. Callers compare it with squared
// limits, which saves the root: 225 in Guard means 15 units, 9 in Deploy means 3.
float FlatDistance2(const ZVector3& a, const ZVector3& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z);
}

bool IsMovingUnit(ZEntity* entity)
{
    return entity && (entity->GetInfo().GetWord() & ZTILE_MOVING) != 0;
}
} // namespace

// Nothing moves here: the order goes out as a message from the unit to itself. OnMove recognises
// its own ID as the sender and searches a path; from another sender the same message means
// stepping aside.
void ZMovableEntity::OrderMove(const ZVector3& to, _ZFSMPRIORITY priority)
{
    ZMessage message{ZUM_MOVE, GetObjID(), static_cast<uint32_t>(priority)};
    _ZEUnitCommandData record(nullptr, to);
    ZUnitServices::Get().PostUnitMessage(this, this, message, &record);
}

void ZMovableEntity::PropertyChanged(ZObjectProperty* property)
{
    // Experience is never taken as given: it is drawn from 0 to a third of the level index, rounded.
    if (property && property->GetPropertyValue() == &Expirience) {
        // With a level index of 6, a roll of 0.5 gives 0.5 * 6 / 3 + 0.5 = 1.5, cut to 1, and a
        // full roll gives 2. LevelIndex is used as it stands at this moment, so it has to be set
        // before the experience is.
        const double roll = static_cast<double>(ZRand()) / static_cast<double>(ZRAND_MAX);
        Expirience = static_cast<int32_t>(roll * static_cast<double>(LevelIndex) / 3.0 + 0.5);
    }
    ZEntity::PropertyChanged(property);
    // The dust of a moving unit is kept up to date by the scene, except in the rain; the effect of a
    // unit at work always.
    if (property && property->GetPropertyValue() == &MovingEffect) {
        auto* effect = dynamic_cast<ZParticleSystem*>(MovingEffect);
        if (effect && !(ZGetGameHost().GetWeather() & ZWEATHER_RAIN))
            effect->Updatable();
    }
    if (property && property->GetPropertyValue() == &OperateEffect) {
        if (auto* effect = dynamic_cast<ZParticleSystem*>(OperateEffect))
            effect->Updatable();
    }
    // Worked out again after whichever property changed, since that may have been the capacity.
    // The comparison keeps the unsigned difference from wrapping: a capacity of 4 with 5
    // passengers gives 0, not a huge number.
    m_FreePlaces = Capacity > m_Passengers.size() ? Capacity - static_cast<uint32_t>(m_Passengers.size()) : 0;
}

// ---- Per frame ------------------------------------------------------------------------------------------------

uint32_t ZMovableEntity::Update(float dt, ZMatrix4* parent)
{
    // The states run before the base update, so the base already works with whatever they changed
    // in this frame.
    if (m_StateMachine)
        m_StateMachine->Update(dt);
    return ZEntity::Update(dt, parent);
}

bool ZMovableEntity::Update(float dt, ZFSMState& state)
{
    // Runs ahead of the state's own step whatever the state is, dying included, so its timers and
    // countdown advance on each call. The step functions return true while their state goes on and
    // false once its leave event is done.
    StepEveryState(dt);
    switch (state.GetStateID()) {
    case ZUS_IDLE:
        return StepIdle(state);
    case ZUS_MOVING:
        return StepMoving(dt, state);
    case ZUS_ATTACKING:
        return StepAttacking(state);
    case ZUS_DYING:
        return StepDying(dt, state);
    case ZUS_HELP:
        return StepHelp(state, dt);
    default:
        return false;
    }
}

void ZMovableEntity::StepEveryState(float dt)
{
    ZUnitServices& services = ZUnitServices::Get();
    // Kept so that the ambulance step below can tell whether this update crossed a whole second.
    const float clockBefore = m_UnitClock;
    m_UnitClock += dt;

    // The unit's own decisions, at a random pace.
    if (!m_Dead && !m_FireDisabled && !SpecialOption) {
        // The limit is drawn anew on each update, so the decision falls somewhere between 1 and 2
        // seconds and tends towards the early end when frames are short. That makes the 1.8
        // seconds asked of a wandering human a rare event. A neutral unit looks for enemies only
        // while alert. The timer starts over whichever branch was taken.
        m_IdleTimer += dt;
        if (m_IdleTimer >= RandomBetween(1.0f, 2.0f)) {
            if (m_Alert || ZObjectID::PlayerOf(GetObjID()) != services.GetNeutralPlayer())
                FindEnemy(dt);
            else if (m_EntityID == ENTID_HUMAN && m_IdleTimer > 1.8f)
                RandomMove();
            m_IdleTimer = 0.0f;
        }
    }
    // Following a patient on the move.
    if (m_HelpTarget && m_StateMachine->IsStateActive(ZUS_HELP) && m_StateMachine->IsStateActive(ZUS_MOVING) &&
        RandomBetween(1.0f, 2.0f) <= m_IdleTimer && IsMovingUnit(m_HelpTarget)) {
        // If the decision above has just reset the idle timer to 0, this cannot happen in the same
        // call, because the draw is at least 1. Resetting the help timer makes the treatment begin
        // again from its start once the patient is reached.
        m_HelpTimer = 0.0f;
        OrderMove(m_HelpTarget->GetPosition(), ZFSMP_AUTOMATIC);
    }
    // A search that did not answer in time is given up.
    if (m_SearchCountdown > 0 && --m_SearchCountdown == 0)
        m_Info.DisableBits(ZTILE_SEARCHING);
    // An ambulance heals its passengers once per whole second.
    if (Ambulance && !m_Passengers.empty() && std::floor(m_UnitClock) > std::floor(clockBefore)) {
        // Goes from back to front because the exit command can make a passenger leave through
        // UnShipMe, which erases it from this list. Erasing entry i moves only entries that were
        // already visited.
        for (size_t i = m_Passengers.size(); i-- > 0;) {
            ZMovableEntity* passenger = m_Passengers[i];
            passenger->SetHealth(passenger->GetHealth() + HealSpeed);
            // A passenger gets out only when healing carries it past 100. With a heal speed of 5,
            // one at 97 reaches 102, is set back to 100 and leaves; one at 95 lands on exactly 100
            // and leaves a second later.
            if (passenger->GetHealth() > 100) {
                passenger->SetHealth(100);
                passenger->ProcessCommand(ZUC_EXIT);
            }
        }
    }
}

// Idle: its sound on entering; then a patrol to start, or the guarded place or unit to follow.
bool ZMovableEntity::StepIdle(ZFSMState& state)
{
    switch (state.ActiveEvent()) {
    case ZFSME_ENTER:
        // Stop enters this state with the priority of an order; once entered, idling counts as
        // automatic again.
        state.SetPriority(ZFSMP_AUTOMATIC);
        state.ActivateEvent(ZFSME_RUNNING);
        PlayOwnSound(IdleSound, GetPosition());
        return true;
    case ZFSME_RUNNING:
        // While a path is being searched neither patrol nor guard may act, or each frame would
        // send another order on top of the one in progress.
        if (IsSearchingPath())
            return true;
        if (!m_Guarding) {
            if (!m_MoveDisabled && m_PatrolPath)
                StartPatrol();
        } else if (!m_GuardOrder.Target || IsMovingUnit(m_GuardOrder.Target)) {
            // Reached for a guarded place, or for a guarded unit that is on the move. A guarded
            // unit that stands still needs no following.
            Guard();
        }
        return true;
    default:
        return false;
    }
}

// Moving: the step along the path each frame, the dust with it; leaving brakes to a halt first.
bool ZMovableEntity::StepMoving(float dt, ZFSMState& state)
{
    switch (state.ActiveEvent()) {
    case ZFSME_ENTER:
        // Clears what the previous walk left behind before the first Move. With m_Stopping or
        // m_Arrived still set, the running step would send the new walk straight to its end.
        m_Stopping = false;
        m_Arrived = false;
        m_BrakingDistance = 0.0f;
        m_LastDistance = 10000.0f;
        state.ActivateEvent(ZFSME_RUNNING);
        PlayOwnSound(StartMoveSound, GetPosition());
        if (auto* effect = dynamic_cast<ZParticleSystem*>(MovingEffect); effect && effect->GetState() != ZPS_PLAYING)
            effect->Play(true);
        Move(dt);
        return true;
    case ZFSME_RUNNING:
        // Only the event changes here; the unit still takes this frame's step, and the leave
        // branch takes over on the next call.
        if (m_Dead)
            state.ActivateEvent(ZFSME_LEAVE);
        // The dust rests while the unit crawls or waits at a stop point.
        if (auto* effect = dynamic_cast<ZParticleSystem*>(MovingEffect)) {
            if (m_Speed <= 1.0f || IsWaiting())
                effect->Pause();
            else
                effect->Continue();
        }
        Move(dt);
        if (m_Stopping || m_Arrived)
            state.ActivateEvent(ZFSME_LEAVE);
        return true;
    case ZFSME_LEAVE:
        // This branch repeats every frame until Move reports arrival, and returning true keeps the
        // state alive meanwhile. The path is released only after that, because Move is still being
        // called while the unit brakes.
        m_Stopping = true;
        Move(dt);
        if (!m_Arrived)
            return true;
        if (auto* effect = dynamic_cast<ZParticleSystem*>(MovingEffect)) {
            effect->StopSound();
            effect->Pause();
        }
        m_Stopping = false;
        ReleasePath();
        // Asking Guard again on arrival is what makes a unit guarding a place pace: Guard picks
        // the farther of its two points, which is now the one it came from.
        if (m_Guarding)
            Guard();
        return false;
    default:
        return false;
    }
}

// Attacking: sets the attack bit on entering and lasts while the bit stays set and the unit lives.
bool ZMovableEntity::StepAttacking(ZFSMState& state)
{
    switch (state.ActiveEvent()) {
    case ZFSME_ENTER:
        m_CurrentState |= StateAttacking;
        state.ActivateEvent(ZFSME_RUNNING);
        return true;
    case ZFSME_RUNNING:
        if (!(m_CurrentState & StateAttacking) || m_Dead)
            state.ActivateEvent(ZFSME_LEAVE);
        return true;
    case ZFSME_LEAVE:
        m_CurrentState ^= StateAttacking;
        return false;
    default:
        return false;
    }
}

// Dying: the unit stops and leaves the selection, with an explosion and scorch marks; it lasts until its
// dying bit is cleared.
bool ZMovableEntity::StepDying(float dt, ZFSMState& state)
{
    switch (state.ActiveEvent()) {
    case ZFSME_ENTER: {
        ZUnitServices& services = ZUnitServices::Get();
        // Waiting states are dropped first, so that nothing queued before death starts afterwards.
        m_StateMachine->ClearWaitEvents();
        m_Dead = true;
        m_TimeSinceDeath = 0.0f;
        // Makes the Move calls of this state bring the unit to a halt instead of carrying it on
        // along its path.
        m_Stopping = true;
        services.Deselect(this);
        m_Info.DisableBits(ZTILE_MOVING | ZTILE_WAITING);
        PushOnMap();
        services.FireEffect(m_SmallExplosion, GetPosition());
        // The marks take the mean of width and length: a unit 4 wide and 8 long leaves marks of
        // size 6.
        const float size = (GetWidth() + GetLength()) / 2.0f;
        const ZVector3& at = GetPosition();
        services.AddDecal(at.x, at.z, size, m_ScorchTexture, 0, false);
        services.AddDecal(at.x, at.z, size, m_BlastTexture, 300, true);
        state.ActivateEvent(ZFSME_RUNNING);
        Move(dt);
        return true;
    }
    case ZFSME_RUNNING:
        // This is the clock that OnHitAfterDeath compares with WreckSeconds. It advances only
        // while this state runs.
        m_TimeSinceDeath += dt;
        if (!(m_CurrentState & StateDying))
            state.ActivateEvent(ZFSME_LEAVE);
        Move(dt);
        return true;
    case ZFSME_LEAVE:
        ReleasePath();
        HoldFire();
        m_CurrentState = 0;
        return false;
    default:
        return false;
    }
}

// Helping: the operate effect while the patient is treated (TreatPatient).
bool ZMovableEntity::StepHelp(ZFSMState& state, float dt)
{
    switch (state.ActiveEvent()) {
    case ZFSME_ENTER:
        state.ActivateEvent(ZFSME_RUNNING);
        // A timer of exactly 0 tells TreatPatient that the work has not begun, so the effect is
        // started on the first step within reach.
        m_HelpTimer = 0.0f;
        m_GoingClose = true;
        return true;
    case ZFSME_RUNNING:
        TreatPatient(dt, state);
        return true;
    case ZFSME_LEAVE:
        if (auto* work = dynamic_cast<ZParticleSystem*>(OperateEffect))
            work->Stop();
        m_GoingClose = false;
        return false;
    default:
        return false;
    }
}

void ZMovableEntity::TreatPatient(float dt, ZFSMState& state)
{
    ZMovableEntity* target = m_HelpTarget;
    // A missing, dead or fully healed patient ends the help. The null test has to come first, as
    // the other two read the target.
    if (!target || target->IsDead() || target->GetHealth() >= 100) {
        state.ActivateEvent(ZFSME_LEAVE);
        return;
    }
    // Half of both lengths, rounded to a whole number: lengths of 5 and 8 give 2.5 + 4 + 0.5 = 7.
    // With one unit of slack the helper counts as near below 8, compared as 64 squared.
    const float reach = std::trunc(Length / 2.0f + target->GetLength() / 2.0f + 0.5f);
    auto* work = dynamic_cast<ZParticleSystem*>(OperateEffect);
    if (FlatDistance2(GetPosition(), target->GetPosition()) >= (reach + 1.0f) * (reach + 1.0f)) {
        if (work)
            work->Stop();
        // A new order is sent only if no search, walk or wait is under way; otherwise the unit
        // would order itself to move every frame and never get going.
        if (!(m_Info.GetWord() & (ZTILE_SEARCHING | ZTILE_MOVING | ZTILE_WAITING)))
            OrderMove(target->GetPosition(), ZFSMP_AUTOMATIC);
        return;
    }
    if (m_StateMachine->IsStateActive(ZUS_MOVING) && !m_Stopping) {
        // Within reach but still rolling: the unit brakes and is given the direction to the
        // patient as its final one. Height is removed so that it turns on the level. Once
        // m_Stopping is set this block is skipped, so the direction is fixed once.
        ZVector3 toward = target->GetPosition() - GetPosition();
        toward.y = 0.0f;
        toward.Normalize();
        m_FinalDirection = toward;
        m_HasFinalDirection = true;
        m_Stopping = true;
    }
    if (m_HelpTimer == 0.0f) {
        // The exact comparison with 0 works because the timer is assigned 0 and grows by dt at the
        // end of this function, so the effect is started once and not every frame.
        if (work)
            work->Play(target != this);
    } else if (m_HelpTimer > 3.0f && m_HelpTimer - m_LastHelpTime >= 1.0f) {
        // The first three seconds in reach bring no healing. After that, health is added when at
        // least a second has passed since the time noted here, and anything above 100 is cut back.
        m_LastHelpTime = m_HelpTimer;
        target->SetHealth(target->GetHealth() + HealSpeed);
        if (target->GetHealth() >= 100) {
            target->SetHealth(100);
            state.ActivateEvent(ZFSME_LEAVE);
            // A unit of another side that has been mended joins the side that mended it.
            if (ZObjectID::PlayerOf(target->GetObjID()) != ZObjectID::PlayerOf(GetObjID()))
                target->Captured(ZObjectID::PlayerOf(GetObjID()));
        }
    }
    m_HelpTimer += dt;
}

void ZMovableEntity::StartPatrol()
{
    if (!m_PatrolPath || m_PatrolPath->GetCount() == 0)
        return;
    // StepIdle calls this again on each idle frame, so a patrol that is not due yet simply waits
    // here for its time.
    if (ZUnitServices::Get().GetGameTime() < m_PatrolStartTime)
        return;
    const ZVector3& position = GetPosition();
    const uint32_t count = m_PatrolPath->GetCount();
    uint32_t nearest = 0;
    // A squared distance, so points farther than about 316 units never count; if all are farther,
    // the patrol begins at point 0. On a tie the earlier point wins, so a path that ends where it
    // began is picked up at its first point.
    float best = 100000.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const ZTerrainPoint& p = (*m_PatrolPath)[i];
        // Path points lie on the ground plane: their y is the world's z.
        const float dx = static_cast<float>(p.x) - position.x;
        const float dz = static_cast<float>(p.y) - position.z;
        if (dx * dx + dz * dz < best) {
            best = dx * dx + dz * dz;
            nearest = i;
        }
    }
    const ZTerrainPoint& last = (*m_PatrolPath)[count - 1];
    if (nearest == count - 1) {
        // Being idle nearest to the last point means the patrol is done. Deleting the path and
        // clearing the pointer keeps StepIdle from starting it again.
        if (!m_PatrolLoops) {
            delete m_PatrolPath;
            m_PatrolPath = nullptr;
            return;
        }
        // A looping patrol at its last point walks round again from the first.
        ZPath round(static_cast<int>(count + 1));
        // The unit's present point goes in front of the whole patrol, so points A, B, C become C,
        // A, B, C. That is why there is room for count + 1.
        round.AddPoint(static_cast<unsigned long>(last.x), static_cast<unsigned long>(last.y));
        round.Merge(*m_PatrolPath, 0);
        m_PathPriority = ZFSMP_AUTOMATIC;
        AttachPath(&round);
        m_EndPoint = ZVector3(static_cast<float>(last.x), 0.0f, static_cast<float>(last.y));
        return;
    }
    m_PathPriority = ZFSMP_AUTOMATIC;
    AttachPath(m_PatrolPath);
    m_EndPoint = ZVector3(static_cast<float>(last.x), 0.0f, static_cast<float>(last.y));
    {
        // The patrol is joined at its nearest point instead of the first. The index is set after
        // AttachPath, since it refers to the attached path, and under the path mutex, which is let
        // go again before SetStartPoint is called.
        std::lock_guard<std::mutex> lock(m_PathMutex);
        m_PathPosition = nearest;
    }
    SetStartPoint();
}

void ZMovableEntity::Guard()
{
    const ZVector3& position = GetPosition();
    ZVector3 destination;
    if (!m_GuardOrder.Target) {
        // The two ends are the spot where the guard order was received and the place it named; the
        // farther one is chosen. With ends at x 0 and 50 and the unit at 45, it goes to 0. On
        // equal distances the anchor wins.
        const ZVector3& anchor = m_GuardAnchor.Position;
        const ZVector3& point = m_GuardOrder.Position;
        destination = FlatDistance2(position, point) > FlatDistance2(position, anchor) ? point : anchor;
    } else {
        ZEntity* guarded = m_GuardOrder.Target;
        if (guarded->IsDead()) {
            m_Guarding = false;
            return;
        }
        const ZVector3& at = guarded->GetPosition();
        // Within 15 units the unit is close enough and stays put. This also means the direction
        // worked out below always has a length to normalise.
        if (FlatDistance2(position, at) < 225.0f)
            return;
        // The goal lies 10 units from the guarded unit, on the side this unit comes from: guarding
        // one at x 100 from x 140 leads to x 110. Stopping inside the 15 units keeps it from
        // setting off again at once.
        ZVector3 away(position.x - at.x, 0.0f, position.z - at.z);
        away.Normalize();
        destination = ZVector3(at.x + away.x * 10.0f, at.y, at.z + away.z * 10.0f);
    }
    if (m_Guarding)
        OrderMove(destination, ZFSMP_AUTOMATIC);
}

// ---- Enemy search and attack ----------------------------------------------------------------------------------

bool ZMovableEntity::AttackEnemy(ZMovableEntity* enemy, bool& allRefused, bool ordered)
{
    if (!enemy) {
        allRefused = false;
        return false;
    }
    _ZEUnitCommandData record(enemy, enemy->GetPosition());
    // Starts true and is cleared by the first weapon that does not refuse, so a unit without
    // weapons reports that all refused. The loop does not stop at the first success: each weapon
    // that can attack is offered the target.
    allRefused = true;
    bool taken = false;
    for (ZWeaponEntity* weapon : m_Weapons) {
        bool refused = false;
        if (weapon->CanAttack(enemy, refused) && weapon->SetTarget(&record, ordered))
            taken = true;
        if (!refused)
            allRefused = false;
    }
    return taken;
}

void ZMovableEntity::FindEnemy(const float& dt)
{
    // Helping comes before fighting: a unit that is already helping, or has just found someone to
    // help, does not look for enemies in this call.
    if (m_StateMachine->IsStateActive(ZUS_HELP) || FindToHelp(dt))
        return;
    ZUnitServices& services = ZUnitServices::Get();

    // Keeping the current target within the firing band.
    if (!m_StateMachine->IsStateActive(ZUS_MOVING) || m_Chasing) {
        // Skipped while the unit walks for any reason other than a chase, so that an ordered move
        // is not overridden. The first weapon that has a target decides for the whole unit.
        ZWeaponEntity* weapon = nullptr;
        ZVector3* target = nullptr;
        for (ZWeaponEntity* candidate : m_Weapons) {
            if ((target = candidate->GetTargetPos()) != nullptr) {
                weapon = candidate;
                break;
            }
        }
        if (weapon && MaxSpeed > 0.0f) {
            const ZVector3 aim = *target;
            const ZVector3 d = aim - GetPosition();
            const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // x is the nearest and y the farthest distance at which this weapon is to fire.
            const ZVector3& range = weapon->GetRange();
            const bool mayMove = m_MovingMode == ZMM_LOOSE || weapon->IsTargetOrdered();
            if ((distance < range.x || distance > range.y) && !m_Guarding && mayMove) {
                if (distance < range.x) {
                    RandomMove();
                } else if (ZObjectID::PlayerOf(GetObjID()) == services.GetNeutralPlayer()) {
                    // A neutral unit does not pursue: it drops its target once that is too far
                    // away, and skips the search below as well.
                    HoldFire();
                    return;
                } else {
                    // Heads for a point on the unit's own side of the target at 80 percent of the
                    // farthest range. With the target at x 0, the unit at x 100 and a range of 50,
                    // it drives to x 40, leaving some margin before the target is out of range
                    // again.
                    ZVector3 back = GetPosition() - aim;
                    back.Normalize();
                    OrderMove(aim + back * (0.8f * range.y), ZFSMP_INITIATIVE);
                }
            } else if (!weapon->IsTargetVisible()) {
                if (!m_Chasing && !m_Guarding && mayMove) {
                    // The target is in range but hidden, so the unit drives towards it. m_Chasing
                    // lets this block run again while moving, which is how the chase notices below
                    // that the target has come into view and brakes.
                    m_Chasing = true;
                    m_PathRetries = 0;
                    if (FindPath(GetPosition(), aim, true)) {
                        m_PathPriority = ZFSMP_INITIATIVE;
                        m_Info.EnableBits(ZTILE_SEARCHING);
                        m_SearchCountdown = SearchUpdates;
                    }
                }
            } else if (m_Chasing) {
                m_Chasing = false;
                m_Stopping = true;
            }
        }
    }

    // Searching the viewing range, only when firing at will.
    if (m_FireMode != ZFM_FIREATWILL)
        return;
    const uint32_t own = ZObjectID::PlayerOf(GetObjID());
    const float view2 = ViewingRange * ViewingRange;
    bool allRefused = false;
    ZMovableEntity* lastSeen = nullptr;
    for (long p = 0; p < services.GetPlayerCount(); ++p) {
        ZPlayer* player = services.GetPlayerAt(p);
        // Passes over empty slots, players of kind 0 and the unit's own side. Only the low three
        // bits of the player's ID are compared: an ID of 10 counts as player 2.
        if (!player || player->GetKind() == 0 || (player->GetUniqueID() & 7u) == own)
            continue;
        for (long i = 0; i < player->GetObjectCount(); ++i) {
            ZMovableEntity* enemy = player->GetMovableAt(i);
            if (!enemy || enemy->IsDead() || enemy->IsDisabled())
                continue;
            const ZVector3 d = enemy->GetPosition() - GetPosition();
            if (d.x * d.x + d.y * d.y + d.z * d.z >= view2)
                continue;
            // A line blocked by something dead counts as free, so wrecks give no cover. If the
            // line is blocked and no blocker is reported, the enemy is skipped.
            ZEntity* blocker = nullptr;
            if (!services.IsLineFree(enemy->GetPosition(), GetPosition(), &blocker) && !(blocker && blocker->IsDead()))
                continue;
            lastSeen = enemy;
            if (AttackEnemy(enemy, allRefused, false) && !m_StateMachine->IsStateActive(ZUS_ATTACKING))
                m_StateMachine->SetState(ZUS_ATTACKING, ZFSMP_INITIATIVE);
            if (allRefused && m_MovingMode == ZMM_LOOSE)
                break;
        }
    }
    // When no weapon would take the last enemy seen, a loosely moving unit that stands still makes
    // for a point 50 units from it, on its own side. With the enemy at x 100 and the unit at x
    // 120, that is x 150. The clamp keeps the goal on the map.
    if (lastSeen && allRefused && m_MovingMode == ZMM_LOOSE && !m_StateMachine->IsStateActive(ZUS_MOVING)) {
        ZVector3 away = GetPosition() - lastSeen->GetPosition();
        away.y = 0.0f;
        away.Normalize();
        ZVector3 to = lastSeen->GetPosition() + away * 50.0f;
        float xMin, xMax, zMin, zMax;
        services.GetRange(xMin, xMax, zMin, zMax);
        to.x = std::clamp(to.x, xMin, xMax);
        to.z = std::clamp(to.z, zMin, zMax);
        OrderMove(to, ZFSMP_INITIATIVE);
    }
}

// ---- Commands -------------------------------------------------------------------------------------------------

void ZMovableEntity::Stop()
{
    HoldFire();
    m_Guarding = false;
    // The searching bit and its countdown belong together: a countdown left running could later
    // clear the bit of a newer search.
    m_Info.DisableBits(ZTILE_SEARCHING);
    m_SearchCountdown = 0;
    // The queue is emptied before idling begins, or a waiting state could follow and undo the
    // stop.
    m_StateMachine->ClearWaitEvents();
    m_StateMachine->SetState(ZUS_IDLE, ZFSMP_ORDER);
}

void ZMovableEntity::CallUnit(ZEntity* enemy, bool underAttack)
{
    ZUnitServices& services = ZUnitServices::Get();
    ZPlayer* player = services.FindPlayer(ZObjectID::PlayerOf(GetObjID()));
    if (!player || !enemy)
        return;
    const float range2 = ViewingRange * ViewingRange;
    for (long i = 0; i < player->GetObjectCount(); ++i) {
        ZEntity* other = player->GetObjectAt(i);
        if (!other || other == this || other->IsDead())
            continue;
        // The distance is measured from this unit, not from the enemy, so only comrades within its
        // own viewing range are told. OnEnemyReported handles both kinds of message.
        const ZVector3 d = other->GetPosition() - GetPosition();
        if (d.x * d.x + d.y * d.y + d.z * d.z > range2)
            continue;
        ZMessage message{underAttack ? ZUM_ENEMYUNDERATTACK : ZUM_ENEMYREPORTED, GetObjID(), ZFSMP_INITIATIVE};
        _ZEUnitCommandData record(enemy, enemy->GetPosition());
        services.PostUnitMessage(this, other, message, &record);
    }
}

void ZMovableEntity::RandomMove()
{
    // A unit already under way keeps its course. Otherwise the goal lies at most 50 units off
    // along each axis.
    if (m_StateMachine->IsStateActive(ZUS_MOVING))
        return;
    OrderMove(GetRandomPoint(100.0f), ZFSMP_INITIATIVE);
}

ZVector3 ZMovableEntity::GetRandomPoint(float size)
{
    float xMin, xMax, zMin, zMax;
    ZUnitServices::Get().GetRange(xMin, xMax, zMin, zMax);
    const ZVector3& at = GetPosition();
    // The square is cut to the map before drawing, so the points stay evenly spread instead of
    // piling up on the border. At x 20 on a map starting at 0, a size of 100 gives the span from 0
    // to 70.
    const float x0 = std::max(xMin, at.x - size / 2.0f);
    const float x1 = std::min(xMax, at.x + size / 2.0f);
    const float z0 = std::max(zMin, at.z - size / 2.0f);
    const float z1 = std::min(zMax, at.z + size / 2.0f);
    const float x = RandomBetween(x0, x1);
    const float z = RandomBetween(z0, z1);
    return ZVector3(x, 0.0f, z);
}

bool ZMovableEntity::Deploy(bool force)
{
    m_DeployPoint.y = GetPosition().y;
    // Unless forced, the unit must be within 3 units of its deploy point. Until then it drives
    // there and returns false, so the caller has to ask again.
    if (!force && FlatDistance2(GetPosition(), m_DeployPoint) + 0.0f >= 9.0f) {
        if (!(m_Info.GetWord() & (ZTILE_SEARCHING | ZTILE_MOVING | ZTILE_WAITING)))
            OrderMove(m_DeployPoint, ZFSMP_AUTOMATIC);
        return false;
    }
    // Each passenger is asked once: one that finds no place to get out stays inside.
    const std::vector<ZMovableEntity*> passengers = m_Passengers;
    // The loop runs over a copy, because a passenger that gets out is erased from m_Passengers by
    // UnShipMe, which would upset a loop over the list itself.
    for (ZMovableEntity* passenger : passengers)
        passenger->ProcessCommand(ZUC_EXIT);
    return true;
}

void ZMovableEntity::ShipMe(ZMovableEntity* passenger)
{
    if (!passenger)
        return;
    m_Passengers.push_back(passenger);
    passenger->SetPosition(GetPosition());
    // The passenger is taken aboard whatever this count says, so room has to be checked
    // beforehand. The test only keeps the unsigned count from wrapping below 0.
    if (m_FreePlaces > 0)
        --m_FreePlaces;
    if (auto* effect = dynamic_cast<ZParticleSystem*>(TransportEffect))
        effect->Play(true);
    // A selected vehicle is selected anew, so that its new passenger joins the selection with it.
    if (IsFlagSet(SelectedFlag)) {
        ZUnitServices& services = ZUnitServices::Get();
        services.Deselect(nullptr);
        services.Select(this, false);
    }
}

void ZMovableEntity::UnShipMe(ZMovableEntity* passenger)
{
    auto it = std::find(m_Passengers.begin(), m_Passengers.end(), passenger);
    if (it == m_Passengers.end())
        return;
    // Somebody who is not aboard was turned away above, so the free places grow only for a real
    // exit. The list must be shortened before it is tested for being empty.
    m_Passengers.erase(it);
    ++m_FreePlaces;
    ZUnitServices& services = ZUnitServices::Get();
    if (IsFlagSet(SelectedFlag))
        services.Deselect(passenger);
    if (!TransportEffect || !m_Passengers.empty())
        return;
    if (auto* effect = dynamic_cast<ZParticleSystem*>(TransportEffect))
        effect->Stop();
    // Only a transport that was taken from the neutral player goes back to it.
    const uint32_t neutral = services.GetNeutralPlayer();
    if (neutral != 0 && m_FormerOwner == neutral)
        Captured(neutral);
}

void ZMovableEntity::Captured(uint32_t playerId)
{
    ZUnitServices& services = ZUnitServices::Get();
    ZPlayer* newPlayer = services.FindPlayer(playerId);
    if (!newPlayer)
        return;
    // Read before SetObjID replaces it, because the owner is part of the object ID. UnShipMe later
    // uses the stored former owner to decide whether the transport goes back to the neutral
    // player.
    const uint32_t oldId = ZObjectID::PlayerOf(GetObjID());
    ZPlayer* oldPlayer = services.FindPlayer(oldId);
    // The unit leaves the map under its old ID and is put back below under the new one; changing
    // the ID in between without this would leave an entry behind that no longer names the unit.
    PopFromMap();
    m_FormerOwner = oldId;
    // The old player's reference goes over to the new player.
    bool listed = false;
    for (long i = 0; oldPlayer && !listed && i < oldPlayer->GetObjectCount(); ++i)
        listed = oldPlayer->GetObjectAt(i) == this;
    if (listed)
        oldPlayer->RemoveObject(this);
    else
        AddRef();
    // The next number of the new player's sequence that no other object carries: a number already taken
    // would send orders, hits and obstacle-map entries meant for one unit to the other.
    uint32_t counter = static_cast<uint32_t>(newPlayer->GetObjectCount());
    uint32_t id = 0;
    for (;; ++counter) {
        id = ZObjectID::Make(counter, playerId, ZCLSID_ENTITY);
        ZObject* present = services.FindObject(id);
        if (!present || present == this)
            break;
    }
    SetObjID(id);
    newPlayer->AddObject(this);
    PushOnMap();
    m_MovingMode = 16;
    m_FireMode = 4;
    // The patrol was given under the old owner and does not carry over; clearing the pointer makes
    // StepIdle see that there is none.
    delete m_PatrolPath;
    m_PatrolPath = nullptr;
    HoldFire();
}

void ZMovableEntity::CreateDecal()
{
    // The old ring goes first in any case, so calling this on a unit that is not selected just
    // removes it. The size is never below 1, even for a unit without extent.
    delete m_SelectionDecal;
    m_SelectionDecal = nullptr;
    if (!IsFlagSet(SelectedFlag))
        return;
    const ZVector3& at = GetPosition();
    const float size = std::max(1.0f, (GetWidth() + GetLength()) / 2.0f);
    m_SelectionDecal = ZUnitServices::Get().CreateSelectionDecal(at.x, at.z, size, m_SelectionTexture);
}

void ZMovableEntity::PlayVoice(_ZVOICES kind)
{
    // The kind is used as an index into the tables below, so values outside the range must be
    // turned away here.
    if (kind < ZV_SELECTION || kind > ZV_DYING)
        return;
    // The cry under fire sounds once and then uses up its permission, so a burst of hits does not
    // repeat it.
    if (kind == ZV_UNDERFIRE) {
        if (!m_UnderFireVoice)
            return;
        m_UnderFireVoice = false;
    }
    m_LastVoiceKind = kind;

    // Indexed by voice kind, so the order must match the enumeration. AttackSound appears twice:
    // those two kinds share a slot and do not talk over each other.
    static ZSound** const slots[VoiceKinds] = {&SelectionSound, &MoveSound,   &AttackSound, &GuardSound,
                                               &NegativeSound,  &AttackSound, &DyingSound};
    ZSound*& slot = *slots[kind];
    m_VoiceSlot = &slot;
    // A slot whose sound has ended is freed here; one still playing keeps its sound, and the new
    // request is dropped.
    if (slot && !(SoundDriver && SoundDriver->IsObjectPlaying(slot)))
        slot = nullptr;
    if (slot)
        return;
    const ZObjectArray& voices = m_Voices[kind];
    const size_t count = voices.size();
    if (count == 0)
        return;
    size_t i = static_cast<size_t>(ZRand()) % count;
    if (i == m_LastVoice[kind] && count >= 2) {
        // Avoids the same voice twice running by mirroring the index: of 4 voices, a repeated 1
        // becomes 2. Of 5, a repeated 2 mirrors onto 2 and so becomes 3.
        i = count - 1 - i;
        // The middle of an odd list mirrors onto itself: take its neighbour.
        if (i == m_LastVoice[kind])
            i = (i + 1) % count;
    }
    auto* sound = dynamic_cast<ZSound*>(voices[i]);
    if (!sound)
        return;
    slot = sound;
    m_LastVoice[kind] = static_cast<uint8_t>(i);
    ZVector3 at = GetPosition();
    sound->SetPosition(at, 0.0f);
    if (SoundDriver) {
        SoundDriver->PlaySoundA(sound, false);
        SoundDriver->SetObjectPosition(sound, 0.0f);
    }
}

long ZMovableEntity::Render(ZRenderDevice* device, ZMatrix4* parent)
{
    ZMatrix4 world = parent ? *parent * m_Transformation : m_Transformation;
    // These two kinds are drawn whether or not the local side sees them. Dead units are too, as is
    // everything while the menu is active.
    const bool alwaysDrawn = m_EntityID == ENTID_ENTITY || m_EntityID == ENTID_ANIMATED;
    if (!alwaysDrawn && !m_Dead && !ZGetGameHost().IsMenuActive() && !IsFlagSet(SeenFlag)) {
        // Unseen by the local side: only its rockets in flight show.
        for (ZWeaponEntity* weapon : m_Weapons)
            if (weapon->IsRocketLaunched())
                weapon->Render(device, &world);
    } else {
        // The base gets the parent matrix, while weapons and effects drawn directly from here get
        // the combined one.
        ZEntity::Render(device, parent);
        // The ring is drawn only in the alpha-blended pass and never into the shadow map. It is
        // built on first need.
        if (ZRenderDriver::RenderAlphaBlended && IsFlagSet(SelectedFlag) &&
            ZRenderDevice::ShadowMappingInProgress != 1) {
            if (!m_SelectionDecal)
                CreateDecal();
            if (m_SelectionDecal)
                m_SelectionDecal->Render(true);
        }
    }
    // A flag of its own, tested outside the branch above, so these effects do not depend on
    // whether the model was drawn. The transport effect below asks for no flag at all.
    if (IsFlagSet(InSightFlag)) {
        if (MovingEffect)
            MovingEffect->Render(device, &world);
        if (OperateEffect)
            OperateEffect->Render(device, &world);
    }
    if (TransportEffect)
        TransportEffect->Render(device, &world);
    return 0;
}

// ---- Messages -------------------------------------------------------------------------------------------------

ZMovableEntity::UnitMessage::UnitMessage(ZMessagePacket* packet)
    : Packet(packet)
    , Kind(packet->Message.Type)
    , Priority(static_cast<_ZFSMPRIORITY>(packet->Message.Param2))
    , HasRecord(packet->GetData(Record))
{}

bool ZMovableEntity::HandleMessage(ZMessagePacket* packet)
{
    if (!packet)
        return false;
    // A dead unit takes no message but a hit on its wreck. Since OnDestroyed sets m_Dead, a second
    // report of destruction has no effect.
    const uint32_t kind = packet->Message.Type;
    if (m_Dead && kind != ZUM_HITAFTERDEATH)
        return false;
    // The alert runs out only when a message arrives, and before that message is handled, so a hit
    // after the five seconds is answered as a fresh attack.
    if (m_Alert && m_AlertTime > AlertSeconds) {
        m_Alert = false;
        m_AlertTime = 0.0f;
    }
    UnitMessage message(packet);
    static constexpr MessageHandler<ZMovableEntity, bool> Handlers[] = {
        {ZUM_MOVE, &ZMovableEntity::OnMove},
        {ZUM_ATTACK, &ZMovableEntity::OnAttack},
        {ZUM_STRIKE, &ZMovableEntity::OnAttack},
        {ZUM_GUARD, &ZMovableEntity::OnGuard},
        {ZUM_STOP, &ZMovableEntity::OnPlainMessage},
        {ZUM_DESTROYED, &ZMovableEntity::OnDestroyed},
        {ZUM_NOACTION, &ZMovableEntity::OnPlainMessage},
        {ZUM_AREAHIT, &ZMovableEntity::OnHit},
        {ZUM_HIT, &ZMovableEntity::OnHit},
        {ZUM_HITAFTERDEATH, &ZMovableEntity::OnHitAfterDeath},
        {ZUM_TARGETDESTROYED, &ZMovableEntity::OnPlainMessage},
        {ZUM_ENEMYUNDERATTACK, &ZMovableEntity::OnEnemyReported},
        {ZUM_ENEMYREPORTED, &ZMovableEntity::OnEnemyReported},
    };
    // The first row with the matching kind handles the message; a kind without a row returns
    // false, as not handled.
    for (const auto& row : Handlers)
        if (row.Kind == kind)
            return (this->*row.Handle)(message);
    return false;
}

bool ZMovableEntity::OnMove(UnitMessage& message)
{
    if (MaxSpeed == 0.0f || m_MoveDisabled)
        return false;
    if (!message.HasRecord)
        return true;
    const _ZEUnitCommandData& record = message.Record;
    // An order clears the searching bit, so that a search already running does not make the test
    // below discard it. Messages of other priorities that arrive during a search are dropped.
    if (message.Priority == ZFSMP_ORDER) {
        m_StateMachine->ClearWaitEvents();
        m_Info.DisableBits(ZTILE_SEARCHING);
        PlayVoice(ZV_MOVE);
    }
    if (IsSearchingPath())
        return true;
    const ZVector3& d = record.Direction;
    // A zero direction means that the order names none, and normalising it would make no sense.
    if (d.x != 0.0f || d.y != 0.0f || d.z != 0.0f) {
        m_FinalDirection = d;
        m_FinalDirection.Normalize();
        m_HasFinalDirection = true;
    } else {
        m_HasFinalDirection = false;
    }
    m_BrakingDistance = 0.0f;
    m_PathPriority = message.Priority;
    // Sent by the unit itself, the message asks for a path. From anyone else it is a request to
    // make way, handled by the two branches below.
    if (message.Packet->SenderID == GetObjID()) {
        m_PathRetries = 0;
        if (FindPath(GetPosition(), record.Position, true)) {
            m_Info.EnableBits(ZTILE_SEARCHING);
            m_SearchCountdown = SearchUpdates;
        }
    } else if (!m_Path || m_Arrived) {
        // Step aside to the point, wait there and come back.
        const ZVector3& at = GetPosition();
        // Negative coordinates are raised to 0 before the cast, because converting a negative
        // float to an unsigned type is undefined. The half added to the target rounds it: 12.6
        // becomes 13.
        ZPath aside(3);
        aside.AddPoint(static_cast<unsigned long>(std::max(0.0f, at.x)),
                       static_cast<unsigned long>(std::max(0.0f, at.z)));
        aside.AddPoint(static_cast<unsigned long>(std::max(0.0f, record.Position.x + 0.5f)),
                       static_cast<unsigned long>(std::max(0.0f, record.Position.z + 0.5f)));
        aside[1].stop = 1;
        aside.AddPoint(static_cast<unsigned long>(std::max(0.0f, at.x)),
                       static_cast<unsigned long>(std::max(0.0f, at.z)));
        m_PathPriority = ZFSMP_ORDER;
        AttachPath(&aside);
    } else {
        // A unit on its way keeps its path and takes the point in as a detour.
        InsertPoint(record.Position);
    }
    return true;
}

bool ZMovableEntity::OnAttack(UnitMessage& message)
{
    const uint32_t kind = message.Kind;
    const _ZFSMPRIORITY priority = message.Priority;
    _ZEUnitCommandData& record = message.Record;
    // Disabled fire holds back only the ordinary attack; a strike goes through.
    if (kind == ZUM_ATTACK && m_FireDisabled)
        return false;
    if (!message.HasRecord)
        return true;
    // The target may have moved since the message was sent, so its present position replaces the
    // one in the record.
    if (record.Target)
        record.Position = record.Target->GetPosition();
    if (kind == ZUM_STRIKE) {
        const ZVector3& at = GetPosition();
        ZPath strike(5);
        strike.AddPoint(static_cast<unsigned long>(std::max(0.0f, at.x)),
                        static_cast<unsigned long>(std::max(0.0f, at.z)));
        strike.AddPoint(static_cast<unsigned long>(std::max(0.0f, record.Position.x)),
                        static_cast<unsigned long>(std::max(0.0f, record.Position.z)));
        strike.AddPoint(512, 512);
        AttachPath(&strike);
        // Render skips a living unit without this flag, so setting it makes the striking unit
        // visible to the local side.
        FlagEnable(SeenFlag);
    }
    ZEntity* target = record.Target;
    auto* enemy = dynamic_cast<ZMovableEntity*>(target);
    // A living unit goes through AttackEnemy, where each weapon may refuse. Anything else, such as
    // a bare position, is handed to all weapons without asking.
    if (enemy && !enemy->IsDead() && enemy->GetEntityID() != ENTID_GENERAL) {
        bool reach = false;
        if (AttackEnemy(enemy, reach, true)) {
            if (!m_StateMachine->IsStateActive(ZUS_ATTACKING))
                m_StateMachine->SetState(ZUS_ATTACKING, priority);
            if (priority == ZFSMP_ORDER)
                PlayVoice(ZV_ATTACK);
        } else {
            PlayVoice(ZV_NEGATIVE);
        }
    } else {
        for (ZWeaponEntity* weapon : m_Weapons)
            weapon->SetTarget(&record, true);
        if (!m_StateMachine->IsStateActive(ZUS_ATTACKING))
            m_StateMachine->SetState(ZUS_ATTACKING, priority);
        if (priority == ZFSMP_ORDER)
            PlayVoice(ZV_ATTACK);
    }
    if (SpecialOption)
        for (ZWeaponEntity* weapon : m_Weapons)
            weapon->SetTargetLocked(true);
    // A zero in Param1 ends a walk in progress; any other value lets the unit attack while it
    // drives on.
    if (message.Packet->Message.Param1 == 0)
        m_StateMachine->KillState(ZUS_MOVING, priority);
    return true;
}

bool ZMovableEntity::OnGuard(UnitMessage& message)
{
    if (!message.HasRecord) {
        if (MaxSpeed == 0.0f || m_MoveDisabled)
            return false;
        return true;
    }
    const _ZEUnitCommandData& record = message.Record;
    // Only the unit's own side can be guarded. The refusal still returns true, since the message
    // has been dealt with.
    if (record.Target && ZObjectID::PlayerOf(record.Target->GetObjID()) != ZObjectID::PlayerOf(GetObjID())) {
        PlayVoice(ZV_NEGATIVE);
        return true;
    }
    // Must be set before Guard is called, as Guard gives its move order only while this is true.
    // The present position becomes one end of the stretch to be paced.
    m_Guarding = true;
    m_GuardAnchor.Position = GetPosition();
    m_GuardOrder = record;
    PlayVoice(ZV_GUARD);
    Guard();
    return true;
}

bool ZMovableEntity::OnPlainMessage(UnitMessage& message)
{
    if (message.Kind == ZUM_STOP)
        Stop();
    else if (message.Kind == ZUM_TARGETDESTROYED)
        HoldFire();
    return true;
}

bool ZMovableEntity::OnDestroyed(UnitMessage& message)
{
    ZUnitServices& services = ZUnitServices::Get();
    m_Guarding = false;
    m_Dead = true;
    Health = 0;
    m_TimeSinceDeath = 0.0f;
    // Replaces all other state bits. StepDying leaves as soon as this bit is missing, so it is set
    // before the state is started.
    m_CurrentState = StateDying;
    if (message.HasRecord)
        m_LastHitPoint = message.Record.Position;
    m_StateMachine->SetState(ZUS_DYING, ZFSMP_DYING);
    // Passengers share the fate of their transport: each gets the same message, with the hit
    // record if there was one.
    for (ZMovableEntity* passenger : m_Passengers) {
        ZMessage death{ZUM_DESTROYED, 0, ZFSMP_AUTOMATIC};
        services.PostUnitMessage(this, passenger, death, message.HasRecord ? &message.Record : nullptr);
    }
    if (IsFlagSet(SelectedFlag))
        services.Deselect(this);
    return true;
}

bool ZMovableEntity::OnHit(UnitMessage& message)
{
    _ZEUnitCommandData& record = message.Record;
    if (ZObjectID::PlayerOf(GetObjID()) == ZUnitServices::Get().GetLocalPlayer())
        PlayVoice(ZV_UNDERFIRE);
    if (!message.HasRecord || !record.Target)
        return true;
    m_LastHitPoint = record.Position;
    // With health from 1 to 19 the passengers get out on the spot; forcing skips the drive to the
    // deploy point.
    if (!m_Passengers.empty() && Health > 0 && Health < 20)
        Deploy(true);
    // A mine is no opponent to shoot at or to call others against.
    if (record.Target->GetEntityID() == ENTID_LANDMINE)
        return true;
    // The point of impact has been saved above, so the record can now name the shooter's position
    // for the return fire.
    record.Position = record.Target->GetPosition();
    // While the alert lasts, further hits neither call for help nor change the target. A unit
    // holding its fire still calls its comrades but stays where it is.
    if (!m_Alert && ZObjectID::PlayerOf(record.Target->GetObjID()) != ZObjectID::PlayerOf(GetObjID())) {
        CallUnit(record.Target, true);
        if (m_FireMode != ZFM_HOLDFIRE) {
            m_Alert = true;
            m_AlertTime = 0.0f;
            bool reach = false;
            auto* shooter = dynamic_cast<ZMovableEntity*>(record.Target);
            if (shooter && AttackEnemy(shooter, reach, false))
                m_StateMachine->SetState(ZUS_ATTACKING, ZFSMP_INITIATIVE);
            else
                RandomMove();
        }
    }
    return true;
}

bool ZMovableEntity::OnHitAfterDeath(UnitMessage&)
{
    // Hits in the first five seconds after death are ignored. Later ones blow the wreck up, end
    // the dying state and take the unit off the map.
    if (m_TimeSinceDeath > WreckSeconds) {
        ZUnitServices::Get().FireEffect(m_BigExplosion, GetPosition());
        if (ZFSMState* dying = m_StateMachine->IsStateActive(ZUS_DYING))
            dying->ActivateEvent(ZFSME_LEAVE);
        PopFromMap();
    }
    return true;
}

bool ZMovableEntity::OnEnemyReported(UnitMessage& message)
{
    const _ZEUnitCommandData& record = message.Record;
    if (!message.HasRecord || !record.Target)
        return true;
    // Only a loosely moving unit that is not alert itself answers a comrade's call. If it cannot
    // attack the enemy, it moves to a random point nearby.
    if (m_MovingMode == ZMM_LOOSE && !m_Alert &&
        ZObjectID::PlayerOf(record.Target->GetObjID()) != ZObjectID::PlayerOf(GetObjID())) {
        bool reach = false;
        auto* enemy = dynamic_cast<ZMovableEntity*>(record.Target);
        if (!enemy || !AttackEnemy(enemy, reach, false))
            RandomMove();
    }
    return true;
}
