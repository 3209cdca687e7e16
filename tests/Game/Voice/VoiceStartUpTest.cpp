// What makes voice quick to start: the recogniser made by the recognition thread (DeferredRecogniser), with the
// samples said meanwhile heard once it is ready and a failure to make it reported by the thread, and the grammar's
// own pronunciation dictionary (VoiceDictionary).
#include "DeferredRecogniser.h"
#include "PocketSphinxRecogniser.h"
#include "ScriptedRecogniser.h"
#include "VoiceFileSource.h"
#include "VoiceGrammar.h"
#include "VoicePhraseBuffer.h"
#include "VoiceRecognition.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

// Start has to return while the maker is still blocked, because callerWentOn is raised after it. A
// maker run on the calling thread would wait for a flag that cannot change until WaitUntil gives
// up, and its expectation would fail.
TEST(VoiceStartUp, TheRecogniserIsMadeByTheRecognitionThreadAndHearsWhatCameMeanwhile)
{
    // The maker waits until the caller has gone on, so that the samples come before the recogniser is ready.
    std::atomic<bool> callerWentOn{false};
    // Not atomic: the maker writes it, and the test reads it only after recognition.Stop().
    std::thread::id madeOn;
    DeferredRecogniser recogniser(
        [&](std::string&) -> std::unique_ptr<VoiceRecogniser> {
            madeOn = std::this_thread::get_id();
            EXPECT_TRUE(fixtures::WaitUntil([&] { return callerWentOn.load(); })) << "the caller did not go on";
            return std::make_unique<ScriptedRecogniser>(
                std::vector<ScriptedRecogniser::Line>{{1000, VoiceResult{"stop", true}}});
        },
        16000, 320);
    EXPECT_EQ(recogniser.SampleRate(), 16000);
    VoiceFileSource source(16000);
    VoicePhraseBuffer phrases;
    VoiceRecognition recognition(recogniser, source, phrases, {});
    ASSERT_TRUE(recognition.Start());
    // The samples go in before the flag is raised, so they are queued while no recogniser exists.
    // With the two lines swapped the recogniser could be ready first, and the test would no longer
    // cover the wait.
    source.Append(std::vector<int16_t>(2000, 100));
    callerWentOn = true;
    // Stopping before the source is drained could leave samples unheard, and then "stop" might
    // never reach the phrase buffer.
    ASSERT_TRUE(fixtures::WaitUntil([&] { return source.IsDrained(); })) << "the samples were not taken";
    recognition.Stop();
    EXPECT_NE(madeOn, std::this_thread::get_id());
    // A default id stands for no thread. If the maker never ran, madeOn would still hold it and
    // pass the check above.
    EXPECT_NE(madeOn, std::thread::id());
    bool isNew = false;
    EXPECT_EQ(phrases.Get(&isNew), "stop");
    EXPECT_TRUE(isNew);
}

TEST(VoiceStartUp, ARecogniserThatCannotBeMadeIsReportedAndTheThreadEnds)
{
    const struct
    {
        const char* What;
        // Sample rate of the recogniser the maker returns; 0 makes it return null instead.
        int Rate;
        // The whole report, in the form the callback below builds it: title, colon, text.
        const char* Report;
    } cases[] = {
        {"no recogniser", 0, "SpeechAPI Error: Function RecogniserStart returned: 'no model here'"},
        {"one of another rate", 8000,
         "SpeechAPI Error: Function RecogniserStart returned: 'the recogniser made hears 8000 Hz, not 16000 Hz'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        DeferredRecogniser recogniser(
            [&](std::string& error) -> std::unique_ptr<VoiceRecogniser> {
                // Set in both cases, yet the second expects a report about the rates: the maker's
                // own text is used when it returns null, not when it returns a recogniser at 8000
                // Hz where 16000 Hz was asked for.
                error = "no model here";
                if (c.Rate == 0)
                    return nullptr;
                return std::make_unique<ScriptedRecogniser>(std::vector<ScriptedRecogniser::Line>{}, c.Rate);
            },
            16000, 320);
        VoiceFileSource source(16000);
        VoicePhraseBuffer phrases;
        // Guards reports, which the callback fills and the test reads, possibly on different
        // threads.
        std::mutex guard;
        std::vector<std::string> reports;
        VoiceRecognition recognition(recogniser, source, phrases,
                                     [&](const std::string& title, const std::string& text) {
                                         std::lock_guard<std::mutex> lock(guard);
                                         reports.push_back(title + ": " + text);
                                     });
        ASSERT_TRUE(recognition.Start());
        // Stop has not been called yet, so it is the failure itself that ends the listening.
        EXPECT_TRUE(fixtures::WaitUntil([&] { return !recognition.IsListening(); })) << "the thread did not end";
        recognition.Stop();
        std::lock_guard<std::mutex> lock(guard);
        // Exactly one report is wanted, and the assertion also keeps reports[0] in range.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], c.Report);
        // A later Start fails too instead of running the maker again, and Made stays null even in
        // the case where a recogniser of the wrong rate was returned.
        EXPECT_FALSE(recogniser.Start()) << "made once only";
        EXPECT_EQ(recogniser.Made(), nullptr);
    }
}

TEST(VoiceStartUp, TheGrammarsDictionaryHoldsEveryPronunciationOfItsWordsOnly)
{
    // "move" and "stop" are words of the phrases, "one" a digit's number word; the rest are not wanted, however
    // they begin.
    std::istringstream full("moved M UW V D\n"
                            "move M UW V\n"
                            "move(2) M UH V\n"
                            "one W AH N\n"
                            "one(2)\tHH W AH N\n"
                            "onelike W AH N L AY K\n"
                            "stop S T AA P\n"
                            "stopping S T AA P IH NG\n"
                            "(2) M UW V\n");
    // Lines are kept whole and in their order, down to the tab after "one(2)". A word matches by
    // its full spelling with any "(2)" set aside, so "moved" and "onelike" drop out, as does
    // "(2)", which has no word before the bracket.
    EXPECT_EQ(VoiceDictionary(full), "move M UW V\n"
                                     "move(2) M UH V\n"
                                     "one W AH N\n"
                                     "one(2)\tHH W AH N\n"
                                     "stop S T AA P\n");
}

// Runs on the dictionary installed with the recogniser's default language, so a phrase given a new
// word fails here until that dictionary or the extra pronunciations hold it.
TEST(VoiceStartUp, EveryWordOfThePhrasesIsInTheGrammarsDictionaryOrTheGamesOwn)
{
    std::ifstream full(PocketSphinxRecogniser::DefaultLanguage().Dictionary);
    ASSERT_TRUE(full) << "no dictionary installed";
    std::istringstream dictionary(VoiceDictionary(full));
    std::set<std::string> known;
    // The first token of a line is the word and getline discards its pronunciation. A variant such
    // as "move(2)" enters under that spelling, so a phrase word needs its plain entry to be found.
    std::string word, rest;
    while (dictionary >> word && std::getline(dictionary, rest))
        known.insert(word);
    for (const VoicePronunciation& extra : VoiceExtraPronunciations())
        known.insert(extra.Word);
    // An upper bound on the filtered size, which catches a filter that lets far too much of the
    // full dictionary through.
    EXPECT_LT(known.size(), 2000u);
    for (const std::string& phraseWord : VoiceWords())
        EXPECT_EQ(known.count(phraseWord), 1u) << phraseWord;
}
