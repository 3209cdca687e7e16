#pragma once
// ZSceneUnitServices: the unit services of a running engine: the scene manager's map, players and
// selection, the path manager, the message server, the camera range and the decal and effect managers.
// The game clock and the track-print switch belong to the game program: it hands them in (SetGameTime,
// SetTrackRender) each frame. Main thread only.
#include "ZExport.h"
#include "units/ZUnitServices.h"

class ZAVEX_API ZSceneUnitServices : public ZUnitServices
{
public:
    ZDynamicMap* GetDynamicMap(bool air) override;
    float GetGroundHeight(float x, float z) override;
    void GetRange(float& xMin, float& xMax, float& zMin, float& zMax) override;
    bool RequestPath(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit) override;
    void PostUnitMessage(ZObject* sender, ZObject* receiver, const ZMessage& message,
                         const _ZEUnitCommandData* data) override;
    long GetPlayerCount() override;
    ZPlayer* GetPlayerAt(long index) override;
    ZObject* FindObject(uint32_t objectId) override;
    void PostHitReport(ZObject* sender, uint32_t weaponId, const _ZEUnitCommandData& record, float delay) override;
    void StartBattleMode() override;
    bool IsLineFree(const ZVector3& from, const ZVector3& to, ZEntity** blocker) override;
    void AddTracer(const ZVector3& muzzle, const ZVector3& impact, float flightTime, unsigned long colour) override;
    uint32_t GetNeutralPlayer() override;
    uint32_t GetLocalPlayer() override;
    void Deselect(ZObject* unit) override;
    void FireEffect(ZObject* particleSystem, const ZVector3& at) override;
    void AddDecal(float x, float z, float radius, ZObject* texture, unsigned long lifeMs, bool last) override;
    void AddTrackPrint(float x1, float z1, float x2, float z2, float width, ZObject* texture) override;
    ZDecal* CreateSelectionDecal(float x, float z, float radius, ZObject* texture) override;
    ZDecal* CreateMarkerDecal(float x, float z, float radius, ZObject* texture) override;
    void Select(ZObject* unit, bool voice) override;
    void SelectionChange() override;

    // What starting battle mode does; the game program installs its handler (none: nothing happens).
    void SetBattleModeHandler(void (*handler)()) { m_BattleModeHandler = handler; }

    // The engine's instance, used when no other services are installed.
    static ZSceneUnitServices& GetDefault();

private:
    void (*m_BattleModeHandler)() = nullptr;
};
