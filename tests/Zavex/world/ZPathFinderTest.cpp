/*
 * Exercises ZPathFinder on small character grids, from hand-worked golden paths to seeded random
 * grids compared with an independent search. A grid is turned into a bit array, Search passes its
 * size and bits to a finder and starts it, and Run repeats FindPathUpdate until the result is no
 * longer PF_BUDGET_USED. The path the finder filled is then compared as plain point pairs or
 * walked cell by cell against the grid. Init must come before FindPathInit, and a successful
 * FindPathInit before FindPathUpdate. Random tests use fixed seeds, so a failing round comes back
 * in the next run.
 */
#include "world/ZPathFinder.h"

#include "NavGrid.h"
#include "world/ZDynamicMap.h"
#include "world/ZPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {
using navtest::Grid;
using Points = std::vector<std::pair<int, int>>;

// Steps by direction number: even numbers are diagonal and odd ones straight, so 6 is (1, 1) and 5
// is (1, 0). ReferenceAstar relies on this parity for its corner rule and step cost, so both
// tables must be changed together and keep it.
constexpr int Dx[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
constexpr int Dy[8] = {1, 0, -1, -1, -1, 0, 1, 1};

// Read from the first row, so a grid needs at least one row, and the other rows must be as long or
// Blocked would index past their end.
int Width(const Grid& grid)
{
    return static_cast<int>(grid[0].size());
}
int Height(const Grid& grid)
{
    return static_cast<int>(grid.size());
}

// 'S' start, 'G' goal, 'X' a goal drawn on a blocked cell, '#' blocked.
bool Blocked(const Grid& grid, int x, int y)
{
    // The bounds test comes first so that no cell is read outside the grid. It also makes the edge
    // act as a wall for callers that step over it.
    if (x < 0 || y < 0 || x >= Width(grid) || y >= Height(grid))
        return true;
    return grid[y][x] == '#' || grid[y][x] == 'X';
}

// Packs the grid column by column: cell (x, y) is bit x * height + y, so with a height of 3 cell
// (1, 2) is bit 5. ReferenceAstar indexes its arrays the same way.
ZBitArray BitsOf(const Grid& grid)
{
    ZBitArray bits(Width(grid) * Height(grid));
    for (int x = 0; x < Width(grid); ++x)
        for (int y = 0; y < Height(grid); ++y)
            if (Blocked(grid, x, y))
                bits.Enable(x * Height(grid) + y);
    return bits;
}

// Scans row by row and returns the first cell whose character occurs in marks, so "GX" finds a
// free or a blocked goal. A missing mark gives (-1, -1), which GoldenPaths uses to spot the grid
// that has no 'S'.
std::pair<int, int> Find(const Grid& grid, const std::string& marks)
{
    for (int y = 0; y < Height(grid); ++y)
        for (int x = 0; x < Width(grid); ++x)
            if (marks.find(grid[y][x]) != std::string::npos)
                return {x, y};
    return {-1, -1};
}

// Copies the points into pairs, which gtest can compare and print, and which stay unchanged when
// the path is filled again.
Points PointsOf(const ZPath& path)
{
    Points points;
    for (uint32_t i = 0; i < path.GetCount(); ++i)
        points.emplace_back(path[i].x, path[i].y);
    return points;
}

// One search on a grid, run to completion with the given budget per call.
struct Search
{
    explicit Search(const Grid& g, int capacity = 100)
        : grid(g)
        , bits(BitsOf(g))
        , path(capacity)
    {
        // Constructors cannot use the ASSERT macros, so a refused Init is recorded as a failure
        // and the test goes on. The finder is given the address of the bits member rather than of
        // a temporary.
        EXPECT_EQ(finder.Init(Width(grid), Height(grid), nullptr, &bits, nullptr), PF_DONE);
    }

    int Start(std::pair<int, int> from, std::pair<int, int> to, bool smoothing, ePathFindingAlg alg,
              unsigned char turnRadius = 0)
    {
        // Local points are passed, so the caller's pairs stay as they were even where the search
        // moves an occupied goal.
        ZPoint start(from.first, from.second);
        ZPoint goal(to.first, to.second);
        return finder.FindPathInit(start, -1, goal, -1, turnRadius, false, 2, smoothing, 4, &path, alg);
    }

    int Run(int budget, int* calls = nullptr)
    {
        int result = PF_BUDGET_USED;
        int n = 0;
        // The cap on calls turns a search that never finishes into a failed comparison instead of
        // a hang: PF_BUDGET_USED is then returned, which no test expects.
        while (result == PF_BUDGET_USED && n < 100000) {
            result = finder.FindPathUpdate(budget);
            ++n;
        }
        if (calls)
            *calls = n;
        return result;
    }

    int Go(bool smoothing = false, ePathFindingAlg alg = PFA_ASTAR, int budget = -1)
    {
        // Takes both ends from the marks drawn in the grid. If the start is refused, its code
        // comes back negated and Run is skipped.
        const int init = Start(Find(grid, "S"), Find(grid, "GX"), smoothing, alg);
        return init != PF_DONE ? -init : Run(budget);
    }

    Grid grid;
    // Declared before finder, so bits and path are built before it and destroyed after it, and the
    // addresses given to it stay valid for its whole life.
    ZBitArray bits;
    ZPath path;
    ZPathFinder finder;
};

// Every segment is one 8-direction run over free cells that never cuts a blocked corner.
void ExpectWalkable(const Grid& grid, const Points& points)
{
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // path.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const int dx = points[i + 1].first - points[i].first;
        const int dy = points[i + 1].second - points[i].second;
        // The stepping below depends on this. From (0, 0) to (2, 1) it would go through (1, 1) to
        // (2, 2) and miss the end point.
        ASSERT_TRUE(dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy)) << "segment " << i;
        // The sign of dx as -1, 0 or 1: for dx = -3 this is 0 - 1 = -1.
        const int sx = (dx > 0) - (dx < 0);
        const int sy = (dy > 0) - (dy < 0);
        int x = points[i].first;
        int y = points[i].second;
        // The loop tests the cell it steps onto, so the first cell of the segment needs a test of
        // its own.
        ASSERT_FALSE(Blocked(grid, x, y));
        while (x != points[i + 1].first || y != points[i + 1].second) {
            if (sx != 0 && sy != 0) {
                // A diagonal step needs both cells beside it free, not just the one it lands on.
                // One blocked neighbour is enough to fail.
                ASSERT_FALSE(Blocked(grid, x + sx, y) || Blocked(grid, x, y + sy)) << "corner cut at " << x << "," << y;
            }
            x += sx;
            y += sy;
            ASSERT_FALSE(Blocked(grid, x, y)) << "blocked cell " << x << "," << y;
        }
    }
}

// A* written straight from the rules, with a std::set as the open list: corner points, or empty on failure.
std::pair<int, Points> ReferenceAstar(const Grid& grid, std::pair<int, int> s, std::pair<int, int> goal)
{
    const int w = Width(grid);
    const int h = Height(grid);
    std::vector<int> g(static_cast<size_t>(w * h), 0);
    std::vector<int> dir(static_cast<size_t>(w * h), -1);
    // 2 means not seen yet, 0 open and 1 closed. A closed cell matches neither branch of the
    // relaxation below, so it is never reopened.
    std::vector<int> state(static_cast<size_t>(w * h), 2);
    auto at = [h](int x, int y) { return static_cast<size_t>(x * h + y); };
    auto key = [&](const std::pair<int, int>& c) {
        // The estimate counts straight steps only, so one diagonal is estimated at 20 but costs
        // 14. The path found is therefore not always the shortest and depends on the order of
        // expansion, which is why ties must be broken exactly as in the finder.
        const int f =
            g[at(c.first, c.second)] + 10 * (std::abs(goal.first - c.first) + std::abs(goal.second - c.second));
        // Equal f is decided by smaller x, then smaller y. With the coordinates in the key, two
        // different cells never compare equal, so the set does not drop one of them as a
        // duplicate.
        return std::make_tuple(f, c.first, c.second);
    };
    auto less = [&](const std::pair<int, int>& a, const std::pair<int, int>& b) { return key(a) < key(b); };
    std::set<std::pair<int, int>, decltype(less)> open(less);
    open.insert(s);
    state[at(s.first, s.second)] = 0;
    while (!open.empty()) {
        // Copied rather than referenced, because the entry is erased at the end of the round while
        // c is still used to mark the cell closed.
        const std::pair<int, int> c = *open.begin();
        for (int d = 0; d < 8; ++d) {
            const int nx = c.first + Dx[d];
            const int ny = c.second + Dy[d];
            if (Blocked(grid, nx, ny))
                continue;
            // Even directions are diagonals: both cells beside the step must be free, the same
            // rule ExpectWalkable checks.
            if (d % 2 == 0 && (Blocked(grid, c.first, ny) || Blocked(grid, nx, c.second)))
                continue;
            // The goal is accepted as soon as it is seen as a neighbour, not when it would be
            // taken from the open list, so no cheaper way into it is looked for.
            if (nx == goal.first && ny == goal.second) {
                dir[at(nx, ny)] = d;
                Points corners;
                int x = nx;
                int y = ny;
                int previous = -1;
                while (x != s.first || y != s.second) {
                    const int cd = dir[at(x, y)];
                    // Walking back from the goal, a cell is kept when the step into it differs
                    // from the step after it. The -1 makes the goal itself a corner. For (0, 0) to
                    // (2, 1) the steps back are 5, then 6, which keeps (2, 1) and (1, 1); the
                    // start is added after the loop.
                    if (cd != previous)
                        corners.emplace_back(x, y);
                    previous = cd;
                    x -= Dx[cd];
                    y -= Dy[cd];
                }
                corners.emplace_back(x, y);
                // Corners were gathered from goal to start, so they are reversed here.
                return {0, Points(corners.rbegin(), corners.rend())};
            }
            const int cost = g[at(c.first, c.second)] + (d % 2 ? 10 : 14);
            const size_t n = at(nx, ny);
            if (state[n] == 0 && cost < g[n]) {
                // The set orders cells by g, so the entry has to leave before g changes and return
                // afterwards. Changing g in place would break the ordering, and later lookups
                // could miss the cell.
                open.erase({nx, ny});
                g[n] = cost;
                dir[n] = d;
                open.insert({nx, ny});
            } else if (state[n] == 2) {
                g[n] = cost;
                dir[n] = d;
                state[n] = 0;
                open.insert({nx, ny});
            }
        }
        open.erase(c);
        state[at(c.first, c.second)] = 1;
    }
    return {2, {}};
}

// Draws one number per cell, row by row. The numbers come straight from the engine, whose sequence
// the standard fixes, so a seed gives the same grid with any standard library.
Grid RandomGrid(std::mt19937& random, int w, int h, int percentBlocked)
{
    Grid grid(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
    for (auto& row : grid)
        for (auto& c : row)
            if (static_cast<int>(random() % 100) < percentBlocked)
                c = '#';
    return grid;
}

// Tries random cells until a free one turns up, so the grid must have at least one or the loop
// never ends.
std::pair<int, int> RandomFree(std::mt19937& random, const Grid& grid)
{
    for (;;) {
        const int x = static_cast<int>(random() % static_cast<unsigned>(Width(grid)));
        const int y = static_cast<int>(random() % static_cast<unsigned>(Height(grid)));
        if (!Blocked(grid, x, y))
            return {x, y};
    }
}

// One grid with the expected result code, and the expected points without smoothing (corners) and
// with it (smoothed). The points are compared only when the result is PF_DONE.
struct GoldenCase
{
    const char* name;
    Grid grid;
    int result;
    Points corners;
    Points smoothed;
};
} // namespace

// Corner points and corner-cut paths of small searches, worked out by hand from the search rules.
TEST(ZPathFinderTest, GoldenPaths)
{
    // In "tie by x" the cells (0, 0) and (2, 0) both have f = 10 + 30 = 40, and the smaller x
    // wins. In "diagonal then straight" (1, 1) has f = 14 + 10 = 24 against 30 for (1, 0) and (0,
    // 1), so the diagonal comes first.
    const std::vector<GoldenCase> cases = {
        {"straight row", {"S....G"}, 0, {{0, 0}, {5, 0}}, {{0, 0}, {5, 0}}},
        {"diagonal", {"S...", "....", "....", "...G"}, 0, {{0, 0}, {3, 3}}, {{0, 0}, {3, 3}}},
        {"diagonal then straight", {"S..", "..G"}, 0, {{0, 0}, {1, 1}, {2, 1}}, {{0, 0}, {2, 1}}},
        // Equal f: the smaller x is expanded first, so the search goes round on the left.
        {"tie by x", {".S.", ".#.", ".G."}, 0, {{1, 0}, {0, 0}, {0, 2}, {1, 2}}, {{1, 0}, {0, 0}, {1, 2}}},
        // Equal f and x: the smaller y first, so the search goes round above. The cut from (0, 0) to (2, 1)
        // passes because the line test reads the first step at the start's row.
        {"tie by y", {"...", "S#G", "..."}, 0, {{0, 1}, {0, 0}, {2, 0}, {2, 1}}, {{0, 1}, {0, 0}, {2, 1}}},
        {"no corner cutting", {"S#", "#G"}, 2, {}, {}},
        {"L corridor", {"S..#", "##.#", "##.#", "##G#"}, 0, {{0, 0}, {2, 0}, {2, 3}}, {{0, 0}, {2, 0}, {2, 3}}},
        // Occupied goal: the walk towards the start takes its first free cell.
        {"goal moved along the walk", {"S..##X"}, 0, {{0, 0}, {2, 0}}, {{0, 0}, {2, 0}}},
        // Occupied goal and walker: the walker's mirror (goal.x + dx, goal.y - dy) is free.
        {"goal moved to a mirror", {"S...", ".#..", "..X.", "...."}, 0, {{0, 0}, {0, 2}, {1, 3}}, {{0, 0}, {1, 3}}},
        // Everything between start and goal blocked: the goal ends on the start, an empty path.
        {"goal moved onto the start", {"S###X"}, 0, {}, {}},
        {"start equals goal", {"..", ".."}, 0, {}, {}},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool smoothing : {false, true}) {
            // A new Search for each setting, so the second run cannot inherit anything from the
            // first.
            Search search(c.grid);
            std::pair<int, int> start = Find(c.grid, "S");
            std::pair<int, int> goal = Find(c.grid, "GX");
            // The grid of "start equals goal" has no marks, so both ends are put on the same free
            // cell here.
            if (start.first < 0)
                start = goal = {1, 1};
            ASSERT_EQ(search.Start(start, goal, smoothing, PFA_ASTAR), PF_DONE);
            EXPECT_EQ(search.Run(-1), c.result);
            if (c.result == PF_DONE) {
                EXPECT_EQ(PointsOf(search.path), smoothing ? c.smoothed : c.corners) << "smoothing " << smoothing;
            }
        }
    }
}

TEST(ZPathFinderTest, AgreesWithAReferenceSearchOnRandomGrids)
{
    std::mt19937 random(7);
    int found = 0;
    for (int round = 0; round < 150; ++round) {
        // Width and height fall between 8 and 32, the share of blocked cells between 20 and 39
        // percent.
        const int w = 8 + static_cast<int>(random() % 25);
        const int h = 8 + static_cast<int>(random() % 25);
        const Grid grid = RandomGrid(random, w, h, 20 + static_cast<int>(random() % 20));
        const auto start = RandomFree(random, grid);
        const auto goal = RandomFree(random, grid);
        // Equal ends are left out because the two searches report them differently: the finder
        // gives an empty path, while the reference does not test the start against the goal before
        // it expands.
        if (start == goal)
            continue;
        // Room for many corners, since a path that is too small would end in PF_PATH_FULL and not
        // match the reference.
        Search search(grid, 1000);
        ASSERT_EQ(search.Start(start, goal, false, PFA_ASTAR), PF_DONE);
        const int result = search.Run(-1);
        const auto expected = ReferenceAstar(grid, start, goal);
        ASSERT_EQ(result, expected.first) << "round " << round;
        if (result == PF_DONE) {
            ++found;
            const Points points = PointsOf(search.path);
            ASSERT_EQ(points, expected.second) << "round " << round;
            ExpectWalkable(grid, points);

            // Corner cutting keeps the ends and never adds points.
            Search smooth(grid, 1000);
            ASSERT_EQ(smooth.Start(start, goal, true, PFA_ASTAR), PF_DONE);
            ASSERT_EQ(smooth.Run(-1), PF_DONE);
            const Points cut = PointsOf(smooth.path);
            ASSERT_GE(cut.size(), 2u);
            EXPECT_EQ(cut.front(), start);
            EXPECT_EQ(cut.back(), goal);
            EXPECT_LE(cut.size(), points.size());
        }
    }
    // Guards against a test that passes without comparing paths because nearly every round ended
    // without one.
    EXPECT_GT(found, 50);
}

// On a 24 x 20 grid PFA_GASTAR must give the same result and points as PFA_ASTAR. Even rounds are
// smoothed and odd ones not, and each round runs without a limit and with a budget of 7. Equal
// ends are not skipped here, so both must agree on them too.
TEST(ZPathFinderTest, StagedSearchWithOneStageEqualsAstar)
{
    std::mt19937 random(11);
    for (int round = 0; round < 60; ++round) {
        const Grid grid = RandomGrid(random, 24, 20, 30);
        const auto start = RandomFree(random, grid);
        const auto goal = RandomFree(random, grid);
        for (int budget : {-1, 7}) {
            Search plain(grid, 1000);
            Search staged(grid, 1000);
            ASSERT_EQ(plain.Start(start, goal, round % 2 == 0, PFA_ASTAR), PF_DONE);
            ASSERT_EQ(staged.Start(start, goal, round % 2 == 0, PFA_GASTAR), PF_DONE);
            const int expected = plain.Run(budget);
            ASSERT_EQ(staged.Run(budget), expected) << "round " << round << " budget " << budget;
            if (expected == PF_DONE) {
                EXPECT_EQ(PointsOf(staged.path), PointsOf(plain.path)) << "round " << round;
            }
        }
    }
}

TEST(ZPathFinderTest, BudgetSlicesTheSearch)
{
    // A U-shaped trap in front of the goal makes the search open many cells.
    Grid grid = navtest::Open(60, 60);
    // The three walls leave the trap open on the left, towards the start at (5, 30). The goal at
    // (55, 30) lies behind the closed right side, so the direct way leads into a dead end.
    navtest::Block(grid, 20, 10, 40, 10);
    navtest::Block(grid, 40, 10, 40, 50);
    navtest::Block(grid, 20, 50, 40, 50);
    Search whole(grid, 1000);
    ASSERT_EQ(whole.Start({5, 30}, {55, 30}, false, PFA_ASTAR), PF_DONE);
    int calls = 0;
    ASSERT_EQ(whole.Run(-1, &calls), PF_DONE);
    EXPECT_EQ(calls, 1); // -1: no limit

    for (ePathFindingAlg alg : {PFA_ASTAR, PFA_GASTAR}) {
        Search sliced(grid, 1000);
        ASSERT_EQ(sliced.Start({5, 30}, {55, 30}, false, alg), PF_DONE);
        ASSERT_EQ(sliced.Run(20, &calls), PF_DONE);
        // More than five calls proves that the budget really interrupted the search. The
        // comparison after it shows that stopping and resuming does not change the path.
        EXPECT_GT(calls, 5);
        EXPECT_EQ(PointsOf(sliced.path), PointsOf(whole.path));
        ExpectWalkable(grid, PointsOf(sliced.path));
    }
    Search staged(grid, 1000);
    ASSERT_EQ(staged.Start({5, 30}, {55, 30}, false, PFA_GASTAR), PF_DONE);
    ASSERT_EQ(staged.Run(-1, &calls), PF_DONE);
    EXPECT_EQ(calls, 1);
}

// After PF_NO_PATH the finder still knows the cells it searched. GetClosestNode picks the one
// nearest to the goal, and GetPathToClosestNode writes the way there into the path given to
// FindPathInit.
TEST(ZPathFinderTest, ClosestNodeAfterAFailedSearch)
{
    {
        Search search({"S...#G"});
        EXPECT_EQ(search.Go(), PF_NO_PATH);
        ZPoint closest;
        ASSERT_EQ(search.finder.GetClosestNode(&closest), PF_DONE);
        EXPECT_EQ(closest, ZPoint(3, 0));
        ASSERT_EQ(search.finder.GetPathToClosestNode(), PF_DONE);
        EXPECT_EQ(PointsOf(search.path), (Points{{0, 0}, {3, 0}}));
    }
    {
        // Three searched cells are at distance 2 from the goal: x outer, y inner, the first wins.
        Search search({"S..", "...", "..#", ".#G"}, 100);
        EXPECT_EQ(search.Go(true), PF_NO_PATH);
        ZPoint closest;
        ASSERT_EQ(search.finder.GetClosestNode(&closest), PF_DONE);
        // (0, 3), (1, 2) and (2, 1) tie when the x and y distances are added, and x = 0 comes
        // first. In a straight line (1, 2) would be nearest, so this also pins the measure of
        // distance.
        EXPECT_EQ(closest, ZPoint(0, 3));
        ASSERT_EQ(search.finder.GetPathToClosestNode(), PF_DONE);
        EXPECT_EQ(PointsOf(search.path), (Points{{0, 0}, {0, 3}})); // smoothed like a found path
    }
    {
        // A walled-in start: the closest cell is the start itself, a path of one cell, so an empty path.
        Search search({"S#.", "##G"});
        EXPECT_EQ(search.Go(), PF_NO_PATH);
        ASSERT_EQ(search.finder.GetPathToClosestNode(), PF_DONE);
        EXPECT_EQ(search.path.GetCount(), 0u);
    }
}

TEST(ZPathFinderTest, PathCapacityIsNotExceeded)
{
    const Grid grid = {"S..#", "##.#", "##.#", "##G#"}; // three corner points
    Search exact(grid, 3);
    EXPECT_EQ(exact.Go(), PF_DONE);
    EXPECT_EQ(PointsOf(exact.path), (Points{{0, 0}, {2, 0}, {2, 3}}));

    Search tooSmall(grid, 2);
    // An earlier point makes the count 1, so a failed search that cleared or partly filled the
    // path would show.
    tooSmall.path.AddPoint(9, 9);
    EXPECT_EQ(tooSmall.Go(), PF_PATH_FULL);
    EXPECT_EQ(tooSmall.path.GetCount(), 1u);    // the count keeps its earlier value
    EXPECT_EQ(tooSmall.path.GetCapacity(), 2u); // and the path does not grow
}

TEST(ZPathFinderTest, RefusesBadCallsAndEndPoints)
{
    ZPathFinder finder;
    ZPath path(10);
    ZPoint a(0, 0);
    ZPoint b(1, 1);
    EXPECT_EQ(finder.FindPathInit(a, -1, b, -1, 0, false, 0, false, 0, &path, PFA_ASTAR), PF_NOT_INITIALISED);
    EXPECT_EQ(finder.FindPathUpdate(-1), PF_NOT_INITIALISED);
    ZPoint closest;
    EXPECT_EQ(finder.GetClosestNode(&closest), PF_NOT_INITIALISED);

    ZBitArray bits = BitsOf({"#...", "....", "...."});
    EXPECT_EQ(finder.Init(513, 3, nullptr, &bits, nullptr), PF_BAD_ENDS);
    EXPECT_EQ(finder.Init(4, 0, nullptr, &bits, nullptr), PF_BAD_ENDS);
    EXPECT_EQ(finder.Init(4, 3, nullptr, nullptr, nullptr), PF_BAD_ENDS);
    // The refused calls above must not keep a later valid Init from working.
    ASSERT_EQ(finder.Init(4, 3, nullptr, &bits, nullptr), PF_DONE);

    ZPoint blockedStart(0, 0);
    // Valid x values are 0 to 3 here, so 4 is the first one outside.
    ZPoint outside(4, 0);
    ZPoint negative(-1, 2);
    EXPECT_EQ(finder.FindPathInit(blockedStart, -1, b, -1, 0, false, 0, false, 0, &path, PFA_ASTAR), PF_BAD_ENDS);
    EXPECT_EQ(finder.FindPathInit(b, -1, outside, -1, 0, false, 0, false, 0, &path, PFA_ASTAR), PF_BAD_ENDS);
    EXPECT_EQ(finder.FindPathInit(negative, -1, b, -1, 0, false, 0, false, 0, &path, PFA_ASTAR), PF_BAD_ENDS);
    // A refused FindPathInit leaves no search behind for FindPathUpdate to run.
    EXPECT_EQ(finder.FindPathUpdate(-1), PF_NOT_INITIALISED);
    // A blocked cell such as a is allowed as a goal, so it is the algorithm value that is refused.
    EXPECT_EQ(finder.FindPathInit(b, -1, a, -1, 0, false, 0, false, 0, &path, static_cast<ePathFindingAlg>(3)),
              PF_BAD_ALGORITHM);
    EXPECT_EQ(finder.FindPathInit(b, -1, a, -1, 0, false, 0, false, 0, nullptr, PFA_ASTAR), PF_NO_MEMORY);

    EXPECT_TRUE(finder.AddBridge(ZTerrainPoint(0, 0), ZTerrainPoint(1, 0), ZTerrainPoint(2, 0), ZTerrainPoint(3, 0)));
    EXPECT_FALSE(finder.AddBridge(ZTerrainPoint(0, 0), ZTerrainPoint(1, 0), ZTerrainPoint(2, 0), ZTerrainPoint(4, 0)));
}

TEST(ZPathFinderTest, DynamicMapDecidesOccupancy)
{
    // The search bits are all clear; the dynamic map holds the wall.
    const Grid wall = {"S.#..", "..#..", "..#.G", ".....", "....."};
    ZDynamicMap map(5, 5);
    for (int y = 0; y < 3; ++y)
        map.PutStaticObstacle(2, y);
    // The grid given to Search is open, so the wall must come from the map. It is set after Init,
    // which the constructor ran, and before Start.
    Search search(navtest::Open(5, 5));
    search.finder.SetDynamicObstaclesMap(&map);
    ASSERT_EQ(search.Start({0, 0}, {4, 2}, false, PFA_ASTAR), PF_DONE);
    ASSERT_EQ(search.Run(-1), PF_DONE);
    const Points points = PointsOf(search.path);
    EXPECT_EQ(points.back(), std::make_pair(4, 2));
    ExpectWalkable(wall, points);
}

TEST(ZPathFinderTest, RoadMapSearchFollowsTheRouteInsideASmallGrid)
{
    // 96 x 64 cells: a wall across x = 40 with one gap near the bottom edge of the grid. Cells beyond the
    // grid are no road, so the route must find the gap instead of going round below the grid.
    Grid grid = navtest::Open(96, 64);
    navtest::Block(grid, 40, 0, 40, 59);
    // This wall is open only in rows 0 to 4. The route has to go down to pass x = 40, up to pass x
    // = 70, and down again to (90, 60).
    navtest::Block(grid, 70, 5, 70, 63);
    Search roads(grid, 2000);
    ASSERT_EQ(roads.Start({5, 5}, {90, 60}, false, PFA_RASTAR), PF_DONE);
    ASSERT_EQ(roads.Run(-1), PF_DONE);
    const Points points = PointsOf(roads.path);
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.front(), std::make_pair(5, 5));
    EXPECT_EQ(points.back(), std::make_pair(90, 60));
    ExpectWalkable(grid, points);

    // Smoothed, the stage joints collapse and the ends stay.
    Search smooth(grid, 2000);
    ASSERT_EQ(smooth.Start({5, 5}, {90, 60}, true, PFA_RASTAR), PF_DONE);
    ASSERT_EQ(smooth.Run(50), PF_DONE);
    // ExpectWalkable is not used on the smoothed path: corner cutting may leave segments outside
    // the eight directions, such as (0, 0) to (2, 1) in the golden cases.
    const Points cut = PointsOf(smooth.path);
    EXPECT_EQ(cut.front(), std::make_pair(5, 5));
    EXPECT_EQ(cut.back(), std::make_pair(90, 60));
    for (size_t i = 1; i < cut.size(); ++i)
        EXPECT_NE(cut[i], cut[i - 1]);
}

TEST(ZPathFinderTest, RoadMapSearchInOneAreaEqualsAstar)
{
    const Grid grid = {"S.......", "..##....", "...#....", "...#...G"};
    Search roads(grid);
    Search plain(grid);
    EXPECT_EQ(roads.Go(false, PFA_RASTAR), PF_DONE);
    EXPECT_EQ(plain.Go(false, PFA_ASTAR), PF_DONE);
    EXPECT_EQ(PointsOf(roads.path), PointsOf(plain.path));
}

TEST(ZPathFinderTest, RoadMapSearchWithoutAConnectionEndsNearTheGoal)
{
    // The goal's island cannot be reached: the path ends in the reachable area nearest the goal's sector.
    Grid grid = navtest::Open(80, 40);
    navtest::Block(grid, 50, 0, 50, 39);
    Search roads(grid, 2000);
    ASSERT_EQ(roads.Start({3, 3}, {70, 20}, false, PFA_RASTAR), PF_DONE);
    // The result is PF_DONE although the goal is not reached, so a caller has to look at the last
    // point to learn where the path ends.
    ASSERT_EQ(roads.Run(-1), PF_DONE);
    const Points points = PointsOf(roads.path);
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.front(), std::make_pair(3, 3));
    EXPECT_LT(points.back().first, 50);
    EXPECT_GE(points.back().first, 32); // inside the last reachable sector column
    ExpectWalkable(grid, points);
}

TEST(ZPathFinderTest, ArcSmoothingStaysOnFreeCells)
{
    Grid grid = navtest::Open(48, 48);
    navtest::Block(grid, 20, 0, 22, 30);
    Search search(grid, 4000);
    // The last argument is the turn radius, 3 here, with the smoothing flag off. The wall is open
    // below row 30, so the path has to turn round its lower end.
    ASSERT_EQ(search.Start({5, 5}, {40, 10}, false, PFA_ASTAR, 3), PF_DONE);
    ASSERT_EQ(search.Run(-1), PF_DONE);
    const Points points = PointsOf(search.path);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front(), std::make_pair(5, 5));
    EXPECT_EQ(points.back(), std::make_pair(40, 10));
    for (const auto& p : points)
        EXPECT_FALSE(Blocked(grid, p.first, p.second)) << p.first << "," << p.second;
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_NE(points[i], points[i - 1]);
}
