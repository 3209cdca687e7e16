// The engine's grid A* against a plain textbook A* (binary heap of (f, cell) pairs with lazy deletion, octile
// heuristic, 10 per straight and 14 per diagonal step, no corner cutting, goal test when a cell is taken
// from the heap) on the same generated 512 x 512 maps and the same start and goal pairs.
//
// Maps (fixed seeds): scattered single blocked cells (10%), clumps of blocked discs (25%), a town of streets
// and buildings, and a maze whose corridors are 4 cells wide. The pairs are drawn from the largest connected
// area of each map, so every search finds a path.
//
// Reported per map: mean time per search and time per expanded cell for both, and the engine's figures
// divided by the textbook's (below 1: the engine is faster).
#include "core/ZBitArray.h"
#include "world/ZPath.h"
#include "world/ZPathFinder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <utility>
#include <vector>

namespace {
constexpr int Side = 512;
constexpr int Pairs = 300;

// Blocked cells, index x * Side + y (the finder's bit layout).
using Blocked = std::vector<uint8_t>;

int Index(int x, int y)
{
    return x * Side + y;
}

Blocked Scattered(int percent, unsigned seed)
{
    Blocked map(Side * Side, 0);
    std::mt19937 random(seed);
    for (auto& cell : map)
        cell = static_cast<int>(random() % 100) < percent ? 1 : 0;
    return map;
}

// Discs of radius 2..8 dropped at random until `percent` of the map is blocked.
Blocked Clumps(int percent, unsigned seed)
{
    Blocked map(Side * Side, 0);
    std::mt19937 random(seed);
    long blocked = 0;
    while (blocked * 100 < static_cast<long>(Side) * Side * percent) {
        const int cx = static_cast<int>(random() % Side);
        const int cy = static_cast<int>(random() % Side);
        const int r = 2 + static_cast<int>(random() % 7);
        for (int x = std::max(0, cx - r); x <= std::min(Side - 1, cx + r); ++x)
            for (int y = std::max(0, cy - r); y <= std::min(Side - 1, cy + r); ++y)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && !map[Index(x, y)]) {
                    map[Index(x, y)] = 1;
                    ++blocked;
                }
    }
    return map;
}

// Blocks of 40 x 40 cells between streets 6 wide; each block holds a few walled buildings with a door,
// separated by alleys, and an open yard now and then.
Blocked Town(unsigned seed)
{
    Blocked map(Side * Side, 0);
    std::mt19937 random(seed);
    constexpr int Pitch = 46;
    constexpr int Street = 6;
    for (int bx = 0; bx * Pitch < Side; ++bx)
        for (int by = 0; by * Pitch < Side; ++by) {
            const int x0 = bx * Pitch + Street;
            const int y0 = by * Pitch + Street;
            const int x1 = std::min(Side - 1, x0 + Pitch - Street - 1);
            const int y1 = std::min(Side - 1, y0 + Pitch - Street - 1);
            if (random() % 6 == 0)
                continue; // a yard
            // Buildings on a 2 x 2 split of the block, alleys 2 wide between them.
            const int mx = x0 + (x1 - x0) / 2;
            const int my = y0 + (y1 - y0) / 2;
            const int rects[4][4] = {
                {x0, y0, mx - 1, my - 1}, {mx + 1, y0, x1, my - 1}, {x0, my + 1, mx - 1, y1}, {mx + 1, my + 1, x1, y1}};
            for (const auto& r : rects) {
                if (random() % 5 == 0)
                    continue;
                const bool hollow = random() % 2 == 0;
                for (int x = r[0]; x <= r[2]; ++x)
                    for (int y = r[1]; y <= r[3]; ++y) {
                        const bool wall = x == r[0] || x == r[2] || y == r[1] || y == r[3];
                        if (wall || !hollow)
                            map[Index(x, y)] = 1;
                    }
                if (hollow) // a door in the south wall
                {
                    const int dx = r[0] + 1 + static_cast<int>(random() % std::max(1, r[2] - r[0] - 2));
                    map[Index(dx, r[1])] = 0;
                    map[Index(std::min(dx + 1, r[2] - 1), r[1])] = 0;
                }
            }
        }
    return map;
}

// A perfect maze (depth-first carving) on cells of 5 x 5: 4 free and a wall of 1 on two sides.
Blocked Maze(unsigned seed)
{
    constexpr int Cell = 5;
    constexpr int Cells = Side / Cell; // 102
    Blocked map(Side * Side, 1);
    std::mt19937 random(seed);
    std::vector<uint8_t> seen(Cells * Cells, 0);
    auto carve = [&](int x0, int y0, int x1, int y1) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                map[Index(x, y)] = 0;
    };
    std::vector<std::pair<int, int>> stack{{0, 0}};
    seen[0] = 1;
    carve(1, 1, 4, 4);
    while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        int options[4];
        int count = 0;
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (int d = 0; d < 4; ++d) {
            const int nx = cx + steps[d][0], ny = cy + steps[d][1];
            if (nx >= 0 && ny >= 0 && nx < Cells && ny < Cells && !seen[nx * Cells + ny])
                options[count++] = d;
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const int d = options[random() % count];
        const int nx = cx + steps[d][0], ny = cy + steps[d][1];
        seen[nx * Cells + ny] = 1;
        carve(nx * Cell + 1, ny * Cell + 1, nx * Cell + 4, ny * Cell + 4);
        // Open the wall between the two cells.
        carve(std::min(cx, nx) * Cell + 1, std::min(cy, ny) * Cell + 1, std::max(cx, nx) * Cell + 4,
              std::max(cy, ny) * Cell + 4);
        stack.emplace_back(nx, ny);
    }
    return map;
}

// Start and goal pairs drawn from the largest 4-connected free area (without corner cutting, the cells an
// 8-neighbour search can reach).
std::vector<std::pair<ZPoint, ZPoint>> Queries(const Blocked& map, unsigned seed)
{
    std::vector<int> label(Side * Side, -1);
    std::vector<int> sizes;
    std::vector<int> stack;
    for (int start = 0; start < Side * Side; ++start) {
        if (map[start] || label[start] >= 0)
            continue;
        const int id = static_cast<int>(sizes.size());
        int size = 0;
        stack.push_back(start);
        label[start] = id;
        while (!stack.empty()) {
            const int c = stack.back();
            stack.pop_back();
            ++size;
            const int x = c / Side, y = c % Side;
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next)
                if (n[0] >= 0 && n[1] >= 0 && n[0] < Side && n[1] < Side) {
                    const int i = Index(n[0], n[1]);
                    if (!map[i] && label[i] < 0) {
                        label[i] = id;
                        stack.push_back(i);
                    }
                }
        }
        sizes.push_back(size);
    }
    const int largest = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    std::vector<int> cells;
    for (int i = 0; i < Side * Side; ++i)
        if (label[i] == largest)
            cells.push_back(i);
    std::mt19937 random(seed);
    std::vector<std::pair<ZPoint, ZPoint>> out;
    while (static_cast<int>(out.size()) < Pairs) {
        const int a = cells[random() % cells.size()];
        const int b = cells[random() % cells.size()];
        if (a != b)
            out.emplace_back(ZPoint(a / Side, a % Side), ZPoint(b / Side, b % Side));
    }
    return out;
}

// The textbook search. Arrays are reset by a generation stamp, as any reused search would do.
class TextbookAstar
{
public:
    explicit TextbookAstar(const Blocked& map)
        : m_Map(map)
        , m_G(Side * Side)
        , m_Stamp(Side * Side, 0)
        , m_Closed(Side * Side, 0)
        , m_Parent(Side * Side)
    {}

    // Path cost, or -1 when there is none; expanded counts the cells taken from the heap and expanded.
    int Search(ZPoint s, ZPoint t, long& expanded)
    {
        ++m_Generation;
        using Entry = std::pair<uint32_t, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        const int start = Index(s.x, s.y);
        const int goal = Index(t.x, t.y);
        m_G[start] = 0;
        m_Stamp[start] = m_Generation;
        m_Parent[start] = -1;
        open.emplace(Heuristic(s.x, s.y, t), start);
        static const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
        static const int dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
        while (!open.empty()) {
            const int c = open.top().second;
            open.pop();
            if (m_Closed[c] == m_Generation)
                continue;
            m_Closed[c] = m_Generation;
            ++expanded;
            if (c == goal)
                return static_cast<int>(m_G[c]);
            const int x = c / Side, y = c % Side;
            for (int d = 0; d < 8; ++d) {
                const int nx = x + dx[d], ny = y + dy[d];
                if (!Free(nx, ny))
                    continue;
                const bool diagonal = d >= 4;
                if (diagonal && (!Free(x, ny) || !Free(nx, y)))
                    continue;
                const int n = Index(nx, ny);
                if (m_Closed[n] == m_Generation)
                    continue;
                const uint32_t g = m_G[c] + (diagonal ? 14 : 10);
                if (m_Stamp[n] != m_Generation || g < m_G[n]) {
                    m_Stamp[n] = m_Generation;
                    m_G[n] = g;
                    m_Parent[n] = c;
                    open.emplace(g + Heuristic(nx, ny, t), n);
                }
            }
        }
        return -1;
    }

private:
    bool Free(int x, int y) const { return x >= 0 && y >= 0 && x < Side && y < Side && !m_Map[Index(x, y)]; }
    static uint32_t Heuristic(int x, int y, ZPoint t)
    {
        const int ax = std::abs(x - t.x), ay = std::abs(y - t.y);
        return static_cast<uint32_t>(10 * std::max(ax, ay) + 4 * std::min(ax, ay));
    }

    const Blocked& m_Map;
    std::vector<uint32_t> m_G;
    std::vector<uint32_t> m_Stamp;
    std::vector<uint32_t> m_Closed;
    std::vector<int> m_Parent;
    uint32_t m_Generation = 0;
};

struct Scene
{
    Blocked map;
    std::vector<std::pair<ZPoint, ZPoint>> queries;
};

const Scene& SceneOf(int which)
{
    static const Scene scenes[4] = {
        [] {
            Scene s{Scattered(10, 21), {}};
            s.queries = Queries(s.map, 1);
            return s;
        }(),
        [] {
            Scene s{Clumps(25, 22), {}};
            s.queries = Queries(s.map, 2);
            return s;
        }(),
        [] {
            Scene s{Town(23), {}};
            s.queries = Queries(s.map, 3);
            return s;
        }(),
        [] {
            Scene s{Maze(24), {}};
            s.queries = Queries(s.map, 4);
            return s;
        }(),
    };
    return scenes[which];
}

const char* const SceneNames[4] = {"scattered10", "clumps25", "town", "maze4"};

using Clock = std::chrono::steady_clock;

// Each iteration runs every query once with each search.
void BM_GridSearchCompare(benchmark::State& state)
{
    const Scene& scene = SceneOf(static_cast<int>(state.range(0)));
    state.SetLabel(SceneNames[state.range(0)]);
    ZBitArray bits(Side * Side);
    for (int i = 0; i < Side * Side; ++i)
        if (scene.map[i])
            bits.Enable(i);
    ZPathFinder engine;
    engine.Init(Side, Side, nullptr, &bits, nullptr);
    ZPath path(4096);
    TextbookAstar textbook(scene.map);

    double engineSeconds = 0, textbookSeconds = 0;
    double engineExpanded = 0, textbookExpanded = 0;
    long searches = 0, engineFailures = 0, textbookFailures = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const auto& q : scene.queries) {
            ZPoint s = q.first, g = q.second;
            engine.FindPathInit(s, -1, g, -1, 0, false, 2, false, 4, &path, PFA_ASTAR);
            if (engine.FindPathUpdate(-1) != PF_DONE)
                ++engineFailures;
            engineExpanded += engine.GetCellsExpanded();
        }
        const auto t1 = Clock::now();
        for (const auto& q : scene.queries) {
            long expanded = 0;
            if (textbook.Search(q.first, q.second, expanded) < 0)
                ++textbookFailures;
            textbookExpanded += static_cast<double>(expanded);
        }
        const auto t2 = Clock::now();
        engineSeconds += std::chrono::duration<double>(t1 - t0).count();
        textbookSeconds += std::chrono::duration<double>(t2 - t1).count();
        searches += static_cast<long>(scene.queries.size());
    }
    const double n = static_cast<double>(searches);
    state.counters["eng_us_search"] = engineSeconds * 1e6 / n;
    state.counters["txt_us_search"] = textbookSeconds * 1e6 / n;
    state.counters["eng_ns_node"] = engineSeconds * 1e9 / engineExpanded;
    state.counters["txt_ns_node"] = textbookSeconds * 1e9 / textbookExpanded;
    state.counters["eng_nodes"] = engineExpanded / n;
    state.counters["txt_nodes"] = textbookExpanded / n;
    state.counters["ratio_search"] = engineSeconds / textbookSeconds;
    state.counters["ratio_node"] = (engineSeconds / engineExpanded) / (textbookSeconds / textbookExpanded);
    state.counters["failures"] = static_cast<double>(engineFailures + textbookFailures);
}
BENCHMARK(BM_GridSearchCompare)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace
