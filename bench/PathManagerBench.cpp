// Path manager timings, end to end: N requests (16, 64, 512) queued at once and served until every unit
// has its path, and a move order for 200 units counted in frames of 16 ms (with the path thread, and as the
// path thread's work alone). Short requests are served by one local search each; long ones (about 300
// tiles) by the road map, one leg per Update. Reported: paths per second (items_per_second), Update calls per delivered
// path, and the longest single Update. Also the navigation build of a 512 x 512 map.
#include "units/ZMovableEntity.h"
#include "world/ZDynamicMap.h"
#include "world/ZPath.h"
#include "world/ZPathManager.h"
#include "world/ZPathMapSource.h"
#include "world/ZTerrainPoint.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {
constexpr int Side = 512;

// A 512 x 512 terrain with small blocked squares scattered over 5% of it (fixed seed), and a wall across
// the middle with three gaps.
class BenchMap : public ZPathMapSource
{
public:
    BenchMap()
        : m_Blocked(Side * Side, false)
        , m_Ground(Side, Side)
        , m_Air(Side, Side)
    {
        std::mt19937 rng(11);
        for (int n = 0; n < Side * Side / 20 / 9; ++n) {
            const int x0 = static_cast<int>(rng() % (Side - 3)), y0 = static_cast<int>(rng() % (Side - 3));
            for (int x = x0; x < x0 + 3; ++x)
                for (int y = y0; y < y0 + 3; ++y)
                    Block(x, y);
        }
        for (int y = 0; y < Side; ++y)
            if (y % 170 > 5)
                Block(Side / 2, y);
    }

    long GetWidth() override { return Side; }
    long GetHeight() override { return Side; }
    unsigned char GetTileHeight(long x, long y) override { return static_cast<unsigned char>((x + y) & 0x7F); }
    bool GetTile(long x, long y, bool& blocked) override
    {
        if (x < 0 || y < 0 || x >= Side || y >= Side)
            return false;
        blocked = m_Blocked[y * Side + x];
        return true;
    }
    ZDynamicMap* GetDynamicMap() override { return &m_Ground; }
    ZDynamicMap* GetAirDynamicMap() override { return &m_Air; }
    bool Free(int x, int y) const { return !m_Blocked[y * Side + x]; }

private:
    void Block(int x, int y)
    {
        m_Blocked[y * Side + x] = true;
        m_Ground.PutStaticObstacle(x, y);
    }

    std::vector<bool> m_Blocked;
    ZDynamicMap m_Ground;
    ZDynamicMap m_Air;
};

class BenchUnit : public ZMovableEntity
{
public:
    BenchUnit(uint32_t id, float width)
    {
        SetEntityID(ENTID_HUMAN);
        SetObjID((id << 12) | (1u << 9) | 22u);
        Width = width;
        Length = width;
        MaxSpeed = 4.0f;
    }
    // Counted, then taken as a unit takes it (copied into its own path, its state machine set moving). An
    // empty path is only counted: the retry a unit would ask for then is not part of the hand-over.
    void AttachPath(ZPath* path) override
    {
        ++delivered;
        points += path->GetCount();
        lastPath = 0;
        for (uint32_t i = 0; i < path->GetCount(); ++i)
            lastPath = lastPath * 1000003u + static_cast<uint32_t>((*path)[i].x * 512 + (*path)[i].y);
        if (path->GetCount() > 0)
            ZMovableEntity::AttachPath(path);
    }
    int delivered = 0;
    uint64_t points = 0;
    uint32_t lastPath = 0; // a fingerprint of the points of the last path handed over
};

struct Job
{
    ZTerrainPoint start;
    ZTerrainPoint goal;
};

// N requests with free ends: short ones within 30 tiles, long ones across the wall.
std::vector<Job> MakeJobs(const BenchMap& map, int n, bool longRoutes)
{
    std::mt19937 rng(static_cast<unsigned>(n) * 7 + (longRoutes ? 1 : 0));
    std::vector<Job> jobs;
    while (static_cast<int>(jobs.size()) < n) {
        const int sx = 20 + static_cast<int>(rng() % 200), sy = 20 + static_cast<int>(rng() % 470);
        const int gx = longRoutes ? sx + 260 : sx + static_cast<int>(rng() % 30);
        const int gy = longRoutes ? 20 + static_cast<int>(rng() % 470) : sy + static_cast<int>(rng() % 20);
        if (gx < Side && gy < Side && map.Free(sx, sy) && map.Free(gx, gy))
            jobs.push_back({ZTerrainPoint(sx, sy), ZTerrainPoint(gx, gy)});
    }
    return jobs;
}

// CPU time of the calling thread: the hand-over's own cost, whatever else the machine runs meanwhile.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

BenchMap& Map()
{
    static BenchMap map;
    return map;
}

// The units' last paths in one number of six digits (as the counters print them): a changed path shows.
double PathsFingerprint(const std::vector<std::unique_ptr<BenchUnit>>& units)
{
    uint32_t sum = 0;
    for (const auto& unit : units)
        sum = sum * 31u + unit->lastPath;
    return static_cast<double>(sum % 1000000u);
}

std::vector<std::unique_ptr<BenchUnit>> MakeUnits(int n)
{
    std::vector<std::unique_ptr<BenchUnit>> units;
    for (int i = 0; i < n; ++i)
        units.push_back(std::make_unique<BenchUnit>(static_cast<uint32_t>(i + 1), 1.0f + static_cast<float>(i % 3)));
    return units;
}

// Arguments: N, long routes (0/1). Update and the delivery run on the benchmark's thread.
void BM_ServeRequests(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool longRoutes = state.range(1) != 0;
    BenchMap& map = Map();
    auto manager = std::make_unique<ZPathManager>();
    manager->LoadFromPMap(&map);
    const std::vector<Job> jobs = MakeJobs(map, n, longRoutes);
    auto units = MakeUnits(n);
    int64_t updates = 0, delivered = 0;
    double longest = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            ZTerrainPoint start = jobs[i].start, goal = jobs[i].goal;
            manager->FindPath(start, goal, units[i].get());
        }
        int got = 0;
        while (got < n) {
            const auto begin = std::chrono::steady_clock::now();
            manager->Update(ZPathManager::ThreadBudget);
            const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - begin;
            longest = std::max(longest, spent.count());
            ++updates;
            got += manager->DeliverPaths();
        }
        delivered += got;
    }
    state.SetItemsProcessed(delivered);
    state.counters["updates_per_path"] =
        static_cast<double>(updates) / static_cast<double>(std::max<int64_t>(delivered, 1));
    state.counters["longest_update_ms"] = longest;
    manager.reset();
}
BENCHMARK(BM_ServeRequests)->ArgsProduct({{16, 64, 512}, {0, 1}})->Unit(benchmark::kMillisecond);

// Arguments: N, long routes (0/1). The path thread serves; the benchmark's thread queues and delivers.
void BM_PathThread(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool longRoutes = state.range(1) != 0;
    BenchMap& map = Map();
    auto manager = std::make_unique<ZPathManager>();
    const std::vector<Job> jobs = MakeJobs(map, n, longRoutes);
    auto units = MakeUnits(n);
    manager->StartPathThread(&map);
    // Wait for the map's navigation data: one request served before the measurement.
    {
        ZTerrainPoint start = jobs[0].start, goal = jobs[0].goal;
        manager->FindPath(start, goal, units[0].get());
        while (manager->DeliverPaths() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int64_t delivered = 0;
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            ZTerrainPoint start = jobs[i].start, goal = jobs[i].goal;
            manager->FindPath(start, goal, units[i].get());
        }
        int got = 0;
        while (got < n) {
            got += manager->DeliverPaths();
            if (got < n)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        delivered += got;
    }
    manager->StopPathThread();
    state.SetItemsProcessed(delivered);
}
BENCHMARK(BM_PathThread)->ArgsProduct({{16, 64, 512}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

// A move order for 200 units given in one frame: all 200 requests (half within 30 tiles, half across the
// wall, about 260 tiles) are queued at once, then the main thread looks for delivered paths once per frame
// of 16 ms while the path thread serves. Reported: frames until the last path arrived (the worst
// iteration), which should be at most 5, the time until then, and the longest hand-over of one frame
// (DeliverPaths, in CPU time of the main thread, which should stay under 4 ms) with its time per path, and a
// fingerprint of the paths (paths).
void BM_MoveOrderFrames(benchmark::State& state)
{
    constexpr int Orders = 200;
    constexpr auto Frame = std::chrono::milliseconds(16);
    BenchMap& map = Map();
    auto manager = std::make_unique<ZPathManager>();
    std::vector<Job> jobs = MakeJobs(map, Orders / 2, false);
    const std::vector<Job> longJobs = MakeJobs(map, Orders / 2, true);
    jobs.insert(jobs.end(), longJobs.begin(), longJobs.end());
    auto units = MakeUnits(Orders);
    manager->StartPathThread(&map);
    {
        ZTerrainPoint start = jobs[0].start, goal = jobs[0].goal;
        manager->FindPath(start, goal, units[0].get());
        while (manager->DeliverPaths() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int worstFrames = 0;
    double worstMs = 0.0;
    double worstHandOverMs = 0.0;
    double handOverMs = 0.0;
    int64_t handedOver = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < Orders; ++i) {
            ZTerrainPoint start = jobs[i].start, goal = jobs[i].goal;
            manager->FindPath(start, goal, units[i].get());
        }
        int got = 0;
        int frames = 0;
        auto frameEnd = begin;
        while (got < Orders) {
            frameEnd += Frame;
            std::this_thread::sleep_until(frameEnd);
            ++frames;
            const double handOver = ThreadCpuMs();
            const int now = manager->DeliverPaths();
            const double handOverSpent = ThreadCpuMs() - handOver;
            worstHandOverMs = std::max(worstHandOverMs, handOverSpent);
            handOverMs += handOverSpent;
            handedOver += now;
            got += now;
        }
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - begin;
        worstFrames = std::max(worstFrames, frames);
        worstMs = std::max(worstMs, spent.count());
    }
    manager->StopPathThread();
    state.counters["frames_worst"] = worstFrames;
    state.counters["paths"] = PathsFingerprint(units);
    state.counters["ms_worst"] = worstMs;
    state.counters["handover_ms_worst"] = worstHandOverMs;
    state.counters["handover_us_per_path"] =
        1000.0 * handOverMs / static_cast<double>(std::max<int64_t>(handedOver, 1));
}
BENCHMARK(BM_MoveOrderFrames)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same move order served on the benchmark's thread, Update after Update until every path is delivered:
// the path thread's own work without the waits of a frame. Reported: the 16 ms frames that work fills
// (frames_16ms, of the mean iteration; at most 10 wanted), the time per order, the Update calls needed and
// a fingerprint of the paths (paths).
void BM_MoveOrderWork(benchmark::State& state)
{
    constexpr int Orders = 200;
    constexpr double FrameMs = 16.0;
    BenchMap& map = Map();
    auto manager = std::make_unique<ZPathManager>();
    manager->LoadFromPMap(&map);
    std::vector<Job> jobs = MakeJobs(map, Orders / 2, false);
    const std::vector<Job> longJobs = MakeJobs(map, Orders / 2, true);
    jobs.insert(jobs.end(), longJobs.begin(), longJobs.end());
    auto units = MakeUnits(Orders);
    int64_t updates = 0;
    double totalMs = 0.0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < Orders; ++i) {
            ZTerrainPoint start = jobs[i].start, goal = jobs[i].goal;
            manager->FindPath(start, goal, units[i].get());
        }
        int got = 0;
        while (got < Orders) {
            manager->Update(ZPathManager::ThreadBudget);
            ++updates;
            got += manager->DeliverPaths();
        }
        const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - begin;
        totalMs += spent.count();
    }
    const double meanMs = totalMs / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["frames_16ms"] = std::ceil(meanMs / FrameMs);
    state.counters["paths"] = PathsFingerprint(units);
    state.counters["ms_per_order"] = meanMs / Orders;
    state.counters["updates"] =
        static_cast<double>(updates) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    manager.reset();
}
BENCHMARK(BM_MoveOrderWork)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hand-over alone: the 200 paths of a move order, all found beforehand on the benchmark's thread, handed
// to their units by one DeliverPaths (each unit copies its path and sets its state machine moving). Reported:
// the time of that frame's hand-over (which should stay under 4 ms) and per path.
void BM_HandOver200(benchmark::State& state)
{
    constexpr int Orders = 200;
    BenchMap& map = Map();
    auto manager = std::make_unique<ZPathManager>();
    manager->LoadFromPMap(&map);
    std::vector<Job> jobs = MakeJobs(map, Orders / 2, false);
    const std::vector<Job> longJobs = MakeJobs(map, Orders / 2, true);
    jobs.insert(jobs.end(), longJobs.begin(), longJobs.end());
    auto units = MakeUnits(Orders);
    int64_t handedOver = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < Orders; ++i) {
            ZTerrainPoint start = jobs[i].start, goal = jobs[i].goal;
            manager->FindPath(start, goal, units[i].get());
        }
        while (manager->GetActiveFinders() > 0 || manager->GetQueuedCount() > 0)
            manager->Update(ZPathManager::ThreadBudget);
        state.ResumeTiming();
        handedOver += manager->DeliverPaths();
    }
    state.counters["us_per_path"] =
        benchmark::Counter(static_cast<double>(handedOver), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    manager.reset();
}
BENCHMARK(BM_HandOver200)->Unit(benchmark::kMillisecond);

// The navigation build: cost map, static bits and four road maps of a 512 x 512 map.
void BM_LoadFromPMap(benchmark::State& state)
{
    BenchMap& map = Map();
    auto manager = std::make_unique<ZPathManager>();
    for (auto _ : state)
        benchmark::DoNotOptimize(manager->LoadFromPMap(&map));
}
BENCHMARK(BM_LoadFromPMap)->Unit(benchmark::kMillisecond);
} // namespace
