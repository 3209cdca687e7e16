// 200 infantry units on a 512 x 512 map with scattered obstacles: the CPU time of one frame of unit update
// (messages, state machines, path following, obstacle map) with every unit on the move, and the number of
// frames until 200 move orders given at once have all been answered with a path. Path searches run apart
// (on the path thread in the engine) and are not timed.
#include "Zavex/units/UnitWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
constexpr int Side = 512;
constexpr int UnitCount = 200;

navtest::Grid ScatteredMap()
{
    navtest::Grid grid = navtest::Open(Side, Side);
    for (int by = 16; by < Side - 16; by += 48)
        for (int bx = 16; bx < Side - 16; bx += 48)
            navtest::Block(grid, bx + 20, by + 20, bx + 27, by + 23);
    return grid;
}

void PlaceSquads(unitworld::UnitWorld& world)
{
    for (int i = 0; i < UnitCount; ++i)
        world.AddUnit(1 + (i & 1), 40.5f + static_cast<float>(i % 20) * 2.0f,
                      40.5f + static_cast<float>(i / 20) * 2.0f);
}

void OrderAcross(unitworld::UnitWorld& world, float shift)
{
    int i = 0;
    for (ZMovableEntity* unit : world.Units()) {
        world.OrderMove(unit, 300.5f + shift + static_cast<float>(i % 20) * 2.0f,
                        300.5f + static_cast<float>(i / 20) * 2.0f);
        ++i;
    }
}

bool AllAnswered(unitworld::UnitWorld& world)
{
    for (ZMovableEntity* unit : world.Units())
        if (unit->IsSearchingPath() || (unit->IsArrived() && !unit->GetPath()))
            return false;
    return true;
}

void BM_UnitFrame(benchmark::State& state)
{
    unitworld::UnitWorld world(ScatteredMap(), Side, Side);
    PlaceSquads(world);
    OrderAcross(world, 0.0f);
    const float dt = 1.0f / 30.0f;
    for (int i = 0; i < 20; ++i) // searches answered, units under way
        world.Frame(dt);
    long movingSum = 0;
    long frames = 0;
    float shift = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        // Units that arrived get a new order, so that the squads stay on the move.
        if (++frames % 300 == 0) {
            shift = shift == 0.0f ? -260.0f : 0.0f;
            OrderAcross(world, shift);
        }
        world.DeliverMessages();
        world.Paths().Update(0);
        world.Paths().DeliverPaths();
        state.ResumeTiming();
        world.Player(1).Update(dt, nullptr);
        world.Player(2).Update(dt, nullptr);
        state.PauseTiming();
        for (ZMovableEntity* unit : world.Units())
            movingSum += unit->IsMovingFlag() ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["moving_units"] = frames > 0 ? static_cast<double>(movingSum) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_UnitFrame)->Unit(benchmark::kMicrosecond);

void BM_FramesToAnswer200Orders(benchmark::State& state)
{
    int frames = 0;
    for (auto _ : state) {
        unitworld::UnitWorld world(ScatteredMap(), Side, Side);
        PlaceSquads(world);
        OrderAcross(world, 0.0f);
        frames = 0;
        do {
            world.Frame(1.0f / 30.0f);
            ++frames;
        } while (!AllAnswered(world) && frames < 1000);
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_FramesToAnswer200Orders)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
