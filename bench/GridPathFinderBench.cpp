// Grid A* on a 512 x 512 map (open, and 30% random obstacles), and the open list against std::set.
#include "core/ZBitArray.h"
#include "world/ZOpenList.h"
#include "world/ZPath.h"
#include "world/ZPathFinder.h"

#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <vector>

namespace {
// Times ZPathFinder searches on generated maps, then compares ZOpenList with std::set under the
// same pattern of inserts and removals. RunSearches builds its map and requests from fixed seeds,
// calls Init once, and runs one FindPathInit and FindPathUpdate pair per iteration. The list
// benchmarks take their ordering from CostOrder, a finder whose node words are filled with random
// values instead of by a search. Cells are numbered x * Side + y in the bit maps, but packed with
// x above the low 16 bits and y in them for the lists.
constexpr int Side = 512;

ZBitArray MakeMap(int percentBlocked, unsigned seed)
{
    ZBitArray bits(Side * Side);
    std::mt19937 random(seed);
    // Each cell takes one draw whatever the percentage, so a seed always gives the same map, and 0
    // percent blocks nothing.
    for (int i = 0; i < Side * Side; ++i)
        if (static_cast<int>(random() % 100) < percentBlocked)
            bits.Enable(i);
    return bits;
}

// Start and goal pairs on free cells, far apart.
std::vector<std::pair<ZPoint, ZPoint>> MakeRequests(const ZBitArray& bits, int count, int distance)
{
    std::vector<std::pair<ZPoint, ZPoint>> requests;
    std::mt19937 random(99);
    while (static_cast<int>(requests.size()) < count) {
        // Drawing below Side - distance keeps the goal on the map: distance 500 gives x from 0 to
        // 11 and a goal x from 500 to 511. The distance must stay below Side, since 512 would make
        // the modulus zero.
        const int x = static_cast<int>(random() % (Side - distance));
        const int y = static_cast<int>(random() % (Side - distance));
        const ZPoint start(x, y);
        const ZPoint goal(x + distance, y + distance / 2);
        // Only the two ends are tested, not whether a route joins them, so a search between
        // obstacles can still fail.
        if (!bits.IsEnabled(start.x * Side + start.y) && !bits.IsEnabled(goal.x * Side + goal.y))
            requests.emplace_back(start, goal);
    }
    return requests;
}

void RunSearches(benchmark::State& state, int percentBlocked, bool smoothing)
{
    ZBitArray bits = MakeMap(percentBlocked, 5);
    const auto requests = MakeRequests(bits, 16, static_cast<int>(state.range(0)));
    ZPathFinder finder;
    ZPath path(4096);
    finder.Init(Side, Side, nullptr, &bits, nullptr);
    size_t next = 0;
    int found = 0;
    double opened = 0;
    for (auto _ : state) {
        ZPoint start = requests[next].first;
        ZPoint goal = requests[next].second;
        next = (next + 1) % requests.size();
        finder.FindPathInit(start, -1, goal, -1, 0, false, 2, smoothing, 4, &path, PFA_ASTAR);
        if (finder.FindPathUpdate(-1) == PF_DONE)
            ++found;
        opened += finder.GetCellsOpened();
        benchmark::DoNotOptimize(path.GetCount());
    }
    // Averaged over the iterations, so 1 means that every search returned PF_DONE. Searches that
    // did not still add their cells to opened.
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
    state.counters["searches_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cells_opened_per_s"] = benchmark::Counter(opened, benchmark::Counter::kIsRate);
}

void BM_AstarOpenMap(benchmark::State& state)
{
    RunSearches(state, 0, false);
}
void BM_AstarObstacles30(benchmark::State& state)
{
    RunSearches(state, 30, false);
}
void BM_AstarObstacles30Smoothed(benchmark::State& state)
{
    RunSearches(state, 30, true);
}

BENCHMARK(BM_AstarOpenMap)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AstarObstacles30)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);
// Across the map: 500 cells in x and 250 in y.
BENCHMARK(BM_AstarOpenMap)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AstarObstacles30)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AstarObstacles30Smoothed)->Arg(40)->Unit(benchmark::kMicrosecond);

// An ordering finder for the list benchmarks: random g per cell, goal in the middle.
class CostOrder : public ZPathFinder
{
public:
    using ZPathFinder::CmpCost;

    CostOrder()
        : m_Bits(Side * Side)
        , m_Path(10)
    {
        // The finder receives the addresses of m_Bits and m_Path, so both are members and outlive
        // the constructor.
        Init(Side, Side, nullptr, &m_Bits, nullptr);
        ZPoint start(0, 0);
        ZPoint goal(256, 256);
        FindPathInit(start, -1, goal, -1, 0, false, 0, false, 0, &m_Path, PFA_ASTAR);
        std::mt19937 random(3);
        // Runs after FindPathInit, with no FindPathUpdate between. Each word becomes a multiple of
        // 64 from 0 to 255936, its low six bits clear.
        for (int x = 0; x < Side; ++x)
            for (int y = 0; y < Side; ++y)
                NodeWord(x, y) = (random() % 4000) << 6;
    }

private:
    ZBitArray m_Bits;
    ZPath m_Path;
};

// A search-like mix: insert a batch of cells, then take the first one out, repeatedly.
std::vector<uint32_t> MakeKeys(size_t count)
{
    std::vector<uint32_t> keys;
    std::mt19937 random(4);
    // Cell (3, 5) becomes 3 * 65536 + 5 = 196613. Repeated cells are not filtered out.
    for (size_t i = 0; i < count; ++i)
        keys.push_back((static_cast<uint32_t>(random() % Side) << 16) + static_cast<uint32_t>(random() % Side));
    return keys;
}

void BM_OpenListAvl(benchmark::State& state)
{
    static CostOrder order;
    const auto keys = MakeKeys(static_cast<size_t>(state.range(0)));
    ZOpenList list(&order);
    for (auto _ : state) {
        list.Reset();
        for (size_t i = 0; i < keys.size(); ++i) {
            list.Insert(keys[i]);
            // One removal follows every fourth insert, so 1000 distinct keys cause 250 removals
            // and leave 750.
            if (i % 4 == 3) {
                uint32_t first = 0;
                list.First(first);
                list.Remove(first);
            }
        }
        benchmark::DoNotOptimize(list.Count());
    }
}

void BM_OpenListStdSet(benchmark::State& state)
{
    static CostOrder order;
    const auto keys = MakeKeys(static_cast<size_t>(state.range(0)));
    // Two keys that compare as 0 are equivalent to the set, which then drops the second.
    auto less = [](uint32_t a, uint32_t b) { return order.CmpCost(a, b) < 0; };
    for (auto _ : state) {
        // Built and destroyed inside the timed loop, so node allocation and release count here,
        // while BM_OpenListAvl reuses one list through Reset.
        std::set<uint32_t, decltype(less)> list(less);
        for (size_t i = 0; i < keys.size(); ++i) {
            list.insert(keys[i]);
            if (i % 4 == 3)
                list.erase(list.begin());
        }
        benchmark::DoNotOptimize(list.size());
    }
}

BENCHMARK(BM_OpenListAvl)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenListStdSet)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);
} // namespace
