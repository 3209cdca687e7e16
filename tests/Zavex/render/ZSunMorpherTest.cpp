#include "support/FakeObjectManager.h"

#include "ZRand.h"
#include "sound/ZRecordingSoundDriver.h"
#include "sound/ZSound.h"
#include "sound/ZSoundDriver.h"
#include "api/Zavex.h"
#include "core/ZObjectProperty.h"
#include "render/ZSun.h"
#include "render/ZSunMorpher.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {
#define EXPECT_COLOR_NEAR(expected, actual)                                                                            \
    do {                                                                                                               \
        const ZColorRGB e_ = (expected);                                                                               \
        const ZColorRGB a_ = (actual);                                                                                 \
        EXPECT_NEAR(e_.r, a_.r, 1e-6f);                                                                                \
        EXPECT_NEAR(e_.g, a_.g, 1e-6f);                                                                                \
        EXPECT_NEAR(e_.b, a_.b, 1e-6f);                                                                                \
    } while (0)

const ZVector3 DefaultDirection(-0.49f, 0.86f, 0.14f);
const ZColorRGB DefaultAmbient(0.3882f, 0.4f, 0.4666f);
const ZColorRGB DefaultDiffuse(0.8705f, 0.8705f, 0.8705f);

TEST(SunTest, DefaultsAndProperties)
{
    ZSun sun;
    EXPECT_STREQ("Sunce", sun.GetName());
    ZVector3 direction(-0.43f, 0.88f, 0.21f);
    direction.Normalize();
    EXPECT_EQ(direction, *sun.GetDirectionPtr());
    EXPECT_EQ(ZColorRGB(0, 0, 0), *sun.GetDiffusePtr());
    EXPECT_EQ(ZColorRGB(0.1f, 0.1f, 0.1f), *sun.GetAmbientPtr());
    EXPECT_EQ(1.0f, sun.GetClipNear());
    EXPECT_EQ(100.0f, sun.GetClipFar());
    EXPECT_FLOAT_EQ(1.0466667f, sun.GetFOV());

    const char* names[] = {"Object name", "Origin",   "Diffuse", "Ambient",      "Direction",
                           "Clip Near",   "Clip Far", "FOV",     "CloudsUVShift"};
    ASSERT_EQ(9, sun.GetPropertiesCount());
    for (int i = 0; i < 9; ++i)
        EXPECT_STREQ(names[i], sun.GetProperty(i)->GetName()) << i;
    EXPECT_EQ(static_cast<void*>(sun.GetDiffusePtr()), sun.GetPropertyValue("Diffuse"));
    sun.SetProperty("FOV", "0.5");
    EXPECT_EQ(0.5f, sun.GetFOV());

    ZSun copy(sun);
    EXPECT_EQ(0.5f, copy.GetFOV());
    EXPECT_EQ(static_cast<void*>(copy.GetDirectionPtr()), copy.GetPropertyValue("Direction"));
    ZSun other;
    *other.GetAmbientPtr() = ZColorRGB(0.7f, 0.7f, 0.7f);
    copy = other;
    EXPECT_EQ(ZColorRGB(0.7f, 0.7f, 0.7f), *copy.GetAmbientPtr());
}

// A morpher of the test's own, a sun it writes into, a recording sound driver and the facade's shadow-map
// flag; the thunder sounds come from a fake class-24 manager when a test adds them.
class SunMorpherTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Driver = new ZRecordingSoundDriver();
        SoundDriver = m_Driver;
        ZSunMorpher::SetSun(&m_Sun);
        Zavex::GetInstance().ClearShadowMapDirty();
    }
    void TearDown() override
    {
        ZSunMorpher::SetSun(nullptr);
        ZSunMorpher::DeleteInstance();
        ZClassFarm::DeleteInstance();
        Zavex::DeleteInstance();
        SoundDriver = nullptr;
        delete m_Driver;
    }
    bool TakeShadowUpdate()
    {
        const bool dirty = Zavex::GetInstance().IsShadowMapDirty();
        Zavex::GetInstance().ClearShadowMapDirty();
        return dirty;
    }

    ZSun m_Sun;
    ZRecordingSoundDriver* m_Driver = nullptr;
};

TEST_F(SunMorpherTest, TheDefaultKeyIsWrittenIntoTheSunOnce)
{
    ZSunMorpher& morpher = ZSunMorpher::GetInstance();
    EXPECT_EQ(1, morpher.GetKeyCount());
    EXPECT_EQ(0.0f, morpher.GetKeyTime(0));
    EXPECT_FALSE(morpher.IsLightningOn());
    for (float dt : {0.5f, 0.5f, 20.0f}) {
        morpher.Calculate(dt);
        EXPECT_EQ(DefaultDirection, *m_Sun.GetDirectionPtr());
        EXPECT_EQ(DefaultAmbient, *m_Sun.GetAmbientPtr());
        EXPECT_EQ(DefaultDiffuse, *m_Sun.GetDiffusePtr());
        EXPECT_EQ(DefaultDirection, morpher.GetDirection());
    }
    EXPECT_EQ(1.0f, morpher.GetElapsedTime()); // the 20-second frame did not count
    // Only the first frame changed the sun.
    EXPECT_TRUE(TakeShadowUpdate());
    morpher.Calculate(0.1f);
    EXPECT_FALSE(TakeShadowUpdate());
    // A change made elsewhere is undone and reported.
    m_Sun.GetDiffusePtr()->r = 0.0f;
    morpher.Calculate(0.1f);
    EXPECT_TRUE(TakeShadowUpdate());
    EXPECT_EQ(DefaultDiffuse, *m_Sun.GetDiffusePtr());
}

TEST_F(SunMorpherTest, KeysAreInterpolatedOverTheDay)
{
    ZSunMorpher& morpher = ZSunMorpher::GetInstance();
    morpher.AddValue(200.0f, ZVector3(0, 1, 0), ZColorRGB(0.2f, 0.2f, 0.2f), ZColorRGB(0.6f, 0.4f, 0.2f));
    morpher.AddValue(100.0f, ZVector3(1, 0, 0), ZColorRGB(0.4f, 0.4f, 0.4f), ZColorRGB(1.0f, 0.8f, 0.6f));
    ASSERT_EQ(3, morpher.GetKeyCount());
    EXPECT_EQ(100.0f, morpher.GetKeyTime(1));
    // The same time replaces its key.
    morpher.AddValue(100.0f, ZVector3(2, 0, 0), ZColorRGB(0.4f, 0.4f, 0.4f), ZColorRGB(1.0f, 0.8f, 0.6f));
    ASSERT_EQ(3, morpher.GetKeyCount());
    morpher.ResetTime();

    // Each frame, then the direction, ambient and diffuse expected.
    const float f = 0.5f / 100.0f;
    const ZVector3 d0 = DefaultDirection;
    const ZVector3 early = d0 + (ZVector3(2, 0, 0) - d0) * f;
    const ZColorRGB earlyAmbient(0.3882f + (0.4f - 0.3882f) * f, 0.4f, 0.4666f + (0.4f - 0.4666f) * f);
    const ZColorRGB earlyDiffuse(0.8705f + (1.0f - 0.8705f) * f, 0.8705f + (0.8f - 0.8705f) * f,
                                 0.8705f + (0.6f - 0.8705f) * f);
    struct Row
    {
        float Dt;
        ZVector3 Direction;
        ZColorRGB Ambient;
        ZColorRGB Diffuse;
    };
    const Row rows[] = {
        {0.0f, d0, DefaultAmbient, DefaultDiffuse},  // at key 0
        {0.5f, early, earlyAmbient, earlyDiffuse},   // between key 0 and key 1
        {149.5f, early, earlyAmbient, earlyDiffuse}, // a frame of a second or more: the clock stands
    };
    for (const Row& row : rows) {
        morpher.Calculate(row.Dt);
        SCOPED_TRACE(row.Dt);
        EXPECT_NEAR(row.Direction.x, morpher.GetDirection().x, 1e-5f);
        EXPECT_NEAR(row.Direction.y, morpher.GetDirection().y, 1e-5f);
        EXPECT_NEAR(row.Direction.z, morpher.GetDirection().z, 1e-5f);
        EXPECT_COLOR_NEAR(row.Ambient, morpher.GetAmbient());
        EXPECT_COLOR_NEAR(row.Diffuse, morpher.GetDiffuse());
    }
    // Elapsed 150 exactly: the midpoint of the second and third keys.
    morpher.ResetTime();
    for (int i = 0; i < 300; ++i)
        morpher.Calculate(0.5f);
    ASSERT_EQ(150.0f, morpher.GetElapsedTime());
    EXPECT_EQ(ZVector3(1, 0.5f, 0), morpher.GetDirection()); // not normalised
    EXPECT_COLOR_NEAR(ZColorRGB(0.3f, 0.3f, 0.3f), morpher.GetAmbient());
    EXPECT_COLOR_NEAR(ZColorRGB(0.8f, 0.6f, 0.4f), morpher.GetDiffuse());
    EXPECT_EQ(morpher.GetDirection(), *m_Sun.GetDirectionPtr());
    // Past the last key: its values.
    for (int i = 0; i < 120; ++i)
        morpher.Calculate(0.5f);
    EXPECT_EQ(ZVector3(0, 1, 0), morpher.GetDirection());
    EXPECT_COLOR_NEAR(ZColorRGB(0.6f, 0.4f, 0.2f), *m_Sun.GetDiffusePtr());

    morpher.Reset();
    EXPECT_EQ(1, morpher.GetKeyCount());
    EXPECT_EQ(0.0f, morpher.GetElapsedTime());
}

TEST_F(SunMorpherTest, LightningFlashesAndThunder)
{
    FakeObjectManager sounds(24, [] { return new ZSound(); });
    FarmGuard guard(sounds);
    for (const char* name : {"thunder01", "thunder02", "thunder04", "thunder05"}) // thunder03 is missing
        sounds.Add(name);

    ZSunMorpher& morpher = ZSunMorpher::GetInstance();
    morpher.AddLightning();
    EXPECT_TRUE(morpher.IsLightningOn());
    EXPECT_EQ(nullptr, morpher.GetThunder(2));
    ASSERT_NE(nullptr, morpher.GetThunder(1));
    EXPECT_STREQ("thunder02", morpher.GetThunder(1)->GetName());
    EXPECT_EQ(0.0f, morpher.GetTimeToNextFlash());

    // The first frame starts a flash: thunder delay, kind and next flash from the generator.
    ZSRand(3);
    const float thunderDelay = static_cast<float>(ZRand()) / 32767.0f;
    const int decision = ZRand();
    const float nextFlash = static_cast<float>(ZRand()) / 32767.0f * 20.0f + 5.0f;
    const int thunderIndex = ZRand() % 5;
    ASSERT_LE(decision, 16383); // a single flash with this seed
    ZSRand(3);
    morpher.Calculate(0.01f);
    EXPECT_EQ(0, morpher.GetFlashKind());
    EXPECT_FLOAT_EQ(0.05f, morpher.GetFlashTimeLeft());
    EXPECT_FLOAT_EQ(thunderDelay, morpher.GetTimeToThunder());
    EXPECT_FLOAT_EQ(nextFlash, morpher.GetTimeToNextFlash());
    EXPECT_EQ(ZVector3(0.49f, 0.86f, 0.14f), *m_Sun.GetDirectionPtr());
    EXPECT_EQ(ZColorRGB(0.3f, 0.3f, 0.5f), *m_Sun.GetAmbientPtr());
    EXPECT_EQ(ZColorRGB(0.6f, 0.6f, 0.7f), *m_Sun.GetDiffusePtr());
    EXPECT_TRUE(m_Driver->GetPlayed().empty());

    // The next frame the thunder is due: one sound plays, and the delay is parked far away.
    ASSERT_LT(thunderDelay, 0.01f);
    morpher.Calculate(0.01f);
    ASSERT_EQ(1u, m_Driver->GetPlayed().size());
    EXPECT_EQ(morpher.GetThunder(thunderIndex), m_Driver->GetPlayed()[0].Sound);
    EXPECT_FALSE(m_Driver->GetPlayed()[0].PlayCopy);
    EXPECT_EQ(0x7F7FC99Eu, std::bit_cast<uint32_t>(morpher.GetTimeToThunder()));
    EXPECT_EQ(ZColorRGB(0.3f, 0.3f, 0.5f), *m_Sun.GetAmbientPtr()); // still flashing

    // A long frame does not move the clock but runs the lightning: the flash is over.
    const float elapsed = morpher.GetElapsedTime();
    morpher.Calculate(1.0f);
    EXPECT_EQ(elapsed, morpher.GetElapsedTime());
    EXPECT_LT(morpher.GetFlashTimeLeft(), 0.0f);
    EXPECT_EQ(DefaultAmbient, *m_Sun.GetAmbientPtr());
    EXPECT_EQ(1u, m_Driver->GetPlayed().size());

    // Reset turns lightning off and gives the sounds back.
    ZSound* kept = morpher.GetThunder(0);
    kept->AddRef();
    EXPECT_EQ(2, kept->Release()); // the manager's, the morpher's and this one
    morpher.Reset();
    EXPECT_FALSE(morpher.IsLightningOn());
    EXPECT_EQ(nullptr, morpher.GetThunder(0));
    kept->AddRef();
    EXPECT_EQ(1, kept->Release()); // only the manager holds it now
}

TEST_F(SunMorpherTest, ADoubleFlashStartsItsSecondFlashTheFrameAfterTheDelay)
{
    ZSunMorpher& morpher = ZSunMorpher::GetInstance();
    morpher.AddLightning(); // no sound manager: every thunder is silent
    ZSRand(1);
    ZRand();
    ASSERT_GT(ZRand(), 16383); // seed 1 makes a double flash
    ZSRand(1);
    morpher.Calculate(0.01f);
    EXPECT_EQ(1, morpher.GetFlashKind());
    EXPECT_FLOAT_EQ(0.1f, morpher.GetTimeToNextFlash());
    EXPECT_EQ(ZVector3(0.14f, 0.86f, 0.49f), *m_Sun.GetDirectionPtr());
    EXPECT_EQ(ZColorRGB(0.6f, 0.6f, 0.75f), *m_Sun.GetDiffusePtr());

    // 0.11 s later the flash of kind 1 turns into kind 0 and the timer stays below 0 ...
    morpher.Calculate(0.11f);
    EXPECT_EQ(0, morpher.GetFlashKind());
    EXPECT_LT(morpher.GetTimeToNextFlash(), 0.0f);
    EXPECT_FLOAT_EQ(0.05f, morpher.GetFlashTimeLeft());
    EXPECT_EQ(ZVector3(0.49f, 0.86f, 0.14f), *m_Sun.GetDirectionPtr());
    // ... so the next frame starts another flash and draws a new delay.
    morpher.Calculate(0.01f);
    EXPECT_GT(morpher.GetTimeToNextFlash(), 0.0f);
    EXPECT_TRUE(m_Driver->GetPlayed().empty()); // thunder without sounds is silent
}
} // namespace
