/*
 * Follows a tracer from the shot that adds it, through timed updates, to the streak drawn for it.
 * AddTracer takes a free slot and works out start, direction and speed; Update moves the tracers,
 * frees those that have passed their target and trims free slots from the top of the table. Render
 * turns the live slots into quads of a single draw call. The flight tests use a bare manager,
 * while the drawing tests need the rig's recording device and write the texture before building
 * the manager.
 */
#include "support/ResourceTestRig.h"

#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DVertexBuffer9.h"
#include "ZD3DRecordingDevice.h"
#include "ZRand.h"
#include "render/ZTexture.h"
#include "render/ZTracerManager.h"
#include "render/ZVERTEXSTRIP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
// The viewpoint lies off the paths of the drawn tracers, which all fly at y = 0.
const ZVector3 Eye(0.0f, 50.0f, -20.0f);

// The tail (a) and head (b) of strip quad k, recovered from its corners a +- side and b +- side.
struct Streak
{
    ZVector3 a;
    ZVector3 b;
    uint32_t tailColour;
    uint32_t headColour;
};

// A quad has four vertices: 0 and 2 lie on either side of the tail, 1 and 3 on either side of the
// head. Averaging such a pair cancels the sideways offset, since (a + side + a - side) / 2 = a, so
// the streak's line can be checked without knowing which way it was widened.
Streak QuadStreak(const ZD3DDrawCall& draw, unsigned k)
{
    const auto v = [&draw, k](unsigned i) { return draw.Vertex<ZVERTEXSTRIP>(4 * k + i); };
    const auto point = [](const ZVERTEXSTRIP& p, const ZVERTEXSTRIP& q) {
        return ZVector3((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2);
    };
    return Streak{point(v(0), v(2)), point(v(1), v(3)), v(0).colour, v(1).colour};
}

void ExpectNear(const ZVector3& expected, const ZVector3& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST(ZTracerManagerTest, AShotStartsATenthOfItsLengthBeyondTheMuzzle)
{
    ZTracerManager tracers;
    // The length of 2 moves the start by 0.2 along the direction. That leaves 9.8 of the 10 units,
    // and 9.8 / 0.5 s gives the speed of 19.6.
    tracers.AddTracer(ZVector3(0, 0, 0), ZVector3(10, 0, 0), 0.5f, 0x00BEFFFFul, 2.0f);
    ASSERT_EQ(1, tracers.GetCount());
    const ZTracer* tracer = tracers.GetTracer(0);
    ASSERT_NE(nullptr, tracer);
    ExpectNear(ZVector3(0.2f, 0, 0), tracer->Position);
    ExpectNear(ZVector3(1, 0, 0), tracer->Direction);
    EXPECT_FLOAT_EQ(9.8f, tracer->Remaining);
    EXPECT_FLOAT_EQ(19.6f, tracer->Speed);
    EXPECT_EQ(0.0f, tracer->Travelled);
    EXPECT_EQ(0.0f, tracer->LastStep);
    EXPECT_EQ(0x00BEFFFFu, tracer->Colour);
    EXPECT_EQ(2.0f, tracer->Length);
    EXPECT_EQ(nullptr, tracers.GetTracer(1));
    EXPECT_EQ(nullptr, tracers.GetTracer(-1));
    // Indices below zero, at the count and at the table's size must all return null instead of
    // reading a slot.
    EXPECT_EQ(nullptr, tracers.GetTracer(ZTracerManager::MaxTracers));
}

TEST(ZTracerManagerTest, FlightTimesBelowAMillisecondCountAsOne)
{
    // The path is 10 units because the length is 0. Two seconds gives 10 / 2 = 5, and the shorter
    // times are raised to 0.001 s, giving 10000. NaN compares false with everything, so the limit
    // has to be written in a way that catches it too.
    const struct
    {
        float time;
        float speed;
    } cases[] = {
        {2.0f, 5.0f},
        {0.001f, 10000.0f},
        {0.0f, 10000.0f},
        {-3.0f, 10000.0f},
        {std::numeric_limits<float>::quiet_NaN(), 10000.0f},
    };
    for (const auto& c : cases) {
        ZTracerManager tracers;
        tracers.AddTracer(ZVector3(0, 0, 0), ZVector3(0, 0, 10), c.time, 0, 0.0f);
        ASSERT_EQ(1, tracers.GetCount()) << c.time;
        EXPECT_FLOAT_EQ(c.speed, tracers.GetTracer(0)->Speed) << c.time;
    }

    // A zero flight time is gone after the first update longer than a millisecond.
    ZTracerManager tracers;
    // At 10000 units per second, 0.002 s covers 20 units, twice the path, so what remains drops
    // below 0 and the slot is freed.
    tracers.AddTracer(ZVector3(0, 0, 0), ZVector3(0, 0, 10), 0.0f, 0, 0.0f);
    tracers.Update(0.002f);
    EXPECT_EQ(nullptr, tracers.GetTracer(0));
}

TEST(ZTracerManagerTest, TracersFlyToTheTargetAndExpireAfterArriving)
{
    ZTracerManager tracers;
    tracers.AddTracer(ZVector3(0, 0, 0), ZVector3(0, 0, 10), 1.0f, 0, 0.0f); // 10 units per second
    const struct
    {
        float travelled;
        float remaining;
        // The second step lands exactly on the target and the tracer lives on; the third would
        // leave -5, so it is removed. The zeros in that last row are never compared.
        bool alive;
    } steps[] = {{5.0f, 5.0f, true}, {10.0f, 0.0f, true}, {0, 0, false}};
    for (const auto& step : steps) {
        tracers.Update(0.5f);
        const ZTracer* tracer = tracers.GetTracer(0);
        ASSERT_EQ(step.alive, tracer != nullptr) << step.travelled;
        if (!tracer)
            continue;
        EXPECT_FLOAT_EQ(step.travelled, tracer->Travelled);
        EXPECT_FLOAT_EQ(step.remaining, tracer->Remaining); // exactly 0 is not yet below 0
        EXPECT_FLOAT_EQ(5.0f, tracer->LastStep);
    }
    EXPECT_EQ(1, tracers.GetCount()); // the slot freed in that pass is trimmed in the next
    tracers.Update(0.5f);
    EXPECT_EQ(0, tracers.GetCount());
}

TEST(ZTracerManagerTest, FreeSlotsAreReusedAndTrimmedFromTheTop)
{
    ZTracerManager tracers;
    const ZVector3 muzzle(0, 0, 0);
    const ZVector3 target(0, 0, 100);
    // Slot 100 and the top slot fly 0.1 s, every other tracer 100 s.
    for (int i = 0; i < ZTracerManager::MaxTracers; ++i) {
        const bool quick = i == 100 || i == ZTracerManager::MaxTracers - 1;
        tracers.AddTracer(muzzle, target, quick ? 0.1f : 100.0f, static_cast<unsigned long>(i), 1.0f);
    }
    ASSERT_EQ(ZTracerManager::MaxTracers, tracers.GetCount());

    tracers.AddTracer(muzzle, target, 1.0f, 0xABCDul, 1.0f); // the table is full: dropped
    // The dropped shot must not have overwritten an existing tracer, so the whole table is
    // compared with the original colours.
    for (int i = 0; i < ZTracerManager::MaxTracers; ++i)
        ASSERT_EQ(static_cast<uint32_t>(i), tracers.GetTracer(i)->Colour);

    // In 0.2 s the quick tracers would go about 200 units and expire, while the slow ones move
    // about 0.2. Two slots become free, but the count still includes them after this pass.
    tracers.Update(0.2f);
    EXPECT_EQ(nullptr, tracers.GetTracer(100));
    EXPECT_EQ(nullptr, tracers.GetTracer(ZTracerManager::MaxTracers - 1));
    EXPECT_EQ(ZTracerManager::MaxTracers, tracers.GetCount());
    // No time passes, so nothing moves, but the pass still trims the free top slot. Slot 100 is
    // also free and stays within the count because live slots lie above it.
    tracers.Update(0.0f);
    EXPECT_EQ(ZTracerManager::MaxTracers - 1, tracers.GetCount());

    tracers.AddTracer(muzzle, target, 1.0f, 0xABCDul, 1.0f); // the first free slot below the count
    ASSERT_NE(nullptr, tracers.GetTracer(100));
    EXPECT_EQ(0xABCDu, tracers.GetTracer(100)->Colour);
    tracers.AddTracer(muzzle, target, 1.0f, 0xBCDEul, 1.0f); // none left below the count: the count grows
    EXPECT_EQ(ZTracerManager::MaxTracers, tracers.GetCount());
    EXPECT_EQ(0xBCDEu, tracers.GetTracer(ZTracerManager::MaxTracers - 1)->Colour);
}

TEST(ZTracerManagerTest, AShotWithNowhereToFlyLeavesNoTracer)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In these cases the direction or the speed is unusable: a zero distance, an infinite time (10
    // / infinity = 0), or a coordinate that is NaN or infinite. A tracer that never advances would
    // keep its slot for good, so the shot is refused and the count stays 0.
    const struct
    {
        ZVector3 muzzle;
        ZVector3 target;
        float time;
        float length;
    } cases[] = {
        {ZVector3(4, 0, 4), ZVector3(4, 0, 4), 1.0f, 0.0f}, // on the target: speed 0, it would never arrive
        {ZVector3(4, 0, 4), ZVector3(4, 0, 4), 1.0f, 3.0f},
        {ZVector3(0, 0, 0), ZVector3(0, 0, 10), inf, 1.0f}, // speed 0
        {ZVector3(0, 0, 0), ZVector3(nan, 0, 10), 1.0f, 1.0f},
        {ZVector3(0, 0, 0), ZVector3(inf, 0, 10), 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        ZTracerManager tracers;
        tracers.AddTracer(c.muzzle, c.target, c.time, 0, c.length);
        EXPECT_EQ(0, tracers.GetCount());
    }
}

TEST(ZTracerManagerTest, LiveTracersAreDrawnAsConsecutiveStreaks)
{
    ResourceTestRig rig;
    rig.WriteTexture("tracerbullet.DDS", 32, 8, true);
    ZTracerManager tracers;
    // Asserted first, because a strip that cannot draw would leave the later checks without
    // buffers or a draw call.
    ASSERT_TRUE(tracers.GetStrip().CanDraw());
    EXPECT_EQ(ZTracerManager::VertexBytes, tracers.GetStrip().GetVertexBuffer()->GetSize());
    EXPECT_EQ(ZTracerManager::IndexBytes, tracers.GetStrip().GetIndexBuffer()->GetSize());

    rig.Raw().ClearRecords();
    tracers.Render(Eye); // no tracers: nothing at all
    EXPECT_TRUE(rig.Raw().GetCalls().empty());

    tracers.AddTracer(ZVector3(0, 0, 0), ZVector3(0, 0, 100), 10.0f, 0x00BEFFFFul, 5.0f);   // slot 0
    // It starts at 0.1 and has 0.9 units left at 90 units per second, so the 0.1 s update carries
    // it past the target. The gap in slot 1 then shows that free slots are skipped and the quads
    // stay consecutive.
    tracers.AddTracer(ZVector3(0, 0, 0), ZVector3(0, 0, 1), 0.01f, 0, 1.0f);                // slot 1, quick
    tracers.AddTracer(ZVector3(50, 0, 0), ZVector3(50, 0, 100), 10.0f, 0x000000FFul, 2.0f); // slot 2
    tracers.Update(0.1f); // slot 1 arrives; the others fly 1 unit, shorter than their streaks
    ASSERT_EQ(3, tracers.GetCount());
    ASSERT_EQ(nullptr, tracers.GetTracer(1));

    rig.Raw().ClearRecords();
    tracers.Render(Eye);
    ASSERT_EQ(1u, rig.Raw().GetDrawCount());
    const ZD3DDrawCall draw = rig.Raw().GetDraws()[0];
    // Two live tracers with four vertices and two triangles each make 8 vertices and 4 primitives.
    EXPECT_EQ(8u, draw.VertexCount);
    EXPECT_EQ(4u, draw.PrimitiveCount);
    // Render switches the cull mode for its own draw and sets it back afterwards, so the recorded
    // draw and the device's present state differ.
    EXPECT_EQ(D3DCULL_CCW, draw.State.RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(D3DCULL_CW, rig.Raw().GetState().RenderState(D3DRS_CULLMODE));
    EXPECT_EQ(tracers.GetStrip().GetTexture()->GetCustomData(), draw.State.Textures[0]);

    // From the top slot down; with the last step shorter than the streak the tail is one step back.
    const struct
    {
        ZVector3 tail;
        ZVector3 head;
        uint32_t tailColour;
        uint32_t headColour;
    } expected[] = {
        {ZVector3(50, 0, 0.2f), ZVector3(50, 0, 2.2f), 0x40FF0000u, 0xFFFF0000u},
        {ZVector3(0, 0, 0.5f), ZVector3(0, 0, 5.5f), 0x40FFFFBEu, 0xFFFFFFBEu},
    };
    for (unsigned k = 0; k < 2; ++k) {
        const Streak streak = QuadStreak(draw, k);
        ExpectNear(expected[k].tail, streak.a);
        ExpectNear(expected[k].head, streak.b);
        EXPECT_EQ(expected[k].tailColour, streak.tailColour) << k;
        EXPECT_EQ(expected[k].headColour, streak.headColour) << k;
    }
    // Half-width 1.6 * 8 / 32 on each side of the streak.
    const ZVERTEXSTRIP left = draw.Vertex<ZVERTEXSTRIP>(0);
    const ZVERTEXSTRIP right = draw.Vertex<ZVERTEXSTRIP>(2);
    // Vertices 0 and 2 lie on opposite sides of the tail, so their distance is the full width, 2 *
    // 0.4 = 0.8. The factor 8 / 32 is the texture's height over its width.
    EXPECT_NEAR(0.8f, std::hypot(left.x - right.x, left.y - right.y, left.z - right.z), 1e-4f);
}

TEST(ZTracerManagerTest, AStepLongerThanTheStreakJittersItsTail)
{
    ResourceTestRig rig;
    rig.WriteTexture("tracerbullet.DDS", 16, 16, true);
    ZTracerManager tracers;
    tracers.AddTracer(ZVector3(0, 0, 0), ZVector3(0, 0, 1000), 1.0f, 0, 1.0f); // 1000 units per second
    tracers.Update(0.01f);                                                     // a step of 10
    // Copied after the update, so the expected positions are worked out from the same state that
    // Render reads.
    const ZTracer tracer = *tracers.GetTracer(0);

    // The generator is seeded twice with the same value: once to predict the jitter and again so
    // that Render draws the same number. This works only while the tail's jitter is the first
    // number Render asks for.
    ZSRand(99);
    // The random number is scaled to the room left in the step: the step is 9.999 and the length
    // 1, so the tail can shift by up to 8.999 and the head still ends within the distance flown.
    const float jitter = static_cast<float>(ZRand()) * (tracer.LastStep - tracer.Length) / 32767.0f;
    ZSRand(99);
    rig.Raw().ClearRecords();
    tracers.Render(Eye);
    ASSERT_EQ(1u, rig.Raw().GetDrawCount());
    const Streak streak = QuadStreak(rig.Raw().GetDraws()[0], 0);
    const float s = tracer.Travelled - tracer.LastStep + jitter;
    ExpectNear(tracer.Position + tracer.Direction * s, streak.a, 1e-3f);
    ExpectNear(tracer.Position + tracer.Direction * (s + 1.0f), streak.b, 1e-3f);
    // A jitter of 0 would let the test pass even if Render ignored it.
    EXPECT_GT(jitter, 0.0f);
}

TEST(ZTracerManagerTest, AMissingTextureDrawsNothing)
{
    ResourceTestRig rig; // no "tracerbullet.DDS"
    ZTracerManager tracers;
    // A live tracer is needed here, since an empty table would also draw nothing and hide the
    // effect of the texture that is not there.
    tracers.AddTracer(ZVector3(0, 0, 0), ZVector3(0, 0, 10), 1.0f, 0, 1.0f);
    rig.Raw().ClearRecords();
    tracers.Render(Eye);
    EXPECT_EQ(0u, rig.Raw().GetDrawCount());
    EXPECT_TRUE(rig.Raw().GetCalls().empty());
}
} // namespace
