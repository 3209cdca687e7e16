#pragma once
// ZPathManager: the engine's path service and the navigation data of the loaded map. A lazy singleton,
// created on the main thread and deleted by the facade at shut-down.
//
// Units ask for paths on the main thread (FindPath), which only fills one of 512 request slots. The path
// thread, started at every level load (StartPathThread), builds the cost map, the static-obstacle bits and
// one road map per width class (LoadFromPMap), then calls Update until it is told to stop: Update starts
// every queued request (a local search first, the road map when that does not reach the goal) and
// advances each road-map finder by one leg. A finished request goes to a completion queue; the main thread
// hands it to its unit at a fixed point of its frame (DeliverPaths): AttachPath with the path, which the
// unit copies, or PathNotFound when the request could not start.
//
// Threads:
// - Main thread: FindPath, DeliverPaths, StartPathThread, StopPathThread. FindPath claims its slot with a
//   compare-and-set (ZPathRequest), so a request made from any thread is never lost or mixed with another.
// - Path thread: LoadFromPMap, Update, PreprocessWidth, FindLocalPath, InWideObstacles, Clear. While no path
//   thread runs, one other thread (a test, a tool) may call them instead.
// - The found paths reach the units on the main thread: AttachPath changes the unit's state machine and
//   PathNotFound queues a new request, both of which belong to the main thread's frame. The cost is at most
//   one frame of delay. The completion queue is the one structure both threads write; a mutex guards it.
// - What the search needs of the unit (width class, aircraft or not, strength) is recorded in the request
//   slot by FindPath; on the path thread the searches read only the unit's object id and, per leg, its
//   GoingClose flag.
// - The path thread stops on an atomic flag tested between road-map builds, map rows, requests and legs,
//   and is joined with no time-out before the map or any unit it uses may be freed. The units, the map and
//   its dynamic maps must therefore live until StopPathThread has returned.
// - When idle (nothing queued, no route in progress) the path thread waits on a condition variable that
//   FindPath and StopPathThread notify, with a short time-out.
// - A class derived from the manager calls StopPathThread in its own destructor: the thread calls the
//   manager's virtual FindLocalPath.
//
// The level's life: StartPathThread after the dynamic maps are filled; DeliverPaths once per frame;
// StopPathThread when the level's resources are cleared, before the scene (map and units) is.
//
// Tiles of the cost map, the static-obstacle bits and the road maps are indexed (x << 9) + y. A map smaller
// than 512 x 512 has every tile outside it blocked in the road maps, so routes stay on the map.
#include "ZExport.h"
#include "core/ZBitArray.h"
#include "core/ZSingleton.h"
#include "world/ZLocalPathFinder.h"
#include "world/ZLocalPathSource.h"
#include "world/ZPMRV.h"
#include "world/ZPathRequest.h"
#include "world/ZRoadMap.h"
#include "world/ZTerrainPoint.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class RMPathFinder;
class ZDynamicMap;
class ZMap;
class ZMovableEntity;
class ZPath;
class ZPathMapSource;

class ZAVEX_API ZPathManager : public ZLocalPathSource, public ZSingleton<ZPathManager>
{
public:
    static constexpr int MaxRequests = 512;
    static constexpr int MapSide = 512;
    static constexpr int WidthClasses = 4;
    static constexpr int MaxCost = 250;    // cost map entries are min(height, 250)
    static constexpr int FirstMargin = 16; // local window margin tried first
    static constexpr int WindowLimit = ZLocalPathFinder::MaxWindow;
    static constexpr int RouteCapacity = 256; // road-map records per request
    static constexpr unsigned long ThreadBudget = 5000;
    static constexpr unsigned char AircraftFootprint = 18;
    // Breakable scenery of at least this strength enters the aircraft road map: the ground rule
    // (w - 1) x 5 evaluated with w the width of a full map, so in practice only scenery no unit breaks.
    static constexpr int AirBreakableStrength = (MapSide - 1) * 5;
    static constexpr int IdleWaitMs = 2;    // longest idle wait of the path thread
    static constexpr int SlowJoinMs = 1000; // a join longer than this is logged

    // Slots zeroed, pools empty, no map, no path thread.
    ZPathManager();
    // Stops and joins the path thread, then clears.
    ~ZPathManager() override;
    ZPathManager(const ZPathManager&) = delete;
    ZPathManager& operator=(const ZPathManager&) = delete;

    // Width class of a unit of that width: truncated toward zero, 4 and more taken as 3, below 1 (or not a
    // number) class 0. Aircraft are class 0 whatever their width.
    static uint8_t WidthClassOf(float width, bool aircraft);

    // --- Main thread ---

    // Queues a request of unit from start to goal (only x and y are searched for; the other fields of the
    // points are copied along) in the first free slot, index order. PM_OK; PM_FAIL when all 512 slots are
    // taken or there is no unit (nothing is written).
    ZPMRV FindPath(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit);

    // Hands every finished request to its unit, in the order they finished: AttachPath with the path (the
    // unit copies it before it returns; it may be empty when every leg of a route failed) or PathNotFound.
    // Call it at a fixed point of the frame, before the units update. Returns the number handed over.
    int DeliverPaths();

    // Starts the level's path thread on the map (borrowed; it and its dynamic maps must live until
    // StopPathThread returns). A thread still running is stopped first. False when the thread could not
    // be started or there is no map.
    bool StartPathThread(ZMap* map);
    bool StartPathThread(ZPathMapSource* map);
    // Tells the path thread to stop, waits for it with no time-out (a wait beyond SlowJoinMs is logged),
    // and clears: queued requests and undelivered results of the level are dropped, pools emptied, the map
    // forgotten. Without a thread it only clears. Safe to call twice.
    void StopPathThread();
    bool IsPathThreadRunning() const { return m_Thread.joinable(); }
    // Without a path thread (a run that must repeat exactly: the same seed, the same outcome): from the next
    // StartPathThread on, the map is loaded on the calling thread and DeliverPaths first finishes every
    // queued request and route there, so paths arrive at the same frame each run. Main thread, between
    // levels.
    void SetThreadless(bool threadless) { m_Threadless = threadless; }
    bool IsThreadless() const { return m_Threadless; }

    // Raises the stop flag and wakes the path thread; returns at once. Any thread.
    void RequestStop();
    // True between RequestStop (or StopPathThread) and the next start; the long loops test it.
    bool IsStopRequested() const { return m_Stop.load(std::memory_order_acquire); }

    // --- Path thread ---

    // Builds the navigation data of the map: cost map and static bits from its tiles, and the four road
    // maps (class 0 from the air map's heavy scenery only, classes 1..3 from the static bits and the ground
    // map's breakable scenery, dilated). PM_OK; PM_FAIL (not loaded) for no map, a size outside 1..512, or
    // when a stop was requested before the build finished.
    ZPMRV LoadFromPMap(ZMap* map);
    ZPMRV LoadFromPMap(ZPathMapSource* map);

    // Starts every queued request, then advances every busy road-map finder by one leg and queues the
    // finished ones for delivery. The budget does not limit the work. Stops early when a stop is requested.
    // The local searches of one Update form one round of the local finder: a tile they read free stays
    // free for the rest of the Update (ZLocalPathFinder). Always PM_OK.
    ZPMRV Update(unsigned long budget);

    // Dilates the obstacle bits (layout (x << 9) + y) for width class w: radius 0 for class 1, (w + 3) >> 1
    // for classes 2 and 3, inside the map, then blocks the radius-wide band along the map's edges. w = 0 or
    // w >= 4 changes nothing. reserved is not read. PM_NOT_LOADED before a map is loaded, else PM_OK.
    ZPMRV PreprocessWidth(unsigned char w, unsigned char reserved, ZBitArray& obstacles);

    // One local search from start to goal for unit in a window around both, with the largest margin (at most
    // 47) whose window stays under 9216 tiles. PM_OK with *out the found path (a scratch path of the pool,
    // valid until the next search) or null when the search found nothing useful (no point, or two equal
    // points); PM_FAIL with *out null when the ends are too far apart for a window, no map is loaded, or the
    // search failed.
    ZPMRV FindLocalPath(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit, ZPath** out,
                        bool goingClose) override;

    // Whether tile (x, y) is an obstacle of road map w (true outside the map or for a class outside 0..3).
    bool InWideObstacles(int w, int x, int y) const;

    // Deletes every pooled finder and path, frees every request slot, drops undelivered results and
    // forgets the map (the map is freed after the level's path thread has ended).
    void Clear();

    // --- Inspection (tools, tests; the path thread's data only while no path thread runs) ---

    bool IsLoaded() const { return m_Loaded; }
    int GetMapWidth() const { return m_MapWidth; }
    int GetMapHeight() const { return m_MapHeight; }
    uint32_t GetActiveFinders() const { return m_ActiveFinders; }
    size_t GetFinderPoolSize() const { return m_Finders.size(); }
    size_t GetPathPoolSize() const { return m_Paths.size(); }
    const unsigned char* GetCostMap() const { return m_CostMap.get(); }
    const ZBitArray& GetStaticObstacles() const { return m_StaticObstacles; }
    const ZRoadMap* GetRoadMap(int w) const;
    // The window (inclusive map tiles) of the last local search that got as far as choosing one.
    void GetLastWindow(ZTerrainPoint& lo, ZTerrainPoint& hi) const
    {
        lo = m_LastLo;
        hi = m_LastHi;
    }
    // Requests queued and not yet taken by Update. Any thread.
    int GetQueuedCount() const;
    // Results waiting for DeliverPaths. Any thread.
    size_t GetPendingDeliveries() const;

protected:
    // The hand-over of one finished request, on the main thread: path is the found path (AttachPath) or null
    // when the request could not start (PathNotFound).
    virtual void HandOver(ZMovableEntity* unit, ZPath* path);

private:
    // What the searches know of a requesting unit.
    struct UnitInfo
    {
        uint8_t widthClass = 0; // before the aircraft rule
        bool aircraft = false;
        uint32_t strength = 0;
        unsigned long id = 0;
        bool goingClose = false;
    };
    // A pooled road-map finder and the request it serves.
    struct FinderSlot
    {
        FinderSlot();
        ~FinderSlot();
        std::unique_ptr<RMPathFinder> finder;
        UnitInfo unit;
        bool wholeLocal = false; // the local search reached the goal: nothing left to step
    };
    struct Delivery
    {
        ZMovableEntity* unit;
        ZPath* path; // a delivery path, or null for "not found"
    };

    bool Launch(ZPathMapSource* map);
    void PathThreadMain(ZPathMapSource* map);
    ZPMRV FindPathInternal(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit, const UnitInfo& info);
    ZPMRV LocalSearch(ZTerrainPoint& start, ZTerrainPoint& goal, ZMovableEntity* unit, const UnitInfo& info,
                      ZPath** out, bool goingClose);
    FinderSlot* GetFreePathFinder();
    ZPath* GetFreePath();
    void Finish(FinderSlot& slot);
    void QueueDelivery(ZMovableEntity* unit, const ZPath* path);
    bool BuildRoadMap(int w, ZBitArray& bits, ZDynamicMap* scenery, int threshold);
    void BlockOffMap(ZBitArray& bits) const;
    static UnitInfo InfoOf(ZMovableEntity* unit);
    static int Index(int x, int y) { return (x << 9) + y; }

    // Navigation data of the loaded map (path thread).
    std::unique_ptr<unsigned char[]> m_CostMap;
    ZBitArray m_StaticObstacles;
    std::unique_ptr<ZRoadMap> m_RoadMaps[WidthClasses];
    bool m_Loaded = false;
    int32_t m_MapWidth = 0;
    int32_t m_MapHeight = 0;
    uint32_t m_ActiveFinders = 0;
    bool m_Threadless = false;
    ZPathRequest m_Requests[MaxRequests];
    std::vector<std::unique_ptr<FinderSlot>> m_Finders;
    std::vector<std::unique_ptr<ZPath>> m_Paths;
    ZLocalPathFinder m_LocalFinder;
    ZPathMapSource* m_Map = nullptr;                 // borrowed
    std::unique_ptr<ZPathMapSource> m_TerrainSource; // the terrain map seen through ZPathMapSource
    ZMap* m_TerrainMap = nullptr;                    // the terrain map behind m_TerrainSource (borrowed)
    std::vector<uint8_t> m_Dilation;                 // PreprocessWidth scratch, one byte per tile
    const FinderSlot* m_Stepping = nullptr;          // the finder whose leg is being searched
    ZTerrainPoint m_LastLo;
    ZTerrainPoint m_LastHi;

    // Completion queue: filled by the path thread, drained by the main thread.
    mutable std::mutex m_DoneMutex;
    std::vector<Delivery> m_Done;
    std::vector<ZPath*> m_SpareDeliveries;
    std::vector<std::unique_ptr<ZPath>> m_DeliveryPaths; // all delivery paths, kept for reuse
    std::vector<Delivery> m_Draining;                    // main thread only

    // The path thread.
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Queued{0};
    std::mutex m_WakeMutex;
    std::condition_variable m_Wake;
};

template <> ZAVEX_API ZPathManager* ZSingleton<ZPathManager>::Instance;
