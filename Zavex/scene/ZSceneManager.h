#pragma once
// ZSceneManager: the one scene of the running game, a lazy singleton. It files every object of the current
// level by class id, finds objects by id or by class and name, runs the per-frame update of everything that
// lives in the level and draws the scene's nodes for each pass of the frame. It holds the culling grid and
// the visible-node list of the last cull. Main thread only.
//
// Filing (AddObject):
//   16 triggers; 20 particle systems (grid + updatable entities); 22 entities: a unit of a player (flag 1)
//   goes to the player whose unique id is in bits 9-11 of its object id, scenery of kind 0 to the plain
//   entities, any other kind to the updatable entities (flag 0x40), both into the grid; 23 the terrain map;
//   29 GUI sheets; 31 players. Other class ids are filed nowhere.
//
// Ownership: AddObject takes one reference on every object it is given (also on one it files nowhere, and
// on a unit whose player is not in the scene); the lists, the map slot and the players hold them. Clear
// releases the lists and deletes the map; GUI sheets survive Clear. The grid, the visible-node list, the
// selection and the groups hold borrowed pointers. GetObjectA hands the caller one reference to release.
//
// The one-entry lookup cache remembers where the last object found by id sits (which list, which place)
// and hands it out only while that place still holds that very object with that id, so an object that left
// the scene by any road (a unit removed by its player, a mine cleared) is never returned.
//
// The scene stands above the units and the map and calls them directly: players, units and land mines, the
// terrain map, its obstacle map, path delivery and the map script's last entity. It reaches the GUI above it
// only through ISceneGUI, which the facade installs at start-up. It publishes its terrain map to the folders
// below (ZSetSceneMap). The obstacle maps read it through ZSceneObstacleSource when they are filled at level
// load.
#include "ZExport.h"
#include "core/ZMatrix4.h"
#include "core/ZSingleton.h"
#include "core/ZTCLSID.h"
#include "render/ZMISSIONGOAL.h"
#include "render/ZRain.h"
#include "render/ZRangeDecal.h"
#include "render/ZTracerManager.h"

#include <array>
#include <cstdint>
#include <vector>

class ZCamera;
class ZEntity;
class ZMap;
class ZMovableEntity;
class ZNode;
class ZObject;
class ZPlayer;
class ZRect;
class ZSound;
class ZSpatialGrid;
class ZViewFrustum;
class ZVector3;
enum ENTID : int32_t;

class ZAVEX_API ZSceneManager : public ZSingleton<ZSceneManager>
{
public:
    static constexpr int MaxVisibleNodes = 5000;
    static constexpr int GridCellsPerSide = 64;
    static constexpr float GridExtent = 512.0f;
    static constexpr int GroupCount = 10;

    // Object flags the scene reads and writes.
    static constexpr uint32_t FlagPlayerUnit = 1;
    static constexpr uint32_t FlagSelected = 2;
    static constexpr uint32_t FlagUpdatable = 0x40;
    static constexpr uint32_t FlagInSight = 0x200;

    // An empty scene: a 64 x 64 grid over 0..512, no map, active player id 1, neutral player id 0, a
    // selection change pending.
    ZSceneManager();
    // A copy would share the grid, the visible-node list and the references of the lists.
    ZSceneManager(const ZSceneManager&) = delete;
    ZSceneManager& operator=(const ZSceneManager&) = delete;
    // Clear, then releases every GUI sheet.
    ~ZSceneManager();

    // ---- Registry ---------------------------------------------------------------------------------------
    // Files object by its class id (see the banner) with one reference of its own; null, or an object whose
    // id is already in the scene, changes nothing. Always 0.
    long AddObject(ZObject* object);
    // The object with that id, with one reference for the caller; null when none. Searched by the class in
    // the id: players (31); each player's units, updatable and plain entities, land mines, special-option
    // entities (22); the map (23); GUI sheets (29); triggers (16).
    ZObject* GetObjectA(uint32_t id);
    // The first object of the class with that name, with one reference for the caller; null when none.
    // Entities are searched in the players' units first (their names exactly), then the updatable and the
    // plain entities (without regard to case).
    ZObject* GetObjectA(ZTCLSID classId, const char* name);
    ZObject* GetObject(uint32_t id) { return GetObjectA(id); }
    ZObject* GetObject(ZTCLSID classId, const char* name) { return GetObjectA(classId, name); }
    // Empties the scene for a new level (GUI sheets stay).
    void Clear();
    // An entity (class id 22) that is killed with remove set leaves the grid and the visible list.
    void ObjectKilled(ZObject* object, bool remove);

    // ---- Frame ------------------------------------------------------------------------------------------
    // The per-frame update: status timer, selection-change report, then while the facade is playing the
    // mission updates (music, game rules, sun, land mines, players, updatable and special-option entities,
    // camera, map), then the GUI sheets. Always 0.
    unsigned long Update(float dt);
    // Update(dt, null) on every GUI sheet in list order. Always 0.
    unsigned long UpdateGui(float dt);
    // Builds the view outline through the active viewport and culls with it (the camera is not used).
    void CullGeometry(ZCamera* camera);
    // Fills the visible-node list from the grid cells inside the outline (at most 5000 nodes) and publishes
    // the outline's ground bounds in ZMap::FrustumMin and ZMap::FrustumMax.
    void CullGeometry(const ZViewFrustum& frustum);
    // Draws the nodes of the current pass (ZRenderDriver::RenderAlphaBlended tells which): the visible list
    // of the last cull, the units of every active player inside the view bounds or otherwise always drawn
    // (rocket in flight, dead, disabled, in sight of the human player, or the game menu is up), and the
    // special-option entities; asks for a new shadow map when a unit was drawn.
    void RenderNodes();
    // Render on every GUI sheet.
    void RenderGUI();
    // Draws the rain (the facade's scene pass calls it while the weather has rain).
    void RenderRain();
    // Draws the tracers in flight.
    void RenderTracers();

    // ---- Selection state --------------------------------------------------------------------------------
    // Null: every entry loses flag 2 and the selection is emptied. An object: its entry loses flag 2 and
    // leaves the selection (nothing when it is not selected). Either way a change is reported.
    void DeSelect(ZObject* object);
    // Reports a selection change (pending 1, changed 0).
    void SelectionChange();
    // True from a selection change until the second Update after it.
    bool IsSelectionChanged() const { return m_SelectionChangePending; }
    long SelectionCount() const { return static_cast<long>(m_Selection.size()); }

    // ---- Selection, groups and picking (ZSceneManagerSelection.cpp) ---------------------------------------
    // Selects object (a living, enabled unit of the active player; nothing for others): flag 2 and an entry,
    // followed by its passengers (without flag 2, each at most once). With voice, a unit that has selection
    // voices plays one at random unless a selection voice still plays, also for a unit that is not selected.
    // Null: the selection becomes every living, enabled unit of the active player (the previous entries lose
    // flag 2 first); no voice. A change is reported either way.
    void Select(ZObject* object, bool voice);
    // Rectangle selection is done by the facade: these do nothing.
    void Select(const ZRect& rect);
    void DeSelect(const ZRect& rect);
    // Entry index of the selection (borrowed); null when the index is not below the count.
    ZObject* GetSelectedObject(long index) const;
    long SelectedObjectCount() const { return SelectionCount(); }
    // Group g (0..9; others are ignored) becomes the selection: its selected members leave every group and
    // the old members of g are let go (group number -1). Nothing with an empty selection.
    void CreateGroup(int g);
    // Every member of g gets group number -1 and is deselected; g is emptied.
    void DisbandGroup(int g);
    // When g has members: the selection becomes g's members (each selected with voice).
    void SelectGroup(int g);
    bool GroupExists(int g) const;
    long GetGroupSize(int g) const;
    ZObject* GetGroupMember(int g, long index) const; // borrowed; null outside the group
    // Selects (with voice) every living unit of the active player of that entity kind.
    void SelectByEntID(ENTID kind);
    // The number of living units of the active player of that entity kind.
    int CountSelectByEntID(ENTID kind) const;
    // Selects (with voice) the living units of the active player whose description is named name (exact);
    // with exclusive the others are deselected.
    void SelectBySubType(const char* name, bool exclusive);
    // True when the active player has a living unit whose description is named name (exact).
    bool IsSelectableBySubType(const char* name) const;
    // The unit or mine under the window point (x, y) of the active viewport; null when none. Borrowed.
    ZEntity* CollideRay(int x, int y);
    // The unit or mine the ray meets (borrowed; null when none): the occupant of the terrain tile the ray
    // meets, else (when no unit box was hit) a visible mine on that tile's far corner, else the nearest
    // unit (in sight of the human player) whose box the ray meets. hit receives the terrain point, or the
    // box point of the unit when the ray meets no terrain.
    ZEntity* CollideRay(ZVector3& origin, ZVector3& direction, ZVector3& hit);
    // Line of sight over the ground obstacle map between two points (tiles of their x and z): false when
    // both lie on one tile, without a map, off the map, when the terrain rises above the line, or when a
    // unit or object that stops bullets stands in between (written to *blocker when given).
    bool Visible(ZVector3 from, ZVector3 to, ZEntity** blocker = nullptr);

    // ---- Mission goals and status (ZSceneManagerMission.cpp) ----------------------------------------------
    // Appends a goal (timer 0, not done, region copied or zero, target the map script's current entity, on
    // which the goal holds a reference) to the success goals, or with success false to the failure goals.
    void AddMissionGoal(bool success, ZMISSIONGOALTYPE type, unsigned long points, const ZRect* region, float duration);
    void SetMissionSuccessCombiner(unsigned long mask) { m_SuccessCombiner = static_cast<uint32_t>(mask); }
    void SetMissionFailedCombiner(unsigned long mask) { m_FailureCombiner = static_cast<uint32_t>(mask); }
    uint32_t GetMissionSuccessCombiner() const { return m_SuccessCombiner; }
    uint32_t GetMissionFailedCombiner() const { return m_FailureCombiner; }
    // Empties both goal lists (releasing their targets) and sets both combiners to 0.
    void ClearMissionGoals();
    // Advances every goal and answers 0 in progress, 1 success, 2 failure.
    unsigned long GetMissionStatus();
    // The success goals (the minimap shows them) and the failure goals.
    const std::vector<ZMISSIONGOAL>& GetMissionGoals() const { return m_SuccessGoals; }
    const std::vector<ZMISSIONGOAL>& GetMissionFailureGoals() const { return m_FailureGoals; }

    // ---- Special options, weather and reinforcements (ZSceneManagerOptions.cpp) ---------------------------
    // The entity standing for the special option (air strike, artillery, laser bomb, long-range missile);
    // null for the other options. The first call fetches "ALCM", "Artillery", "LaserBomb" and "AirStrike"
    // (class id 22) through the class farm. Borrowed.
    ZEntity* GetSpecialOption(int option);
    long GetSpecialOptionCount() const { return static_cast<long>(m_SpecialOptionEntities.size()); }
    // Scales viewing range, maximum speed and every weapon's accuracy by 0.66 for rain and by 0.66 for the
    // lack of sun, through the properties of those names.
    void AdjustUnitParamsForWeather(ZMovableEntity* unit);
    // Registers a unit to be brought in later; the list takes over the caller's reference.
    void AddReinforcement(ZMovableEntity* unit);
    long GetReinforcementCount() const { return static_cast<long>(m_Reinforcements.size()); }
    // Brings every registered unit in for the active player (numbered in its sequence, facing the order
    // point, filed with the player and pushed into the ground obstacle map); with x and z both non-zero each
    // unit is also ordered to move to (x, z). The list is emptied. Nothing without the active player.
    void CallReinforcement(float x, float z);
    // The weapon-range ring (GetRangeDecalEffect): centre and radius; a radius below 1 hides it.
    void SetRangeDecal(float x, float z, float radius);
    // Sets the ring around the one unit the selection panel counts as selected (at its longest weapon range),
    // or hides it, then draws it over the map.
    void RenderRangeDecals();
    // Hides every GUI sheet.
    void HideAllGUIs();

    // ---- Accessors (index accessors do not check their index) -------------------------------------------
    ZMap* GetMap() const { return m_Map; } // borrowed
    long GetNumPlayers() const { return static_cast<long>(m_Players.size()); }
    ZPlayer* GetPlayer(long index) const; // borrowed
    long GetNumUpdEnt() const { return static_cast<long>(m_UpdatableEntities.size()); }
    // Updatable entity i as an entity; null for a particle system. Borrowed.
    ZEntity* GetUpdEnt(long index) const;
    long GetNumGUIs() const { return static_cast<long>(m_GUIs.size()); }
    ZObject* GetGUI(long index) const { return m_GUIs[static_cast<size_t>(index)]; } // borrowed
    // Visible node i of the last cull (borrowed) and their count.
    ZObject* GetQuadNode(long index) const { return m_VisibleNodes[static_cast<size_t>(index)]; }
    long VisibleNodeCount() const { return m_VisibleCount; }
    // Units of the players drawn by the last RenderUnits.
    long DrawnUnitCount() const { return m_DrawnUnits; }
    ZSpatialGrid* GetGrid() const { return m_Grid; } // borrowed
    // The scene's effects, owned for the scene's life (Clear leaves them alone). Borrowed.
    ZTracerManager* GetTracerManager() { return &m_TracerManager; }
    ZRain* GetRain() { return &m_Rain; }
    ZRangeDecal* GetRangeDecalEffect() { return &m_RangeDecal; }
    int32_t GetMissionPoints() const { return m_MissionPoints; }
    void SetMissionPoints(int32_t points) { m_MissionPoints = points; }
    // Seconds of update since the mission status last ran its strength check.
    float GetStatusTimer() const { return m_StatusTimer; }
    void SetStatusTimer(float seconds) { m_StatusTimer = seconds; }
    ZMatrix4& GetConcatenateMatrix() { return m_ConcatenateMatrix; }
    // Copies 16 floats.
    void SetConcatenateMatrix(const float* elements);
    uint32_t GetActivePlayerID() const { return m_ActivePlayerID; }
    void SetActivePlayerID(uint32_t id) { m_ActivePlayerID = id; }
    uint32_t GetNeutralPlayerID() const { return m_NeutralPlayerID; }
    void SetNeutralPlayerID(uint32_t id) { m_NeutralPlayerID = id; }

    // ---- What the obstacle maps read at level load (ZSceneObstacleSource) ---------------------------------
    // The units of player i in the player's order (borrowed).
    long GetPlayerUnitCount(long player) const;
    ZEntity* GetPlayerUnit(long player, long index) const;
    // Hands destructible scenery that is water to the water's own recording on the ground map: true; false
    // for any other entity.
    bool PushWater(ZEntity* entity);
    // Player index (object id bits 9-11) of the local human player.
    uint32_t GetLocalPlayerIndex() const { return m_ActivePlayerID & 7u; }

protected:
    // Where the cached object was found.
    enum class CacheSource
    {
        None,
        Player,     // m_Players[Index]
        PlayerUnit, // unit Index of m_Players[List]
        Updatable,  // m_UpdatableEntities[Index]
        Plain,      // m_PlainEntities[Index]
        LandMine,   // land mine Index
    };
    struct LookupCache
    {
        uint32_t ID = 0xFFFFFFFFu;
        ZObject* Object = nullptr; // borrowed; only compared, never dereferenced
        CacheSource Source = CacheSource::None;
        long List = 0;
        long Index = 0;
    };

    void ResetCache() { m_Cache = LookupCache(); }
    void StoreCache(uint32_t id, ZObject* object, CacheSource source, long list, long index);
    // The object now at the cached place, when it is still the cached object with the cached id.
    ZObject* CachedObject(uint32_t id) const;
    // The facade's music cross-fade for the battle time of this frame.
    void UpdateMusic();
    // Update(dt, null) on object with a reference held for the call.
    static void UpdateObject(ZObject* object, float dt);
    // The mission status's strength check: some opponent with an active unit has more armour on every active
    // unit than any active unit of the human player can do damage.
    bool IsOutmatched() const;

    ZSpatialGrid* m_Grid; // owned
    int32_t m_SelectionChanged;
    bool m_SelectionChangePending;
    ZMap* m_Map;                          // m_MapObject as the terrain map; borrowed
    ZObject* m_MapObject;                 // one reference; deleted by Clear
    std::vector<ZObject*> m_VisibleNodes; // MaxVisibleNodes entries; borrowed
    std::vector<ZObject*> m_PlainEntities;
    std::vector<ZObject*> m_UpdatableEntities;
    std::vector<ZObject*> m_Triggers;
    std::vector<ZObject*> m_GUIs;
    std::vector<ZPlayer*> m_Players;   // one reference each
    ZSound* m_SelectionVoice;          // borrowed
    std::vector<ZObject*> m_Selection; // borrowed
    uint32_t m_ActivePlayerID;
    uint32_t m_NeutralPlayerID;
    ZMatrix4 m_ConcatenateMatrix;
    int32_t m_VisibleCount;
    int32_t m_DrawnUnits = 0;
    std::array<std::vector<ZObject*>, GroupCount> m_Groups; // borrowed
    std::vector<ZObject*> m_SpecialOptionEntities;          // entities; one reference each; entries may be null
    std::vector<ZMISSIONGOAL> m_SuccessGoals;               // each target holds one reference
    std::vector<ZMISSIONGOAL> m_FailureGoals;               // each target holds one reference
    std::vector<ZNode*> m_Reinforcements;                   // movable units; one reference each
    uint32_t m_SuccessCombiner = 0;
    uint32_t m_FailureCombiner = 0;
    int32_t m_MissionPoints;
    LookupCache m_Cache;
    float m_StatusTimer;
    ZRain m_Rain;
    ZTracerManager m_TracerManager;
    ZRangeDecal m_RangeDecal;
};

template <> ZAVEX_API ZSceneManager* ZSingleton<ZSceneManager>::Instance;
