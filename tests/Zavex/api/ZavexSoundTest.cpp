// The Sound family over the recording driver: what reaches the driver, the sample sharing of the
// collection and the behaviour without a driver.
#include "sound/ZRecordingSoundDriver.h"
#include "sound/ZSoundDriverFactory.h"
#include "sound/ZSample.h"
#include "api/ZavexAPI.h"

#include <gtest/gtest.h>

namespace {
// Multiplying by 16 gives distinct pointers, 16 for n = 1 and 32 for n = 2. n must not be 0, since
// that would be the null sound.
ZSound* FakeSound(uintptr_t n)
{
    return reinterpret_cast<ZSound*>(n * 16); // only compared by the recorder, never used
}

// Each test gets a new driver made for 32 channels. TearDown destroys it even where the test has
// already done so, so a second destroy must cope with a null SoundDriver.
class ZavexSoundTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(ZavexSoundInit(32), 0); }
    void TearDown() override { ZavexSoundDestroy(); }

    // The cast holds only while ZavexSoundInit makes a ZRecordingSoundDriver and the driver has
    // not been destroyed.
    ZRecordingSoundDriver& Recorder() { return *static_cast<ZRecordingSoundDriver*>(SoundDriver); }
};
} // namespace

TEST_F(ZavexSoundTest, InitCreatesTheDriverWithTheChannelCount)
{
    ASSERT_NE(SoundDriver, nullptr);
    EXPECT_TRUE(Recorder().WasInitialised());
    EXPECT_EQ(Recorder().GetInitChannels(), 32u);
    ZavexSoundDestroy();
    EXPECT_EQ(SoundDriver, nullptr);
}

TEST_F(ZavexSoundTest, PlayStopAndPlayingStateReachTheDriver)
{
    ZSound* a = FakeSound(1);
    ZSound* b = FakeSound(2);
    EXPECT_EQ(ZavexSoundPlaySound(a, false), 0);
    EXPECT_EQ(ZavexSoundPlaySound(b, true), 1);
    // A null sound is answered with -1 and does not reach the recorder, which is why two plays are
    // counted below.
    EXPECT_EQ(ZavexSoundPlaySound(nullptr, false), -1);
    ASSERT_EQ(Recorder().GetPlayed().size(), 2u);
    EXPECT_EQ(Recorder().GetPlayed()[0].Sound, a);
    EXPECT_FALSE(Recorder().GetPlayed()[0].PlayCopy);
    EXPECT_TRUE(Recorder().GetPlayed()[1].PlayCopy);

    EXPECT_TRUE(ZavexSoundIsPlayingSound(a));
    ZavexSoundStopPlayingSound(a);
    EXPECT_FALSE(ZavexSoundIsPlayingSound(a));
    EXPECT_TRUE(ZavexSoundIsPlayingSound(b));
    // Lets b end by itself. It no longer counts as playing, but it does not join the stopped list,
    // which holds a alone.
    Recorder().FinishSound(b);
    EXPECT_FALSE(ZavexSoundIsPlayingSound(b));
    ASSERT_EQ(Recorder().GetStopped().size(), 1u);
    EXPECT_EQ(Recorder().GetStopped()[0], a);
}

TEST_F(ZavexSoundTest, VolumesAreKeptAtMost255)
{
    struct Case
    {
        void (*set)(unsigned long);
        unsigned long (*get)();
    };
    const Case cases[] = {
        {&ZavexSoundSetMasterVolume, &ZavexSoundGetMasterVolume},
        {&ZavexSoundSetMusicVolume, &ZavexSoundGetMusicVolume},
        {&ZavexSoundSet2DSFXVolume, &ZavexSoundGet2DSFXVolume},
        {&ZavexSoundSet3DSFXVolume, &ZavexSoundGet3DSFXVolume},
    };
    // 300 must come back as 255. A value cut to one byte would read 44 instead, so this tells
    // limiting from wrapping.
    for (const Case& c : cases) {
        c.set(100);
        EXPECT_EQ(c.get(), 100u);
        c.set(300);
        EXPECT_EQ(c.get(), 255u);
    }
}

TEST_F(ZavexSoundTest, ListenerAndObjectUpdatesAreRecorded)
{
    ZavexSoundSetListenerAbsolutePosition(1.0f, 2.0f, 3.0f, 0.5f);
    const ZVector3 listener = SoundDriver->GetListenerAbsolutePosition();
    EXPECT_EQ(listener, ZVector3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(Recorder().GetListenerStep(), 0.5f);

    ZSound* s = FakeSound(3);
    ZavexSoundSetObjectPosition(s, 0.25f);
    ZavexSoundSetObjectVolume(s);
    ZavexSoundSetObjectFrequency(s);
    ZavexSoundSetSampleRange(s);
    ASSERT_EQ(Recorder().GetObjectPositions().size(), 1u);
    EXPECT_EQ(Recorder().GetObjectPositions()[0].Sound, s);
    EXPECT_FLOAT_EQ(Recorder().GetObjectPositions()[0].Step, 0.25f);
    EXPECT_EQ(Recorder().GetVolumeChanges().size(), 1u);
    EXPECT_EQ(Recorder().GetFrequencyChanges().size(), 1u);
    EXPECT_EQ(Recorder().GetRangeChanges().size(), 1u);

    ZVector3 offset(1.0f, 0.0f, -1.0f);
    // The offset is added to the present position: (1, 2, 3) plus (1, 0, -1) gives (2, 2, 2).
    SoundDriver->MoveListener(offset, 0.1f);
    EXPECT_EQ(SoundDriver->GetListenerAbsolutePosition(), ZVector3(2.0f, 2.0f, 2.0f));

    ZavexSoundUpdate();
    ZavexSoundPauseAll();
    ZavexSoundContinueAll();
    EXPECT_EQ(Recorder().GetUpdateCount(), 1);
    EXPECT_EQ(Recorder().GetPauseAllCount(), 1);
    EXPECT_EQ(Recorder().GetContinueAllCount(), 1);
}

TEST_F(ZavexSoundTest, SamplesAreSharedPerFileAndKindWithoutRegardToCase)
{
    ZSample* first = ZavexSoundGetSample("Sounds/Shot.wav", ZFMS_3D);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetRefCount(), 2); // the collection's and the caller's
    ZSample* same = ZavexSoundGetSample("sounds/shot.WAV", ZFMS_3D);
    EXPECT_EQ(same, first);
    EXPECT_EQ(first->GetRefCount(), 3);
    ZSample* other = ZavexSoundGetSample("Sounds/Shot.wav", ZFMS_2D);
    EXPECT_NE(other, first);
    // Three requests made two samples: the path in other letter case reused the 3D one, while the
    // 2D kind needed its own.
    EXPECT_EQ(Recorder().GetCreatedSamples().size(), 2u);
    EXPECT_EQ(ZavexSoundGetSample("Sounds/Shot.wav", ZFMS_NONE), nullptr);

    // Read now, because the sample must not be touched once its last reference has gone.
    void* handle = first->GetHandle();
    // same and first are one object, so these two calls give back the two references handed out by
    // ZavexSoundGetSample and bring the count from 3 to 1.
    ZavexSoundRemoveSample(same);
    ZavexSoundRemoveSample(first);
    EXPECT_TRUE(Recorder().GetDeletedSamples().empty());
    EXPECT_EQ(first->GetRefCount(), 1); // the collection's own
    ZavexSoundRemoveSample(first);      // the last reference: the handle is freed, the entry goes
    ASSERT_EQ(Recorder().GetDeletedSamples().size(), 1u);
    EXPECT_EQ(Recorder().GetDeletedSamples()[0].Handle, handle);
    EXPECT_EQ(Recorder().GetDeletedSamples()[0].Type, ZFMS_3D);
    ZSample* again = ZavexSoundGetSample("Sounds/Shot.wav", ZFMS_3D); // loaded anew
    ASSERT_NE(again, nullptr);
    // The 3D sample, the 2D one and the reload make three; the request with ZFMS_NONE created
    // nothing.
    EXPECT_EQ(Recorder().GetCreatedSamples().size(), 3u);
    again->Release();
    other->Release(); // the collection still holds it; destroying the driver frees it
}

// Uses no fixture, so no driver is created here. It relies on earlier tests having destroyed
// theirs, which the first assertion checks. The volume of 10 has nowhere to be kept and reads back
// as 0.
TEST(ZavexSoundWithoutDriver, EveryFunctionIsHarmless)
{
    ASSERT_EQ(SoundDriver, nullptr);
    EXPECT_EQ(ZavexSoundPlaySound(nullptr, false), -1);
    EXPECT_FALSE(ZavexSoundIsPlayingSound(nullptr));
    EXPECT_EQ(ZavexSoundGetSample("x.wav", ZFMS_2D), nullptr);
    EXPECT_EQ(ZavexSoundCreateSample("x.wav", ZFMS_2D), nullptr);
    ZavexSoundSetListenerAbsolutePosition(0.0f, 0.0f, 0.0f, 1.0f);
    ZavexSoundStopPlayingSound(nullptr);
    ZavexSoundUpdate();
    ZavexSoundSetMasterVolume(10);
    EXPECT_EQ(ZavexSoundGetMasterVolume(), 0u);
    EXPECT_EQ(ZavexSoundGetMusicVolume(), 0u);
}

TEST(ZavexSoundFactory, InitUsesTheInstalledFactory)
{
    // Being static, the counter can be changed by the lambda without a capture.
    static int made = 0;
    ZSoundDriverFactory previous = ZSetSoundDriverFactory([]() -> ZSoundDriver* {
        ++made;
        return new ZRecordingSoundDriver();
    });
    EXPECT_EQ(ZavexSoundInit(8), 0);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(static_cast<ZRecordingSoundDriver*>(SoundDriver)->GetInitChannels(), 8u);
    ZavexSoundDestroy();
    ZSetSoundDriverFactory(previous);

    // A factory that makes no driver turns the result of ZavexSoundInit into 1 and leaves
    // SoundDriver null.
    ZSetSoundDriverFactory([]() -> ZSoundDriver* { return nullptr; });
    EXPECT_EQ(ZavexSoundInit(32), 1);
    EXPECT_EQ(SoundDriver, nullptr);
    // Left installed, the factory that makes nothing would fail later calls of ZavexSoundInit.
    ZSetSoundDriverFactory(nullptr);
}
