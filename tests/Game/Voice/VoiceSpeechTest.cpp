// The real recogniser (pocketsphinx, Debian's US English model): its vocabulary is pronounceable, a missing
// model is reported, and speech made by espeak-ng reaches the phrase buffer through the file source and the
// recognition thread.
#include "PocketSphinxRecogniser.h"
#include "VoiceFileSource.h"
#include "VoiceGrammar.h"
#include "VoicePhraseBuffer.h"
#include "VoicePhrases.h"
#include "VoiceRecognition.h"

#include "ZSoundFile.h"

#include "support/VoiceSpeechCorpus.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

std::set<std::string> DictionaryWords(const std::string& path)
{
    std::set<std::string> words;
    std::ifstream in(path);
    std::string word, rest;
    while (in >> word && std::getline(in, rest))
        words.insert(word);
    return words;
}

// Each file in turn through the recognition thread: the code of the phrase it left in the buffer (0 for none).
std::vector<int> HeardCodes(const std::vector<SpokenPhrase>& phrases)
{
    std::string error;
    std::unique_ptr<PocketSphinxRecogniser> recogniser =
        PocketSphinxRecogniser::Create(PocketSphinxRecogniser::DefaultLanguage(), error);
    EXPECT_TRUE(recogniser) << error;
    if (!recogniser)
        return {};
    VoiceFileSource source(PocketSphinxRecogniser::Rate);
    VoicePhraseBuffer buffer;
    VoiceRecognition recognition(*recogniser, source, buffer, {});
    EXPECT_TRUE(recognition.Start());
    std::vector<int> codes;
    for (const SpokenPhrase& phrase : phrases) {
        EXPECT_TRUE(source.AppendFile(phrase.File, error)) << error;
        // The reader waits again once it has taken the whole file and ended the utterance.
        if (!fixtures::WaitUntil([&] { return source.IsDrained(); })) {
            ADD_FAILURE() << "the recognition thread did not take the whole of " << phrase.File;
            break;
        }
        bool isNew = false;
        const std::string text = buffer.Get(&isNew);
        codes.push_back(isNew ? PhraseToCommand(text) : 0);
    }
    recognition.Stop();
    return codes;
}

} // namespace

TEST(VoiceSpeech, EveryWordHasAPronunciation)
{
    const VoiceLanguage language = PocketSphinxRecogniser::DefaultLanguage();
    const std::set<std::string> dictionary = DictionaryWords(language.Dictionary);
    ASSERT_GT(dictionary.size(), 100000u);
    std::set<std::string> extra;
    for (const VoicePronunciation& pronunciation : VoiceExtraPronunciations()) {
        EXPECT_EQ(dictionary.count(pronunciation.Word), 0u) << pronunciation.Word << " needs no pronunciation";
        extra.insert(pronunciation.Word);
    }
    for (const std::string& word : VoiceWords())
        EXPECT_TRUE(dictionary.count(word) != 0 || extra.count(word) != 0) << word;
    std::string error;
    EXPECT_TRUE(PocketSphinxRecogniser::Create(language, error)) << error;
}

TEST(VoiceSpeech, AMissingModelIsReported)
{
    VoiceLanguage language = PocketSphinxRecogniser::DefaultLanguage();
    language.ModelFolder = ZAVEX_TEST_BUILD_DIR "/no-such-model";
    std::string error;
    EXPECT_FALSE(PocketSphinxRecogniser::Create(language, error));
    EXPECT_NE(error.find("no-such-model"), std::string::npos) << error;
}

TEST(VoiceSpeech, GeneratedSpeechIsHeardThroughTheThread)
{
    std::vector<SpokenPhrase> phrases;
    std::string error;
    // Every 37th phrase of the table (seven, in all six renderings): the benchmark hears them all.
    ASSERT_TRUE(
        LoadVoiceSpeech(ZAVEX_TEST_VOICE_SPEECH_GEN, ZAVEX_TEST_BUILD_DIR "/voice-speech-thread", 37, phrases, error))
        << error;
    const std::vector<int> codes = HeardCodes(phrases);
    ASSERT_EQ(codes.size(), phrases.size());
    int right = 0, wrong = 0;
    for (size_t i = 0; i < phrases.size(); ++i) {
        right += codes[i] == phrases[i].Code;
        wrong += codes[i] != 0 && codes[i] != phrases[i].Code;
    }
    const double count = double(phrases.size());
    RecordProperty("Right", std::to_string(right / count));
    RecordProperty("Wrong", std::to_string(wrong / count));
    // Every rendering in turn through one recogniser, the hardest order (see the benchmark): about 81 % right over
    // the whole table, 86 % (none wrong) over these.
    EXPECT_GE(right / count, 0.65) << "wrong " << wrong / count << " of " << count;
    EXPECT_LE(wrong / count, 0.05) << "right " << right / count << " of " << count;
}

TEST(VoiceSpeech, SquadOrdersAreHeardInEveryVoice)
{
    const std::vector<std::string> orders = {"move", "column formation", "stop"};
    std::vector<SpokenPhrase> phrases;
    std::string error;
    ASSERT_TRUE(LoadVoiceSpeech(ZAVEX_TEST_VOICE_SPEECH_GEN, ZAVEX_TEST_BUILD_DIR "/voice-speech-orders", 1, phrases,
                                error, orders))
        << error;
    const std::vector<int> codes = HeardCodes(phrases);
    ASSERT_EQ(codes.size(), phrases.size());
    std::map<std::string, int> right;
    for (size_t i = 0; i < phrases.size(); ++i)
        right[phrases[i].Text] += codes[i] == phrases[i].Code;
    // Each in at least half of the six renderings: the acceptance limits reject a phrase rather than guess.
    for (const std::string& order : orders)
        EXPECT_GE(right[order], 3) << order;
}

TEST(VoiceSpeech, SpeechOutsideTheVocabularyIsMostlyRejected)
{
    // Sentences in none of the phrases, each spoken in all six renderings. Parts of them can sound like a short
    // phrase ("about dragons" and "delta force"), the rest heard as noise; the checks of the recogniser must turn
    // them away. Measured: none of the 24 gives a command.
    const std::vector<std::string> sentences = {"the weather is lovely this morning", "please pass me the salt",
                                                "I would like a cup of coffee", "tell me a story about dragons"};
    std::vector<SpokenPhrase> phrases;
    std::string error;
    ASSERT_TRUE(LoadSpokenText(ZAVEX_TEST_VOICE_SPEECH_GEN, ZAVEX_TEST_BUILD_DIR "/voice-speech-outside", sentences,
                               phrases, error))
        << error;
    ASSERT_EQ(phrases.size(), 6 * sentences.size());
    for (const SpokenPhrase& phrase : phrases)
        EXPECT_EQ(phrase.Code, 0) << phrase.Text;
    const std::vector<int> codes = HeardCodes(phrases);
    ASSERT_EQ(codes.size(), phrases.size());
    std::map<std::string, int> commands;
    size_t total = 0;
    for (size_t i = 0; i < phrases.size(); ++i) {
        commands[phrases[i].Text] += codes[i] != 0;
        total += codes[i] != 0;
    }
    EXPECT_LE(total, 2u);
    for (const std::string& sentence : {sentences[1], sentences[2]})
        EXPECT_LE(commands[sentence], 1) << sentence;
}

TEST(VoiceSpeech, TheChecksDecideWhatIsAccepted)
{
    // Heard through the grammar, this sentence comes out as a phrase, but it fits free phones far better, other
    // commands' sentences come close to it in the n-best list, and most of it is left to silence and noise: each
    // check alone rejects it.
    std::vector<SpokenPhrase> phrases;
    std::string error;
    ASSERT_TRUE(LoadSpokenText(ZAVEX_TEST_VOICE_SPEECH_GEN, ZAVEX_TEST_BUILD_DIR "/voice-speech-salt",
                               {"please pass me the salt"}, phrases, error))
        << error;
    std::unique_ptr<PocketSphinxRecogniser> recogniser =
        PocketSphinxRecogniser::Create(PocketSphinxRecogniser::DefaultLanguage(), error);
    ASSERT_TRUE(recogniser) << error;
    constexpr double Off = 1e9;
    const struct
    {
        double MinConfidence;
        double MinMargin;
        int MaxOutsideWords;
        bool Accepted;
        bool MarginMeasured; // the n-best list is walked only for a phrase the other checks let through
    } cases[] = {
        {PocketSphinxRecogniser::MinConfidence, -Off, int(Off), false, false},
        {-Off, -Off, int(Off), true, true},
        {-Off, PocketSphinxRecogniser::MinMargin, int(Off), false, true},
        {-Off, -Off, PocketSphinxRecogniser::MaxOutsideWords, false, false},
    };
    for (const auto& test : cases) {
        recogniser->SetMinConfidence(test.MinConfidence);
        recogniser->SetMinMargin(test.MinMargin);
        recogniser->SetMaxOutsideWords(test.MaxOutsideWords);
        ZSoundFile file;
        std::vector<int16_t> samples;
        ASSERT_TRUE(file.Open(phrases[0].File.c_str()) && file.ReadAllMono(samples)) << file.GetError();
        ASSERT_TRUE(recogniser->Start());
        ASSERT_TRUE(recogniser->Supply(samples));
        ASSERT_TRUE(recogniser->NoMoreData());
        std::optional<VoiceResult> first = recogniser->TakeResult();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->Accepted, test.Accepted) << first->Text << " " << recogniser->Confidence() << " "
                                                  << recogniser->Margin() << " " << recogniser->OutsideWords();
        EXPECT_NE(PhraseToCommand(first->Text), 0) << first->Text;
        EXPECT_GT(recogniser->OutsideWords(), PocketSphinxRecogniser::MaxOutsideWords) << first->Text;
        if (test.MarginMeasured) {
            EXPECT_GE(recogniser->Margin(), 0.0);
            EXPECT_LT(recogniser->Margin(), PocketSphinxRecogniser::MinMargin) << first->Text;
        } else {
            EXPECT_EQ(recogniser->Margin(), 0.0);
        }
        while (recogniser->TakeResult()) {
        }
    }
}

// The renderings of the phrases given, by file name ("disband_alpha.us160.wav"), spoken into a folder of the build.
std::map<std::string, std::string> SpokenFiles(const char* folder, const std::vector<std::string>& texts)
{
    std::vector<SpokenPhrase> phrases;
    std::string error;
    EXPECT_TRUE(LoadVoiceSpeech(ZAVEX_TEST_VOICE_SPEECH_GEN, folder, 1, phrases, error, texts)) << error;
    std::map<std::string, std::string> files;
    for (const SpokenPhrase& phrase : phrases)
        files[std::filesystem::path(phrase.File).filename().string()] = phrase.File;
    return files;
}

// Each file in turn through one recogniser: the first result of each (empty text for none).
std::vector<VoiceResult> HearInTurn(PocketSphinxRecogniser& recogniser, const std::vector<std::string>& files)
{
    std::vector<VoiceResult> results;
    for (const std::string& path : files) {
        ZSoundFile file;
        std::vector<int16_t> samples;
        EXPECT_TRUE(file.Open(path.c_str()) && file.ReadAllMono(samples)) << file.GetError();
        EXPECT_TRUE(recogniser.Supply(samples) && recogniser.NoMoreData()) << recogniser.LastError();
        std::optional<VoiceResult> first = recogniser.TakeResult();
        results.push_back(first.value_or(VoiceResult{}));
        while (recogniser.TakeResult()) {
        }
    }
    return results;
}

TEST(VoiceSpeech, TheFirstPhraseIsHeardWithTheMeanOfItsOwnSpeech)
{
    // Heard with the model's initial cepstral mean, this rendering comes out as "disband delta", confidently
    // enough for every check of the decoder without noise removal.
    std::map<std::string, std::string> files =
        SpokenFiles(ZAVEX_TEST_BUILD_DIR "/voice-speech-alpha", {"disband alpha"});
    std::string error;
    std::unique_ptr<PocketSphinxRecogniser> recogniser =
        PocketSphinxRecogniser::Create(PocketSphinxRecogniser::DefaultLanguage(), error);
    ASSERT_TRUE(recogniser) << error;
    const std::vector<VoiceResult> heard = HearInTurn(*recogniser, {files["disband_alpha.us160.wav"]});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].Text, "disband alpha");
    EXPECT_TRUE(heard[0].Accepted);
}

// Phrases in the voices given, in turn (voice after voice, phrase after phrase of texts), through one recogniser;
// then a pause lets front ends of the warp found take over. The warp is lower than 1.0 (frequency stretched) for
// side -1, higher for 1, left at 1.0 for 0. Accepted phrases needed: three, or all ten when the side is 0.
void ExpectWarp(const char* folder, const std::vector<std::string>& texts, const std::vector<const char*>& voices,
                size_t count, int side)
{
    std::map<std::string, std::string> files = SpokenFiles(folder, texts);
    std::string error;
    std::unique_ptr<PocketSphinxRecogniser> recogniser =
        PocketSphinxRecogniser::Create(PocketSphinxRecogniser::DefaultLanguage(), error);
    ASSERT_TRUE(recogniser) << error;
    EXPECT_EQ(recogniser->Warp(), 1.0);
    std::vector<std::string> paths;
    for (size_t i = 0; i < count; ++i) {
        std::string name = texts[i];
        std::replace(name.begin(), name.end(), ' ', '_');
        paths.push_back(files[name + "." + voices[i % voices.size()] + ".wav"]);
    }
    const std::vector<VoiceResult> heard = HearInTurn(*recogniser, paths);
    const size_t accepted =
        size_t(std::count_if(heard.begin(), heard.end(), [](const VoiceResult& result) { return result.Accepted; }));
    ASSERT_GE(accepted, side == 0 ? size_t(VoiceWarpFinder::Enough) : size_t(3)) << voices[0];
    ASSERT_TRUE(recogniser->Start());
    if (side < 0)
        EXPECT_LT(recogniser->Warp(), 1.0) << voices[0];
    else if (side > 0)
        EXPECT_GT(recogniser->Warp(), 1.0) << voices[0];
    else
        EXPECT_EQ(recogniser->Warp(), 1.0) << voices[0];
}

const std::vector<std::string> WarpTexts = {
    "camera pan left", "pan left",        "camera pan right", "pan right",         "camera pan up",
    "pan up",          "camera pan down", "pan down",         "camera zoom in",    "zoom in",
    "camera zoom out", "zoom out",        "camera stop",      "camera center unit"};

TEST(VoiceSpeech, TheFrequencyAxisIsWarpedToFitTheVoice)
{
    // One voice: after three accepted phrases, lower for the lower voices, higher for the higher (measured: 0.80 and
    // 0.85 for the two male voices, 1.15 for both female ones).
    const std::vector<std::string> texts(WarpTexts.begin(), WarpTexts.begin() + 5);
    const struct
    {
        const char* Voice;
        size_t Phrases;
        int Side; // of 1.0
    } cases[] = {{"m3175", 4, -1}, {"m3140n", 5, -1}, {"f2160", 4, 1}, {"f2130", 4, 1}};
    for (const auto& test : cases)
        ExpectWarp(ZAVEX_TEST_BUILD_DIR "/voice-speech-warp-one", texts, {test.Voice}, test.Phrases, test.Side);
}

TEST(VoiceSpeech, TwoVoicesInTurnLeaveTheFrequencyAxisAsItIs)
{
    // Two voices in turn: after ten, the phrases do not agree on a side and the axis is left as it is (measured: a
    // lower warp after three, when two of them were the male voice's).
    ExpectWarp(ZAVEX_TEST_BUILD_DIR "/voice-speech-warp", WarpTexts, {"m3175", "f2160"}, WarpTexts.size(), 0);
}

TEST(VoiceSpeech, ThePhraseMustBeHeardAlikeWithAndWithoutNoiseRemoval)
{
    // After a clean voice, the noisy "pan down" is heard right without noise removal and as "stand up" with it:
    // with the other checks out of the way, the disagreement alone rejects it.
    std::map<std::string, std::string> files =
        SpokenFiles(ZAVEX_TEST_BUILD_DIR "/voice-speech-pan", {"pan left", "pan down"});
    std::string error;
    std::unique_ptr<PocketSphinxRecogniser> recogniser =
        PocketSphinxRecogniser::Create(PocketSphinxRecogniser::DefaultLanguage(), error);
    ASSERT_TRUE(recogniser) << error;
    recogniser->SetMinConfidence(-1e9);
    recogniser->SetMinMargin(-1e9);
    const std::vector<VoiceResult> heard =
        HearInTurn(*recogniser, {files["pan_left.us160.wav"], files["pan_down.us130n.wav"]});
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].Text, "pan left");
    EXPECT_TRUE(heard[0].Accepted);
    EXPECT_EQ(heard[1].Text, "pan down");
    EXPECT_FALSE(heard[1].Accepted);
    EXPECT_EQ(recogniser->Margin(), 0.0); // rejected before the n-best list
}

TEST(VoiceSpeech, APauseInsideAPhraseDoesNotCutIt)
{
    // "disband group", then a pause of 0.45 s (0.2 s of silence ends speech), then "four": one phrase in every
    // voice, and nothing heard after it. Cut at the pause, the words before it were no phrase and "four" alone a
    // command of its own. A whole phrase still ends after the usual silence: "four" is a result before the input ends.
    std::vector<SpokenPhrase> phrases;
    std::string error;
    ASSERT_TRUE(LoadSpokenText(ZAVEX_TEST_VOICE_SPEECH_GEN, ZAVEX_TEST_BUILD_DIR "/voice-speech-pause",
                               {"disband group", "four"}, phrases, error))
        << error;
    std::map<std::string, std::vector<int16_t>> samples;
    std::map<std::string, long> speechEnd;
    for (const SpokenPhrase& phrase : phrases) {
        const std::string name = std::filesystem::path(phrase.File).filename().string();
        ZSoundFile file;
        ASSERT_TRUE(file.Open(phrase.File.c_str()) && file.ReadAllMono(samples[name])) << file.GetError();
        speechEnd[name] = phrase.SpeechEnd;
    }
    // The first file's speech, pause seconds of silence, and the second file from 0.05 s before its speech (every
    // file has 0.3 s of silence before its speech).
    const auto joined = [&](const std::string& before, double pause, const std::string& after) {
        std::vector<int16_t> out(samples[before].begin(), samples[before].begin() + speechEnd[before]);
        out.resize(out.size() + size_t(pause * PocketSphinxRecogniser::Rate));
        out.insert(out.end(), samples[after].begin() + PocketSphinxRecogniser::Rate / 4, samples[after].end());
        return out;
    };
    const struct
    {
        std::vector<int16_t> Input;
        const char* Phrase;
    } cases[] = {
        {joined("disband_group.us160.wav", 0.4, "four.us160.wav"), "disband group 4"},
        {joined("disband_group.f2160.wav", 0.4, "four.f2160.wav"), "disband group 4"},
        {joined("disband_group.m3175.wav", 0.4, "four.m3175.wav"), "disband group 4"},
        {samples["four.us160.wav"], "four"},
    };
    std::unique_ptr<PocketSphinxRecogniser> recogniser =
        PocketSphinxRecogniser::Create(PocketSphinxRecogniser::DefaultLanguage(), error);
    ASSERT_TRUE(recogniser) << error;
    for (const auto& test : cases) {
        ASSERT_TRUE(recogniser->Supply(test.Input)) << recogniser->LastError();
        std::optional<VoiceResult> heard = recogniser->TakeResult();
        ASSERT_TRUE(heard) << test.Phrase;
        EXPECT_EQ(PhraseToCommand(heard->Text), PhraseToCommand(test.Phrase)) << heard->Text;
        EXPECT_TRUE(heard->Accepted) << heard->Text;
        ASSERT_TRUE(recogniser->NoMoreData());
        std::optional<VoiceResult> after = recogniser->TakeResult();
        EXPECT_FALSE(after) << test.Phrase << ", then " << after->Text;
    }
}

TEST(VoiceSpeech, SoundThatNeverPausesStillEndsItsUtterances)
{
    // 25 s of white noise swelling and fading four times a second, like speech that never stops: the speech
    // detector never hears the silence that ends an utterance. Each still ends after LongestUtterance, and no
    // command comes of it.
    constexpr double Seconds = 25.0;
    std::vector<int16_t> samples(size_t(Seconds * PocketSphinxRecogniser::Rate));
    uint32_t random = 7;
    for (size_t i = 0; i < samples.size(); ++i) {
        random = random * 1664525u + 1013904223u;
        const double noise = double(random >> 16) / 32768.0 - 1.0;
        const double swell =
            0.6 + 0.4 * std::sin(2.0 * std::numbers::pi * 4.0 * double(i) / PocketSphinxRecogniser::Rate);
        samples[i] = int16_t(10000.0 * swell * noise);
    }
    std::string error;
    std::unique_ptr<PocketSphinxRecogniser> recogniser =
        PocketSphinxRecogniser::Create(PocketSphinxRecogniser::DefaultLanguage(), error);
    ASSERT_TRUE(recogniser) << error;
    ASSERT_TRUE(recogniser->Supply(samples)) << recogniser->LastError();
    int ended = 0;
    while (std::optional<VoiceResult> heard = recogniser->TakeResult()) {
        ++ended;
        EXPECT_FALSE(heard->Accepted) << heard->Text;
    }
    EXPECT_GE(ended, 2); // 25 s, ended at least every 10 s
}
