// The recognition thread between a file source and the scripted recogniser: phrases reach the phrase
// buffer, rejected results do not, the later of two phrases wins, Stop ends a thread waiting for samples,
// and a source or recogniser that fails ends the thread with its report.
#include "AudioInError.h"
#include "ScriptedRecogniser.h"
#include "VoiceFileSource.h"
#include "VoicePhraseBuffer.h"
#include "VoiceRecognition.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace {

// Collects error reports, which may come from the recognition thread while the test's thread
// reads, so both sides take the lock.
struct Reports
{
    std::mutex Mutex;
    std::vector<std::string> Lines;

    // The function returned keeps a pointer to this object, which therefore has to outlive the
    // recognition using it. The tests declare it first, so it is destroyed last.
    VoiceRecognition::ErrorReport Function()
    {
        return [this](const std::string& title, const std::string& text) {
            std::lock_guard lock(Mutex);
            Lines.push_back(title + ": " + text);
        };
    }
    // Returns a copy made under the lock and leaves the list as it was, so a second call gives the
    // same lines again.
    std::vector<std::string> Taken()
    {
        std::lock_guard lock(Mutex);
        return Lines;
    }
};

// One line of the script: the result comes once the samples supplied reach the count in after.
ScriptedRecogniser::Line Heard(size_t after, const char* text, bool accepted = true)
{
    return {after, VoiceResult{text, accepted}};
}

} // namespace

TEST(VoiceRecognition, PhrasesReachTheBufferAndRejectedSpeechReplacesThemAsARejection)
{
    ScriptedRecogniser recogniser({Heard(1000, "stop"), Heard(2000, "hold fire", false)});
    VoiceFileSource source(16000);
    VoicePhraseBuffer phrases;
    Reports reports;
    VoiceRecognition recognition(recogniser, source, phrases, reports.Function());
    ASSERT_TRUE(recognition.Start());
    // 2500 samples pass both marks, 1000 and 2000, so the accepted phrase is followed by the
    // rejected one before anyone reads the buffer.
    source.Append(std::vector<int16_t>(2500, 100));
    ASSERT_TRUE(fixtures::WaitUntil([&] { return source.IsDrained(); })) << "the thread did not take the samples";
    // The thread is ended before the buffer and the counters are read, so nothing changes them
    // during the checks.
    recognition.Stop();
    bool isNew = false;
    bool rejected = false;
    // The rejection has wiped "stop": the text is empty, yet it counts as new, which lets a reader
    // tell rejected speech from no speech.
    EXPECT_EQ(phrases.Get(&isNew, &rejected), "");
    EXPECT_TRUE(isNew);
    EXPECT_TRUE(rejected);
    EXPECT_EQ(recogniser.SamplesSupplied(), 2500u);
    EXPECT_EQ(recogniser.Starts(), 1);
    EXPECT_GE(recogniser.Ends(), 1);
    EXPECT_TRUE(reports.Taken().empty());
}

TEST(VoiceRecognition, OfTwoPhrasesBetweenFramesOnlyTheLaterIsSeen)
{
    ScriptedRecogniser recogniser({Heard(100, "column formation"), Heard(200, "move")});
    VoiceFileSource source(16000);
    VoicePhraseBuffer phrases;
    VoiceRecognition recognition(recogniser, source, phrases, {});
    ASSERT_TRUE(recognition.Start());
    // 300 samples pass the marks at 100 and 200 with no Get in between, as when both phrases fall
    // within one frame.
    source.Append(std::vector<int16_t>(300, 0));
    ASSERT_TRUE(fixtures::WaitUntil([&] { return source.IsDrained(); })) << "the thread did not take the samples";
    recognition.Stop();
    bool isNew = false;
    EXPECT_EQ(phrases.Get(&isNew), "move");
    EXPECT_TRUE(isNew);
}

TEST(VoiceRecognition, StopEndsAThreadWaitingForSamplesAndClosesTheSource)
{
    ScriptedRecogniser recogniser({});
    // With a time-out of an hour, the wait for samples cannot run out during the test, so only
    // Stop can end it.
    VoiceFileSource source(16000, std::chrono::hours(1));
    VoicePhraseBuffer phrases;
    VoiceRecognition recognition(recogniser, source, phrases, {});
    ASSERT_TRUE(recognition.Start());
    EXPECT_TRUE(recognition.IsListening());
    source.Append(std::vector<int16_t>(10, 0));
    ASSERT_TRUE(fixtures::WaitUntil([&] { return source.IsDrained(); })) << "the thread did not take the samples";
    recognition.Stop();
    EXPECT_FALSE(recognition.IsListening());
    EXPECT_EQ(source.Open(16000), AudioInSuccess) << "the source was closed";
    // Undoes the Open made just above as a check; the Stop that follows then finds the thread
    // already ended and has to cope with being called twice.
    source.Close();
    recognition.Stop();
}

TEST(VoiceRecognition, FailuresEndTheThreadWithTheirReport)
{
    const struct
    {
        const char* What;
        int SourceRate;
        std::chrono::milliseconds TimeOut;
        const char* StartError;
        // What Start returns. A wrong rate fails at once, inside Start; the other two failures
        // come later, on the thread, after Start has returned true.
        bool Starts;
        const char* Report;
    } cases[] = {
        {"a source of another rate", 8000, std::chrono::milliseconds(10000), "", false,
         "Audioin Error: Function AudioInOpen returned: 'The audio-in device does not support the specified "
         "waveformat.'"},
        {"a microphone that stops giving samples", 16000, std::chrono::milliseconds(20), "", true,
         "Audioin Error: Function AudioInGetSamples returned: 'The audio-in component timed out while waiting for "
         "samples from the device or while trying to open the device.'"},
        {"a recogniser that cannot start", 16000, std::chrono::milliseconds(10000), "no model", true,
         "SpeechAPI Error: Function RecogniserStart returned: 'no model'"},
    };
    for (const auto& c : cases) {
        ScriptedRecogniser recogniser({});
        if (*c.StartError)
            recogniser.FailStart(c.StartError);
        // No samples are ever appended, so the source limited to 20 ms runs out of time. The
        // recogniser that fails to start ends its thread long before its 10 s are over.
        VoiceFileSource source(c.SourceRate, c.TimeOut);
        VoicePhraseBuffer phrases;
        Reports reports;
        VoiceRecognition recognition(recogniser, source, phrases, reports.Function());
        EXPECT_EQ(recognition.Start(), c.Starts) << c.What;
        // Holds at once where Start failed; otherwise the thread has to end by itself, without
        // Stop.
        EXPECT_TRUE(fixtures::WaitUntil([&] { return !recognition.IsListening(); }))
            << c.What << ": the thread did not end";
        recognition.Stop();
        const std::vector<std::string> lines = reports.Taken();
        // Exactly one report for each failure, whether it came from Start or from the thread.
        ASSERT_EQ(lines.size(), 1u) << c.What;
        EXPECT_EQ(lines[0], c.Report) << c.What;
    }
}

// Takes success, the first and last of the codes from 1000 to 1018, and one between them. Their
// neighbours outside, 999 and 1019, must get the general text, which guards against reading past
// either end.
TEST(AudioInError, TextsOfCodes)
{
    EXPECT_STREQ(AudioInErrorText(0), "Success.");
    EXPECT_STREQ(AudioInErrorText(1000), "Feature is not supported.");
    EXPECT_STREQ(AudioInErrorText(1009), "Overrun detected in audio-in. The buffer has been flushed by now.");
    EXPECT_STREQ(AudioInErrorText(1018),
                 "The audio-in component can not stop the aquisition of audio from the audion input channel.");
    EXPECT_STREQ(AudioInErrorText(999), "Unknown error");
    EXPECT_STREQ(AudioInErrorText(1019), "Unknown error");
}
