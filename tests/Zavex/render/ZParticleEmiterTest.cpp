/*
 * Emitters are set up through their text properties, started with Play, stepped by Update with a
 * time and a parent matrix, and drawn by Render into a recording device whose draw calls are then
 * inspected. Update creates the pool, spawns, ages and moves the particles, so the live list is
 * read only after it. Tests that draw or load materials need the rig alive first; the purely
 * numeric ones run without a device. The billboard corners, the inverse life time, the detail
 * shift, the shadow flag, the shared buffers and the random generator are global state that passes
 * from one test to the next.
 */
#include "support/ParticleTestRig.h"

#include "IDirect3DIndexBuffer9.h"
#include "IDirect3DVertexBuffer9.h"
#include "IDirect3DVertexDeclaration9.h"
#include "ZD3DRecordingDevice.h"
#include "ZRand.h"
#include "core/ZClassFarm.h"
#include "core/ZObjectProperty.h"
#include "render/ZMaterial.h"
#include "render/ZParticleEmiter.h"
#include "render/ZRenderDevice.h"
#include "render/ZSun.h"
#include "render/ZTextureManager.h"
#include "render/ZVERTEXPARTICLE.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
// An emitter with one reference for the test; released by the holder.
struct Emiter
{
    // The new emitter's first reference belongs to this holder, so no AddRef is needed.
    Emiter()
        : e(new ZParticleEmiter())
    {}
    ~Emiter() { e->Release(); }
    // A copied holder would release the same reference twice. Copying the emitter itself is still
    // possible through operator*.
    Emiter(const Emiter&) = delete;
    Emiter& operator=(const Emiter&) = delete;
    ZParticleEmiter* operator->() const { return e; }
    ZParticleEmiter& operator*() const { return *e; }
    ZParticleEmiter* e;
};

// Goes through the text form, so the emitter's reaction to the change runs too. An unknown name
// leaves only this helper, because ASSERT returns from the function it stands in; the calling test
// goes on with the property unchanged.
void Set(ZParticleEmiter& emiter, const char* name, const char* text)
{
    ASSERT_NE(nullptr, emiter.GetProperty(name)) << name;
    emiter.SetProperty(name, text);
}

std::string Text(ZParticleEmiter& emiter, const char* name)
{
    return emiter.GetPropertyValueAsString(name);
}

// The live particles from the newest to the oldest.
std::vector<ZParticle*> Particles(const ZParticleEmiter& emiter)
{
    // The pointers lead into the emitter's own pool. They serve until particles die or the pool is
    // replaced, and must not be deleted.
    std::vector<ZParticle*> out;
    for (ZParticle* p = emiter.GetHead(); p; p = p->next)
        out.push_back(p);
    return out;
}

void ExpectVector(const ZVector3& expected, const ZVector3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void SetCorners()
{
    // A fixed square in the xy plane, so vertex positions can be worked out by hand: a particle of
    // size 0.5 at the origin has its first vertex at (0.5, 0.5, 0). The order of the corners is
    // also the order of the vertices in a quad.
    const ZVector3 corners[4] = {ZVector3(1, 1, 0), ZVector3(-1, 1, 0), ZVector3(1, -1, 0), ZVector3(-1, -1, 0)};
    for (int k = 0; k < 4; ++k)
        ZParticleEmiter::BillboardCorners[k] = corners[k];
}

// Gives an emitter the rig's material "puff" (a texture of width x height).
void GiveMaterial(ParticleTestRig& rig, ZParticleEmiter& emiter, unsigned width = 128, unsigned height = 128)
{
    // The material is written before the property is set, because setting the name looks the
    // material up at once.
    rig.WriteMaterial("puff", width, height);
    Set(emiter, "Material", "puff");
    ASSERT_NE(nullptr, emiter.GetMaterial());
}

TEST(ZParticleEmiterTest, ConstructionNamesAndProperties)
{
    // Read before the emitter exists, since construction counts it: with 0 before, the name ends
    // in 000001.
    const int32_t before = ZParticleEmiter::Count;
    Emiter emiter;
    char name[64];
    std::snprintf(name, sizeof(name), "ParticleEmiter_%6.6d", before + 1);
    EXPECT_STREQ(name, emiter->GetName());
    EXPECT_EQ(21u, emiter->GetClassID());
    EXPECT_NE(nullptr, emiter->GetBoundingVolume());
    EXPECT_EQ(ZPS_STOPPED, emiter->GetState());
    // The timer begins at the full default "Fire time", which is why the first positive update
    // after Play fires.
    EXPECT_FLOAT_EQ(0.005f, emiter->GetFireTimer());

    // The table is in property order, and the loop below compares by index, so moving a property
    // fails the test as well as changing its default.
    const struct
    {
        const char* name;
        ZTCLSID type;
        const char* value;
    } expected[] = {
        {"Object name", 6, name},
        {"Origin", 8, "0.000000 0.000000 0.000000"},
        {"Wind influence", 4, "F"},
        {"Gravity influence", 4, "F"},
        {"Air slowdown", 4, "F"},
        {"Loop", 4, "T"},
        {"Front to back", 4, "T"},
        {"Max. particles", 1, "800"},
        {"Fire time", 3, "0.005000"},
        {"Fire rate", 1, "8"},
        {"Initial force", 3, "-0.500000"},
        {"Mass of particle", 3, "0.200000"},
        {"Mass offset", 3, "0.200000"},
        {"Start size", 3, "0.200000"},
        {"End size", 3, "0.200000"},
        {"Size offset", 3, "0.000000"},
        {"Emiter Angle", 8, "0.000000 0.000000 0.000000"},
        {"Position offset", 8, "0.000000 0.000000 0.000000"},
        {"Angle offset", 3, "60.000000"},
        {"Life time", 3, "3.000000"},
        {"Life offset", 3, "1.000000"},
        {"Material", 17, ""},
        {"Color 0", 13, "1.000000 1.000000 1.000000 0.000000"},
        {"Color 1", 13, "1.000000 1.000000 1.000000 1.000000"},
        {"Color 2", 13, "0.000000 1.000000 0.000000 1.000000"},
        {"Color 3", 13, "0.000000 1.000000 0.000000 0.000000"},
        {"Blend Mode", 1, "0"},
        {"Animation Frames", 1, "1"},
        {"Frame Size", 1, "64"},
    };
    // Must stop the test when it fails: with more properties than rows the loop would read past
    // the table.
    ASSERT_EQ(static_cast<long>(std::size(expected)), emiter->GetPropertiesCount());
    for (int i = 0; i < emiter->GetPropertiesCount(); ++i) {
        ZObjectProperty* property = emiter->GetProperty(i);
        EXPECT_STREQ(expected[i].name, property->GetName()) << i;
        EXPECT_EQ(expected[i].type, property->GetPropertyType()) << expected[i].name;
        EXPECT_EQ(expected[i].value, property->GetPropertyValueAsString()) << expected[i].name;
    }
}

TEST(ZParticleEmiterTest, PropertyReactions)
{
    ParticleTestRig rig;
    // Life times that are zero, negative or not a number end up at 0.001. The x of "Position
    // offset" is halved when set, so 2 reads 1. The particle limit is unsigned, so -1 turns into
    // 4294967295 and is cut to 16384 like 20000.
    const struct
    {
        const char* name;
        const char* text;
        const char* reads;
        const char* error; // expected error-log line, or null
    } cases[] = {
        {"Life time", "-1", "0.001000", nullptr},
        {"Life time", "0", "0.001000", nullptr},
        {"Life time", "nan", "0.001000", nullptr},
        {"Life time", "2.5", "2.500000", nullptr},
        {"Position offset", "2 2 2", "1.000000 2.000000 2.000000", nullptr},
        {"Max. particles", "20000", "16384", "Particle emitter smoke: Max. particles 20000 is more than 16384"},
        {"Max. particles", "-1", "16384", "Particle emitter smoke: Max. particles 4294967295 is more than 16384"},
    };
    for (const auto& c : cases) {
        // A fresh emitter for each row keeps one row's value from affecting the next.
        Emiter emiter;
        emiter->SetName("smoke");
        // Cleared before the assignment, so an error found afterwards comes from this row alone.
        rig.Resources().ClearErrors();
        Set(*emiter, c.name, c.text);
        EXPECT_EQ(c.reads, Text(*emiter, c.name)) << c.name << " " << c.text;
        if (c.error)
            EXPECT_TRUE(rig.Resources().HasError(c.error)) << c.text;
        else
            EXPECT_TRUE(rig.Resources().Errors().empty()) << c.text;
    }

    // Each assignment halves x again, also the copy into a clone.
    Emiter source;
    // 8 is stored as 4 here, and the assignment to the copy makes it 2.
    Set(*source, "Position offset", "8 1 1");
    Emiter copy;
    *copy = *source;
    EXPECT_EQ("2.000000 1.000000 1.000000", Text(*copy, "Position offset"));
}

TEST(ZParticleEmiterTest, PlayEmitsOneBurstPerDueUpdate)
{
    Emiter emiter;
    // A stopped emitter still creates its pool in Update, though it emits nothing.
    EXPECT_EQ(static_cast<uint32_t>(ZPS_STOPPED), emiter->Update(0.1f, nullptr));
    EXPECT_EQ(800u, emiter->GetPoolSize());
    // A negative step returns 0 and leaves the particles alone.
    EXPECT_EQ(0u, emiter->Update(-1.0f, nullptr));
    EXPECT_EQ(0u, emiter->GetLiveCount());

    emiter->Play();
    // The timer starts full: the first positive step fires one burst of "Fire rate" particles.
    EXPECT_EQ(static_cast<uint32_t>(ZPS_PLAYING), emiter->Update(0.001f, nullptr));
    EXPECT_EQ(8u, emiter->GetLiveCount());
    // The burst sets the timer back to zero, so the next one needs a full "Fire time" of 0.005 s
    // again.
    EXPECT_EQ(0.0f, emiter->GetFireTimer());
    // The timer is reset, not reduced: a long step still fires a single burst.
    emiter->Update(1.0f, nullptr);
    // The first burst is still alive: a particle starts at an age of at most 1, and 1 + 1 = 2 is
    // below the life time of 3.
    EXPECT_EQ(16u, emiter->GetLiveCount());

    emiter->Pause();
    emiter->Update(0.01f, nullptr);
    // The step is longer than the fire time, so a burst would be due if the emitter were not
    // paused.
    EXPECT_EQ(16u, emiter->GetEmittedCount());
    emiter->Continue();
    emiter->Update(0.01f, nullptr);
    EXPECT_EQ(24u, emiter->GetEmittedCount());

    // Stop ends emission; the live particles finish their lives.
    emiter->Stop();
    // The state stays at playing until the last particle is gone, so the owner must keep updating
    // after Stop.
    EXPECT_EQ(ZPS_PLAYING, emiter->GetState());
    emiter->Update(0.01f, nullptr);
    EXPECT_EQ(24u, emiter->GetEmittedCount());
    // Five seconds is longer than the life time of 3, so every particle dies in this one step.
    emiter->Update(5.0f, nullptr);
    EXPECT_EQ(0u, emiter->GetLiveCount());
    EXPECT_EQ(ZPS_STOPPED, emiter->GetState());
    EXPECT_EQ(nullptr, emiter->GetHead());
    EXPECT_EQ(nullptr, emiter->GetTail());
}

TEST(ZParticleEmiterTest, NonLoopingEmitterEndsWithItsLastParticle)
{
    Emiter emiter;
    Set(*emiter, "Loop", "F");
    Set(*emiter, "Max. particles", "10");
    Set(*emiter, "Life time", "1");
    // With no offset all particles start at age 0 and die together, which makes the counts exact.
    Set(*emiter, "Life offset", "0");
    emiter->Play();
    // The first burst takes 8 of the 10, the second only the 2 that are left, and the third none.
    const uint32_t counts[] = {8, 10, 10};
    for (uint32_t expected : counts) {
        EXPECT_EQ(static_cast<uint32_t>(ZPS_PLAYING), emiter->Update(0.01f, nullptr));
        EXPECT_EQ(expected, emiter->GetLiveCount());
    }
    emiter->Update(2.0f, nullptr); // every particle dies
    EXPECT_EQ(0u, emiter->GetLiveCount());
    // The pool is empty again and the timer is due, yet nothing new is spawned: the emitter has
    // used up its 10 particles. This update finds no live ones, reports the stop and sets the
    // emitted count back to 0.
    EXPECT_EQ(static_cast<uint32_t>(ZPS_STOPPED), emiter->Update(0.01f, nullptr));
    EXPECT_EQ(ZPS_STOPPED, emiter->GetState());
    EXPECT_EQ(0u, emiter->GetEmittedCount());
}

TEST(ZParticleEmiterTest, FireRateZeroEmitsTheWholePool)
{
    Emiter emiter;
    Set(*emiter, "Fire rate", "0");
    Set(*emiter, "Max. particles", "50");
    emiter->Play();
    emiter->Update(0.01f, nullptr);
    EXPECT_EQ(50u, emiter->GetLiveCount());
    // The zero is replaced by the pool size in the property itself, so later reads give 50.
    EXPECT_EQ("50", Text(*emiter, "Fire rate"));
    // A full pool takes no more.
    emiter->Update(0.01f, nullptr);
    EXPECT_EQ(50u, emiter->GetLiveCount());
    EXPECT_EQ(nullptr, emiter->AllocParticle());

    // A pool of another size replaces the old one at the next update; the live particles are dropped.
    Set(*emiter, "Max. particles", "20");
    EXPECT_EQ(0u, emiter->GetLiveCount());
    EXPECT_EQ(nullptr, emiter->GetHead());
    // The fire rate is still 50, but the burst is cut to the 20 places of the new pool.
    emiter->Update(0.01f, nullptr);
    EXPECT_EQ(20u, emiter->GetPoolSize());
    EXPECT_EQ(20u, emiter->GetLiveCount());
}

TEST(ZParticleEmiterTest, EmiterAngleTurnsToRadiansOnce)
{
    Emiter emiter;
    Set(*emiter, "Emiter Angle", "90 0 0");
    // Two updates on purpose: a second conversion would turn 1.5708 into about 0.0274.
    emiter->Update(0.01f, nullptr);
    emiter->Update(0.01f, nullptr);
    // The stored property itself now holds radians, so reading it after an update no longer gives
    // the degrees that were set.
    ExpectVector(ZVector3(1.5708f, 0.0f, 0.0f), *static_cast<ZVector3*>(emiter->GetPropertyValue("Emiter Angle")));
    ZMatrix4 rotation;
    rotation.SetRotate(1.5708f, 0.0f, 0.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(rotation[i], emiter->GetRotation()[i], 1e-5f) << i;
}

// A new particle takes its age, mass, size and the z, y, x offsets from the generator in this order, and
// is pushed along the emitter's turned z axis.
TEST(ZParticleEmiterTest, SpawnDrawsItsRandomNumbersInOrder)
{
    Emiter emiter;
    // One particle per burst means that the update draws exactly one set of random numbers.
    Set(*emiter, "Fire rate", "1");
    Set(*emiter, "Life offset", "0.5");
    Set(*emiter, "Mass of particle", "0.4");
    Set(*emiter, "Mass offset", "0.2");
    Set(*emiter, "Start size", "0.3");
    Set(*emiter, "Size offset", "0.1");
    Set(*emiter, "Position offset", "4 2 3"); // x reads 2
    Set(*emiter, "Initial force", "-2");
    Set(*emiter, "Emiter Angle", "0 90 0");
    emiter->Play();
    // The parent's translation is added to the turned offset; it does not affect the push.
    ZMatrix4 parent;
    parent.SetTranslation(10.0f, 1.0f, 5.0f);

    // The same seed is set again after the update, so the numbers below repeat those the emitter
    // drew. Nothing else may call ZRand between a seed and its draws.
    ZSRand(77);
    emiter->Update(0.01f, &parent);
    ZSRand(77);
    // Maps the generator's 0 to 32767 onto 0 to 1. Each draw below is a statement of its own,
    // because the order of calls inside one expression is not fixed.
    const auto next = [] { return static_cast<float>(ZRand()) * (1.0f / 32767.0f); };
    const float age = next() * 0.5f;
    const float mass = next() * 0.2f + 0.4f;
    const float size = next() * 0.1f + 0.3f;
    // An offset spreads both ways: 2 * 3 - 3 gives z a range of -3 to 3. For x the range is -2 to
    // 2, since the 4 that was set is stored as 2.
    const float oz = static_cast<float>(ZRand()) * (2.0f / 32767.0f) * 3.0f - 3.0f;
    const float oy = static_cast<float>(ZRand()) * (2.0f / 32767.0f) * 2.0f - 2.0f;
    const float ox = static_cast<float>(ZRand()) * (2.0f / 32767.0f) * 2.0f - 2.0f;

    ASSERT_EQ(1u, emiter->GetLiveCount());
    const ZParticle& p = *emiter->GetHead();
    EXPECT_FLOAT_EQ(age, p.age);
    EXPECT_FLOAT_EQ(mass, p.mass);
    EXPECT_FLOAT_EQ(size, p.size);
    // About y by 90 degrees: x goes to -z, z goes to x.
    ExpectVector(ZVector3(10.0f + oz, 1.0f + oy, 5.0f - ox), p.position, 1e-3f);
    // The push is the force divided by the mass: with a mass of 0.5 it would be -2 / 0.5 = -4,
    // along x after the turn.
    ExpectVector(ZVector3(-2.0f / mass, 0.0f, 0.0f), p.push, 1e-3f);
    // The emitting update leaves the previous position unset.
    EXPECT_EQ(ZVector3(), emiter->GetPrevPosition());
}

TEST(ZParticleEmiterTest, ForcesMoveTheParticles)
{
    // Without any influence the push is -2 / 0.5 = -4 along z, and a step of 0.1 s makes the
    // velocity -0.4. Gravity and wind change the velocity but not the push. Air leaves this step's
    // velocity alone and lowers the push to -1.8.
    const struct
    {
        const char* gravity;
        const char* wind;
        const char* air;
        ZVector3 velocity; // after one moving step of 0.1 s
        ZVector3 push;
    } cases[] = {
        {"F", "F", "F", ZVector3(0, 0, -0.4f), ZVector3(0, 0, -4)},
        {"T", "F", "F", ZVector3(0, -0.04905f, -0.4f), ZVector3(0, 0, -4)},
        {"F", "T", "F", ZVector3(0.01f, 0.01f, -0.4f), ZVector3(0, 0, -4)},
        {"F", "F", "T", ZVector3(0, 0, -0.4f), ZVector3(0, 0, -1.8f)},
    };
    for (const auto& c : cases) {
        Emiter emiter;
        Set(*emiter, "Fire rate", "1");
        // The timer starts full, so the first update fires; ten seconds then keep the second from
        // adding another particle.
        Set(*emiter, "Fire time", "10");
        Set(*emiter, "Life offset", "0");
        Set(*emiter, "Mass of particle", "0.5");
        Set(*emiter, "Mass offset", "0");
        Set(*emiter, "Initial force", "-2");
        Set(*emiter, "Start size", "0.2");
        Set(*emiter, "End size", "0.6");
        Set(*emiter, "Life time", "1");
        Set(*emiter, "Gravity influence", c.gravity);
        Set(*emiter, "Wind influence", c.wind);
        Set(*emiter, "Air slowdown", c.air);
        emiter->Play();
        ZMatrix4 parent;
        parent.SetTranslation(10.0f, 0.0f, 5.0f);
        emiter->Update(0.1f, &parent); // spawns at (10, 0, 5), not moved yet
        emiter->Update(0.1f, &parent);
        ASSERT_EQ(1u, emiter->GetLiveCount());
        const ZParticle& p = *emiter->GetHead();
        // The age is 0.1 and not 0.2, because the spawning update does not age its own particles.
        EXPECT_FLOAT_EQ(0.1f, p.age);
        // The size goes from start to end with age: 0.2 + (0.6 - 0.2) * 0.1 = 0.24.
        EXPECT_NEAR(0.24f, p.size, 1e-6f);
        ExpectVector(c.velocity, p.velocity);
        ExpectVector(c.push, p.push);
        // The particle is moved with the velocity already updated in this step, not with the one
        // it had before.
        ExpectVector(ZVector3(10, 0, 5) + c.velocity * 0.1f, p.position);
    }
}

// A burst after an update that did not emit spreads its particles along the way moved since then.
TEST(ZParticleEmiterTest, BurstSpreadsAlongTheWayMoved)
{
    Emiter emiter;
    Set(*emiter, "Fire rate", "4");
    // Chosen between the steps used below: 0.1 s fires, while 0.01 s after a burst does not.
    Set(*emiter, "Fire time", "0.05");
    emiter->Play();
    ZMatrix4 at;
    at.SetTranslation(2.0f, 0.0f, 0.0f);
    emiter->Update(0.1f, &at);  // burst: the previous position is unset afterwards
    emiter->Update(0.01f, &at); // no burst: seeded at (2, 0, 0)
    EXPECT_EQ(ZVector3(2, 0, 0), emiter->GetPrevPosition());
    ZMatrix4 moved;
    moved.SetTranslation(6.0f, 4.0f, 0.0f);
    // The way from (2, 0, 0) to (6, 4, 0) is divided by the burst of 4, which gives steps of (1,
    // 1, 0).
    emiter->Update(0.1f, &moved);
    // Four from the first burst and four from this one; only the newer four are checked for
    // position.
    ASSERT_EQ(8u, emiter->GetLiveCount());
    const std::vector<ZParticle*> particles = Particles(*emiter);
    // Newest first: the last of the burst was placed three steps of (1, 1, 0) along.
    for (int k = 0; k < 4; ++k)
        ExpectVector(ZVector3(2.0f + static_cast<float>(3 - k), static_cast<float>(3 - k), 0.0f),
                     particles[static_cast<size_t>(k)]->position);
}

TEST(ZParticleEmiterTest, ColourKeysBlendUnderTheSun)
{
    ParticleTestRig rig;
    Emiter emiter;
    Set(*emiter, "Life time", "1");
    // Set by hand to match the life time of 1, since this test asks for colours without an update
    // or a draw.
    ZParticleEmiter::InvLifeTime = 1.0f;
    // Colours are alpha, red, green, blue from the top byte, and the keys lie a quarter of a life
    // apart. At age 0.125 alpha is 0.5 * 255, cut to 127 or 7F. A sun of 1.25 gives 318, and 318 -
    // 256 = 62 or 3E. At age -10 alpha is -40 * 255 = -10200, whose low byte is 40 or 28.
    const struct
    {
        float age;
        ZColorRGB sun;
        uint32_t expected;
    } cases[] = {
        {0.0f, ZColorRGB(1, 1, 1), 0x00FFFFFFu},
        {0.125f, ZColorRGB(1, 1, 1), 0x7FFFFFFFu},        // halfway between keys 0 and 1
        {0.8f, ZColorRGB(1, 1, 1), 0x0000FF00u},          // key 3 unblended
        {1.5f, ZColorRGB(1, 1, 1), 0x0000FF00u},          // past the end of life
        {0.125f, ZColorRGB(1.25f, 1, 0.5f), 0x7F3EFF7Fu}, // 318 keeps its low byte, 62; alpha is not scaled
        {-10.0f, ZColorRGB(1, 1, 1), 0x28FFFFFFu},        // a negative age extrapolates keys 0 and 1
    };
    for (const auto& c : cases) {
        *rig.Sun().GetDiffusePtr() = c.sun;
        // All other fields are zero; the age is the only input that differs between particles
        // here.
        ZParticle particle{};
        particle.age = c.age;
        EXPECT_EQ(c.expected, emiter->GetParticleColor(particle)) << c.age;
    }
}

TEST(ZParticleEmiterTest, DrawsEveryLiveParticleAsOneIndexedDraw)
{
    ParticleTestRig rig;
    SetCorners();
    Emiter emiter;
    GiveMaterial(rig, *emiter);
    Set(*emiter, "Fire rate", "3");
    // No age offset and equal start and end sizes keep every quad at exactly 0.5, whatever the
    // age.
    Set(*emiter, "Life offset", "0");
    Set(*emiter, "Start size", "0.5");
    Set(*emiter, "End size", "0.5");
    emiter->Play();
    emiter->Update(0.01f, nullptr);
    ASSERT_EQ(3u, emiter->GetLiveCount());
    // Positions are written straight into the live particles. No update follows, so they stay as
    // set for all three draws.
    std::vector<ZParticle*> particles = Particles(*emiter);
    for (size_t i = 0; i < particles.size(); ++i)
        particles[i]->position = ZVector3(static_cast<float>(i), 0, 0); // newest at x = 0

    // Front to back draws from the newest, at x = 0; otherwise drawing begins with the oldest, at
    // x = 2. Blend modes 1 and 2 both add to the target, while 0 blends by the source alpha.
    const struct
    {
        const char* frontToBack;
        const char* blend;
        DWORD destBlend;
        float firstX;
    } cases[] = {
        {"T", "0", D3DBLEND_INVSRCALPHA, 0.0f}, {"F", "1", D3DBLEND_ONE, 2.0f}, {"T", "2", D3DBLEND_ONE, 0.0f}};
    for (const auto& c : cases) {
        Set(*emiter, "Front to back", c.frontToBack);
        Set(*emiter, "Blend Mode", c.blend);
        // Forgets the calls of setup and of earlier rows, so the single draw found is this row's.
        rig.Raw().ClearRecords();
        EXPECT_EQ(0, emiter->Render(&rig.Device(), nullptr));
        const std::vector<ZD3DDrawCall> draws = rig.Raw().GetDraws();
        ASSERT_EQ(1u, draws.size());
        const ZD3DDrawCall& draw = draws[0];
        EXPECT_EQ(D3DPT_TRIANGLELIST, draw.Type);
        // Three particles of four vertices make 12, and two triangles each make 6.
        EXPECT_EQ(12u, draw.VertexCount);
        EXPECT_EQ(6u, draw.PrimitiveCount);
        // Twelve bytes of position, four of colour and eight of texture coordinates.
        EXPECT_EQ(24u, draw.Stride);
        EXPECT_EQ(ZVERTEXPARTICLE_FVF, draw.State.FVF);
        EXPECT_EQ(ZParticleEmiter::VertexDeclaration, draw.State.Declaration);
        EXPECT_EQ(D3DBLEND_SRCALPHA, draw.State.RenderState(D3DRS_SRCBLEND));
        EXPECT_EQ(c.destBlend, draw.State.RenderState(D3DRS_DESTBLEND));
        EXPECT_NE(nullptr, draw.State.Textures[0]);
        for (UINT i = 0; i < 6; ++i)
            EXPECT_EQ((std::vector<uint32_t>{3, 2, 1, 2, 0, 1})[i], draw.Index(i));

        const ZVERTEXPARTICLE first = draw.Vertex<ZVERTEXPARTICLE>(0);
        // The first corner (1, 1, 0) times the size 0.5, added to the first drawn particle's
        // position.
        ExpectVector(ZVector3(c.firstX + 0.5f, 0.5f, 0.0f), first.Position);
        // Corners on the positive x side take u = 1, and those on the positive y side take v = 1.
        const float u[4] = {1, 0, 1, 0};
        const float v[4] = {1, 1, 0, 0};
        // The list is newest first, so the oldest of the three is at index 2.
        const ZParticle& drawnFirst = *particles[c.firstX == 0.0f ? 0 : 2];
        for (UINT k = 0; k < 4; ++k) {
            const ZVERTEXPARTICLE vertex = draw.Vertex<ZVERTEXPARTICLE>(k);
            EXPECT_EQ(emiter->GetParticleColor(drawnFirst), vertex.Color);
            EXPECT_EQ(u[k], vertex.TexCoord.x) << k;
            EXPECT_EQ(v[k], vertex.TexCoord.y) << k;
        }
    }
}

TEST(ZParticleEmiterTest, AnimatedFramesComeFromTheFrameGrid)
{
    ParticleTestRig rig;
    SetCorners();
    // The shift is shared by all texture managers; it is kept here and put back at the end for the
    // tests that follow.
    const int savedShift = ZTypedObjectManager<ZTexture>::DetailShift;
    // A full size of 128 with frames of 64 gives two columns and two rows. The file of 64 with a
    // shift of 1 counts as 64 * 2 = 128 and gives the same grid. A frame size of 0, one larger
    // than the texture, or a single frame falls back to the whole texture.
    const struct
    {
        unsigned width;     // of the loaded texture
        int shift;          // detail shift
        const char* frames; // "Animation Frames"
        const char* size;   // "Frame Size"
        bool grid;          // false: every quad shows the whole texture
    } cases[] = {
        {128, 0, "4", "64", true}, {64, 1, "4", "64", true}, // a halved detail file keeps the full-size grid
        {128, 0, "4", "0", false}, {128, 0, "4", "256", false}, {128, 0, "1", "64", false},
    };
    for (const auto& c : cases) {
        // Set before the material is loaded, because the shift has to be in force when the texture
        // comes in.
        ZTypedObjectManager<ZTexture>::DetailShift = c.shift;
        Emiter emiter;
        // The width is part of the name, so the two sizes are separate materials and not one found
        // again under the same name.
        rig.WriteMaterial("sheet" + std::to_string(c.width), c.width, c.width);
        Set(*emiter, "Material", ("sheet" + std::to_string(c.width)).c_str());
        Set(*emiter, "Fire rate", "4");
        Set(*emiter, "Animation Frames", c.frames);
        Set(*emiter, "Frame Size", c.size);
        emiter->Play();
        emiter->Update(0.01f, nullptr);
        const std::vector<ZParticle*> particles = Particles(*emiter);
        ASSERT_EQ(4u, particles.size());
        // Frames are given out newest first, which is also the default drawing order, so quad i
        // shows frame i.
        for (uint32_t i = 0; i < 4; ++i)
            particles[i]->frame = i;
        rig.Raw().ClearRecords();
        emiter->Render(&rig.Device(), nullptr);
        const std::vector<ZD3DDrawCall> draws = rig.Raw().GetDraws();
        ASSERT_EQ(1u, draws.size());
        for (UINT frame = 0; frame < 4; ++frame) {
            // Frames run along the rows: frame 1 starts at (0.5, 0) and frame 2 at (0, 0.5).
            const float left = c.grid ? static_cast<float>(frame % 2) * 0.5f : 0.0f;
            const float top = c.grid ? static_cast<float>(frame / 2) * 0.5f : 0.0f;
            const float edge = c.grid ? 0.5f : 1.0f;
            const float u[4] = {left + edge, left, left + edge, left};
            const float v[4] = {top + edge, top + edge, top, top};
            for (UINT k = 0; k < 4; ++k) {
                const ZVERTEXPARTICLE vertex = draws[0].Vertex<ZVERTEXPARTICLE>(frame * 4 + k);
                EXPECT_FLOAT_EQ(u[k], vertex.TexCoord.x) << c.width << " frame " << frame;
                EXPECT_FLOAT_EQ(v[k], vertex.TexCoord.y) << c.width << " frame " << frame;
            }
        }
    }
    ZTypedObjectManager<ZTexture>::DetailShift = savedShift;
}

TEST(ZParticleEmiterTest, MoreParticlesThanTheSharedBufferDrawInBatches)
{
    ParticleTestRig rig;
    Emiter emiter;
    GiveMaterial(rig, *emiter);
    Set(*emiter, "Max. particles", "1500");
    // Zero fills the whole pool in one update.
    Set(*emiter, "Fire rate", "0");
    emiter->Play();
    emiter->Update(0.01f, nullptr);
    ASSERT_EQ(1500u, emiter->GetLiveCount());
    rig.Raw().ClearRecords();
    emiter->Render(&rig.Device(), nullptr);
    const std::vector<ZD3DDrawCall> draws = rig.Raw().GetDraws();
    // One draw takes at most 1024 quads, or 4096 vertices, so 1500 particles leave 476 for the
    // second.
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ(4096u, draws[0].VertexCount);
    EXPECT_EQ(2048u, draws[0].PrimitiveCount);
    EXPECT_EQ(476u * 4, draws[1].VertexCount);
    EXPECT_EQ(476u * 2, draws[1].PrimitiveCount);
}

TEST(ZParticleEmiterTest, NothingIsDrawnWithoutMaterialOrInTheShadowPass)
{
    ParticleTestRig rig;
    Emiter bare;
    bare->Play();
    // The simulation does not need a material; only drawing does.
    EXPECT_EQ(static_cast<uint32_t>(ZPS_PLAYING), bare->Update(0.01f, nullptr));
    EXPECT_EQ(8u, bare->GetLiveCount());
    rig.Raw().ClearRecords();
    EXPECT_EQ(0, bare->Render(&rig.Device(), nullptr));
    // Not just no draw: no device call of any kind may be made, so the device state stays
    // untouched.
    EXPECT_TRUE(rig.Raw().GetCalls().empty());

    Emiter shaded;
    GiveMaterial(rig, *shaded);
    shaded->Play();
    shaded->Update(0.01f, nullptr);
    rig.Raw().ClearRecords();
    ZRenderDevice::ShadowMappingInProgress = 1;
    shaded->Render(&rig.Device(), nullptr);
    // Cleared straight after the draw, since the flag is global and would stop the drawing in
    // later tests too.
    ZRenderDevice::ShadowMappingInProgress = 0;
    EXPECT_TRUE(rig.Raw().GetCalls().empty());
    // The same emitter draws once the flag is down, which shows that the flag alone held it back.
    shaded->Render(&rig.Device(), nullptr);
    EXPECT_EQ(1u, rig.Raw().GetDrawCount());
}

TEST(ZParticleEmiterTest, EmittersShareOneSetOfDeviceObjects)
{
    // An emitter made before any device takes its share when it first draws.
    auto* early = new ZParticleEmiter();
    // Holds only if no other emitter still keeps the shared buffers, so every earlier test must
    // have released its own.
    EXPECT_EQ(nullptr, ZParticleEmiter::VertexBuffer);
    {
        // Declared before the emitters, so the device is destroyed after them.
        ParticleTestRig rig;
        Emiter first;
        ASSERT_NE(nullptr, ZParticleEmiter::VertexBuffer);
        ASSERT_NE(nullptr, ZParticleEmiter::IndexBuffer);
        ASSERT_NE(nullptr, ZParticleEmiter::VertexDeclaration);
        // The early emitter has no share yet, so the only reference is that of the first.
        EXPECT_EQ(1u, ZParticleEmiter::VertexBuffer->GetRefCount());
        {
            Emiter second;
            EXPECT_EQ(2u, ZParticleEmiter::VertexBuffer->GetRefCount());
            EXPECT_EQ(2u, ZParticleEmiter::IndexBuffer->GetRefCount());
            EXPECT_EQ(2u, ZParticleEmiter::VertexDeclaration->GetRefCount());
        }
        EXPECT_EQ(1u, ZParticleEmiter::VertexBuffer->GetRefCount());
        // Quad i of the index buffer: 4i+3, 4i+2, 4i+1, 4i+2, 4i, 4i+1.
        const auto* indices = reinterpret_cast<const uint16_t*>(ZParticleEmiter::IndexBuffer->GetData());
        // The first two quads show the pattern and its step of four; quad 1023 is the last in the
        // buffer.
        for (uint16_t quad : {0, 1, 1023}) {
            const uint16_t expected[6] = {static_cast<uint16_t>(4 * quad + 3), static_cast<uint16_t>(4 * quad + 2),
                                          static_cast<uint16_t>(4 * quad + 1), static_cast<uint16_t>(4 * quad + 2),
                                          static_cast<uint16_t>(4 * quad),     static_cast<uint16_t>(4 * quad + 1)};
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(expected[i], indices[quad * 6 + i]) << quad;
        }
        // Six indices a quad, two bytes each.
        EXPECT_EQ(ZParticleEmiter::SharedQuads * 6 * 2, ZParticleEmiter::IndexBuffer->GetSize());
        // One element each for position, colour and texture coordinates.
        EXPECT_EQ(3u, ZParticleEmiter::VertexDeclaration->GetElements().size());

        GiveMaterial(rig, *early);
        early->Play();
        early->Update(0.01f, nullptr);
        // This draw is where the early emitter takes its share, which raises the count from 1 to
        // 2.
        early->Render(&rig.Device(), nullptr);
        EXPECT_EQ(1u, rig.Raw().GetDrawCount());
        EXPECT_EQ(2u, ZParticleEmiter::VertexBuffer->GetRefCount());
        // Released by hand because no holder owns it, and inside this block because its share
        // belongs to the rig's device.
        early->Release();
    }
    // The last emitter to go clears the static pointers, so a later device starts with new buffers
    // and not with stale ones.
    EXPECT_EQ(nullptr, ZParticleEmiter::VertexBuffer);
    EXPECT_EQ(nullptr, ZParticleEmiter::IndexBuffer);
    EXPECT_EQ(nullptr, ZParticleEmiter::VertexDeclaration);
}

// The emitter holds one reference on its material whichever way the material was set.
TEST(ZParticleEmiterTest, MaterialReferencesAreCounted)
{
    ParticleTestRig rig;
    rig.WriteMaterial("a", 8, 8);
    rig.WriteMaterial("b", 8, 8);
    ZClassFarm& farm = ZClassFarm::GetInstance();
    // Each lookup leaves the test with a reference that is given back at the end.
    ZObject* a = farm.GetObjectA(ZMaterial::ClassID, "a");
    ZObject* b = farm.GetObjectA(ZMaterial::ClassID, "b");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // AddRef returns the new count, so taking 1 off gives the count before the call. Each such
    // reading is paired with a Release that undoes it.
    const long baseA = a->AddRef() - 1;
    a->Release();
    {
        Emiter emiter;
        Set(*emiter, "Material", "a");
        EXPECT_EQ(baseA + 1, a->AddRef() - 1);
        a->Release();
        Set(*emiter, "Material", "b"); // a is given back
        EXPECT_EQ(baseA, a->AddRef() - 1);
        a->Release();
        EXPECT_EQ(b, emiter->GetMaterial());

        // A description that takes its values from another emitter shares the farm's material, and still
        // keeps a reference of its own on it.
        Emiter source;
        // The first emitter has moved on to b by now, so the two references counted below are
        // those of the source and of the description.
        Set(*source, "Material", "a");
        Emiter description;
        description->SetIsDescription(1);
        description->SetDescription(source.e);
        EXPECT_EQ(a, description->GetMaterial());
        EXPECT_EQ(baseA + 2, a->AddRef() - 1);
        a->Release();
    }
    // With all three emitters gone the count is back at its start: neither the change of material
    // nor the sharing has left a reference behind.
    EXPECT_EQ(baseA, a->AddRef() - 1);
    // The first Release undoes the reading above, and the second gives back the reference from the
    // lookup.
    a->Release();
    a->Release();
    b->Release();
}
} // namespace
