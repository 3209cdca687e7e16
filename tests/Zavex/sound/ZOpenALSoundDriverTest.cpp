// The OpenAL driver on OpenAL Soft's loopback device: what is mixed (silence, a tone's level and side,
// volume changes, a stopped or finished stream), the channel pools and priorities, the references a play
// takes and drops, copies made by the class farm, and bad sound files.
#include "sound/ZOpenALSoundDriver.h"

#include "sound/ZSample.h"
#include "sound/ZSound.h"
#include "sound/ZSoundDriverFactory.h"
#include "sound/ZSoundEnvironment.h"
#include "sound/ZSoundManager.h"
#include "api/ZavexAPI.h"
#include "core/ZClassFarm.h"
#include "core/ZLog.h"
#include "core/ZMatrix4.h"

#include "support/FileFixtures.h"
#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using fixtures::Tone;

namespace {
// Output frames per second of the loopback device. Mix() uses the same value to turn seconds into
// frames, so the two must agree.
constexpr int Rate = 44100;
// Filled through Collect and emptied in SetUp. Tests that count errors clear it again before each
// attempt.
std::vector<std::string> g_errors;

void Collect(const ZLog&, const char* message)
{
    // The text is copied into a string, so it stays readable after the logger's buffer is gone.
    g_errors.emplace_back(message);
}

// The reference count of a sound, read without changing it.
long Refs(ZSound* sound)
{
    // Release returns the count that is left, so adding one first gives back the count from before
    // the call. The caller must hold a reference, or the sound could go away here.
    sound->AddRef();
    return sound->Release();
}

class OpenALDriverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_errors.clear();
        // The error log and observer are in place before the sound system starts, so a failure to
        // open the device is caught and can be printed by the assertion below.
        m_ErrorLog = std::make_unique<ZLog>((m_Folder / "errors.log").c_str(), "test error log\n");
        ZLog::SetErrorLog(m_ErrorLog.get());
        ZLog::SetObserver(&Collect);
        // The factory has to be swapped before ZavexSoundInit, which creates the driver through
        // it. The lambda captures nothing, so it converts to a plain function pointer.
        m_Previous = ZSetSoundDriverFactory(
            []() -> ZSoundDriver* { return new ZOpenALSoundDriver(ZOpenALSoundDriver::Output::Loopback, Rate); });
        // The 32 channels asked for here are what the pool test below finds split into two halves.
        ASSERT_EQ(ZavexSoundInit(32), 0);
        ASSERT_TRUE(Driver().HasOutput()) << (g_errors.empty() ? "" : g_errors.back());
        // The last two numbers are the left and right levels. The first two files are mono;
        // right.wav is stereo with a silent left channel, which the side test needs.
        fixtures::WriteToneWav(m_Folder / "tone.wav", Tone{440.0, 1.0, 22050, 1, 0.5, 0.5});
        fixtures::WriteToneWav(m_Folder / "short.wav", Tone{440.0, 0.1, 22050, 1, 0.5, 0.5});
        fixtures::WriteToneWav(m_Folder / "right.wav", Tone{440.0, 1.0, 22050, 2, 0.0, 0.5});
    }
    void TearDown() override
    {
        // The test's references go while the driver is still there; whatever a channel still holds
        // is left for ZavexSoundDestroy.
        for (ZSound* sound : m_Sounds)
            sound->Release();
        ZavexSoundDestroy();
        // The factory is process-wide, so the earlier one is put back for tests that follow.
        ZSetSoundDriverFactory(m_Previous);
        // Observer and log are detached before the fixture's members are destroyed, so the global
        // pointer does not outlast m_ErrorLog.
        ZLog::SetObserver(nullptr);
        ZLog::SetErrorLog(nullptr);
    }

    // The unchecked cast holds because the factory set in SetUp makes drivers of this type. It may
    // be used between ZavexSoundInit and ZavexSoundDestroy.
    ZOpenALSoundDriver& Driver() { return *static_cast<ZOpenALSoundDriver*>(SoundDriver); }
    std::string File(const char* name) const { return (m_Folder / name).string(); }

    // A sound of this test (released at the end) with the file's sample in that kind.
    ZSound* Make(ZFMS_TYPE kind, const char* file, int32_t loopCount = 1)
    {
        // A named string keeps the characters alive through the constructor call. A null file is
        // passed on as null and gives a sound without a sample.
        const std::string path = file ? File(file) : std::string();
        ZSound* sound = new ZSound(kind, file ? path.c_str() : nullptr, true, loopCount);
        m_Sounds.push_back(sound);
        return sound;
    }

    // Mixes seconds of output, running the driver's frame update every 1/50 s as the game does.
    std::vector<float> Mix(double seconds)
    {
        const int frames = static_cast<int>(seconds * Rate);
        // The mix is stereo and interleaved: two floats per frame, left first.
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        // 882 frames for each update. The last slice may be shorter: 0.05 s is 2205 frames, mixed
        // as 882, 882 and 441.
        const int step = Rate / 50;
        for (int at = 0; at < frames; at += step) {
            const int n = std::min(step, frames - at);
            EXPECT_TRUE(Driver().RenderMix(out.data() + 2 * at, n));
            // The update is what notices that a sound has played out and frees its channel, so a
            // sound ending during a mix has normally let go of its reference when Mix returns.
            ZavexSoundUpdate();
        }
        return out;
    }

    fixtures::TempFolder m_Folder;
    // Declared after m_Folder and so destroyed before it: the log goes first, then the folder that
    // contains its file.
    std::unique_ptr<ZLog> m_ErrorLog;
    ZSoundDriverFactory m_Previous = nullptr;
    // One reference per sound made by Make(), released in TearDown.
    std::vector<ZSound*> m_Sounds;
};
} // namespace

TEST_F(OpenALDriverTest, SilenceWhenNothingPlays)
{
    // Exactly zero and not merely small: with no source playing, the mixer adds nothing.
    EXPECT_EQ(fixtures::Peak(Mix(0.2)), 0.0);
    ZSound* tone = Make(ZFMS_2D, "tone.wav");
    // A play returns its channel number, 0 or higher, or -1 when it is refused.
    ASSERT_GE(ZavexSoundPlaySound(tone, false), 0);
    EXPECT_GT(fixtures::Peak(Mix(0.1)), 0.1);
    ZavexSoundStopPlayingSound(tone);
    // The stop reaches the very next mix; no remainder of the tone is heard.
    EXPECT_EQ(fixtures::Peak(Mix(0.1)), 0.0);
}

TEST_F(OpenALDriverTest, PoolsFollowTheChannelCount)
{
    const auto& pool2D = Driver().Get2DChannels();
    const auto& pool3D = Driver().Get3DChannels();
    // Half of the 32 channels go to each pool. Channel numbers run on from one pool to the other,
    // so the first 3D entry, index 0, is channel 16.
    ASSERT_EQ(pool2D.size(), 16u);
    ASSERT_EQ(pool3D.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(pool2D[static_cast<size_t>(i)].Channel, i);
        EXPECT_EQ(pool3D[static_cast<size_t>(i)].Channel, 16 + i);
    }
    // 2D samples start at entry 2; streams have entries 0 (ambient music) and 1.
    ZSound* click = Make(ZFMS_2D, "short.wav");
    // The first two entries are skipped although they are free, because samples may not take the
    // places kept for streams.
    EXPECT_EQ(ZavexSoundPlaySound(click, false), 2);
    ZSound* music = Make(ZFMS_STREAM, "tone.wav", 0);
    EXPECT_EQ(ZavexSoundPlaySound(music, false), 1);
    EXPECT_EQ(pool2D[1].Sound, music);
    // Compare the 3 that a near 3D sound of volume 3 reaches in the next test: a playing stream
    // ranks far above it.
    EXPECT_FLOAT_EQ(pool2D[1].Priority, 1000000.0f);
}

TEST_F(OpenALDriverTest, ABusyPoolGivesTheLowestPriorityChannelToAHigherSound)
{
    // Sixteen endless 3D sounds of priority 3 (volume 3 next to the listener) fill the 3D pool.
    std::vector<ZSound*> quiet;
    // The sounds loop without end, so no channel becomes free by itself while the test runs.
    for (int i = 0; i < 16; ++i) {
        ZSound* sound = Make(ZFMS_3D, "tone.wav", 0);
        sound->SetVolume(3);
        // The return value is the channel number and not the pool index, hence 16 to 31.
        ASSERT_EQ(ZavexSoundPlaySound(sound, false), 16 + i);
        quiet.push_back(sound);
    }
    ZSound* weaker = Make(ZFMS_3D, "tone.wav", 0);
    // Priority 2 is below the 3 of every sound in the pool, so there is no channel to take and the
    // play is refused.
    weaker->SetVolume(2);
    EXPECT_EQ(ZavexSoundPlaySound(weaker, false), -1);
    EXPECT_EQ(Refs(weaker), 1) << "a refused play leaves no reference";

    ZSound* louder = Make(ZFMS_3D, "tone.wav", 0);
    louder->SetVolume(5);
    // One reference is the test's and one belongs to the channel that is playing the sound.
    EXPECT_EQ(Refs(quiet[0]), 2);
    EXPECT_EQ(ZavexSoundPlaySound(louder, false), 16); // the first of the lowest
    // The displaced sound loses its channel's reference within the play call itself, with no
    // update in between.
    EXPECT_EQ(Refs(quiet[0]), 1);
    EXPECT_FALSE(ZavexSoundIsPlayingSound(quiet[0]));
    EXPECT_TRUE(ZavexSoundIsPlayingSound(quiet[1]));
    EXPECT_TRUE(ZavexSoundIsPlayingSound(louder));
}

TEST_F(OpenALDriverTest, PlaysTakeAndDropReferences)
{
    ZSound* once = Make(ZFMS_2D, "short.wav");
    EXPECT_EQ(ZavexSoundPlaySound(once, false), 2);
    EXPECT_EQ(Refs(once), 2);
    EXPECT_EQ(once->GetFrequency(), 22050); // the sample's own, stored at the play
    // The file lasts 0.1 s, so 0.3 s leaves several updates after its end in which the channel can
    // be freed.
    Mix(0.3);                               // it plays out; the next update frees the channel
    EXPECT_FALSE(ZavexSoundIsPlayingSound(once));
    EXPECT_EQ(Refs(once), 1);
    EXPECT_FALSE(Driver().Get2DChannels()[2].InUse);

    // An endless 3D sound that plays already is not started again.
    ZSound* endless = Make(ZFMS_3D, "tone.wav", 0);
    const int channel = ZavexSoundPlaySound(endless, false);
    ASSERT_GE(channel, 16);
    // The second call returns the channel already in use. The count stays at 2, so it took no
    // further reference that nobody would drop.
    EXPECT_EQ(ZavexSoundPlaySound(endless, false), channel);
    EXPECT_EQ(Refs(endless), 2);

    // Volume 0, no sample, a sample that could not be loaded: never played.
    ZSound* mute = Make(ZFMS_2D, "tone.wav");
    mute->SetVolume(0);
    EXPECT_EQ(ZavexSoundPlaySound(mute, false), -1);
    ZSound* none = Make(ZFMS_NONE, nullptr);
    EXPECT_EQ(ZavexSoundPlaySound(none, false), -1);
    ZSound* missing = Make(ZFMS_2D, "missing.wav");
    EXPECT_EQ(missing->GetSample(), nullptr);
    EXPECT_EQ(ZavexSoundPlaySound(missing, false), -1);
    // A refused play must leave the count as it was, or the sound would never be freed.
    EXPECT_EQ(Refs(mute), 1);
    EXPECT_EQ(Refs(missing), 1);
}

TEST_F(OpenALDriverTest, ACopyPlaysInPlaceOfTheSound)
{
    ZClassFarm& farm = ZClassFarm::GetInstance();
    ASSERT_NE(farm.RegisterManagerOf(24), nullptr);
    ZSound* sound = Make(ZFMS_NONE, nullptr);
    sound->SetName("shot");
    // Set to F before the sample is named; the play below then lands in the 2D pool, on channel 2.
    sound->SetProperty("3D Sound", "F");
    sound->SetProperty("Sample", File("tone.wav").c_str());
    ASSERT_NE(sound->GetSample(), nullptr);

    // True asks for a copy to be played in place of the sound, which leaves the original free for
    // further plays.
    const int channel = ZavexSoundPlaySound(sound, true);
    ASSERT_EQ(channel, 2);
    // Borrowed from the channel, which holds the copy. The pointer must not be used after the
    // update below.
    ZSound* copy = Driver().Get2DChannels()[2].Sound;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, sound);
    // Sound data is shared: the copy refers to the same sample and does not load the file again.
    EXPECT_EQ(copy->GetSample(), sound->GetSample());
    EXPECT_EQ(Refs(sound), 1) << "the original is not held";
    // Playing is tracked per object, so the original reports nothing although its sample can be
    // heard. To stop the sound one has to name the copy.
    EXPECT_FALSE(ZavexSoundIsPlayingSound(sound));
    EXPECT_TRUE(ZavexSoundIsPlayingSound(copy));
    EXPECT_GT(fixtures::Peak(Mix(0.1)), 0.1);
    ZavexSoundStopPlayingSound(copy);
    ZavexSoundUpdate(); // drops the copy, which goes with its last reference
    EXPECT_FALSE(Driver().Get2DChannels()[2].InUse);
    ZSoundManager::DeleteInstance();
}

TEST_F(OpenALDriverTest, AToneToOneSideIsHeardOnThatSide)
{
    struct Case
    {
        const char* name;
        ZFMS_TYPE kind;
        const char* file;
        ZVector3 position;
        int louder; // channel: 0 left, 1 right
    };
    // The last row places a 2D sound on the left and still expects the right side, because its
    // file sounds there: position has no say for 2D sounds.
    const Case cases[] = {
        {"3D sound to the right", ZFMS_3D, "tone.wav", ZVector3(5.0f, 0.0f, 0.0f), 1},
        {"3D sound to the left", ZFMS_3D, "tone.wav", ZVector3(-5.0f, 0.0f, 0.0f), 0},
        {"2D stereo file, right channel only", ZFMS_2D, "right.wav", ZVector3(-5.0f, 0.0f, 0.0f), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZSound* sound = Make(c.kind, c.file, 0);
        // The sources are 5 units away, inside the minimum radius of 10, so distance does not
        // weaken the level that is checked below.
        sound->SetRange(10.0f, 512.0f);
        ZVector3 position = c.position;
        sound->SetPosition(position, 0.02f);
        ASSERT_GE(ZavexSoundPlaySound(sound, false), 0);
        const std::vector<float> mixed = Mix(0.2);
        const double mine = fixtures::ChannelRms(mixed, c.louder);
        const double other = fixtures::ChannelRms(mixed, 1 - c.louder);
        EXPECT_GT(mine, 0.05);
        // A factor of three allows for some sound on the far side, as a 3D source is panned and
        // not cut off there.
        EXPECT_GT(mine, 3.0 * other) << mine << " against " << other;
        // The sound loops without end and would otherwise be mixed into the next case.
        ZavexSoundStopPlayingSound(sound);
    }
}

TEST_F(OpenALDriverTest, FarSoundsAreQuieter)
{
    ZSound* sound = Make(ZFMS_3D, "tone.wav", 0);
    // With a minimum radius of 2, the first position at distance 1 is heard at full level and the
    // second at distance 8 is weakened.
    sound->SetRange(2.0f, 512.0f);
    ZVector3 near(0.0f, 0.0f, 1.0f);
    sound->SetPosition(near, 0.02f);
    ASSERT_GE(ZavexSoundPlaySound(sound, false), 0);
    const std::vector<float> close = Mix(0.2);
    ZVector3 far(0.0f, 0.0f, 8.0f);
    // The sound keeps playing while it is moved, so this also shows that a new position reaches a
    // running channel.
    sound->SetPosition(far, 0.02f);
    // Mixed and thrown away, so that the change from the old level to the new one does not enter
    // the measurement.
    Mix(0.05);
    const std::vector<float> away = Mix(0.2);
    const double ratio = fixtures::ChannelRms(away, 0) / fixtures::ChannelRms(close, 0);
    // 2 / 8 gives 0.25, so the far level must be between 0.20 and 0.30 of the near one.
    EXPECT_NEAR(ratio, 2.0 / 8.0, 0.05); // minimum radius over distance
}

TEST_F(OpenALDriverTest, VolumesScaleWhatIsHeard)
{
    ZSound* sound = Make(ZFMS_2D, "tone.wav", 0);
    ASSERT_GE(ZavexSoundPlaySound(sound, false), 0);
    // The start of the sound is left out of the reference level, as is done after each change of
    // volume below.
    Mix(0.05);
    const double full = fixtures::ChannelRms(Mix(0.2), 0);
    ASSERT_GT(full, 0.1);

    sound->SetVolume(64); // applied at once
    EXPECT_EQ(Driver().GetChannelVolume(sound->GetChannel()), 64);
    Mix(0.05);
    // 64 / 255 is about 0.25, so the level heard follows the volume in a straight line.
    EXPECT_NEAR(fixtures::ChannelRms(Mix(0.2), 0) / full, 64.0 / 255.0, 0.03);

    ZavexSoundSet2DSFXVolume(128); // takes effect with UpdateVolumes
    // Still 64: setting the group volume does not touch sounds that are already playing.
    EXPECT_EQ(Driver().GetChannelVolume(sound->GetChannel()), 64);
    SoundDriver->UpdateVolumes();
    // The two volumes are multiplied and scaled back in whole numbers: 64 * 128 / 255 is 32.
    EXPECT_EQ(Driver().GetChannelVolume(sound->GetChannel()), 64 * 128 / 255);
    Mix(0.05);
    // The exact product, about 32.1, over 255 expects roughly 0.126 of the full level.
    EXPECT_NEAR(fixtures::ChannelRms(Mix(0.2), 0) / full, (64.0 * 128 / 255) / 255.0, 0.02);

    // Unlike the 2D volume above, the master volume is heard without the test calling
    // UpdateVolumes.
    ZavexSoundSetMasterVolume(0);
    Mix(0.05);
    EXPECT_LT(fixtures::Peak(Mix(0.1)), 1e-4);
    // Values above the range are held at 255 and do not wrap round.
    ZavexSoundSetMasterVolume(300);
    EXPECT_EQ(ZavexSoundGetMasterVolume(), 255u);
    ZavexSoundSetMusicVolume(300);
    EXPECT_EQ(ZavexSoundGetMusicVolume(), 255u);
}

TEST_F(OpenALDriverTest, PauseHoldsEverySoundAndContinueGoesOn)
{
    ZSound* sound = Make(ZFMS_2D, "tone.wav", 0);
    ASSERT_GE(ZavexSoundPlaySound(sound, false), 0);
    ZavexSoundPauseAll();
    // Mix goes on running the frame update while paused, so this also covers that an update
    // neither restarts nor frees a paused sound.
    EXPECT_LT(fixtures::Peak(Mix(0.1)), 1e-4);
    EXPECT_TRUE(ZavexSoundIsPlayingSound(sound)) << "a paused sound keeps its channel";
    ZavexSoundContinueAll();
    // The first moments after going on are skipped, and the level is measured once the sound is
    // running again.
    Mix(0.02);
    EXPECT_GT(fixtures::Peak(Mix(0.1)), 0.1);
}

TEST_F(OpenALDriverTest, StreamsPlayLoopAndStop)
{
    // Loop count 0: plays on past its length; stopped: silence, the channel is freed at the next update.
    ZSound* music = Make(ZFMS_STREAM, "short.wav", 0);
    ASSERT_EQ(ZavexSoundPlaySound(music, false), 1);
    EXPECT_EQ(Refs(music), 2);
    // Five times the length of the 0.1 s file.
    const std::vector<float> looped = Mix(0.5);
    // The last 4410 floats are 2205 frames, or 50 ms. Sound there means the stream was still
    // looping at the end and not just at the start.
    EXPECT_GT(fixtures::ChannelRms(std::vector<float>(looped.end() - 4410, looped.end()), 0), 0.1);
    EXPECT_TRUE(ZavexSoundIsPlayingSound(music));
    ZavexSoundStopPlayingSound(music);
    // The sound counts as stopped at once, while its reference stays with the channel until an
    // update, which the next Mix runs.
    EXPECT_FALSE(ZavexSoundIsPlayingSound(music));
    EXPECT_EQ(fixtures::Peak(Mix(0.1)), 0.0);
    EXPECT_EQ(Refs(music), 1);

    // Loop count 1 plays once, 3 three times, then the stream ends by itself.
    for (int loops : {1, 3}) {
        SCOPED_TRACE(loops);
        ZSound* stream = Make(ZFMS_STREAM, "short.wav", loops);
        ASSERT_EQ(ZavexSoundPlaySound(stream, false), 1);
        // Twice the 0.3 s of the longest case, so the end of the stream falls well inside the mix.
        const std::vector<float> mixed = Mix(0.6);
        // Finds the last frame in which the left side is above the noise limit. Floats come in
        // pairs, so index i belongs to frame i / 2, and dividing by Rate gives the end in seconds.
        size_t last = 0;
        for (size_t i = 0; i < mixed.size(); i += 2) {
            if (std::fabs(mixed[i]) > 1e-3f)
                last = i / 2;
        }
        // One pass must end near 0.1 s and three near 0.3 s; a pass too many or too few misses by
        // 0.1 s, far outside the tolerance.
        EXPECT_NEAR(static_cast<double>(last) / Rate, 0.1 * loops, 0.02);
        EXPECT_FALSE(ZavexSoundIsPlayingSound(stream));
        // No stop was called: the stream's own end freed the channel and dropped the reference,
        // which also leaves entry 1 free for the next round.
        EXPECT_EQ(Refs(stream), 1);
    }
}

namespace {
// Seconds of a 440 Hz sine at amplitude 0.5 (in 16 bits), interleaved; with two channels only the left one
// sounds.
std::vector<int16_t> PcmTone(double seconds, int rate, int channels)
{
    const size_t frames = static_cast<size_t>(seconds * rate);
    // Filled with zeros, so the samples that the loop does not write stay silent.
    std::vector<int16_t> pcm(frames * static_cast<size_t>(channels), 0);
    // Steps by whole frames and writes the first sample of each. 16384 is half of the 16-bit
    // range.
    for (size_t i = 0; i < frames; ++i)
        pcm[i * static_cast<size_t>(channels)] =
            static_cast<int16_t>(16384.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(i) / rate));
    return pcm;
}
} // namespace

TEST_F(OpenALDriverTest, QueuedPcmIsHeardUntilTheStreamIsClosed)
{
    // A rate of 0 and a channel count of 3 are refused with -1, and no stream is opened.
    EXPECT_EQ(Driver().OpenPcmStream(0, 1), -1);
    EXPECT_EQ(Driver().OpenPcmStream(22050, 3), -1);
    EXPECT_FALSE(Driver().QueuePcm(99, PcmTone(0.1, 22050, 1).data(), 100));
    Driver().ClosePcmStream(99); // an unknown id does nothing

    // Mono pieces of 1/50 s, one per frame update as a movie hands them over (one piece ahead of the mix):
    // heard on both sides.
    const int32_t mono = Driver().OpenPcmStream(22050, 1);
    ASSERT_GE(mono, 1);
    EXPECT_EQ(fixtures::Peak(Mix(0.05)), 0.0) << "nothing queued yet";
    // 0.4 s at 22050 is 8820 samples, which makes 20 pieces of 441.
    const std::vector<int16_t> tone = PcmTone(0.4, 22050, 1);
    std::vector<float> heard;
    // Queued before the loop so that one piece is in reserve; without it the stream could run dry
    // between two updates.
    ASSERT_TRUE(Driver().QueuePcm(mono, tone.data(), 441));
    // Hands over the other 19 pieces. The bound keeps a piece from reading past the end of the
    // tone.
    for (size_t at = 441; at + 441 <= tone.size(); at += 441) {
        ASSERT_TRUE(Driver().QueuePcm(mono, tone.data() + at, 441));
        const std::vector<float> piece = Mix(0.02);
        heard.insert(heard.end(), piece.begin(), piece.end());
    }
    EXPECT_TRUE(Driver().IsPcmStreamPlaying(mono));
    // The later half leaves out the start of playback. The 19 mixes give 33516 floats, and the
    // half, 16758, is even, so left and right keep their places.
    const std::vector<float> late(heard.begin() + static_cast<long>(heard.size() / 2), heard.end());
    EXPECT_GT(fixtures::ChannelRms(late, 0), 0.1);
    EXPECT_GT(fixtures::ChannelRms(late, 1), 0.1);

    // Closing stops it at once; the id is gone.
    Driver().ClosePcmStream(mono);
    EXPECT_EQ(fixtures::Peak(Mix(0.1)), 0.0);
    EXPECT_FALSE(Driver().QueuePcm(mono, tone.data(), 441));
    EXPECT_FALSE(Driver().IsPcmStreamPlaying(mono));

    // A stereo stream keeps its sides; after running dry it plays again when more comes; pause holds it.
    const int32_t stereo = Driver().OpenPcmStream(44100, 2);
    ASSERT_GE(stereo, 1);
    // The closed id is not handed out again, so an old id cannot reach the new stream.
    EXPECT_NE(stereo, mono);
    const std::vector<int16_t> left = PcmTone(0.1, 44100, 2);
    // The length is given in frames and not in samples, so the interleaved stereo data counts half
    // its size.
    ASSERT_TRUE(Driver().QueuePcm(stereo, left.data(), static_cast<uint32_t>(left.size() / 2)));
    const std::vector<float> first = Mix(0.08);
    EXPECT_GT(fixtures::ChannelRms(first, 0), 0.1);
    EXPECT_LT(fixtures::ChannelRms(first, 1), 0.01);
    // 0.02 s of the 0.1 s tone is left after the mix above, so it runs out here. The stream stays
    // open with nothing to play.
    Mix(0.1);
    EXPECT_FALSE(Driver().IsPcmStreamPlaying(stereo)) << "ran dry";
    EXPECT_EQ(fixtures::Peak(Mix(0.05)), 0.0);
    // Queueing more is enough to start the dry stream again; no separate play call is needed.
    ASSERT_TRUE(Driver().QueuePcm(stereo, left.data(), static_cast<uint32_t>(left.size() / 2)));
    EXPECT_GT(fixtures::ChannelRms(Mix(0.05), 0), 0.1);
    // About half of the second tone is still queued here, so the silence comes from the pause and
    // not from a lack of data.
    ZavexSoundPauseAll();
    EXPECT_EQ(fixtures::Peak(Mix(0.05)), 0.0);
    ZavexSoundContinueAll();
    EXPECT_GT(fixtures::Peak(Mix(0.03)), 0.1);
    Driver().ClosePcmStream(stereo);
}

TEST_F(OpenALDriverTest, TheAmbientMusicHasItsOwnStreamChannel)
{
    struct Ambient : ZSoundEnvironment
    {
        ZSound* music = nullptr;
        int shakes = 0;
        float strength = 0.0f;
        bool GetCamera(ZVector3&, ZMatrix4&) override { return false; }
        void ShakeCamera(float s, float) override
        {
            ++shakes;
            strength = s;
        }
        bool IsAmbientMusic(const ZSound* sound) override { return sound == music; }
    } environment;
    // The environment is a global pointer to a local object here, so the previous one is kept and
    // set again at the end of the test.
    ZSoundEnvironment* previous = ZSoundEnvironment::Get();
    ZSoundEnvironment::Set(&environment);

    ZSound* battle = Make(ZFMS_STREAM, "tone.wav", 0);
    ZSound* other = Make(ZFMS_STREAM, "tone.wav", 0);
    // Set before the first play, because the driver asks IsAmbientMusic when it chooses the stream
    // entry.
    environment.music = battle;
    EXPECT_EQ(ZavexSoundPlaySound(battle, false), 0);
    // A stream that is not the ambient music goes to entry 1, so the two can sound side by side.
    EXPECT_EQ(ZavexSoundPlaySound(other, false), 1);

    // A stream played again on its entry lets the sound there go properly.
    ZSound* next = Make(ZFMS_STREAM, "short.wav", 0);
    // Entry 1 is the single place for other streams, so the new one replaces the old without a
    // priority contest. The old sound loses its reference and its channel number is reset to -1.
    EXPECT_EQ(ZavexSoundPlaySound(next, false), 1);
    EXPECT_EQ(Refs(other), 1);
    EXPECT_EQ(other->GetChannel(), -1);

    // A sound that may shake the camera does so within its minimum radius.
    ZSound* bang = Make(ZFMS_3D, "short.wav");
    bang->SetProperty("CanShakeCamera", "T");
    bang->SetRange(10.0f, 512.0f);
    ZVector3 close(2.5f, 0.0f, 0.0f);
    bang->SetPosition(close, 0.1f);
    ASSERT_GE(ZavexSoundPlaySound(bang, false), 0);
    EXPECT_EQ(environment.shakes, 1);
    // The strength falls with the distance inside the minimum radius: 1 - 2.5 / 10 is 0.75.
    EXPECT_FLOAT_EQ(environment.strength, 0.75f);
    ZVector3 far(20.0f, 0.0f, 0.0f);
    bang->SetPosition(far, 0.1f);
    // At distance 20, beyond the radius of 10, the sound still plays but the count of shakes stays
    // at 1.
    ASSERT_GE(ZavexSoundPlaySound(bang, false), 0);
    EXPECT_EQ(environment.shakes, 1);

    ZSoundEnvironment::Set(previous);
}

TEST_F(OpenALDriverTest, BadSoundFilesGiveAnErrorAndNoSample)
{
    const std::string wav = fixtures::ToneWav(Tone{});
    // Half the file keeps a valid header that announces more data than follows.
    fixtures::WriteBytes(m_Folder / "cut.wav", wav.substr(0, wav.size() / 2));
    fixtures::WriteBytes(m_Folder / "words.ogg", "plain words, not a sound");
    for (const char* name : {"missing.wav", "cut.wav", "words.ogg"}) {
        for (ZFMS_TYPE kind : {ZFMS_3D, ZFMS_2D, ZFMS_STREAM}) {
            SCOPED_TRACE(std::string(name) + " kind " + std::to_string(kind));
            // Emptied for each of the nine pairs of file and kind, so that exactly one message per
            // failed load can be checked.
            g_errors.clear();
            EXPECT_EQ(ZavexSoundCreateSample(File(name).c_str(), kind), nullptr);
            ASSERT_EQ(g_errors.size(), 1u);
            // The message has to name the file, as that is how a broken sound is traced.
            EXPECT_NE(g_errors[0].find(name), std::string::npos) << g_errors[0];
        }
    }
    // The same bytes under a name that lies about them decode all the same.
    fixtures::WriteBytes(m_Folder / "tone.ogg", wav);
    // The format is told from the content and not from the extension, so WAV data in a file called
    // .ogg loads.
    ZSample* sample = ZavexSoundCreateSample(File("tone.ogg").c_str(), ZFMS_2D);
    ASSERT_NE(sample, nullptr);
    // The caller owns the reference that comes with a created sample.
    sample->Release();
}

TEST_F(OpenALDriverTest, DemoSoundsLoad)
{
    // The source folder is a string literal set by the build, joined to the path at compile time,
    // so the test does not depend on the working directory.
    const std::string folder = ZAVEX_TEST_SOURCE_DIR "/Data/Sounds/";
    for (const char* name : {"click.wav", "explosion.wav", "ack_yes_sir.wav", "AirStrike.wav"}) {
        SCOPED_TRACE(name);
        ZSample* sample = ZavexSoundCreateSample((folder + name).c_str(), ZFMS_2D);
        ASSERT_NE(sample, nullptr);
        sample->Release();
    }
    // The music is loaded as a stream, the kind that plays on the stream entries, while the
    // effects above are loaded as 2D samples.
    ZSample* music = ZavexSoundCreateSample((folder + "music_calm.ogg").c_str(), ZFMS_STREAM);
    ASSERT_NE(music, nullptr);
    music->Release();
    // A load that succeeds must not leave a message behind either.
    EXPECT_TRUE(g_errors.empty());
}

TEST(OpenALDriverWithoutOutput, PlaysNothingAndSaysWhy)
{
    // A driver whose Init has not opened the output is silent and loads nothing.
    ZOpenALSoundDriver driver(ZOpenALSoundDriver::Output::Loopback);
    EXPECT_FALSE(driver.HasOutput());
    EXPECT_EQ(driver.CreateSample("x.wav", ZFMS_2D), nullptr);
    // The refusal comes before the sound is looked at, so even a null sound is answered with -1.
    EXPECT_EQ(driver.PlaySoundA(nullptr, false), -1);
    EXPECT_EQ(driver.GetFirstFreeChannel(5.0f, ZFMS_3D), nullptr);
    // Room for one stereo frame, as asked for in the next line.
    float out[2];
    EXPECT_FALSE(driver.RenderMix(out, 1));
    EXPECT_EQ(driver.OpenPcmStream(22050, 1), -1);
}
