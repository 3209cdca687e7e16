/*
 * Checks the tile grid that units are written into and path searches read: which tiles a footprint
 * covers, what the word and occupant of a tile hold, and what the queries answer. The tests place
 * FakeEntity units with Push and read the tiles back directly or through the queries. A unit is
 * moved in the order Pop, MoveTo, Push, so it leaves its old tiles before its position changes.
 * The later tests cover filling a map from a scene and reading it from a second thread while units
 * move.
 */
#include "world/ZDynamicMap.h"

#include "Zavex/world/NavFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <atomic>
#include <vector>

using navtest::EntityId;
using navtest::FakeEntity;
using navtest::FakeScene;

namespace {
const ZVector3 AlongZ(0.0f, 0.0f, 1.0f);
const ZVector3 AlongX(1.0f, 0.0f, 0.0f);
const ZVector3 Diagonal(1.0f, 0.0f, 1.0f);

// The tiles of rows y0..y0+rows-1, columns x0..x0+cols-1 held by the entity's owner bits: '#' held, '.' not.
std::vector<std::string> Picture(ZDynamicMap& map, uint32_t objId, int x0, int y0, int cols, int rows)
{
    // Owner bits are the part of the word that names the holder, so the flags stored beside them
    // must be masked off before comparing. EntityId(3, 0x12345), for example, gives (3 << 20) |
    // 0x12345.
    const uint32_t owner = ZDynamicMapTile::OwnerOf(objId);
    std::vector<std::string> out;
    for (int y = y0; y < y0 + rows; ++y) {
        std::string row;
        for (int x = x0; x < x0 + cols; ++x)
            row += (map.GetTile(x, y).GetWord() & ZDynamicMapTile::OwnerMask) == owner ? '#' : '.';
        out.push_back(row);
    }
    return out;
}

// One placement and the picture it must leave. The position (10.5, 10.5) lies in tile (10, 10),
// which is the fifth character of the fifth row because the picture starts at 6.
struct FootprintCase
{
    const char* name;
    float width, length;
    ZVector3 dir;
    std::vector<std::string> expected; // columns 6..14, rows 6..14 around the position (10.5, 10.5)
};
} // namespace

TEST(DynamicMapFootprint, ShapesByWidthLengthAndHeading)
{
    // Example for 3 by 2 along z: trunc(3 + 1) / 2 = 2 columns and trunc(2 + 1) / 2 = 1 row on
    // either side of tile 10, so columns 8..12 and rows 9..11 are held. A side of 1 stays a single
    // tile, and heading along x lays the length over the columns instead of the rows.
    const FootprintCase cases[] = {
        {"one tile",
         1.0f,
         1.0f,
         Diagonal,
         {".........", ".........", ".........", ".........", "....#....", ".........", ".........", ".........",
          "........."}},
        // Axis-aligned: half sizes trunc(size + 1) / 2 around the position's tile.
        {"3 by 2 along z",
         3.0f,
         2.0f,
         AlongZ,
         {".........", ".........", ".........", "..#####..", "..#####..", "..#####..", ".........", ".........",
          "........."}},
        {"1 by 3 along z",
         1.0f,
         3.0f,
         AlongZ,
         {".........", ".........", "....#....", "....#....", "....#....", "....#....", "....#....", ".........",
          "........."}},
        {"1 by 3 along x",
         1.0f,
         3.0f,
         AlongX,
         {".........", ".........", ".........", ".........", "..#####..", ".........", ".........", ".........",
          "........."}},
        // 45 degrees: the rotated (w + 0.75) x (l + 0.75) square, corners rounded.
        {"2 by 2 at 45 degrees",
         2.0f,
         2.0f,
         Diagonal,
         {".........", ".........", ".........", ".....#...", "....###..", "...####..", ".....#...", ".........",
          "........."}},
    };
    for (const FootprintCase& c : cases) {
        // A new map for each case, so a tile left behind by one shape cannot show up in the
        // picture of the next.
        ZDynamicMap map(32, 32);
        FakeEntity unit(ENTID_TANK, EntityId(2, 7), c.width, c.length, 10.5f, 10.5f, c.dir);
        map.Push(&unit);
        EXPECT_EQ(c.expected, Picture(map, unit.GetObjID(), 6, 6, 9, 9)) << c.name;
        map.Pop(unit, nullptr);
        // Pop has to find the same tiles again from the unit's size, position and heading; a tile
        // it missed would stay as a '#'.
        EXPECT_EQ(std::vector<std::string>(9, "........."), Picture(map, unit.GetObjID(), 6, 6, 9, 9)) << c.name;
    }
}

TEST(DynamicMapFootprint, PushWritesTheInformationWordAndKeepsStaticTiles)
{
    ZDynamicMap map(16, 16);
    // Tile (5, 5) is the middle of the footprint placed next, so Push and Pop both run over a tile
    // that already carries the static bit.
    ASSERT_TRUE(map.PutStaticObstacle(5, 5));
    FakeEntity unit(ENTID_HUMAN, EntityId(3, 0x12345), 2.0f, 2.0f, 5.5f, 5.5f);
    // 0x1234 sits where the owner bits go and the static bit belongs to the tile, so neither may
    // get through Push; Moving and the top bit must.
    unit.SetInfoWord(ZDynamicMapTile::Moving | ZDynamicMapTile::StaticObstacle | 0x80000000u | 0x1234u);
    map.Push(&unit);
    // The info word's low bits are replaced by owner bits, its bit 26 is not copied, the tile's bit 26 stays.
    const uint32_t expected = ZDynamicMapTile::Moving | 0x80000000u | (3u << 20) | 0x12345u;
    EXPECT_EQ(expected, map.GetTile(4, 4).GetWord());
    EXPECT_EQ(expected | ZDynamicMapTile::StaticObstacle, map.GetTile(5, 5).GetWord());
    EXPECT_EQ(&unit, map.GetTile(6, 6).GetOccupant());
    map.Pop(unit, nullptr);
    EXPECT_EQ(0u, map.GetTile(4, 4).GetWord());
    EXPECT_EQ(nullptr, map.GetTile(4, 4).GetOccupant());
    // Pop takes away the unit's flags and owner bits but leaves the static bit, otherwise a unit
    // walking off would erase the obstacle.
    EXPECT_EQ(ZDynamicMapTile::StaticObstacle, map.GetTile(5, 5).GetWord());

    // Sub-type 0 is never written; neither is a size of 0.
    FakeEntity plain(ENTID_ENTITY, EntityId(1, 1), 2.0f, 2.0f, 10.5f, 10.5f);
    FakeEntity flat(ENTID_GENERAL, EntityId(1, 2), 0.0f, 2.0f, 10.5f, 10.5f);
    map.Push(&plain);
    map.Push(&flat);
    // Both units stand on this same tile, so a word of 0 shows that neither of them was written.
    EXPECT_EQ(0u, map.GetTile(10, 10).GetWord());
}

TEST(DynamicMapFootprint, TilesOfOtherUnitsStayTheirs)
{
    ZDynamicMap map(16, 16);
    FakeEntity first(ENTID_HUMAN, EntityId(1, 1), 2.0f, 2.0f, 5.5f, 5.5f);  // tiles 4..6
    FakeEntity second(ENTID_HUMAN, EntityId(1, 2), 2.0f, 2.0f, 7.5f, 5.5f); // tiles 6..8 in x
    map.Push(&first);
    map.Push(&second);
    // Both footprints cover column 6. The unit pushed first keeps it, and the second gets just the
    // tiles that were still without an owner.
    EXPECT_EQ(&first, map.GetTile(6, 5).GetOccupant());
    EXPECT_EQ(&second, map.GetTile(7, 5).GetOccupant());
    // The second unit's footprint still covers column 6 here, so Pop must compare owners before
    // clearing or it would wipe tiles of the first unit.
    map.Pop(second, nullptr);
    EXPECT_EQ(&first, map.GetTile(6, 5).GetOccupant());
    EXPECT_EQ(0u, map.GetTile(7, 5).GetWord());
}

TEST(DynamicMapFootprint, IncrementalUpdatesMatchAFullRecompute)
{
    // Units in their own 16 x 16 cells of a 128 x 128 map move about their cells; after every round the map
    // kept up to date with Pop and Push equals a map built afresh from the static tiles and the units.
    constexpr int Side = 128;
    // The fixed seed makes the generator give the same sequence on each run, so a failing round
    // can be repeated.
    std::mt19937 rng(12345);
    // Offsets of 4 to 12 keep footprints inside their 16-tile cells: the largest rotated square,
    // 4.75 on a side, reaches about 3.4 tiles from its centre. Units that overlapped would make
    // the result depend on the order of the pushes, since a held tile stays with its first owner,
    // and the two maps could then differ rightly.
    std::uniform_real_distribution<float> offset(4.0f, 12.0f), size(0.5f, 4.0f), angle(0.0f, 6.2831853f);
    std::vector<std::pair<int, int>> statics;
    for (int i = 0; i < 200; ++i)
        statics.emplace_back(static_cast<int>(rng() % Side), static_cast<int>(rng() % Side));
    const ENTID kinds[] = {ENTID_HUMAN, ENTID_CAR, ENTID_TANK, ENTID_GENERAL};
    std::vector<std::unique_ptr<FakeEntity>> units;
    for (int cx = 0; cx < Side / 16; ++cx)
        for (int cy = 0; cy < Side / 16; ++cy) {
            const float a = angle(rng);
            // Every fifth unit is exactly 1 by 1, a size the random range would hardly ever give,
            // so that the single-tile shape is exercised too.
            const float w = units.size() % 5 == 0 ? 1.0f : size(rng);
            const float l = units.size() % 5 == 0 ? 1.0f : size(rng);
            // The serial is the unit's index plus 1 and so differs for each unit, which keeps
            // owner bits distinct even though player numbers repeat after seven units.
            units.push_back(std::make_unique<FakeEntity>(
                kinds[units.size() % 4], EntityId(1 + units.size() % 7, 1 + units.size()), w, l, cx * 16 + offset(rng),
                cy * 16 + offset(rng), ZVector3(std::cos(a), 0.0f, std::sin(a))));
        }

    // Captures by reference, so each call pushes the units at their positions of that moment.
    // Static tiles go in first, as they did for the live map.
    auto fresh = [&]() {
        auto map = std::make_unique<ZDynamicMap>(Side, Side);
        for (auto [x, y] : statics)
            map->PutStaticObstacle(x, y);
        for (auto& u : units)
            map->Push(u.get());
        return map;
    };
    std::unique_ptr<ZDynamicMap> live = fresh();
    for (int round = 0; round < 20; ++round) {
        for (size_t i = 0; i < units.size(); ++i) {
            // A third of the units stand still in each round, and a different third in the next,
            // so moved units are mixed with tiles that must stay untouched.
            if ((i + round) % 3 == 0)
                continue;
            FakeEntity& u = *units[i];
            live->Pop(u, nullptr);
            // The cell is worked out from the old position: x = 35.2 gives 35 / 16 = 2, the cell
            // of tiles 32..47. Offsets stay between 4 and 12, so a unit never drifts into a
            // neighbouring cell. World z is the map's y.
            const int cx = static_cast<int>(u.GetPosition().x) / 16;
            const int cy = static_cast<int>(u.GetPosition().z) / 16;
            const float a = angle(rng);
            u.MoveTo(cx * 16 + offset(rng), cy * 16 + offset(rng), ZVector3(std::cos(a), 0.0f, std::sin(a)));
            live->Push(&u);
        }
        std::unique_ptr<ZDynamicMap> expected = fresh();
        int differences = 0;
        for (int x = 0; x < Side; ++x)
            for (int y = 0; y < Side; ++y)
                if (live->GetTile(x, y).GetWord() != expected->GetTile(x, y).GetWord() ||
                    live->GetTile(x, y).GetOccupant() != expected->GetTile(x, y).GetOccupant())
                    ++differences;
        // Stops at the first round that differs, because a wrong tile would be carried along in
        // the live map and blur the rounds after it.
        ASSERT_EQ(0, differences) << "round " << round;
    }
}

TEST(DynamicMapQueries, OutsideTheMapAndSmallMaps)
{
    // Width and height differ so that swapping them in an index or a bounds check shows up.
    ZDynamicMap map(64, 40);
    EXPECT_EQ(64, map.GetWidth());
    EXPECT_EQ(40, map.GetHeight());
    // Index y * width + x inside a map smaller than 512 x 512.
    ASSERT_TRUE(map.PutStaticObstacle(63, 39));
    EXPECT_EQ(&map.GetTile(63, 39), &map[39 * 64 + 63]);
    EXPECT_FALSE(map.IsEnabled(0, 39));
    EXPECT_TRUE(map.IsEnabled(63, 39));
    EXPECT_FALSE(map.PutStaticObstacle(64, 0));
    EXPECT_FALSE(map.PutStaticObstacle(0, 40));
    EXPECT_FALSE(map.PutStaticObstacle(-1, 0));

    // The default tile reads free even after a caller wrote into it.
    map.GetTile(100, 100).SetWord(0xFFFFFFFFu);
    EXPECT_EQ(0u, map.GetTile(-5, 3).GetWord());
    // 64 * 40 = 2560 is one past the last index, 39 * 64 + 63 = 2559.
    EXPECT_EQ(0u, map[64 * 40].GetWord());
    EXPECT_EQ(0u, map[-1].GetWord());

    const struct
    {
        long x, y;
    } outside[] = {{-1, 0}, {0, -1}, {64, 0}, {0, 40}, {600, 600}};
    // Ground outside the map counts as blocked for movement, yet it has no occupant to report and
    // a strength of 0. The point (600, 600) is past the edge on both axes.
    for (const auto& o : outside) {
        ZEntity* found = nullptr;
        EXPECT_TRUE(map.IsEnabled(o.x, o.y));
        EXPECT_TRUE(map.BreakableObstacle(o.x, o.y));
        EXPECT_TRUE(map.CantGoThere(o.x, o.y, 0ul, 100));
        EXPECT_FALSE(map.GetObstacle(o.x, o.y, &found));
        EXPECT_EQ(0, map.GetObjectStrength(o.x, o.y));
    }

    // A unit at the edge writes only its tiles inside the map.
    FakeEntity unit(ENTID_CAR, EntityId(1, 9), 3.0f, 3.0f, 0.5f, 39.5f);
    map.Push(&unit);
    EXPECT_EQ(&unit, map.GetTile(0, 39).GetOccupant());
    EXPECT_EQ(&unit, map.GetTile(2, 38).GetOccupant());
    // Clear removes static obstacles as well as units, so a map must get its static tiles again
    // afterwards.
    map.Clear();
    EXPECT_FALSE(map.IsEnabled(63, 39));
    EXPECT_FALSE(map.IsEnabled(0, 39));
}

TEST(DynamicMapQueries, OccupantQueries)
{
    ZDynamicMap map(16, 16);
    // Player index 0 leaves the player part of the owner bits at zero, which is what separates
    // this unit from the tank in the answers below.
    FakeEntity fence(ENTID_GENERAL, EntityId(0, 5), 1.0f, 1.0f, 3.5f, 3.5f, AlongZ, 10);
    FakeEntity tank(ENTID_TANK, EntityId(2, 6), 1.0f, 1.0f, 8.5f, 8.5f, AlongZ, 10);
    map.Push(&fence);
    map.Push(&tank);
    ZEntity* found = nullptr;
    // Scenery of player index 0 holds its tile by its counter only: no obstacle for GetObstacle.
    EXPECT_FALSE(map.GetObstacle(3, 3, &found));
    EXPECT_TRUE(map.BreakableObstacle(3, 3));
    EXPECT_EQ(10, map.GetObjectStrength(3, 3));
    EXPECT_FALSE(map.IsEnabled(3, 3));
    EXPECT_TRUE(map.GetObstacle(8, 8, &found));
    EXPECT_EQ(&tank, found);
    EXPECT_TRUE(map.GetObstacle(8, 8, nullptr));
    EXPECT_FALSE(map.BreakableObstacle(8, 8));
    EXPECT_TRUE(map.IsEnabled(8, 8));
    // A free tile on the map is not breakable, whereas a point outside the map does answer true.
    EXPECT_FALSE(map.BreakableObstacle(0, 0));
    EXPECT_EQ(0, map.GetObjectStrength(0, 0));
}

TEST(DynamicMapQueries, CantGoThere)
{
    ZDynamicMap map(16, 16);
    map.PutStaticObstacle(0, 0);
    FakeEntity fence(ENTID_GENERAL, EntityId(1, 1), 1.0f, 1.0f, 1.5f, 0.5f, AlongZ, 10);
    FakeEntity passing(ENTID_HUMAN, EntityId(2, 2), 1.0f, 1.0f, 2.5f, 0.5f, AlongZ, 50);
    passing.SetInfoWord(ZDynamicMapTile::Moving);
    FakeEntity halted(ENTID_HUMAN, EntityId(2, 3), 1.0f, 1.0f, 3.5f, 0.5f, AlongZ, 50);
    halted.SetInfoWord(ZDynamicMapTile::Moving | ZDynamicMapTile::Waiting);
    FakeEntity searching(ENTID_HUMAN, EntityId(2, 4), 1.0f, 1.0f, 4.5f, 0.5f, AlongZ, 50);
    FakeEntity feeble(ENTID_HUMAN, EntityId(2, 5), 1.0f, 1.0f, 5.5f, 0.5f, AlongZ, 0);
    for (FakeEntity* e : {&fence, &passing, &halted, &searching, &feeble})
        map.Push(e);
    // Push copied the info word before this bit was set, so the case at x = 4 checks that the
    // unit's present state counts and not just the copy in the tile.
    searching.SetInfoWord(ZDynamicMapTile::Searching); // starts waiting for a path after it was written

    // Only the player part matters for ally and enemy: ally shares player 2 with the human units.
    // The third id is exactly that of the halted unit, so its tile is the mover's own.
    const unsigned long ally = EntityId(2, 99), enemy = EntityId(3, 99), self = EntityId(2, 3);
    // Expected is true when the mover is stopped. Scenery of strength 10 lets a mover of strength
    // 10 through and stops one of strength 9, so equal strength passes.
    const struct
    {
        const char* name;
        long x;
        unsigned long mover;
        int strength;
        bool expected;
    } cases[] = {
        {"static", 0, enemy, 100, true},
        {"free", 9, enemy, 100, false},
        {"scenery as strong as the mover", 1, enemy, 10, false},
        {"scenery stronger than the mover", 1, enemy, 9, true},
        {"unit on the move", 2, enemy, 100, false},
        {"halted unit", 3, enemy, 100, true},
        {"own tile", 3, self, 100, false},
        {"unit waiting for its path", 4, enemy, 100, false},
        {"strength-0 unit, mover of the same player", 5, ally, 10, true},
        {"strength-0 unit, mover of another player", 5, enemy, 10, false},
        {"strength-0 unit, strength-0 mover", 5, enemy, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, map.CantGoThere(c.x, 0, c.mover, c.strength)) << c.name;
}

TEST(DynamicMapQueries, IsObstacle)
{
    ZDynamicMap map(32, 32);
    // The local player and the mover are both player 1 here, so these cases do not tell apart
    // which of the two makes a unit "own".
    map.SetLocalPlayer(1);
    map.PutStaticObstacle(20, 20);
    FakeEntity ownStrong(ENTID_TANK, EntityId(1, 1), 1.0f, 1.0f, 5.5f, 5.5f, AlongZ, 50);
    FakeEntity ownWeak(ENTID_HUMAN, EntityId(1, 2), 1.0f, 1.0f, 6.5f, 5.5f, AlongZ, 5);
    FakeEntity enemyMoving(ENTID_HUMAN, EntityId(2, 3), 1.0f, 1.0f, 5.5f, 6.5f, AlongZ, 5);
    enemyMoving.SetInfoWord(ZDynamicMapTile::Moving);
    FakeEntity enemyHalted(ENTID_HUMAN, EntityId(2, 4), 1.0f, 1.0f, 6.5f, 6.5f, AlongZ, 5);
    FakeEntity mover(ENTID_CAR, EntityId(1, 5), 3.0f, 3.0f, 6.5f, 6.5f, AlongZ, 10);
    // The mover is left out on purpose: it holds no tiles yet, and the cases pass position, size
    // and strength themselves.
    for (FakeEntity* e : {&ownStrong, &ownWeak, &enemyMoving, &enemyHalted})
        map.Push(e);

    struct Case
    {
        const char* name;
        float x, z, width, length;
        int strength;
        // Blocked counts tiles that are static or off the map, others counts units in the way; the
        // occupants listed are counted apart, in result.
        int blocked, others;
        bool passable;
        int result;
    };
    // With strength 10 the rectangle counts the own unit of strength 50 and both enemies, so
    // others is 3 while 4 are listed; with strength 100 the strong own unit drops out and others
    // is 2. The last case covers rows 30..32, and its three tiles in row 32 lie off the map, hence
    // blocked 3.
    const Case cases[] = {
        {"free tile", 12.5f, 12.5f, 1.0f, 1.0f, 10, 0, 0, true, 0},
        {"static tile", 20.5f, 20.5f, 1.0f, 1.0f, 10, 1, 0, false, 0},
        {"off the map", -3.5f, 2.5f, 1.0f, 1.0f, 10, 1, 0, false, 0},
        {"single tile, own player's unit", 6.5f, 5.5f, 1.0f, 1.0f, 100, 0, 1, false, 1},
        {"single tile, enemy on the move", 5.5f, 6.5f, 1.0f, 1.0f, 1, 0, 1, true, 1},
        {"single tile, halted enemy", 6.5f, 6.5f, 1.0f, 1.0f, 100, 0, 1, false, 1},
        // Rectangle over all four: the stronger own unit stops it, the weaker own unit is not counted, both
        // enemies count and the halted one stops it; every other occupant is listed.
        {"rectangle over all", 6.5f, 6.5f, 2.0f, 2.0f, 10, 0, 3, false, 4},
        {"rectangle, stronger mover", 6.5f, 6.5f, 2.0f, 2.0f, 100, 0, 2, false, 4},
        {"rectangle over the static tile and the edge", 20.5f, 31.5f, 2.0f, 2.0f, 10, 3, 0, false, 0},
    };
    for (const Case& c : cases) {
        ZVector3 pos(c.x, 0.0f, c.z);
        ZVector3 dir = AlongZ;
        // The outputs start with values no case expects, passable with the opposite of its
        // expected value, so an output that is never written fails the check.
        int blocked = -1, others = -1;
        bool passable = !c.passable;
        ZEntity* found[ZDynamicMap::MaxBlockers] = {};
        const int result =
            map.IsObstacle(pos, dir, c.strength, c.width, c.length, &blocked, &others, &passable, &mover, found);
        EXPECT_EQ(c.blocked, blocked) << c.name;
        EXPECT_EQ(c.others, others) << c.name;
        EXPECT_EQ(c.passable, passable) << c.name;
        EXPECT_EQ(c.result, result) << c.name;
    }

    // Without a list the rectangle counts nothing found; null outputs are allowed.
    ZVector3 pos(6.5f, 0.0f, 6.5f), dir = AlongZ;
    EXPECT_EQ(0, map.IsObstacle(pos, dir, 10, 2.0f, 2.0f, nullptr, nullptr, nullptr, &mover, nullptr));
    // The mover's own tiles never block it.
    mover.MoveTo(15.5f, 15.5f, AlongZ);
    map.Push(&mover);
    int blocked = -1, others = -1;
    // This overload takes position, size and strength from the unit itself. The mover now holds
    // the tiles it asks about, and neither count may include them.
    EXPECT_EQ(0, map.IsObstacle(&mover, &blocked, &others));
    EXPECT_EQ(0, blocked);
    EXPECT_EQ(0, others);
}

TEST(DynamicMapQueries, BlockerListNeverOutgrowsItsCapacity)
{
    // Twenty enemies under one wide footprint: every tile counts, at most the capacity is listed.
    ZDynamicMap map(64, 64);
    std::vector<std::unique_ptr<FakeEntity>> crowd;
    // Five columns by four rows, tiles 20..24 by 20..23. The 5 by 5 footprint at (22.5, 22.5)
    // reaches trunc(5 + 1) / 2 = 3 tiles each way, 19..25, and so covers all twenty.
    for (int i = 0; i < 20; ++i) {
        crowd.push_back(std::make_unique<FakeEntity>(ENTID_HUMAN, EntityId(3, 10 + i), 1.0f, 1.0f, 20.5f + i % 5,
                                                     20.5f + i / 5, AlongZ, 5));
        map.Push(crowd.back().get());
    }
    // The extra last element holds a sentinel: a write past the capacity would replace it, and the
    // check after the call would notice.
    ZEntity* found[ZDynamicMap::MaxBlockers + 1] = {};
    FakeEntity sentinel(ENTID_HUMAN, EntityId(1, 1), 1.0f, 1.0f, 0.5f, 0.5f);
    found[ZDynamicMap::MaxBlockers] = &sentinel;
    ZVector3 pos(22.5f, 0.0f, 22.5f), dir = AlongZ;
    int blocked = 0, others = 0;
    bool passable = true;
    const int n = map.IsObstacle(pos, dir, 10, 5.0f, 5.0f, &blocked, &others, &passable, nullptr, found);
    EXPECT_EQ(ZDynamicMap::MaxBlockers, n);
    EXPECT_EQ(20, others);
    EXPECT_EQ(&sentinel, found[ZDynamicMap::MaxBlockers]);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            EXPECT_NE(found[i], found[j]);
    // A caller with a shorter array passes its own capacity, and the list must stop there.
    EXPECT_EQ(3, map.IsObstacle(pos, dir, 10, 5.0f, 5.0f, &blocked, &others, &passable, nullptr, found, 3));
}

TEST(DynamicMapPopulate, GroundAndAirMaps)
{
    FakeEntity soldier(ENTID_HUMAN, EntityId(1, 1), 1.0f, 1.0f, 1.5f, 1.5f);
    FakeEntity heli(ENTID_AIR, EntityId(1, 2), 1.0f, 1.0f, 2.5f, 1.5f);
    FakeEntity tallTree(ENTID_GENERAL, EntityId(0, 3), 1.0f, 1.0f, 3.5f, 1.5f);
    // The height limit for the air map is strict: 40.5 gets on it and 40.0 does not. Both trees
    // are on the ground map.
    tallTree.GiveBox(40.5f);
    FakeEntity tree(ENTID_GENERAL, EntityId(0, 4), 1.0f, 1.0f, 4.5f, 1.5f);
    tree.GiveBox(40.0f);
    FakeEntity lake(ENTID_GENERAL, EntityId(0, 5), 1.0f, 1.0f, 5.5f, 1.5f);
    FakeScene scene;
    scene.players = {{&soldier, &heli}};
    // The null entry checks that Populate skips gaps in the list.
    scene.updatable = {&tallTree, nullptr, &tree, &lake};
    scene.water = {&lake};
    scene.localPlayer = 3;

    ZDynamicMap ground(16, 16), air(16, 16);
    ground.Populate(scene, false);
    air.Populate(scene, true);
    EXPECT_EQ(3u, ground.GetLocalPlayer());
    const struct
    {
        long x;
        ZEntity* ground;
        ZEntity* air;
    } expected[] = {{1, &soldier, nullptr},
                    {2, nullptr, &heli},
                    {3, &tallTree, &tallTree},
                    {4, &tree, nullptr},
                    {5, nullptr, nullptr}};
    for (const auto& e : expected) {
        EXPECT_EQ(e.ground, ground.GetTile(e.x, 1).GetOccupant()) << e.x;
        EXPECT_EQ(e.air, air.GetTile(e.x, 1).GetOccupant()) << e.x;
    }
    // The lake is in both the updatable and the water list. It occupies no tile on either map and
    // is handed to the scene once, although Populate ran twice.
    EXPECT_EQ(std::vector<ZEntity*>{&lake}, scene.waterPushed);
}

TEST(DynamicMapThreads, SearchesReadWhileUnitsMove)
{
    // The path thread's queries run while the main thread moves units; every answer names a known unit or
    // none (run under ThreadSanitizer, this also checks that tile words are shared without data races).
    ZDynamicMap map(64, 64);
    std::vector<std::unique_ptr<FakeEntity>> units;
    for (int i = 0; i < 8; ++i) {
        // Columns are 6 apart and each footprint is 3 wide, so the units never compete for a tile.
        // Rows 7..18 are the ones they cross, all within the 20 rows the reader scans.
        units.push_back(std::make_unique<FakeEntity>(i % 2 ? ENTID_HUMAN : ENTID_GENERAL, EntityId(1 + i % 3, 1 + i),
                                                     2.0f, 2.0f, 8.5f + 6 * i, 8.5f, AlongZ, 5 + i));
        map.Push(units.back().get());
    }
    std::atomic<bool> stop{false};
    std::atomic<int> strangers{0};
    std::thread reader([&] {
        while (!stop.load())
            for (long x = 0; x < 64; ++x)
                for (long y = 0; y < 20; ++y) {
                    // These four answers are dropped: they may change at any moment, and the calls
                    // are here to run against the writes.
                    map.CantGoThere(x, y, EntityId(4, 1), 7);
                    map.IsEnabled(x, y);
                    map.BreakableObstacle(x, y);
                    map.GetObjectStrength(x, y);
                    ZEntity* occupant = nullptr;
                    // A true answer without an occupant is let through, as the unit may leave
                    // between the two reads. The units vector itself is not changed while the
                    // reader runs, so searching it needs no lock.
                    if (map.GetObstacle(x, y, &occupant) && occupant) {
                        bool known = false;
                        for (auto& u : units)
                            known = known || u.get() == occupant;
                        if (!known)
                            ++strangers;
                    }
                }
    });
    for (int step = 0; step < 200; ++step)
        for (auto& u : units) {
            map.Pop(*u, nullptr);
            u->MoveTo(u->GetPosition().x, 8.5f + static_cast<float>(step % 10), AlongZ);
            map.Push(u.get());
        }
    // Must come before join, since the reader loops until it sees the flag. The count is read
    // after join, when it can no longer change.
    stop = true;
    reader.join();
    EXPECT_EQ(0, strangers.load());
}
