// ZAirEntity: move orders over the air map, constant height, turning to targets, and the fall.
#include "units/ZAirEntity.h"

#include "core/ZMessagePacket.h"
#include "sound/ZSound.h"
#include "sound/ZSoundDriver.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZFStateMachine.h"
#include "units/ZUnitServices.h"
#include "units/ZWeaponEntity.h"
#include "world/ZTerrainPoint.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr uint32_t SelectedFlag = 2;
constexpr float HalfPi = 1.5707963f;
constexpr float HoverSpeed = 1.0f; // at or below this speed the aircraft turns on the spot
constexpr float FlyingTurnRadius = 2.0f;
constexpr float LockCosine = 0.998f; // facing a target this closely locks the weapon on it
constexpr float FallSeconds = 3.0f;
constexpr float FallSpin = 4.0f;  // radians per second about its own y axis
constexpr float FallSink = 3.5f;  // units per second down
constexpr float FallDrift = 2.0f; // units per second along world x
constexpr float WreckScorchRadius = 6.0f;
constexpr unsigned long WreckScorchMs = 23000;
} // namespace

ZAirEntity::ZAirEntity()
{
    m_TurnRate = HalfPi;
    Strength = 0;
}

ZDynamicMap* ZAirEntity::GetDynamicMap()
{
    return ZUnitServices::Get().GetDynamicMap(true);
}

bool ZAirEntity::HandleMessage(ZMessagePacket* packet)
{
    if (!packet)
        return false;
    ZUnitServices& services = ZUnitServices::Get();
    const auto priority = static_cast<_ZFSMPRIORITY>(packet->Message.Param2);
    switch (packet->Message.Type) {
    case ZUM_MOVE: {
        _ZEUnitCommandData record;
        // A packet without readable move data leaves the switch and goes to the vehicle's handler,
        // while a refused order returns false at once.
        if (!packet->GetData(record))
            break;
        // A wreck, or an aircraft that cannot move, takes no move order.
        if (m_Dead || MaxSpeed == 0.0f || m_MoveDisabled)
            return false;
        if (priority == ZFSMP_ORDER)
            PlayVoice(ZV_MOVE);
        // A speed of 1 or less gives radius 0, a turn on the spot; at speed 1.5 the radius is 2.
        TurnRadius = m_Speed <= HoverSpeed ? 0.0f : FlyingTurnRadius;
        float xMin, xMax, zMin, zMax;
        services.GetRange(xMin, xMax, zMin, zMax);
        const ZVector3& at = GetPosition();
        ZTerrainPoint start(static_cast<int32_t>(at.x), static_cast<int32_t>(at.z));
        // The goal is clamped before it is cut to whole map coordinates: with an x range of 0 to
        // 128, an order to -5 becomes 0.
        ZTerrainPoint goal(static_cast<int32_t>(std::clamp(record.Position.x, xMin, xMax)),
                           static_cast<int32_t>(std::clamp(record.Position.z, zMin, zMax)));
        m_EndPoint = record.Position;
        // The path priority and the searching bit change only when the request is accepted; the
        // order counts as handled either way.
        if (services.RequestPath(start, goal, this)) {
            m_PathPriority = priority;
            m_Info.EnableBits(ZTILE_SEARCHING);
        }
        m_BrakingDistance = 0.0f;
        return true;
    }
    // A second message is swallowed, so the fall's timer is not set back to zero halfway down.
    case ZUM_DESTROYED:
        if (m_Dead)
            return true;
        m_TimeSinceDeath = 0.0f;
        m_CurrentState = StateDying;
        m_Arrived = true;
        m_StateMachine->ClearWaitEvents();
        m_StateMachine->SetState(ZUS_DYING, ZFSMP_DYING);
        if (IsFlagSet(SelectedFlag))
            services.Deselect(this);
        PopFromMap();
        // From here on move orders are refused, and Update stops the engine sound instead of
        // moving it along.
        m_Dead = true;
        m_Guarding = false;
        return true;
    default:
        break;
    }
    return ZVehicleEntity::HandleMessage(packet);
}

// Lets the vehicle take its step and then puts the old height back, keeping the new x and z. The
// fall is not held up by this, because AnimDying sets the position directly.
void ZAirEntity::Move(float dt)
{
    const ZVector3 before = GetPosition();
    ZVehicleEntity::Move(dt);
    ZVector3 after = GetPosition();
    if (after.y != before.y) {
        after.y = before.y;
        SetPosition(after);
    }
}

bool ZAirEntity::Update(float dt, ZFSMState& state)
{
    // The cast gives null when there is no moving sound or it is another kind of object, and the
    // whole block is skipped.
    if (auto* sound = dynamic_cast<ZSound*>(MovingSound)) {
        if (!m_Dead) {
            ZVector3 at = GetPosition();
            sound->SetPosition(at, 0.0f);
            if (SoundDriver) {
                SoundDriver->SetObjectPosition(sound, dt);
                // Asked on each update, so the engine sound starts with the first one and is tried
                // again whenever it has stopped or found no channel. The object itself is played
                // and not a copy, because the playing and stopping calls here ask about this very
                // object.
                if (!SoundDriver->IsObjectPlaying(sound))
                    SoundDriver->PlaySoundA(sound, false);
            }
        } else if (SoundDriver && SoundDriver->IsObjectPlaying(sound)) {
            SoundDriver->StopPlayingSound(sound);
        }
    }

    if (state.GetStateID() == ZUS_ATTACKING && state.ActiveEvent() == ZFSME_RUNNING) {
        // Lets at most one weapon turn the aircraft in an update. Once a weapon is locked or has
        // caused a turn, later ones can still lock but cannot pull the heading towards their own
        // targets.
        bool turnedOrLocked = false;
        for (ZWeaponEntity* weapon : m_Weapons) {
            const ZVector3* target = weapon->GetTargetPos();
            if (!target)
                continue;
            ZVector3 direction = *target - GetPosition();
            // Both vectors are flattened, so a height difference between aircraft and target does
            // not count against the lock.
            direction.y = 0.0f;
            direction.Normalize();
            ZVector3 forward = GetOrientation();
            forward.y = 0.0f;
            forward.Normalize();
            // A cosine of 0.998 allows about 3.6 degrees to either side.
            if (forward.Dot(direction) >= LockCosine) {
                weapon->SetTargetLocked(true);
                turnedOrLocked = true;
                continue;
            }
            weapon->SetTargetLocked(false);
            // While the moving state is active the aircraft is not turned here, which leaves its
            // heading to the movement.
            if (!m_StateMachine->IsStateActive(ZUS_MOVING) && !turnedOrLocked) {
                CorrectOrientation(dt, direction);
                turnedOrLocked = true;
            }
        }
        return ZMovableEntity::Update(dt, state);
    }

    if (state.GetStateID() == ZUS_DYING) {
        switch (state.ActiveEvent()) {
        // Takes one update for the voice and the change to running; the fall starts with the next.
        // The timer was already zeroed when the destroyed message was handled.
        case ZFSME_ENTER:
            PlayVoice(ZV_DYING);
            state.ActivateEvent(ZFSME_RUNNING);
            m_Arrived = true;
            return true;
        case ZFSME_RUNNING: {
            m_TimeSinceDeath += dt;
            // The time is added before the test: with steps of 1 second the aircraft falls at 1, 2
            // and 3 and explodes at 4.
            if (m_TimeSinceDeath <= FallSeconds) {
                AnimDying(dt);
                return true;
            }
            ZUnitServices& services = ZUnitServices::Get();
            const ZVector3& at = GetPosition();
            services.FireEffect(m_BigExplosion, at);
            services.AddDecal(at.x, at.z, WreckScorchRadius, m_ScorchTexture, WreckScorchMs, false);
            m_CurrentState = 0;
            // Leaving the running event keeps the explosion and the scorch mark from being made
            // again on the next update.
            state.ActivateEvent(ZFSME_LEAVE);
            return true;
        }
        default:
            break;
        }
    }
    return ZMovableEntity::Update(dt, state);
}

// The amounts scale with dt, so the frame rate does not matter: 3 seconds add up to 12 radians of
// spin, 10.5 units down and 6 units along world x, whatever the heading.
void ZAirEntity::AnimDying(float dt)
{
    Rotate(ZVector3(0.0f, FallSpin * dt, 0.0f));
    ZVector3 at = GetPosition();
    at.y -= FallSink * dt;
    at.x += FallDrift * dt;
    SetPosition(at);
}
