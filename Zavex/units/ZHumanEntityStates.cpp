// ZHumanEntity: the per-state update (the body's animations, bombs and grenades, demining, dying and the
// flight of a body, taking cover) and the flight of a body thrown by a blast.
#include "units/ZHumanEntity.h"

#include "Platform/ZRand.h"
#include "core/ZObjectID.h"
#include "render/ZPSTATE.h"
#include "render/ZParticleSystem.h"
#include "units/ZFStateMachine.h"
#include "units/ZLandMine.h"
#include "units/ZRocketEntity.h"
#include "units/ZRocketLauncher.h"
#include "units/ZUnitServices.h"
#include "units/ZWeaponEntity.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float AimSeconds = 3.0f;      // a bomb leaves at the first frame below this on the timer
constexpr float CoverSeconds = 3.0f;    // alert time after which a soldier in cover stands up again
constexpr float SwitchToRocket = 10.0f; // alert time after which a neutral rifleman takes its rocket
constexpr float DeminerReach2 = 4.0f;   // squared distance within which a deminer works on its mine

// The factor maps a ZRand value of 0 to 32767 onto the range, ends included: RandomRange(3, 5)
// with 16383 gives nearly 4.
float RandomRange(float low, float high)
{
    return low + static_cast<float>(ZRand()) * (1.0f / 32767.0f) * (high - low);
}

// A missing effect, or one that is no particle system, comes back as null, so callers test the
// result before playing or stopping it.
ZParticleSystem* Effect(ZObject* object)
{
    return dynamic_cast<ZParticleSystem*>(object);
}
} // namespace

// Sorts the work by state. Dying, bombing and demining are handled completely in their own methods
// and skip UpdateCommon; idle, moving, attacking and helping set the animation here and then go
// through it to the base class.
bool ZHumanEntity::Update(float dt, ZFSMState& state)
{
    // A living passenger does nothing of its own. A dead one must get through, because the entry
    // into ZUS_DYING takes it out of the vehicle.
    if (m_InVehicle && !m_Dead)
        return false;
    const _ZFSMEID event = state.ActiveEvent();
    switch (state.GetStateID()) {
    case ZUS_DYING:
        return UpdateDying(dt, state);
    case ZUS_BOMB:
        return UpdateBomb(dt, state);
    case ZUS_DEMINE:
        return UpdateDemine(dt, state);
    case ZUS_IDLE:
        if (event == ZFSME_ENTER && !m_Dead) {
            m_Animation.ChooseIdle();
            if (ZParticleSystem* dust = Effect(MovingEffect))
                dust->Play(true);
        }
        break;
    case ZUS_MOVING:
        if (event == ZFSME_ENTER) {
            if (!m_Path)
                return false;
            m_Animation.SetAnimation(ZHumanAnimation::Moving);
            for (ZWeaponEntity* weapon : m_Weapons)
                weapon->SetTargetLocked(false);
            if (ZParticleSystem* work = Effect(OperateEffect))
                work->Stop();
            m_HelpTimer = 0.0f;
            m_ObstacleSeen = true;
            m_HeldUp = false;
            // The unit's own entry follows: braking, the start sound, the dust and the first step.
        }
        if (event == ZFSME_RUNNING) {
            // m_HeldUp remembers that the idle animation is already showing, so it changes once
            // when the wait begins and once when it ends, not on each frame.
            if (IsWaiting() && !m_HeldUp) {
                m_HeldUp = true;
                m_Animation.ChooseIdle();
            } else if (!IsWaiting() && m_HeldUp) {
                m_HeldUp = false;
                m_Animation.SetAnimation(ZHumanAnimation::Moving);
            }
        } else if (event == ZFSME_LEAVE) {
            if (!m_Dead) {
                // Several states can be active together, so the end of a walk picks the animation
                // of the one that goes on: working before shooting.
                const bool working =
                    m_StateMachine->IsStateActive(ZUS_HELP) || m_StateMachine->IsStateActive(ZUS_DEMINE);
                if (working) {
                    if (!m_Animation.IsOperating())
                        m_Animation.PlayOperate();
                } else if (m_StateMachine->IsStateActive(ZUS_ATTACKING) &&
                           m_Animation.GetAnimation() != ZHumanAnimation::Shooting) {
                    m_Animation.SetAnimation(ZHumanAnimation::Shooting);
                }
            } else {
                m_Speed = 0.0f;
            }
        }
        break;
    case ZUS_ATTACKING:
        if (event == ZFSME_ENTER) {
            m_Animation.SetAnimation(ZHumanAnimation::Shooting);
        } else if (event == ZFSME_RUNNING) {
            if (m_Dead) {
                state.ActivateEvent(ZFSME_LEAVE);
            } else {
                const bool hasTarget = std::any_of(m_Weapons.begin(), m_Weapons.end(),
                                                   [](ZWeaponEntity* weapon) { return weapon->GetTargetPos(); });
                if (!hasTarget)
                    state.ActivateEvent(ZFSME_LEAVE);
                else if (!(IsMovingFlag() && !IsWaiting()))
                    GunFire(dt);
            }
        } else if (event == ZFSME_LEAVE) {
            for (ZWeaponEntity* weapon : m_Weapons)
                weapon->SetTarget(nullptr, false);
        }
        break;
    case ZUS_HELP:
        if (event == ZFSME_RUNNING) {
            ZParticleSystem* work = Effect(OperateEffect);
            // The playing effect is the sign that the work has begun; until then the soldier keeps
            // its present animation.
            if (work && work->GetState() == ZPS_PLAYING && !m_Animation.IsOperating())
                m_Animation.PlayOperate();
        }
        break;
    default:
        return false;
    }
    return UpdateCommon(dt, state);
}

// Handles cover, the neutral soldier's change of weapon and boarding around the base update. The
// base result is returned unchanged, whatever boarding does.
bool ZHumanEntity::UpdateCommon(float dt, ZFSMState& state)
{
    if (!m_Dead && m_TakeCover) {
        // Comparing with exactly zero works because SetAttacked writes 0.0f at the start of an
        // alert. Later, once the time passes CoverSeconds, the soldier stands up and the flag is
        // cleared.
        if (m_AlertTime == 0.0f) {
            ProcessCommand(ZUC_LAYDOWN);
            m_Alert = true;
        } else if (m_AlertTime > CoverSeconds) {
            ProcessCommand(ZUC_STAND);
            m_TakeCover = false;
        }
    }
    // Soldiers of the neutral player change to the rocket when the alert has lasted over ten
    // seconds. A speed of 4 becomes 2 here, and SetAttacked doubles it back to 4.
    if (ZObjectID::PlayerOf(GetObjID()) == ZUnitServices::Get().GetNeutralPlayer() && m_Animation.GetUnitType() == 0 &&
        m_AlertTime > SwitchToRocket) {
        ProcessCommand(ZUC_SWITCHWEAPON);
        m_Animation.SetUnitType(2);
        if (m_StateMachine->IsStateActive(ZUS_BOMB))
            m_StateMachine->KillState(ZUS_BOMB, ZFSMP_ORDER);
        // The launcher is carried at half speed, once: the rifle taken back gives the speed back.
        if (!m_RocketPace) {
            MaxSpeed /= 2.0f;
            m_RocketPace = true;
        }
        // Ending the alert lets the next hit start a new one, with its own chance of taking cover.
        m_Alert = false;
        m_AlertTime = 0.0f;
    }
    const bool result = ZMovableEntity::Update(dt, state);
    // Boarding a reached vehicle; one that is destroyed on the way is given up at once.
    if (m_VehicleToEnter && !m_InVehicle && (m_Arrived || m_VehicleToEnter->IsDead()))
        EnterVehicle(m_VehicleToEnter);
    return result;
}

// The entry does everything that happens once: leaving the vehicle, stopping, the voice, the map
// and the animation. The running event after it only moves a thrown body.
bool ZHumanEntity::UpdateDying(float dt, ZFSMState& state)
{
    switch (state.ActiveEvent()) {
    case ZFSME_ENTER: {
        // Must come before PopFromMap, because leaving a vehicle puts the soldier on the map
        // again.
        if (m_InVehicle)
            ProcessCommand(ZUC_EXIT);
        if (m_StateMachine->IsStateActive(ZUS_MOVING))
            m_StateMachine->KillState(ZUS_MOVING, ZFSMP_ORDER);
        m_Arrived = true;
        m_Speed = 0.0f;
        // Zero tells BodyFly that the flight has not begun.
        m_FlyTime = 0.0f;
        PlayVoice(ZV_DYING);
        state.ActivateEvent(ZFSME_RUNNING);
        ZUnitServices::Get().Deselect(this);
        PopFromMap();
        // A radio bomb already placed goes off when its owner dies.
        if (auto* launcher = dynamic_cast<ZRocketLauncher*>(m_RadioBombWeapon); launcher && m_RadioBombPlaced)
            launcher->Detonate();
        if (!m_CloseHit && m_Animation.GetStance() != 2) {
            SetLookAt(m_LastHitPoint);
            m_Animation.ChooseDeath(true);
        } else {
            m_Animation.ChooseDeath(false);
        }
        return true;
    }
    case ZFSME_RUNNING:
        // Only the body that died by the blast (not one that lay) is thrown.
        if (!m_CloseHit && m_Animation.GetStance() != 2)
            BodyFly(dt);
        return true;
    default:
        return false;
    }
}

// Moves a body along an arc away from the blast. It returns true in flight and false once
// FlySeconds have passed, when the body is set on the ground.
bool ZHumanEntity::BodyFly(float dt)
{
    ZUnitServices& services = ZUnitServices::Get();
    // The first call fixes the start, direction and speed. Later calls compute each position from
    // these, so the arc does not depend on the frame rate.
    if (m_FlyTime == 0.0f) {
        m_FlyStart = GetPosition();
        ZVector3 away = GetPosition() - m_LastHitPoint;
        // A body exactly at the blast point has no direction to normalise, so it is thrown along
        // z.
        if (away.x == 0.0f && away.y == 0.0f && away.z == 0.0f)
            away = ZVector3(0.0f, 0.0f, 1.0f);
        away.Normalize();
        m_FlyDirection = away;
        m_FlySpeed = RandomRange(3.0f, 5.0f);
    }
    m_FlyTime += dt;
    ZVector3 at = GetPosition();
    if (m_FlyTime >= FlySeconds) {
        at.y = services.GetGroundHeight(at.x, at.z);
        SetPosition(at);
        return false;
    }
    // The height is zero at s = 0 and s = 0.9, and highest at s = 0.45: 8 * 0.45 * 0.45 = 1.62
    // units at t = 0.375. It is back at the starting height at t = 0.75. The maximum below keeps
    // the body above rising ground.
    const float t = m_FlyTime;
    const float s = 1.2f * t;
    at = m_FlyStart +
         ZVector3(m_FlyDirection.x * t * m_FlySpeed, -8.0f * s * (s - 0.9f), m_FlyDirection.z * t * m_FlySpeed);
    at.y = std::max(at.y, services.GetGroundHeight(at.x, at.z));
    SetPosition(at);
    return true;
}

// Entry aims and chooses between walking closer and throwing; running counts m_BombTimer down from
// BombSeconds, releases the bomb below AimSeconds and leaves the state at zero.
bool ZHumanEntity::UpdateBomb(float dt, ZFSMState& state)
{
    ZWeaponEntity* weapon = m_PlacingRadioBomb ? m_RadioBombWeapon : m_BombsWeapon;
    switch (state.ActiveEvent()) {
    case ZFSME_ENTER: {
        if (!weapon)
            return false;
        weapon->ActivateWeapon(true);
        ZVector3* target = weapon->GetTargetPos();
        if (!target)
            return false;
        m_BombTimer = BombSeconds;
        const ZVector3 d = *target - GetPosition();
        // The y of the range is its far limit. Beyond it the soldier walks to the target, unless
        // already on the move; within it, it stops and starts to throw, or to operate if it has
        // time bombs.
        if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > weapon->GetRange().y) {
            if (!(m_Info.GetWord() & (ZTILE_SEARCHING | ZTILE_MOVING | ZTILE_WAITING))) {
                m_BombTimer = BombSeconds;
                m_GoingClose = true;
                OrderMove(*target, ZFSMP_AUTOMATIC);
            }
        } else {
            m_Stopping = true;
            if (!(AvailableCommands & ZUC_TIMEBOMB)) {
                weapon->SetFirePosition(FireOrigin);
                m_Animation.SetAnimation(ZHumanAnimation::Throwing);
            } else {
                m_Animation.PlayOperate();
            }
        }
        state.ActivateEvent(ZFSME_RUNNING);
        return true;
    }
    case ZFSME_RUNNING:
        if (!weapon) {
            state.ActivateEvent(ZFSME_LEAVE);
            return true;
        }
        m_BombTimer -= dt;
        if (m_BombTimer >= AimSeconds) {
            GunFire(dt);
            weapon->SetTargetLocked(false);
        } else if (weapon->GetTargetPos()) {
            weapon->SetTargetLocked(true);
            if (auto* rocket = dynamic_cast<ZRocketEntity*>(weapon))
                rocket->Launch(&GetTransformationM());
            weapon->SetTargetLocked(false);
            weapon->SetTarget(nullptr, true);
            // The soldier that has laid a time bomb walks off from it.
            if (AvailableCommands & ZUC_TIMEBOMB)
                RandomMove();
        }
        if (m_BombTimer <= 0.0f) {
            m_BombTimer = 0.0f;
            if (m_PlacingRadioBomb) {
                // Set only when the timer has run out; until then ZUC_RADIOBOMB does nothing.
                m_RadioBombPlaced = true;
                m_PlacingRadioBomb = false;
            }
            state.ActivateEvent(ZFSME_LEAVE);
        }
        return true;
    case ZFSME_LEAVE:
        // Cleared here too, for a state that ends before its timer: otherwise the next ordinary
        // bomb order would use the radio bomb.
        m_PlacingRadioBomb = false;
        m_GoingClose = false;
        return false;
    default:
        return false;
    }
}

// Walks to m_Mine, works on it for DemineSeconds and removes it on leaving. m_HelpTimer holds the
// progress and goes back to zero whenever a new walk is needed.
bool ZHumanEntity::UpdateDemine(float dt, ZFSMState& state)
{
    ZParticleSystem* work = Effect(OperateEffect);
    switch (state.ActiveEvent()) {
    case ZFSME_ENTER:
        state.ActivateEvent(ZFSME_RUNNING);
        m_LastHelpTime = 0.0f;
        return true;
    case ZFSME_RUNNING: {
        // The mine may have been removed by someone else on the way, so this is checked on each
        // frame.
        if (!m_Mine || m_Mine->IsRemoved()) {
            if (m_StateMachine->IsStateActive(ZUS_MOVING))
                m_StateMachine->KillState(ZUS_MOVING, ZFSMP_ORDER);
            state.ActivateEvent(ZFSME_LEAVE);
            return true;
        }
        const ZVector3 toMine = m_Mine->GetPosition() - GetPosition();
        if (toMine.x * toMine.x + toMine.y * toMine.y + toMine.z * toMine.z >= DeminerReach2) {
            if (!(m_Info.GetWord() & (ZTILE_SEARCHING | ZTILE_MOVING | ZTILE_WAITING))) {
                if (work)
                    work->Stop();
                m_HelpTimer = 0.0f;
                OrderMove(m_Mine->GetPosition(), ZFSMP_AUTOMATIC);
            }
            return true;
        }
        if (m_StateMachine->IsStateActive(ZUS_MOVING)) {
            // Still walking but in reach: the soldier is told to stop and face the mine. Height is
            // dropped so that it does not tilt.
            ZVector3 toward(toMine.x, 0.0f, toMine.z);
            toward.Normalize();
            m_FinalDirection = toward;
            m_HasFinalDirection = true;
            m_Stopping = true;
        }
        // Zero marks the first frame of work, so the animation and effect start once; adding dt
        // below ends that condition.
        if (m_HelpTimer == 0.0f) {
            m_Animation.PlayOperate();
            if (work)
                work->Play(true);
        } else if (m_HelpTimer > DemineSeconds) {
            state.ActivateEvent(ZFSME_LEAVE);
        }
        m_HelpTimer += dt;
        return true;
    }
    case ZFSME_LEAVE:
        if (work)
            work->Stop();
        // Leaving also happens when an order breaks off the work or the soldier dies. Only the
        // full time on a living soldier removes the mine and gives up the reference to it.
        if (!m_Dead && m_HelpTimer > DemineSeconds && m_Mine) {
            m_Mine->SetRemoved();
            ForgetMine();
        }
        return false;
    default:
        return false;
    }
}
