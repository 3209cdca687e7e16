#pragma once
// ZMovableEntity: the base of every unit (infantry, cars, tanks, aircraft). It adds to the entity the
// movement properties, sounds and spoken acknowledgements, weapons and passengers, the command mask, fire
// and moving modes, the state machine and the path it follows. Slots 44 to 56 follow the 44 of ZEntity.
//
// Threads: the path thread finds paths, but the path manager hands them to the unit on the main thread at a
// fixed point of the frame (AttachPath, PathNotFound), so the state machine, the flags and the path change on
// one thread only. The path mutex still guards every change of the path or of the position along it, so a
// hand-over from another thread could never meet a step half done.
//
// The unit reaches the world (obstacle maps, heights, paths, orders to other units, players, effects) only
// through ZUnitServices, so its rules run on small maps in tests. Weapons fire through the attack state's
// hooks (FindEnemy, AttackEnemy), which the base unit leaves to the weapon rules.
#include "ZExport.h"
#include "core/ZObjectArray.h"
#include "core/ZVector2.h"
#include "core/ZVector3.h"
#include "units/ZEUnitCommandData.h"
#include "units/ZEntity.h"

#include <atomic>
#include <mutex>
#include <cstdint>
#include <vector>

class ZDecal;
class ZObjectProperty;
class ZPath;
class ZSound;
class ZWeaponEntity;

class ZAVEX_API ZMovableEntity : public ZEntity
{
public:
    using ZNode::Move;
    static constexpr int VoiceKinds = 7;
    static constexpr int MaxObstacles = 16;
    // How long a unit with its waiting bit set stands before it goes on (at a stop of its path, or after asking
    // a friend to make way).
    static constexpr float WaitSeconds = 2.0f;

    // The blockers the obstacle test found last (shared by all units, main thread only).
    static ZEntity* Obstacles[MaxObstacles];
    // The shared voice slots, one per voice kind (under fire shares AttackSound): while a slot's sound
    // plays no unit starts another voice of that kind. Borrowed pointers to the units' own sounds: a unit
    // empties every slot that holds one of its sounds when it is destroyed.
    static ZSound* SelectionSound;
    static ZSound* MoveSound;
    static ZSound* AttackSound;
    static ZSound* GuardSound;
    static ZSound* NegativeSound;
    static ZSound* DyingSound;

    // The defaults of the unit, its properties and its state machine (idle by default).
    ZMovableEntity();
    // Units are not copied: the path, the patrol route and the references they hold are the unit's own.
    ZMovableEntity(const ZMovableEntity&) = delete;
    ZMovableEntity& operator=(const ZMovableEntity&) = delete;
    using ZEntity::operator=;

    /* 0 */ ~ZMovableEntity() override;
    // "Capacity" also sets the free places; "Expirience" is drawn anew from the level index.
    /* 1 */ void PropertyChanged(ZObjectProperty* property) override;
    // Runs the state machine, then the entity's own update.
    /* 3 */ uint32_t Update(float dt, ZMatrix4* parent) override;
    // The entity, and the selection ring while selected.
    /* 5 */ long Render(ZRenderDevice* device, ZMatrix4* parent) override;
    // The unit messages, kind by kind (moves, attack, guard, stop, death, hits, reports).
    /* 7 */ bool HandleMessage(ZMessagePacket* packet) override;
    // Writes the unit as map-script lines (ZMovableEntitySave.cpp): an add line from its description (at the
    // origin, side "America", identity orientation, whatever the unit's own), a property line for every
    // property whose value differs from the description's ("Object name" and "Origin" left out, properties
    // the description lacks never written), and per weapon a select line and its differing properties.
    // Texts are written as Lua string contents (quote and backslash escaped). True.
    /* 35 */ bool SaveEntity(ZFile* file) override;
    // The per-state update: the common part, then idle, moving, attacking, dying or helping.
    /* 36 */ bool Update(float dt, ZFSMState& state) override;
    // True only when both moving and firing are disabled.
    /* 39 */ bool IsDisabled() override;
    // Takes over a found path (called on the path thread, and on the main thread by the unit itself).
    /* 44 */ virtual void AttachPath(ZPath* path);
    // Whether the obstacles found by the last test may be ignored.
    /* 45 */ virtual bool IgnoreObstacle(int staticTiles, int blockingTiles, int count);
    // Acts on a command that needs no target; true for every command.
    /* 46 */ virtual bool ProcessCommand(ZUNITCOMMANDS command);
    // Appends the weapon unless it is already listed.
    /* 47 */ virtual void AddWeapon(ZWeaponEntity* weapon);
    // True as soon as one weapon has a rocket in flight.
    /* 48 */ virtual bool IsRocketLaunched();
    // "AvailableCommands" without deploy (4096) while the unit carries no passengers.
    /* 49 */ virtual uint32_t GetCommands();

protected:
    /* 50 */ virtual void Move(float dt);
    /* 51 */ virtual void CorrectPosition(const float& dt, ZVector3& next, ZVector3& direction, ZVector3& facing,
                                          float dot);
    /* 52 */ virtual void CorrectOrientation(const float& dt, ZVector3 wanted);
    /* 53 */ virtual void Obstacle(const ZVector3& next, const ZVector3& direction, ZEntity* blocker);
    /* 54 */ virtual void FindEnemy(const float& dt);
    /* 55 */ virtual bool FindToHelp(const float& dt);
    /* 56 */ virtual bool AttackEnemy(ZMovableEntity* enemy, bool& reach, bool ordered);

    // Queues a path request from the tile of `from` to the tile of `to` (x and z truncated) for this
    // unit; with setEnd the destination becomes the end point. True when the request was queued.
    bool FindPath(const ZVector3& from, const ZVector3& to, bool setEnd);

    // One step of the per-state update for the idle and guard behaviour.
    void StartPatrol();
    void Guard();
    // Whether the unit must give way to a unit whose course crosses its own.
    bool CrossingPath();
    // Finishing part of Move while the busy flag is held.
    void MoveStep(float dt);
    // The obstacle test at a planned position; true when the unit may go there. blocker (may be null)
    // receives the widest blocker and allMoving whether every blocker is on the move.
    bool TestGround(ZVector3& next, ZVector3& direction, ZEntity** blocker, bool* allMoving);
    // Stamps the unit into / takes it out of its obstacle map.
    void PushOnMap();
    void PopFromMap();
    bool IsAircraft() const { return m_EntityID == ENTID_AIR; }
    // Releases the path while the busy flag is held.
    void ReleasePathLocked();
    // Posts a move order (kind 12) to itself with its own id as parameter.
    void OrderMove(const ZVector3& to, _ZFSMPRIORITY priority);

    // A unit message as its handlers read it: the packet, its kind, its priority (the second parameter) and
    // the order record it carries (HasRecord false when it carries none).
    struct UnitMessage
    {
        explicit UnitMessage(ZMessagePacket* packet);
        ZMessagePacket* Packet;
        uint32_t Kind;
        _ZFSMPRIORITY Priority;
        _ZEUnitCommandData Record;
        bool HasRecord;
    };
    // A row of a unit class's table of message handlers: the kind and the member that handles it.
    template <class Unit, class Answer> struct MessageHandler
    {
        uint32_t Kind;
        Answer (Unit::*Handle)(UnitMessage&);
    };

public:
    // The path manager's report that a queued request of the unit cannot be served.
    void PathNotFound();
    // Asks for a path from p to the current destination; when it arrives the unit first goes straight to p.
    bool InsertPoint(const ZVector3& p);
    // A side step: side 0 back (with jitter), below 0 or above 0 to either side; ahead keeps the direction.
    bool InsertPoint(const float& side, bool ahead, float distance);
    // Releases the path (takes the busy flag).
    void ReleasePath();
    // Remembers the unit's position as the start of the stretch to the next point.
    void SetStartPoint();
    // Holds fire, stops guarding and searching, drops waiting states and falls idle with priority 2.
    void Stop();
    // Reports an enemy to the units of its side within viewing range (kind 30 or 31).
    void CallUnit(ZEntity* enemy, bool underAttack);
    // A move of its own to a random point nearby, unless it is moving.
    void RandomMove();
    // A random ground point in the square of that side around the unit, inside the playable rectangle.
    ZVector3 GetRandomPoint(float size);
    // Sets its passengers down (at once when forced, else once within 3 of the deploy point).
    bool Deploy(bool force);
    // Boards a passenger (the transport effect starts).
    void ShipMe(ZMovableEntity* passenger);
    // Lets a passenger out; a transport whose last passenger leaves stops its effect, and one taken from
    // the neutral player goes back to it.
    void UnShipMe(ZMovableEntity* passenger);
    // The unit changes sides to the player with that unique id (nothing happens when there is none): it
    // leaves the old player's list and the obstacle map, takes the next object id of the new player that
    // no other object carries, joins the new player and the map again, moves loosely and fires at will,
    // forgets its patrol and holds fire. The old player is remembered as its former owner.
    void Captured(uint32_t playerId);
    // The unique id of the player that owned the unit before its last capture; 0 when never captured.
    uint32_t GetFormerOwner() const { return m_FormerOwner; }
    // Renews the selection ring (none while not selected).
    void CreateDecal();
    // Speaks an acknowledgement of that kind (0 to 6): one of the unit's sounds of the kind, chosen at
    // random but never the one it played last, at the unit's position, unless the kind's shared slot
    // still plays another unit's voice. Under fire is spoken once per unit.
    void PlayVoice(_ZVOICES kind);

    // Movement state, for the game and for tests.
    bool IsArrived() const { return m_Arrived; }
    bool IsStopping() const { return m_Stopping; }
    bool IsSearchingPath() const { return (m_Info.GetWord() & ZTILE_SEARCHING) != 0; }
    bool IsMovingFlag() const { return (m_Info.GetWord() & ZTILE_MOVING) != 0; }
    bool IsWaiting() const { return (m_Info.GetWord() & ZTILE_WAITING) != 0; }
    bool IsGuarding() const { return m_Guarding; }
    int32_t GetPathRetries() const { return m_PathRetries; }
    uint32_t GetPathPosition() const { return m_PathPosition; }
    int32_t GetSearchCountdown() const { return m_SearchCountdown; }
    int GetLastVoice() const { return m_LastVoiceKind; }
    void SetSearchingPath() { m_Info.EnableBits(ZTILE_SEARCHING); }
    void SetMoveDisabled(bool disabled) { m_MoveDisabled = disabled; }
    void SetFireDisabled(bool disabled) { m_FireDisabled = disabled; }
    // Merges the route's points into the unit's patrol path (made on first use) and keeps start time and
    // loop; the caller keeps its route.
    void AddPatrolRoute(float startTime, bool loop, ZPath& route);

    // True when every bit of the command is in "AvailableCommands".
    bool SupportCommand(ZUNITCOMMANDS command) const { return (AvailableCommands & command) == command; }
    // Fire modes 1 hold, 2 return fire, 4 fire at will; 1 also makes the unit hold its fire at once.
    void SetFireMode(unsigned long mode);
    unsigned long GetFireMode() const { return m_FireMode; }
    // Moving modes 8 strict, 16 loose.
    void SetMovingMode(unsigned long mode) { m_MovingMode = static_cast<uint32_t>(mode); }
    unsigned long GetMovingMode() const { return m_MovingMode; }
    // Every weapon drops its target; a running attack is killed with order priority 2.
    void HoldFire();

    long GetWeaponsCount() const { return static_cast<long>(m_Weapons.size()); }
    ZWeaponEntity* GetWeapon(long i) const; // borrowed; null outside the list
    long GetPassengersCount() const { return static_cast<long>(m_Passengers.size()); }
    ZMovableEntity* GetPassenger(long i) const; // borrowed; null outside the list
    // The largest "Damage" of the weapons; 0 without weapons.
    float GetDamage() const;
    // x the smallest minimum range (10000 without weapons), y the largest maximum range (0 without).
    ZVector2 GetMinMaxWeaponRange() const;

    float& GetViewingRange() { return ViewingRange; }
    float& GetMaxSpeed() { return MaxSpeed; }
    float GetSpeed() const { return m_Speed; }
    unsigned long GetCapacity() const { return Capacity; }
    unsigned long GetFreePlaces() const { return m_FreePlaces; }
    bool IsMoveDisabled() const { return m_MoveDisabled; }
    bool IsFireDisabled() const { return m_FireDisabled; }
    bool InVehicle() const { return m_InVehicle; }
    bool IsSlowing() const { return m_Slowing; }
    const ZVector3& GetEndPoint() const { return m_EndPoint; }
    const ZVector3& GetLastHitPoint() const { return m_LastHitPoint; }
    ZObject* GetGUITexture() const { return GUITexture; } // borrowed
    void SetTargetLocked(bool locked) { m_TargetLocked = locked; }
    // The sounds of one voice kind (0 to 6), one reference held per entry.
    ZObjectArray& GetVoices(int kind) { return m_Voices[kind]; }
    ZPath* GetPath() const { return m_Path; }             // borrowed
    ZPath* GetPatrolPath() const { return m_PatrolPath; } // borrowed
    float GetPatrolStartTime() const { return m_PatrolStartTime; }
    bool IsPatrolLooping() const { return m_PatrolLoops; }

protected:
    ZObjectArray m_Voices[VoiceKinds];
    ZObject* StartMoveSound; // sounds (class id 24), one reference each
    ZObject* MovingSound;
    ZObject* IdleSound;
    uint8_t m_LastVoice[VoiceKinds];
    ZSound** m_VoiceSlot;
    std::mutex m_PathMutex; // held while the path or the position along it changes
    bool m_MoveDisabled;
    bool m_FireDisabled;
    bool m_UnderFireVoice;
    uint8_t m_LastLeg;
    uint32_t Capacity;
    uint32_t m_FreePlaces;
    int32_t m_SearchCountdown;
    float m_TurnRate;
    float m_IdleTimer;
    bool m_InVehicle;
    bool m_PointReached;
    bool m_TargetLocked;
    bool m_ObstacleSeen;
    bool m_Arrived;
    bool m_StartPointSet;
    bool m_Chasing;
    bool m_Stopping;
    bool m_Slowing;
    bool m_RestartFromPosition;
    bool m_HasFinalDirection;
    bool SpecialOption;
    bool Ambulance;
    uint32_t m_MovingMode;
    uint32_t m_FireMode;
    uint32_t AvailableCommands;
    float m_Speed;
    uint32_t m_PathPosition;
    uint32_t m_PathTail;
    float MaxSpeed;
    float TurnRadius;
    float Acceleration;
    float DeAcceleration;
    float m_BrakingDistance;
    float m_HelpTimer;
    float m_LastHelpTime;
    float m_UnitClock;
    ZMovableEntity* m_HelpTarget;
    ZVector3 m_DeployPoint;
    ZVector3 m_EndPoint;
    ZVector3 m_LastHitPoint;
    ZVector3 m_StartPoint;
    ZVector3 m_FinalDirection;
    ZDecal* m_SelectionDecal;
    ZPath* m_Path;       // owned
    ZPath* m_PatrolPath; // owned
    int32_t m_PathPriority;
    std::vector<ZWeaponEntity*> m_Weapons;     // not owned: the weapons are child nodes
    std::vector<ZMovableEntity*> m_Passengers; // not owned
    ZObject* MovingEffect;                     // particle systems (class id 20), one reference each
    ZObject* m_BigExplosion;
    ZObject* m_SmallExplosion;
    ZObject* TransportEffect;
    ZObject* OperateEffect;
    ZObject* TrackTexture; // textures (class id 19), one reference each
    ZObject* GUITexture;
    int32_t m_StaticObstacleLimit;
    int32_t m_BlockingObstacleLimit;
    _ZEUnitCommandData m_GuardAnchor;
    _ZEUnitCommandData m_GuardOrder;
    bool m_Guarding;
    ZObject* m_SelectionTexture;
    ZObject* m_ScorchTexture;
    ZObject* m_BlastTexture;
    float m_GroundHeight;
    bool m_PatrolLoops;
    float m_PatrolStartTime;
    float m_WaitTimer;
    ZVector3 m_LastTrackPosition;
    ZVector3 m_LastTrackDirection;
    int32_t m_PathRetries;
    float m_LastDistance;
    uint32_t m_FormerOwner; // unique id of a player, 0 for none
    int m_LastVoiceKind = -1;

private:
    void RegisterProperties();

    // The per-state update (Update above) by state: the part run in every state first, then the state's own.
    void StepEveryState(float dt);
    bool StepIdle(ZFSMState& state);
    bool StepMoving(float dt, ZFSMState& state);
    bool StepAttacking(ZFSMState& state);
    bool StepDying(float dt, ZFSMState& state);
    bool StepHelp(ZFSMState& state, float dt);
    // The running help: walks up to the patient, then heals it once per second after three seconds.
    void TreatPatient(float dt, ZFSMState& state);

    // The unit messages (HandleMessage above) by kind; each returns the message's result.
    bool OnMove(UnitMessage& message);
    bool OnAttack(UnitMessage& message); // attack and strike
    bool OnGuard(UnitMessage& message);
    // Stop (the unit stops), no action (nothing) and a destroyed target (the unit holds fire).
    bool OnPlainMessage(UnitMessage& message);
    bool OnDestroyed(UnitMessage& message);
    bool OnHit(UnitMessage& message); // a hit and an area hit
    bool OnHitAfterDeath(UnitMessage& message);
    bool OnEnemyReported(UnitMessage& message); // an enemy reported or attacking a friend

    // The step along the path (MoveStep) by part. A leg is the stretch the step heads along: the index of
    // its end point, that point, the distance to it, and the distance the unit goes in this step.
    struct PathLeg
    {
        uint32_t NextIndex;
        ZVector3 Target;
        float Distance;
        float Step;
    };
    void FinishStop(float dt);
    bool WaitOnTheSpot(float dt);
    void ChangeSpeed(float dt, float remaining, uint32_t nextIndex, bool reversing);
    bool PassPoints(PathLeg& leg, const ZVector3& position, uint32_t count);
    bool FollowGround(ZVector3& next, ZVector3& direction);
    void LayTrackPrint(const ZVector3& position, const ZVector3& next, const ZVector3& facing,
                       const ZVector3& direction);
};
