#pragma once
// ZUnitServices: what a unit needs from the world around it while it moves and takes orders, in three
// groups by what the units do with them: the questions they ask (the obstacle maps and ground heights of
// the level, the playable rectangle, the line of sight, the players and objects), the orders and reports
// they post (path requests, unit messages, hit reports), and what they tell the scene and the game (the
// selection, battle mode, the effects and decals they leave behind). The game clock and the track-print
// switch are plain values the game hands in each frame.
//
// Units reach these services only through the installed instance (Get), so the unit rules run in tests on
// small maps without a scene, a render device or a path thread. Without an installed instance the default
// ones are used: the scene's own services, which the facade sets when the library loads. Main thread only.
#include "ZExport.h"
#include "core/ZVector3.h"

#include <cstdint>

class ZDecal;
class ZDynamicMap;
class ZEntity;
class ZMovableEntity;
class ZObject;
class ZPlayer;
class ZTerrainPoint;
class ZMessage;
struct _ZEUnitCommandData;

class ZAVEX_API ZUnitServices
{
public:
    /* 0 */ virtual ~ZUnitServices() = default;

    // ---- Questions ----
    // The level's ground or air obstacle map; null without a level. Borrowed.
    /* 1 */ virtual ZDynamicMap* GetDynamicMap(bool air) = 0;
    // Terrain height at a world point (0 without a level).
    /* 2 */ virtual float GetGroundHeight(float x, float z) = 0;
    // The playable rectangle (the camera range).
    /* 3 */ virtual void GetRange(float& xMin, float& xMax, float& zMin, float& zMax) = 0;
    // Whether the line of sight from one point to another is free; blocker (may be null) receives the
    // first entity in the way, or null when only the terrain blocks or nothing does.
    /* 4 */ virtual bool IsLineFree(const ZVector3& from, const ZVector3& to, ZEntity** blocker) = 0;
    // The players of the level, in order (index below GetPlayerCount). Borrowed.
    /* 5 */ virtual long GetPlayerCount() = 0;
    /* 6 */ virtual ZPlayer* GetPlayerAt(long index) = 0;
    // Unique ids of the neutral and the local (human) player; 0 when there is none.
    /* 7 */ virtual uint32_t GetNeutralPlayer() = 0;
    /* 8 */ virtual uint32_t GetLocalPlayer() = 0;
    // The scene object with that object id, or null. Borrowed: valid until the scene drops it.
    /* 9 */ virtual ZObject* FindObject(uint32_t objectId) = 0;

    // ---- Orders and reports ----
    // Queues a path request of the unit; true when queued.
    /* 10 */ virtual bool RequestPath(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit) = 0;
    // Posts a unit message (kinds 12 to 31) with no delay in band 0; data may be null.
    /* 11 */ virtual void PostUnitMessage(ZObject* sender, ZObject* receiver, const ZMessage& message,
                                          const _ZEUnitCommandData* data) = 0;
    // Reports an impact to the game server (a hit report, kind 28): the sender is the unit that fired
    // (or the mine), the weapon is named by its object id; delivered after delay seconds.
    /* 12 */ virtual void PostHitReport(ZObject* sender, uint32_t weaponId, const _ZEUnitCommandData& record,
                                        float delay) = 0;

    // ---- What units tell the scene and the game ----
    // A side other than the local player has fired: battle mode starts or goes on.
    /* 13 */ virtual void StartBattleMode() = 0;
    // Takes the unit out of the selection; null empties the selection.
    /* 14 */ virtual void Deselect(ZObject* unit) = 0;
    // Selects the unit again as the scene does (its passengers follow it; voice: one of its selection
    // voices). Deselect(null) empties the whole selection first.
    /* 15 */ virtual void Select(ZObject* unit, bool voice) = 0;
    // Reports that the display of the selection must be renewed (a selected soldier changed weapons or set
    // off its radio bomb).
    /* 16 */ virtual void SelectionChange() = 0;
    // Effects and decals (no-ops without a render device).
    /* 17 */ virtual void FireEffect(ZObject* particleSystem, const ZVector3& at) = 0;
    // A tracer streak from the muzzle to the impact, flying flightTime seconds; colour is 0x00BBGGRR.
    /* 18 */ virtual void AddTracer(const ZVector3& muzzle, const ZVector3& impact, float flightTime,
                                    unsigned long colour) = 0;
    // A centred decal that stays (lifeMs 0) or grows out in lifeMs.
    /* 19 */ virtual void AddDecal(float x, float z, float radius, ZObject* texture, unsigned long lifeMs,
                                   bool last) = 0;
    // A track print from (x1, z1) to (x2, z2).
    /* 20 */ virtual void AddTrackPrint(float x1, float z1, float x2, float z2, float width, ZObject* texture) = 0;
    // A free selection ring owned by the caller (delete), or null.
    /* 21 */ virtual ZDecal* CreateSelectionDecal(float x, float z, float radius, ZObject* texture) = 0;
    // A free centred ground marker (a mine's) owned by the caller (delete), or null.
    /* 22 */ virtual ZDecal* CreateMarkerDecal(float x, float z, float radius, ZObject* texture) = 0;

    // The player whose unique id is given (the first of GetPlayerAt with that id), or null; null for 0.
    // Borrowed.
    ZPlayer* FindPlayer(uint32_t uniqueId);
    // Seconds of game time since the mission started, as the game last set them.
    float GetGameTime() const { return m_GameTime; }
    void SetGameTime(float seconds) { m_GameTime = seconds; }
    // Whether units lay track prints, as the game last set it.
    bool IsTrackRender() const { return m_TrackRender; }
    void SetTrackRender(bool on) { m_TrackRender = on; }

    // The installed services (the scene's own when none is installed). Borrowed.
    static ZUnitServices& Get();
    // Installs services (null: back to the scene's own); the caller keeps ownership.
    static void Install(ZUnitServices* services);
    // Sets the services used while none is installed (the scene's own); the caller keeps ownership.
    static void SetDefault(ZUnitServices* services);

private:
    float m_GameTime = 0.0f;
    bool m_TrackRender = false;
};
