// 200 infantry units in battle on a 512 x 512 map: two blocks of 100 soldiers with rifles, 30 apart, that
// find each other, close in and fire. The CPU time of one frame of the game rules (messages, hit reports
// through the damage rules) and of the units' scene update (state machines, enemy search, path following,
// weapons). The soldiers are made hard to kill, so the battle keeps its size for the whole run. Path
// searches run apart (on the path thread in the engine) and are not timed.
#include "Platform/ZRand.h"
#include "Zavex/units/UnitWorld.h"
#include "units/ZGunEntity.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {
constexpr int Side = 512;
constexpr int UnitCount = 200;

void Arm(ZMovableEntity* unit, uint32_t counter)
{
    auto* gun = new ZGunEntity();
    gun->SetEntityID(ENTID_GUN);
    gun->SetObjID((counter << 12) | 22u);
    gun->SetProperty("Damage", "30");
    gun->SetProperty("Radius", "1");
    gun->SetProperty("Range", "0 14 0");
    gun->SetProperty("FireRate", "0.8");
    gun->SetProperty("Ammunition", "10");
    gun->SetProperty("AmmoRecycleTime", "3");
    gun->SetProperty("Accuracy", "0.7");
    unit->AddChildren(gun);
    gun->Release();
}

void BM_BattleFrame(benchmark::State& state)
{
    ZSRand(1);
    unitworld::UnitWorld world(navtest::Open(Side, Side), Side, Side);
    world.Player(1).SetKind(1);
    world.Player(2).SetKind(1);
    for (int i = 0; i < UnitCount; ++i) {
        const uint32_t side = 1 + static_cast<uint32_t>(i & 1);
        const int slot = i / 2;
        const float x =
            (side == 1 ? 200.5f : 230.5f) + static_cast<float>(slot % 5) * 2.0f * (side == 1 ? -1.0f : 1.0f);
        const float z = 200.5f + static_cast<float>(slot / 5) * 2.0f;
        ZMovableEntity* soldier = world.AddSoldier(side, x, z, 3.0f);
        soldier->GetHitPoints() = 1000000; // wounded, never killed
        soldier->GetViewingRange() = 40.0f;
        Arm(soldier, 50000u + static_cast<uint32_t>(i));
    }
    const float dt = 1.0f / 30.0f;
    for (int i = 0; i < 90; ++i) // three seconds: enemies found, first shots
        world.Frame(dt);
    long frames = 0;
    const int reportsBefore = world.hitReports;
    for (auto _ : state) {
        state.PauseTiming();
        world.Paths().Update(0);
        world.Paths().DeliverPaths();
        world.Tick(dt);
        state.ResumeTiming();
        world.DeliverMessages();
        world.Player(1).Update(dt, nullptr);
        world.Player(2).Update(dt, nullptr);
        ++frames;
    }
    long attacking = 0;
    for (ZMovableEntity* unit : world.Units())
        attacking += unit->GetWeapon(0) && unit->GetWeapon(0)->HasTarget() ? 1 : 0;
    state.counters["hit_reports_per_frame"] =
        frames > 0 ? static_cast<double>(world.hitReports - reportsBefore) / static_cast<double>(frames) : 0.0;
    state.counters["units_with_target"] = static_cast<double>(attacking);
    // The battle's outcome after its fixed number of frames, as one number: positions, health and targets
    // of every soldier. Equal before and after a change that must not alter the rules' results.
    double outcome = 0.0;
    double weight = 1.0;
    for (ZMovableEntity* unit : world.Units()) {
        const ZVector3& at = unit->GetPosition();
        outcome += weight * (at.x * 3.0 + at.z * 7.0 + unit->GetHitPoints() * 0.001 +
                             (unit->GetWeapon(0) && unit->GetWeapon(0)->HasTarget() ? 11.0 : 0.0));
        weight += 0.001;
    }
    state.counters["hit_reports"] = static_cast<double>(world.hitReports);
    std::fprintf(stderr, "battle outcome %.6f after %ld frames, %d hit reports\n", outcome, frames, world.hitReports);
}
// A fixed number of frames (40 seconds of battle), so that the outcome can be compared from run to run.
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond)->Iterations(1200);
} // namespace
