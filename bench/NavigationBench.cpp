// Navigation timings: the local search on the largest window between two ends it can join, and road-map
// routes corner to corner.
#include "core/ZBitArray.h"
#include "world/ZDynamicMap.h"
#include "world/ZLocalPathFinder.h"
#include "world/ZPath.h"
#include "world/ZRoadMap.h"
#include "world/ZTerrainPoint.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {
constexpr int Side = 512;

// A 512 x 512 ground map with `percent` of its tiles static obstacles in clumps of 2 x 2 to 4 x 4 tiles
// (fixed seed), the way scenery stands on a terrain.
std::unique_ptr<ZDynamicMap> ClumpedMap(int percent)
{
    auto map = std::make_unique<ZDynamicMap>(Side, Side);
    std::mt19937 rng(7);
    std::vector<uint8_t> blocked(Side * Side, 0);
    long count = 0;
    while (count * 100 < static_cast<long>(Side) * Side * percent) {
        const int x0 = static_cast<int>(rng() % Side), y0 = static_cast<int>(rng() % Side);
        const int size = 2 + static_cast<int>(rng() % 3);
        for (int x = x0; x < std::min(x0 + size, Side); ++x)
            for (int y = y0; y < std::min(y0 + size, Side); ++y)
                if (!blocked[y * Side + x]) {
                    blocked[y * Side + x] = 1;
                    map->PutStaticObstacle(x, y);
                    ++count;
                }
    }
    return map;
}

// Two window cells far apart in the largest area of free window cells (4-connected: the cells a search
// without corner cutting reaches): the cell farthest from any cell of the area, and the cell farthest from
// that one. Window bits are i * h + j.
std::pair<ZTerrainPoint, ZTerrainPoint> FarPair(const ZBitArray& bits, int w, int h, int& areaSize)
{
    std::vector<int> label(static_cast<size_t>(w) * h, -1);
    auto walk = [&](int from, int mark, std::vector<int>* order) {
        std::vector<int> queue{from};
        label[from] = mark;
        for (size_t k = 0; k < queue.size(); ++k) {
            const int c = queue[k];
            const int i = c / h, j = c % h;
            const int next[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h)
                    continue;
                const int d = n[0] * h + n[1];
                if (!bits.IsEnabled(d) && label[d] != mark) {
                    label[d] = mark;
                    queue.push_back(d);
                }
            }
        }
        if (order)
            *order = queue;
        return static_cast<int>(queue.size());
    };
    int best = -1, bestSize = 0, marks = 0;
    for (int c = 0; c < w * h; ++c)
        if (!bits.IsEnabled(c) && label[c] < 0) {
            const int size = walk(c, marks++, nullptr);
            if (size > bestSize) {
                bestSize = size;
                best = c;
            }
        }
    areaSize = bestSize;
    if (best < 0)
        return {};
    std::vector<int> order;
    walk(best, marks++, &order);
    const int a = order.back(); // breadth-first: the last cell is the farthest
    walk(a, marks++, &order);
    const int b = order.back();
    return {ZTerrainPoint(a / h, a % h), ZTerrainPoint(b / h, b % h)};
}

// The local search on a 96 x 96 window (9216 tiles, the largest accepted) between two far-apart cells that
// the unit can reach, so that every timed search finds its path. Arguments: footprint (0..3, 18 for
// aircraft), percent of blocked tiles.
void BM_FindSmallPath(benchmark::State& state)
{
    const auto footprint = static_cast<unsigned char>(state.range(0));
    auto map = ClumpedMap(static_cast<int>(state.range(1)));
    ZLocalPathFinder finder;
    ZPath path(100);
    ZTerrainPoint lo(200, 200), hi(295, 295);
    // A first search only to get the window bits of this footprint.
    {
        ZTerrainPoint start(lo.x + 20, lo.y + 20), goal(hi.x - 20, hi.y - 20);
        finder.FindSmallPath(nullptr, 10, footprint, lo, hi, start, goal, 2, true, 4, nullptr, map.get(), &path);
    }
    int area = 0;
    const auto ends = FarPair(finder.GetWindowBits(), hi.x - lo.x + 1, hi.y - lo.y + 1, area);
    const ZTerrainPoint from(lo.x + ends.first.x, lo.y + ends.first.y);
    const ZTerrainPoint to(lo.x + ends.second.x, lo.y + ends.second.y);
    int reached = 0;
    for (auto _ : state) {
        ZTerrainPoint start = from, goal = to;
        path.Clear();
        benchmark::DoNotOptimize(
            finder.FindSmallPath(nullptr, 10, footprint, lo, hi, start, goal, 2, true, 4, nullptr, map.get(), &path));
        const uint32_t n = path.GetCount();
        reached = n > 0 && path[n - 1].x == to.x && path[n - 1].y == to.y;
    }
    if (!reached)
        state.SkipWithError("the search did not reach its goal");
    state.counters["points"] = path.GetCount();
    state.counters["area"] = area;
    state.counters["manhattan"] = std::abs(to.x - from.x) + std::abs(to.y - from.y);
}
// Densities each footprint can still cross once its tiles are dilated.
BENCHMARK(BM_FindSmallPath)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 5})
    ->Args({1, 20})
    ->Args({2, 0})
    ->Args({2, 5})
    ->Args({2, 10})
    ->Args({3, 0})
    ->Args({3, 3})
    ->Args({3, 6})
    ->Args({18, 0})
    ->Args({18, 1})
    ->Args({18, 2})
    ->Unit(benchmark::kMicrosecond);

// Obstacle bits for a road map: open, or walls across the map every 64 tiles whose single gaps alternate
// between y = 100 and y = 400, so the route zigzags.
ZBitArray MazeBits(bool maze)
{
    ZBitArray bits(Side * Side);
    if (!maze)
        return bits;
    for (int wall = 1; wall < 8; ++wall) {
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
    for (auto _ : state) {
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
} // namespace
