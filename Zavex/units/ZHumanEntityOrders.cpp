// ZHumanEntity: the messages a soldier handles itself, its commands, boarding and leaving vehicles, and its
// own decisions (spotting mines, helping, throwing at enemies, reacting to fire).
#include "units/ZHumanEntity.h"

#include "Platform/ZRand.h"
#include "core/ZObjectID.h"
#include "core/ZMessage.h"
#include "core/ZMessagePacket.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZFStateMachine.h"
#include "units/ZLandMine.h"
#include "units/ZLandMineManager.h"
#include "units/ZPlayer.h"
#include "units/ZRocketLauncher.h"
#include "units/ZUnitServices.h"
#include "units/ZWeaponEntity.h"
#include "world/ZDynamicMap.h"

#include <cmath>

namespace {
// Bit tested when boarding: a selected soldier is deselected before it goes aboard.
constexpr uint32_t SelectedFlag = 2;
// Squared distance within which a demine order on the ground takes a mine.
constexpr float DemineReach2 = 2.0f;
// The farthest a spotted mine may be to count as the nearest (squared).
constexpr float NearestMineStart = 100000.0f;
// Tiles searched around a vehicle for a place to leave it.
constexpr float ExitReach = 5.0f;

// Both ends are included, and high must not be below low. RandomBetween(1, 3) takes a remainder of
// 0 to 2 and adds 1, so it gives 1, 2 or 3.
int RandomBetween(int low, int high)
{
    return low + ZRand() % (high - low + 1);
}

// The root is left out, so callers must compare the result with a squared reach. Height counts as
// well as ground distance.
float Distance2(const ZVector3& a, const ZVector3& b)
{
    const ZVector3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The bounds are tested first, so GetTile is not asked for a tile outside the map. A tile with
// even one bit set in its word counts as taken.
bool FreeTile(ZDynamicMap& map, long x, long z)
{
    return x >= 0 && z >= 0 && x < map.GetWidth() && z < map.GetHeight() && map.GetTile(x, z).GetWord() == 0;
}
} // namespace

// Looks the message kind up in the table and runs the matching handler. An answer from the handler
// ends the matter; std::nullopt, or a kind not in the table, passes the packet on to
// ZMovableEntity. A null packet is refused with false.
bool ZHumanEntity::HandleMessage(ZMessagePacket* packet)
{
    if (!packet)
        return false;
    const uint32_t kind = packet->Message.Type;
    // Tested before the table, so a dead soldier runs no handler: it answers true to
    // ZUM_HITAFTERDEATH and false to the rest, and the base class does not see the packet.
    if (m_Dead)
        return kind == ZUM_HITAFTERDEATH;
    UnitMessage message(packet);
    static constexpr MessageHandler<ZHumanEntity, std::optional<bool>> Handlers[] = {
        {ZUM_MOVE, &ZHumanEntity::SoldierMove},
        {ZUM_BOMB, &ZHumanEntity::SoldierBomb},
        {ZUM_HELP, &ZHumanEntity::SoldierHelp},
        {ZUM_DEMINE, &ZHumanEntity::SoldierDemine},
        {ZUM_STOP, &ZHumanEntity::SoldierStop},
        {ZUM_ENTER, &ZHumanEntity::SoldierEnter},
        {ZUM_AREAHIT, &ZHumanEntity::SoldierHit},
        {ZUM_HIT, &ZHumanEntity::SoldierHit},
        {ZUM_HITAFTERDEATH, &ZHumanEntity::SoldierHitAfterDeath},
        {ZUM_ENEMYREPORTED, &ZHumanEntity::SoldierEnemyReported},
    };
    for (const auto& row : Handlers) {
        if (row.Kind != kind)
            continue;
        // The condition tests whether there is an answer, not its value: a handler that returns
        // false has still finished the message.
        if (const std::optional<bool> answer = (this->*row.Handle)(message))
            return *answer;
        break;
    }
    return ZMovableEntity::HandleMessage(packet);
}

// Only a direct order makes the soldier forget the vehicle it is heading for and break off helping
// or demining. Moves of another priority leave these goals alone, and so does a move that reaches
// a soldier already aboard. The walking itself is left to the base class.
std::optional<bool> ZHumanEntity::SoldierMove(UnitMessage& message)
{
    if (message.Priority == ZFSMP_ORDER && !m_InVehicle) {
        m_VehicleToEnter = nullptr;
        m_GoingClose = false;
        if (m_StateMachine->IsStateActive(ZUS_HELP))
            m_StateMachine->KillState(ZUS_HELP, ZFSMP_ORDER);
        if (m_StateMachine->IsStateActive(ZUS_DEMINE))
            m_StateMachine->KillState(ZUS_DEMINE, ZFSMP_ORDER);
    }
    return std::nullopt;
}

// Param1 equal to 1 picks the radio bomb, anything else the ordinary bombs. The chosen weapon gets
// its target before ZUS_BOMB is set, because UpdateBomb asks for that target on entry and gives up
// without one.
std::optional<bool> ZHumanEntity::SoldierBomb(UnitMessage& message)
{
    _ZEUnitCommandData& record = message.Record;
    if (!message.HasRecord)
        return std::nullopt;
    // One bomb at a time: a second order during a throw would replace the target of the first.
    if (m_StateMachine->IsStateActive(ZUS_BOMB))
        return false;
    // A bomb is aimed at a place, not a unit. The target's present position is copied and the
    // pointer cleared, so the bomb does not follow a target that moves on.
    if (record.Target) {
        record.Position = record.Target->GetPosition();
        record.Target = nullptr;
    }
    if (message.Packet->Message.Param1 == 1) {
        if (m_RadioBombWeapon) {
            // Must be set before the state starts, since UpdateBomb chooses between the two
            // weapons by this flag.
            m_PlacingRadioBomb = true;
            m_RadioBombWeapon->SetTarget(&record, true);
            m_StateMachine->ClearWaitEvents();
            m_StateMachine->SetState(ZUS_BOMB, message.Priority);
            PlayVoice(ZV_SELECTION);
        }
    } else if (m_BombsWeapon) {
        if (m_BombsWeapon->GetAmmunition() == 0)
            return false;
        m_BombsWeapon->SetTarget(&record, true);
        m_StateMachine->ClearWaitEvents();
        m_StateMachine->SetState(ZUS_BOMB, message.Priority);
    }
    return std::nullopt;
}

// Checks that the target is a movable unit this soldier can treat, then stores it in m_HelpTarget
// and starts ZUS_HELP. It must belong to the same player or be disabled; a disabled unit may
// belong to anyone.
std::optional<bool> ZHumanEntity::SoldierHelp(UnitMessage& message)
{
    if (!message.HasRecord || !message.Record.Target) {
        PlayVoice(ZV_NEGATIVE);
        return false;
    }
    ZEntity* target = message.Record.Target;
    bool mayTreat = true;
    // Healers take only humans and repairers only the rest. Healing is tested first, so it decides
    // for a soldier that has both commands.
    if (AvailableCommands & ZUC_HEAL)
        mayTreat = target->GetEntityID() == ENTID_HUMAN;
    else if (AvailableCommands & ZUC_REPAIR)
        mayTreat = target->GetEntityID() != ENTID_HUMAN;
    auto* patient = dynamic_cast<ZMovableEntity*>(target);
    if (patient && mayTreat &&
        (ZObjectID::PlayerOf(target->GetObjID()) == ZObjectID::PlayerOf(GetObjID()) || target->IsDisabled())) {
        m_HelpTarget = patient;
        // The timer is shared with demining, so time left over from earlier work must not count
        // here.
        m_HelpTimer = 0.0f;
        m_StateMachine->SetState(ZUS_HELP, message.Priority);
        return false;
    }
    PlayVoice(ZV_NEGATIVE);
    return std::nullopt;
}

// Takes a mine either from the record's target or, for an order on bare ground, from the mines
// near the given point. A target that is no mine is refused rather than replaced by one close by.
std::optional<bool> ZHumanEntity::SoldierDemine(UnitMessage& message)
{
    const _ZEUnitCommandData& record = message.Record;
    if (!message.HasRecord)
        return std::nullopt;
    ZLandMine* mine = nullptr;
    if (record.Target) {
        mine = record.Target->GetEntityID() == ENTID_LANDMINE ? dynamic_cast<ZLandMine*>(record.Target) : nullptr;
        // FindEnemy posts this message with automatic priority for mines the soldier spots itself;
        // those are taken up without a voice.
        if (mine && message.Priority == ZFSMP_ORDER)
            PlayVoice(ZV_SELECTION);
    } else {
        ZLandMineManager& mines = ZLandMineManager::GetInstance();
        // The search stops at the first mine in reach, not the nearest. The squared limit of 2
        // means about 1.41 units: a mine off by 1 in both x and z gives exactly 2 and is not
        // taken.
        for (unsigned long i = 0; !mine && i < mines.GetMineCount(); ++i) {
            auto* candidate = dynamic_cast<ZLandMine*>(mines.GetMineIndexed(i));
            if (candidate && Distance2(candidate->GetPosition(), record.Position) < DemineReach2)
                mine = candidate;
        }
        if (mine)
            PlayVoice(ZV_SELECTION);
    }
    if (!mine) {
        PlayVoice(ZV_NEGATIVE);
        return false;
    }
    // The reference is taken before ForgetMine lets go of the mine held so far. If both are the
    // same mine, it keeps a reference throughout the exchange.
    mine->AddRef();
    ForgetMine();
    m_Mine = mine;
    m_HelpTimer = 0.0f;
    m_StateMachine->SetState(ZUS_DEMINE, message.Priority);
    return false;
}

// Aboard, m_VehicleToEnter is the vehicle the soldier rides in and LeaveVehicle depends on it, so
// a stop clears it only for a soldier on foot.
std::optional<bool> ZHumanEntity::SoldierStop(UnitMessage&)
{
    if (!m_InVehicle)
        m_VehicleToEnter = nullptr;
    return std::nullopt;
}

// Refuses whatever is not a car, tank or aircraft, and vehicles that are full, dead or disabled.
// Then EnterVehicle either boards at once or starts the walk, and UpdateCommon calls it again on
// arrival. Who owns the vehicle is judged only there, once the soldier is in reach.
std::optional<bool> ZHumanEntity::SoldierEnter(UnitMessage& message)
{
    ZEntity* target = message.Record.Target;
    if (!message.HasRecord || !target)
        return std::nullopt;
    auto* vehicle = dynamic_cast<ZMovableEntity*>(target);
    const ENTID id = target->GetEntityID();
    if (!vehicle || (id != ENTID_CAR && id != ENTID_TANK && id != ENTID_AIR) || vehicle->GetFreePlaces() == 0 ||
        vehicle->IsDead() || vehicle->IsDisabled()) {
        PlayVoice(ZV_NEGATIVE);
        return false;
    }
    if (m_StateMachine->IsStateActive(ZUS_MOVING))
        m_StateMachine->KillState(ZUS_MOVING, ZFSMP_ORDER);
    m_VehicleToEnter = vehicle;
    EnterVehicle(vehicle);
    return std::nullopt;
}

// Records how the soldier was hit as well as raising the alarm: UpdateDying reads m_CloseHit to
// choose the death animation and to decide whether the body is thrown. A direct hit also breaks
// off a walk, unless the moving mode is strict; an area hit does not.
std::optional<bool> ZHumanEntity::SoldierHit(UnitMessage& message)
{
    SetAttacked();
    m_CloseHit = message.Kind == ZUM_HIT;
    if (m_CloseHit && m_StateMachine->IsStateActive(ZUS_MOVING) && m_MovingMode != ZMM_STRICT)
        m_StateMachine->KillState(ZUS_MOVING, ZFSMP_ORDER);
    return std::nullopt;
}

// Reached only while the soldier lives, as HandleMessage answers for the dead itself.
std::optional<bool> ZHumanEntity::SoldierHitAfterDeath(UnitMessage&)
{
    return true;
}

// Only an enemy of the local player puts the soldier on alert. Each path returns an answer, so the
// base class does not get this message.
std::optional<bool> ZHumanEntity::SoldierEnemyReported(UnitMessage& message)
{
    if (!message.HasRecord || !message.Record.Target)
        return false;
    if (ZObjectID::PlayerOf(message.Record.Target->GetObjID()) == ZUnitServices::Get().GetLocalPlayer())
        SetAttacked();
    return false;
}

// Carries out a command at once, without the state machine. It returns true even when nothing was
// done, for instance for an unknown command or an exit that found no free tile.
bool ZHumanEntity::ProcessCommand(ZUNITCOMMANDS command)
{
    switch (command) {
    case ZUC_STAND:
        m_Animation.SetStance(0);
        ApplyModificator(ZEM_STAND);
        break;
    case ZUC_KNEEL:
        m_Animation.SetStance(1);
        ApplyModificator(ZEM_KNEEL);
        break;
    case ZUC_LAYDOWN:
        m_Animation.SetStance(2);
        ApplyModificator(ZEM_LAY);
        break;
    case ZUC_SWITCHWEAPON:
        // Needs exactly two weapons. The swap keeps the active one at index 0, and the unit type
        // changes with it between 0 and 2, so the animation matches the weapon in hand.
        if (m_Weapons.size() == 2) {
            m_Weapons[0]->ActivateWeapon(false);
            m_Weapons[1]->ActivateWeapon(true);
            std::swap(m_Weapons[0], m_Weapons[1]);
            m_Animation.SetUnitType(m_Animation.GetUnitType() == 0 ? 2 : 0);
            ZUnitServices::Get().SelectionChange();
        }
        break;
    case ZUC_RADIOBOMB:
        // Works only after UpdateBomb has marked the bomb as placed. The weapon is then released
        // and its pointer cleared, so the radio bomb can be set off once.
        if (m_RadioBombPlaced) {
            m_RadioBombPlaced = false;
            m_PlacingRadioBomb = false;
            if (m_RadioBombWeapon) {
                if (auto* launcher = dynamic_cast<ZRocketLauncher*>(m_RadioBombWeapon))
                    launcher->Detonate();
                m_RadioBombWeapon->Release();
                m_RadioBombWeapon = nullptr;
            }
            ZUnitServices::Get().SelectionChange();
        }
        break;
    case ZUC_EXIT:
        if (m_InVehicle && m_VehicleToEnter)
            LeaveVehicle();
        break;
    default:
        break;
    }
    return true;
}

// Puts the soldier on a tile near its vehicle and cuts the link between them. A living soldier
// needs a free tile; without one, or without a map, the method returns false and the soldier stays
// aboard. m_VehicleToEnter must be set, as it is used without a test.
bool ZHumanEntity::LeaveVehicle()
{
    ZUnitServices& services = ZUnitServices::Get();
    ZMovableEntity* vehicle = m_VehicleToEnter;
    const ZVector3 v = vehicle->GetPosition();
    long x = 0;
    long z = 0;
    bool found = false;
    if (!m_Dead) {
        ZDynamicMap* map = GetDynamicMap();
        // Right and back first, then left and back, right and ahead, left and ahead.
        const int sides[4][2] = {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (int s = 0; map && s < 4 && !found; ++s) {
            const long x0 = static_cast<long>(v.x);
            const long z0 = static_cast<long>(v.z);
            // Each quarter is scanned from the vehicle's own tile outwards and the first free tile
            // wins. With v.x at 10.4, going right tries columns 10 to 15 and going left 10 down to
            // 6.
            for (long tx = x0; !found && (sides[s][0] > 0 ? tx < v.x + ExitReach : tx > v.x - ExitReach);
                 tx += sides[s][0])
                for (long tz = z0; !found && (sides[s][1] > 0 ? tz < v.z + ExitReach : tz > v.z - ExitReach);
                     tz += sides[s][1])
                    if (FreeTile(*map, tx, tz)) {
                        x = tx;
                        z = tz;
                        found = true;
                    }
        }
    } else {
        // A body needs no free tile: it lands up to five tiles away on each axis, so leaving
        // cannot fail for the dead.
        x = static_cast<long>(v.x) + RandomBetween(-5, 5);
        z = static_cast<long>(v.z) + RandomBetween(-5, 5);
        found = true;
    }
    if (!found)
        return false;
    const float fx = static_cast<float>(x);
    const float fz = static_cast<float>(z);
    // The position is set before PushOnMap, so the soldier enters the map at its new place and not
    // where it boarded.
    SetPosition(ZVector3(fx, services.GetGroundHeight(fx, fz), fz));
    m_InVehicle = false;
    vehicle->UnShipMe(this);
    m_VehicleToEnter = nullptr;
    PushOnMap();
    CreateDecal();
    return true;
}

// Called when the order comes and again from UpdateCommon until the matter is settled. It returns
// true once the soldier is in reach, whether it boarded or was turned away, and false while it
// still has to walk or when the vehicle is lost.
bool ZHumanEntity::EnterVehicle(ZMovableEntity* vehicle)
{
    if (!vehicle)
        return false;
    // A vehicle destroyed or disabled since the order takes nobody in: the soldier gives it up and stops
    // walking to the wreck.
    if (vehicle->IsDead() || vehicle->IsDisabled()) {
        m_VehicleToEnter = nullptr;
        if (m_GoingClose && m_StateMachine->IsStateActive(ZUS_MOVING))
            m_StateMachine->KillState(ZUS_MOVING, ZFSMP_ORDER);
        m_GoingClose = false;
        return false;
    }
    ZUnitServices& services = ZUnitServices::Get();
    const bool aircraft = vehicle->GetEntityID() == ENTID_AIR;
    // For a ground vehicle of length 4.6 this gives 4 + 2 = 6, squared to 36, so boarding works
    // within 6 units. For an aircraft the 6 is compared with the squared distance as it is, so the
    // soldier must come within about 2.45.
    float reach = std::trunc(vehicle->GetLength()) + 2.0f;
    if (!aircraft)
        reach *= reach;
    ZVector3 at = vehicle->GetPosition();
    // Heights are levelled so that only the distance over the ground counts.
    at.y = GetPosition().y;
    if (Distance2(GetPosition(), at) < reach) {
        m_StateMachine->ClearWaitEvents();
        if (m_StateMachine->IsStateActive(ZUS_MOVING))
            m_StateMachine->KillState(ZUS_MOVING, ZFSMP_ORDER);
        m_Arrived = true;
        m_Speed = 0.0f;
        m_GoingClose = false;
        const uint32_t neutral = services.GetNeutralPlayer();
        const uint32_t owner = ZObjectID::PlayerOf(vehicle->GetObjID());
        // Seats may have filled or the owner changed during the walk, so both are checked on
        // arrival. Only an own or a neutral vehicle is boarded; otherwise the goal is dropped.
        if (vehicle->GetFreePlaces() == 0 || (owner != ZObjectID::PlayerOf(GetObjID()) && owner != neutral)) {
            m_VehicleToEnter = nullptr;
            return true;
        }
        // After the test above, a vehicle of another owner can only be neutral; it changes hands
        // before the soldier gets in.
        if (owner != ZObjectID::PlayerOf(GetObjID()))
            vehicle->Captured(ZObjectID::PlayerOf(GetObjID()));
        PopFromMap();
        if (IsFlagSet(SelectedFlag))
            services.Deselect(this);
        vehicle->ShipMe(this);
        // m_VehicleToEnter is deliberately kept from here on: it now names the vehicle the soldier
        // is in.
        m_InVehicle = true;
        HoldFire();
        return true;
    }
    // Called repeatedly, so a new walk is ordered only when no search, move or wait is under way;
    // otherwise the path would be restarted again and again.
    if (!(m_Info.GetWord() & (ZTILE_SEARCHING | ZTILE_MOVING | ZTILE_WAITING))) {
        m_GoingClose = true;
        OrderMove(vehicle->GetPosition(), ZFSMP_INITIATIVE);
    }
    return false;
}

// Starts an alert. Further hits during it do not reset the time, so cover lasts from the first
// hit. Neutral soldiers carrying the rocket also go back to their other weapon, undoing what
// UpdateCommon did.
void ZHumanEntity::SetAttacked()
{
    if (!m_Alert) {
        // A standing soldier takes cover in two cases out of three. UpdateCommon does the lying
        // down, recognising a fresh alert by the time of zero set below.
        if (m_Animation.GetStance() == 0 && RandomBetween(1, 3) != 3)
            m_TakeCover = true;
        m_AlertTime = 0.0f;
        m_Alert = true;
    }
    if (ZObjectID::PlayerOf(GetObjID()) == ZUnitServices::Get().GetNeutralPlayer() && m_Animation.GetUnitType() == 2) {
        ProcessCommand(ZUC_SWITCHWEAPON);
        // The command changes the type only with two weapons in hand; setting it here makes it 0
        // in any case.
        m_Animation.SetUnitType(0);
        if (m_RocketPace) {
            MaxSpeed *= 2.0f;
            m_RocketPace = false;
        }
    }
}

// A soldier without guns but with bombs left sends itself a bomb order for the place where the
// enemy now stands. It posts nothing while a bomb is already under way. Everyone else fights as
// the base class does.
bool ZHumanEntity::AttackEnemy(ZMovableEntity* enemy, bool& reach, bool ordered)
{
    if (enemy && m_Weapons.empty() && m_BombsWeapon && m_BombsWeapon->GetAmmunition() > 0) {
        if (!m_StateMachine->IsStateActive(ZUS_BOMB)) {
            ZMessage message{ZUM_BOMB, 0, ZFSMP_ORDER};
            _ZEUnitCommandData record(nullptr, enemy->GetPosition());
            ZUnitServices::Get().PostUnitMessage(this, this, message, &record);
        }
        reach = false;
        return true;
    }
    return ZMovableEntity::AttackEnemy(enemy, reach, ordered);
}

// Looks for mines before enemies if the soldier can demine and belongs to the local player.
// Soldiers aboard, helping, demining or bombing look for neither.
void ZHumanEntity::FindEnemy(const float& dt)
{
    if (m_InVehicle || m_StateMachine->IsStateActive(ZUS_HELP) || m_StateMachine->IsStateActive(ZUS_DEMINE) ||
        m_StateMachine->IsStateActive(ZUS_BOMB))
        return;
    ZUnitServices& services = ZUnitServices::Get();
    if ((AvailableCommands & ZUC_DEMINE) && ZObjectID::PlayerOf(GetObjID()) == services.GetLocalPlayer()) {
        // Mines are spotted at about a third of the viewing range: a range of 30 gives 9.9, or
        // 98.01 squared.
        const float sight = 0.33f * ViewingRange;
        const float sight2 = sight * sight;
        ZLandMine* nearest = nullptr;
        float nearest2 = NearestMineStart;
        ZLandMineManager& mines = ZLandMineManager::GetInstance();
        for (unsigned long i = 0; i < mines.GetMineCount(); ++i) {
            auto* mine = dynamic_cast<ZLandMine*>(mines.GetMineIndexed(i));
            if (!mine || mine->IsRemoved())
                continue;
            const float d2 = Distance2(mine->GetPosition(), GetPosition());
            if (d2 < sight2)
                mine->SetVisible();
            if (d2 < nearest2) {
                nearest2 = d2;
                nearest = mine;
            }
        }
        // Each mine in sight is shown, but the soldier sets off by itself only when idle and in
        // loose mode. It then skips the enemy search for this call.
        if (nearest && nearest2 < sight2 && m_MovingMode == ZMM_LOOSE && m_StateMachine->IsStateActive(ZUS_IDLE)) {
            ZMessage message{ZUM_DEMINE, GetObjID(), ZFSMP_AUTOMATIC};
            _ZEUnitCommandData record(nearest, nearest->GetPosition());
            services.PostUnitMessage(this, this, message, &record);
            return;
        }
    }
    for (ZWeaponEntity* weapon : m_Weapons)
        weapon->CheckVisibility();
    ZMovableEntity::FindEnemy(dt);
}

// Picks the unit most in need and posts a help message to the soldier itself; SoldierHelp then
// starts the work. True means only that the message was posted.
bool ZHumanEntity::FindToHelp(const float&)
{
    const bool heal = (AvailableCommands & ZUC_HEAL) != 0;
    const bool repair = (AvailableCommands & ZUC_REPAIR) != 0;
    if (!heal && !repair)
        return false;
    ZUnitServices& services = ZUnitServices::Get();
    ZMovableEntity* patient = nullptr;
    // A hurt healer that is not on the move treats itself before anyone else. Looking for others
    // needs the loose mode.
    if (heal && Health < 100 && !(m_Info.GetWord() & (ZTILE_SEARCHING | ZTILE_MOVING))) {
        patient = this;
    } else if (m_MovingMode == ZMM_LOOSE) {
        const float view2 = ViewingRange * ViewingRange;
        // Other players are searched too, since their disabled units may be helped.
        for (long p = 0; p < services.GetPlayerCount(); ++p) {
            ZPlayer* player = services.GetPlayerAt(p);
            for (long i = 0; player && i < player->GetObjectCount(); ++i) {
                ZMovableEntity* unit = player->GetMovableAt(i);
                if (!unit || unit->IsDead() ||
                    (ZObjectID::PlayerOf(unit->GetObjID()) != ZObjectID::PlayerOf(GetObjID()) && !unit->IsDisabled()))
                    continue;
                if (Distance2(unit->GetPosition(), GetPosition()) > view2 || unit->GetEntityID() == ENTID_AIR)
                    continue;
                const bool infantry = unit->GetEntityID() == ENTID_HUMAN;
                if ((heal && !infantry) || (repair && infantry) || unit->GetHealth() == 100)
                    continue;
                // The lowest health wins and a tie keeps the first found: of 80, 35 and 35, the
                // first 35 is chosen.
                if (!patient || unit->GetHealth() < patient->GetHealth())
                    patient = unit;
            }
        }
    }
    if (!patient)
        return false;
    ZMessage message{ZUM_HELP, GetObjID(), ZFSMP_INITIATIVE};
    _ZEUnitCommandData record(patient, patient->GetPosition());
    services.PostUnitMessage(this, this, message, &record);
    return true;
}
