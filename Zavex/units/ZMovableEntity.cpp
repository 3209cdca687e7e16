/*
 * Builds and tears down the state common to all units and answers simple questions about their
 * weapons, passengers and commands. The constructor binds the members to named properties and
 * describes the states; the destructor gives back the references, paths and voices. Weapons and
 * passengers are listed without ownership, so neither is released here. The voice slots are shared
 * by all units and only borrow sounds, which ties the order of the teardown to them.
 */
#include "units/ZMovableEntity.h"

#include "render/ZDecal.h"
#include "core/ZClassFarm.h"
#include "sound/ZSound.h"
#include "units/ZFStateMachine.h"
#include "units/ZWeaponEntity.h"
#include "world/ZPath.h"
#include "world/ZPathManager.h"
#include "world/ZTerrainPoint.h"
#include "core/ZClassIds.h"

#include <algorithm>

ZEntity* ZMovableEntity::Obstacles[ZMovableEntity::MaxObstacles] = {};
ZSound* ZMovableEntity::SelectionSound = nullptr;
ZSound* ZMovableEntity::MoveSound = nullptr;
ZSound* ZMovableEntity::AttackSound = nullptr;
ZSound* ZMovableEntity::GuardSound = nullptr;
ZSound* ZMovableEntity::NegativeSound = nullptr;
ZSound* ZMovableEntity::DyingSound = nullptr;

namespace {
constexpr uint32_t PatrolPathCapacity = 100;

// Taking the pointer by reference lets it be nulled here, so a second call on the same member does
// nothing.
void ReleaseObject(ZObject*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

ZObject* FarmObject(ZTCLSID classId, const char* name)
{
    return ZClassFarm::GetInstance().GetObjectA(classId, name);
}
} // namespace

ZMovableEntity::ZMovableEntity()
    : StartMoveSound(nullptr)
    , MovingSound(nullptr)
    , IdleSound(nullptr)
    , m_LastVoice{}
    , m_VoiceSlot(nullptr)
    , m_MoveDisabled(false)
    , m_FireDisabled(false)
    , m_UnderFireVoice(true)
    , m_LastLeg(0)
    , Capacity(0)
    , m_FreePlaces(0)
    , m_SearchCountdown(0)
    , m_TurnRate(0.0f)
    , m_IdleTimer(0.0f)
    , m_InVehicle(false)
    , m_PointReached(false)
    , m_TargetLocked(false)
    , m_ObstacleSeen(false)
    , m_Arrived(true)
    , m_StartPointSet(false)
    , m_Chasing(false)
    , m_Stopping(false)
    , m_Slowing(false)
    , m_RestartFromPosition(false)
    , m_HasFinalDirection(false)
    , SpecialOption(false)
    , Ambulance(false)
    , m_MovingMode(ZMM_LOOSE)
    , m_FireMode(ZFM_FIREATWILL)
    , AvailableCommands(0)
    , m_Speed(0.0f)
    , m_PathPosition(0)
    , m_PathTail(0)
    , MaxSpeed(10.0f)
    , TurnRadius(2.0f)
    , Acceleration(2.0f)
    , DeAcceleration(-4.0f)
    , m_BrakingDistance(5.0f)
    , m_HelpTimer(0.0f)
    , m_LastHelpTime(0.0f)
    , m_UnitClock(0.0f)
    , m_HelpTarget(nullptr)
    , m_SelectionDecal(nullptr)
    , m_Path(nullptr)
    , m_PatrolPath(nullptr)
    , m_PathPriority(0)
    , MovingEffect(nullptr)
    , m_BigExplosion(FarmObject(20, "exp_effect_big"))
    , m_SmallExplosion(FarmObject(20, "exp_effect_1"))
    , TransportEffect(nullptr)
    , OperateEffect(nullptr)
    , TrackTexture(nullptr)
    , GUITexture(nullptr)
    , m_StaticObstacleLimit(4)
    , m_BlockingObstacleLimit(3)
    , m_Guarding(false)
    , m_SelectionTexture(FarmObject(19, "Selection.dds"))
    , m_ScorchTexture(FarmObject(19, "Terrain/decal.dds"))
    , m_BlastTexture(FarmObject(19, "Terrain/blast.dds"))
    , m_GroundHeight(0.0f)
    , m_PatrolLoops(false)
    , m_PatrolStartTime(0.0f)
    , m_WaitTimer(0.0f)
    , m_PathRetries(0)
    , m_LastDistance(10000.0f)
    , m_FormerOwner(0)
{
    SelectionSound = nullptr;
    MoveSound = nullptr;
    AttackSound = nullptr;
    GuardSound = nullptr;
    NegativeSound = nullptr;
    // Hands out addresses of members, which have their defaults by now, so a property that is not
    // set later keeps its default.
    RegisterProperties();

    // The masks mirror each other: moving names help and attacking, and both of those name moving.
    // Help and attacking do not name each other, and idle and dying name no state.
    m_StateMachine = new ZFStateMachine(this, ZUS_IDLE);
    m_StateMachine->AddStateDescription(ZUS_IDLE, 0, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_MOVING, ZUS_HELP | ZUS_ATTACKING, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_ATTACKING, ZUS_MOVING, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_DYING, 0, ZFSMP_AUTOMATIC);
    m_StateMachine->AddStateDescription(ZUS_HELP, ZUS_MOVING, ZFSMP_AUTOMATIC);
}

ZMovableEntity::~ZMovableEntity()
{
    ReleaseObject(m_BigExplosion);
    ReleaseObject(m_SmallExplosion);
    ReleaseObject(m_SelectionTexture);
    ReleaseObject(m_ScorchTexture);
    ReleaseObject(m_BlastTexture);
    ReleaseObject(TransportEffect);
    ReleaseObject(OperateEffect);
    ReleaseObject(MovingEffect);
    ReleaseObject(TrackTexture);
    ReleaseObject(StartMoveSound);
    ReleaseObject(MovingSound);
    ReleaseObject(IdleSound);
    ReleaseObject(GUITexture);
    {
        // The path may only change under this mutex; the braces free it before the rest of the
        // teardown, which does not need it.
        std::lock_guard<std::mutex> lock(m_PathMutex);
        delete m_Path;
        m_Path = nullptr;
    }
    delete m_PatrolPath;
    m_PatrolPath = nullptr;
    // The selection ring of a unit that is selected when it goes.
    delete m_SelectionDecal;
    m_SelectionDecal = nullptr;
    // A shared slot never keeps one of this unit's sounds past the unit.
    ZSound** const slots[] = {&SelectionSound, &MoveSound, &AttackSound, &GuardSound, &NegativeSound, &DyingSound};
    // This pass must come before the one that releases the voices: a slot still holding a released
    // sound would leave a dangling pointer for the next unit that looks at it. Slots holding
    // another unit's sound are left alone.
    for (const ZObjectArray& voices : m_Voices) {
        for (ZObject* sound : voices) {
            for (ZSound** slot : slots) {
                if (sound && static_cast<ZObject*>(*slot) == sound)
                    *slot = nullptr;
            }
        }
    }
    for (ZObjectArray& voices : m_Voices) {
        // The array is swapped out first, so it is already empty while its sounds are being
        // released.
        ZObjectArray sounds;
        sounds.swap(voices);
        for (ZObject* sound : sounds) {
            if (sound)
                sound->Release();
        }
    }
}

void ZMovableEntity::RegisterProperties()
{
    // The strings are the outside names of the values. A member can be renamed freely, but a
    // changed string no longer matches data that uses the old name.
    RegisterProperty("MaxSpeed", &MaxSpeed);
    RegisterProperty("TurnRadius", &TurnRadius);
    RegisterProperty("Acceleration", &Acceleration);
    RegisterProperty("DeAcceleration", &DeAcceleration);
    RegisterProperty("StartMoveSound", ZCLSID_SOUND, &StartMoveSound);
    RegisterProperty("MovingSound", ZCLSID_SOUND, &MovingSound);
    RegisterProperty("IdleSound", ZCLSID_SOUND, &IdleSound);
    RegisterProperty("TrackTexture", ZCLSID_TEXTURE, &TrackTexture);
    RegisterProperty("GUITexture", ZCLSID_TEXTURE, &GUITexture);
    RegisterProperty("Capacity", &Capacity);
    RegisterProperty("AvailableCommands", &AvailableCommands);
    RegisterProperty("SpecialOption", &SpecialOption);
    RegisterProperty("Ambulance", &Ambulance);
    RegisterProperty("MovingEffect", ZCLSID_PARTICLE_SYSTEM, &MovingEffect);
    RegisterProperty("TransportEffect", ZCLSID_PARTICLE_SYSTEM, &TransportEffect);
    RegisterProperty("OperateEffect", ZCLSID_PARTICLE_SYSTEM, &OperateEffect);
    // The order is the numbering of the voice kinds: name i fills m_Voices[i], so "VoiceAttack"
    // ends up in GetVoices(2). A new kind needs its name at the matching place and a larger
    // VoiceKinds.
    static const char* const voiceNames[VoiceKinds] = {"VoiceSelection", "VoiceMove",      "VoiceAttack", "VoiceGuard",
                                                       "VoiceNegative",  "VoiceUnderFire", "VoiceDying"};
    for (int i = 0; i < VoiceKinds; ++i)
        RegisterProperty(voiceNames[i], ZTCLSID_COLLECTION | ZCLSID_SOUND, &m_Voices[i]);
}

bool ZMovableEntity::IsDisabled()
{
    return m_MoveDisabled && m_FireDisabled;
}

bool ZMovableEntity::ProcessCommand(ZUNITCOMMANDS command)
{
    // The forced form sets the passengers down at once, without the distance test to the deploy
    // point.
    if (command == ZUC_DEPLOY)
        Deploy(true);
    return true;
}

void ZMovableEntity::AddWeapon(ZWeaponEntity* weapon)
{
    // A weapon listed twice would be counted twice by GetWeaponsCount and visited twice by each
    // loop over the list; null is dropped because those loops call their entries unchecked.
    if (weapon && std::find(m_Weapons.begin(), m_Weapons.end(), weapon) == m_Weapons.end())
        m_Weapons.push_back(weapon);
}

bool ZMovableEntity::IsRocketLaunched()
{
    return std::any_of(m_Weapons.begin(), m_Weapons.end(),
                       [](ZWeaponEntity* weapon) { return weapon->IsRocketLaunched(); });
}

uint32_t ZMovableEntity::GetCommands()
{
    // With AvailableCommands 4100 an empty unit answers 4, and 4100 once someone is aboard.
    // SupportCommand reads the unmasked value, so it still reports deploy for an empty unit.
    return m_Passengers.empty() ? (AvailableCommands & ~static_cast<uint32_t>(ZUC_DEPLOY)) : AvailableCommands;
}

bool ZMovableEntity::FindToHelp(const float&)
{
    // The base unit finds nobody to help; a class that can help overrides this.
    return false;
}

void ZMovableEntity::AddPatrolRoute(float startTime, bool loop, ZPath& route)
{
    // Later routes go into the same path object, while the start time and the loop flag are
    // replaced by those of the newest route.
    if (!m_PatrolPath)
        m_PatrolPath = new ZPath(static_cast<int>(PatrolPathCapacity));
    m_PatrolPath->Merge(route, 0);
    m_PatrolStartTime = startTime;
    m_PatrolLoops = loop;
    m_PatrolPath->SetUnit(this);
}

void ZMovableEntity::SetFireMode(unsigned long mode)
{
    // The mode is stored before the fire is held, so whatever HoldFire reaches already sees the
    // new mode.
    m_FireMode = static_cast<uint32_t>(mode);
    if (mode == ZFM_HOLDFIRE)
        HoldFire();
}

void ZMovableEntity::HoldFire()
{
    // Targets are cleared even when no attack state is active, since a weapon can hold one on its
    // own. The state is then killed only if it is running.
    for (ZWeaponEntity* weapon : m_Weapons)
        weapon->SetTarget(nullptr, false);
    if (m_StateMachine && m_StateMachine->IsStateActive(ZUS_ATTACKING))
        m_StateMachine->KillState(ZUS_ATTACKING, ZFSMP_ORDER);
}

ZWeaponEntity* ZMovableEntity::GetWeapon(long i) const
{
    // The negative test has to come before the cast, which would turn -1 into a huge index.
    if (i < 0 || i >= GetWeaponsCount())
        return nullptr;
    return m_Weapons[static_cast<size_t>(i)];
}

ZMovableEntity* ZMovableEntity::GetPassenger(long i) const
{
    if (i < 0 || i >= GetPassengersCount())
        return nullptr;
    return m_Passengers[static_cast<size_t>(i)];
}

float ZMovableEntity::GetDamage() const
{
    // Takes the strongest weapon, not the sum: weapons of 50 and 120 give 120.
    float damage = 0.0f;
    for (ZWeaponEntity* weapon : m_Weapons)
        damage = std::max(damage, weapon->GetDamage());
    return damage;
}

ZVector2 ZMovableEntity::GetMinMaxWeaponRange() const
{
    // The start values are the wrong way round on purpose, so that the first weapon replaces both.
    // Ranges (5, 40) and (10, 100) give (5, 100). A unit without weapons keeps (10000, 0), an
    // interval that contains no distance.
    ZVector2 range(10000.0f, 0.0f);
    for (ZWeaponEntity* weapon : m_Weapons) {
        range.x = std::min(range.x, weapon->GetRange().x);
        range.y = std::max(range.y, weapon->GetRange().y);
    }
    return range;
}
