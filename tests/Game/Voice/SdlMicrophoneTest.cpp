// The microphone through SDL2's capture: SDL's disk driver records a file of known samples, which come out
// of the microphone unchanged; the states refuse what they must; with no audio driver the microphone does
// not open and voice stays off.
#include "AudioInError.h"
#include "ScriptedRecogniser.h"
#include "SdlMicrophone.h"
#include "VoicePhraseBuffer.h"
#include "VoiceRecognition.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <numeric>
#include <vector>

namespace {

class SdlMicrophoneFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = std::string(ZAVEX_TEST_BUILD_DIR) + "/sdl-microphone-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
        m_Samples.resize(8000);
        std::iota(m_Samples.begin(), m_Samples.end(), int16_t(-4000));
        std::ofstream(m_Input, std::ios::binary)
            .write(reinterpret_cast<const char*>(m_Samples.data()), std::streamsize(m_Samples.size() * 2));
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", m_Input.c_str(), 1);
        // The disk device delivers at the pace of a real microphone (one buffer of 1,100 samples at 16 kHz
        // every 69 ms): faster, a reader slowed by a loaded machine or a sanitizer falls behind by the
        // queue's high water and the recording is flushed as an overrun.
        setenv("SDL_DISKAUDIODELAY", "69", 1);
    }

    std::string m_Input;
    std::vector<int16_t> m_Samples;
};

} // namespace

TEST_F(SdlMicrophoneFixture, RecordsWhatTheDeviceHears)
{
    SdlMicrophone microphone;
    ASSERT_EQ(microphone.Open(16000), AudioInSuccess);
    ASSERT_EQ(microphone.Start(), AudioInSuccess);
    std::vector<int16_t> heard;
    std::vector<int16_t> read(1600);
    while (heard.size() < m_Samples.size()) {
        size_t copied = 0;
        ASSERT_EQ(microphone.GetSamples(read, copied), AudioInSuccess);
        heard.insert(heard.end(), read.begin(), read.begin() + static_cast<std::ptrdiff_t>(copied));
    }
    heard.resize(m_Samples.size());
    EXPECT_EQ(heard, m_Samples);
    EXPECT_EQ(microphone.Close(), AudioInWrongState) << "recording";
    EXPECT_EQ(microphone.Stop(), AudioInSuccess);
    EXPECT_EQ(microphone.Close(), AudioInSuccess);
}

TEST_F(SdlMicrophoneFixture, StatesRefuseWhatTheyMust)
{
    SdlMicrophone microphone;
    size_t copied = 0;
    std::vector<int16_t> read(10);
    EXPECT_EQ(microphone.GetSamples(read, copied), AudioInWrongState);
    EXPECT_EQ(microphone.Start(), AudioInWrongState);
    EXPECT_EQ(microphone.Close(), AudioInWrongState);
    ASSERT_EQ(microphone.Open(16000), AudioInSuccess);
    EXPECT_EQ(microphone.Open(16000), AudioInWrongState);
    EXPECT_EQ(microphone.Stop(), AudioInWrongState);
    ASSERT_EQ(microphone.Start(), AudioInSuccess);
    EXPECT_EQ(microphone.GetSamples({}, copied), AudioInSuccess);
    EXPECT_EQ(copied, 0u);
}

TEST_F(SdlMicrophoneFixture, TheRecognitionThreadListensToIt)
{
    SdlMicrophone microphone;
    ScriptedRecogniser recogniser({{4000, VoiceResult{"column formation", true}}});
    VoicePhraseBuffer phrases;
    VoiceRecognition recognition(recogniser, microphone, phrases, {});
    ASSERT_TRUE(recognition.Start());
    bool isNew = false;
    EXPECT_TRUE(fixtures::WaitUntil([&] {
        phrases.Get(&isNew);
        return isNew;
    })) << "no phrase came from the microphone's samples";
    recognition.Stop();
    EXPECT_EQ(phrases.Get(&isNew), "column formation");
}

TEST(SdlMicrophone, WithoutAudioVoiceStaysOff)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlMicrophone microphone;
    ScriptedRecogniser recogniser({});
    VoicePhraseBuffer phrases;
    std::vector<std::string> reports;
    VoiceRecognition recognition(recogniser, microphone, phrases,
                                 [&](const std::string& title, const std::string&) { reports.push_back(title); });
    EXPECT_FALSE(recognition.Start());
    EXPECT_FALSE(recognition.IsListening());
    EXPECT_EQ(reports, std::vector<std::string>{"Audioin Error"});
}
