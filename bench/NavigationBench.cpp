// Navigation timings: the local search on the largest window, and road-map routes corner to corner.
#include "core/ZBitArray.h"
#include "world/ZDynamicMap.h"
#include "world/ZLocalPathFinder.h"
#include "world/ZPath.h"
#include "world/ZRoadMap.h"
#include "world/ZTerrainPoint.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace
{
constexpr int Side = 512;

// A 512 x 512 ground map with `percent` of its tiles static obstacles (fixed seed).
std::unique_ptr<ZDynamicMap> ScatteredMap(int percent)
{
    auto map = std::make_unique<ZDynamicMap>(Side, Side);
    std::mt19937 rng(7);
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y)
            if (static_cast<int>(rng() % 100) < percent)
                map->PutStaticObstacle(x, y);
    return map;
}

// The local search on a 96 x 96 window (9216 tiles, the largest accepted) from one corner to the other.
// Arguments: footprint (0..3, 18 for aircraft), percent of blocked tiles.
void BM_FindSmallPath(benchmark::State& state)
{
    const auto footprint = static_cast<unsigned char>(state.range(0));
    auto map = ScatteredMap(static_cast<int>(state.range(1)));
    ZLocalPathFinder finder;
    ZPath path(100);
    const int r = ZLocalPathFinder::BorderRadius(footprint);
    ZTerrainPoint lo(200, 200), hi(295, 295);
    for (auto _ : state)
    {
        ZTerrainPoint start(lo.x + r, lo.y + r), goal(hi.x - r, hi.y - r);
        path.Clear();
        benchmark::DoNotOptimize(finder.FindSmallPath(nullptr, 10, footprint, lo, hi, start, goal, 2, true, 4,
                                                      nullptr, map.get(), &path));
    }
    state.counters["points"] = path.GetCount();
}
BENCHMARK(BM_FindSmallPath)
    ->ArgsProduct({{1, 2, 3, 18}, {0, 5, 30}})
    ->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);

// Obstacle bits for a road map: open, or walls across the map every 64 tiles whose single gaps alternate
// between y = 100 and y = 400, so the route zigzags.
ZBitArray MazeBits(bool maze)
{
    ZBitArray bits(Side * Side);
    if (!maze)
        return bits;
    for (int wall = 1; wall < 8; ++wall)
    {
        const int x = wall * 64 - 1;
        const int gap = wall % 2 ? 400 : 100;
        for (int y = 0; y < Side; ++y)
            if (y < gap || y > gap + 2)
                bits.Enable(Side * x + y);
    }
    return bits;
}

void BM_FindRoute(benchmark::State& state)
{
    ZBitArray bits = MazeBits(state.range(0) != 0);
    auto roadMap = std::make_unique<ZRoadMap>();
    roadMap->Build(Side, Side, nullptr, &bits, nullptr);
    ZRoadWaypoint records[256];
    int count = 0;
    int result = 0;
    for (auto _ : state)
    {
        ZTerrainPoint start(0, 0), goal(Side - 2, Side - 2);
        result = roadMap->FindRoute(&start, &goal, records, 256, &count);
        if (result == ZRoadMap::RouteNone)
            result = roadMap->RouteToClosest(&count);
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = count;
    state.counters["result"] = result;
}
BENCHMARK(BM_FindRoute)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BuildRoadMap(benchmark::State& state)
{
    ZBitArray bits = MazeBits(state.range(0) != 0);
    auto roadMap = std::make_unique<ZRoadMap>();
    for (auto _ : state)
        benchmark::DoNotOptimize(roadMap->Build(Side, Side, nullptr, &bits, nullptr));
}
BENCHMARK(BM_BuildRoadMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
}
