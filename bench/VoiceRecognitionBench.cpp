// The real recogniser on generated speech: every phrase of the vocabulary spoken by several synthesizers (espeak-ng
// and flite, VoiceSpeechGen), each file fed in 10 ms pieces as the microphone would. Reports the share of phrases
// heard as their own command (Right), the share that gave another command, in place of their own or after it
// (Wrong; the rest were heard as nothing or rejected by the recogniser's checks) and the time from the end of the
// speech to the command (LatencyMs, mean; LatencyMaxMs; a phrase rejected does nothing and is not timed): the audio
// the recogniser still needed after the speech, as it comes at the microphone's pace, plus the decoding after the
// last piece. A recogniser holds its first speech back until it has a second of it (to take its cepstral mean), so
// the worst time is also given without each recogniser's first phrase (LatencyMaxLaterMs).
//
// BM_VoiceRecognitionFitted hears every third phrase (83) in the voices the recogniser's acceptance limits were chosen
// on, BM_VoiceRecognitionUnseen voices they never saw; a misheard command there tells how the limits hold for a player
// whose voice nobody tried. Each rendering is heard as one player's session: a recogniser of its own hears that
// rendering's phrases in turn, as the game's recogniser hears one player (its cepstral mean follows the voice and
// the room). Right_, Wrong_ and LatencyMs_ followed by the synthesizer and the rendering give each session's
// figures, and a table of them goes to the standard error. BM_VoiceRecognitionMixed hears the tests' six
// renderings with one recogniser, taking turns phrase by phrase, as if six players spoke in turn into one
// microphone.
#include "PocketSphinxRecogniser.h"
#include "VoicePhrases.h"

#include "ZSoundFile.h"
#include "support/VoiceSpeechCorpus.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

struct Tally
{
    int Right = 0;
    int Wrong = 0;
    int Count = 0;
    int Timed = 0;
    double LatencySum = 0.0;
    double LatencyMax = 0.0;
    double LatencyMaxLater = 0.0; // without the recogniser's first phrase
};

// The rendering a file was spoken in: the part of its name between the phrase and ".wav".
std::string RenderingOf(const SpokenPhrase& phrase)
{
    const size_t end = phrase.File.rfind('.');
    const size_t begin = phrase.File.rfind('.', end - 1);
    return phrase.File.substr(begin + 1, end - begin - 1);
}

// One phrase through the recogniser, counted into tally. False with the reason in error.
bool Hear(PocketSphinxRecogniser& recogniser, const SpokenPhrase& phrase, bool first, Tally& tally, std::string& error)
{
    using Clock = std::chrono::steady_clock;
    ZSoundFile file;
    std::vector<int16_t> samples;
    if (!file.Open(phrase.File.c_str()) || !file.ReadAllMono(samples)) {
        error = file.GetError();
        return false;
    }
    recogniser.Start();
    // The first result is the phrase as heard; what the rest of the file gives is acted on as well.
    std::optional<VoiceResult> result;
    bool laterWrong = false;
    double latency = 0.0;
    const auto take = [&](size_t heardUpTo, Clock::time_point begin) {
        while (std::optional<VoiceResult> heard = recogniser.TakeResult()) {
            if (result) {
                laterWrong |= heard->Accepted && PhraseToCommand(heard->Text) != phrase.Code;
                continue;
            }
            result = std::move(heard);
            const double audioAfterSpeech =
                std::max(0.0, double(long(heardUpTo) - phrase.SpeechEnd)) / PocketSphinxRecogniser::Rate;
            latency = audioAfterSpeech + std::chrono::duration<double>(Clock::now() - begin).count();
        }
    };
    const size_t piece = recogniser.FrameSize();
    for (size_t at = 0; at < samples.size(); at += piece) {
        const size_t count = std::min(piece, samples.size() - at);
        const Clock::time_point begin = Clock::now();
        recogniser.Supply(std::span<const int16_t>(samples.data() + at, count));
        take(at + count, begin);
    }
    const Clock::time_point begin = Clock::now();
    recogniser.NoMoreData();
    take(samples.size(), begin);
    const int code = result && result->Accepted ? PhraseToCommand(result->Text) : 0;
    tally.Right += code == phrase.Code && !laterWrong;
    tally.Wrong += (code != 0 && code != phrase.Code) || laterWrong;
    ++tally.Count;
    if (result && result->Accepted) {
        tally.LatencySum += latency;
        tally.LatencyMax = std::max(tally.LatencyMax, latency);
        if (!first)
            tally.LatencyMaxLater = std::max(tally.LatencyMaxLater, latency);
        ++tally.Timed;
    }
    return true;
}

// Hears each group of phrases with a recogniser of its own; the groups' tallies by name and the whole.
bool HearSessions(const std::map<std::string, std::vector<SpokenPhrase>>& sessions, Tally& whole,
                  std::map<std::string, Tally>& each, std::string& error)
{
    for (const auto& [name, phrases] : sessions) {
        std::unique_ptr<PocketSphinxRecogniser> recogniser =
            PocketSphinxRecogniser::Create(PocketSphinxRecogniser::DefaultLanguage(), error);
        if (!recogniser)
            return false;
        Tally& tally = each[name];
        for (const SpokenPhrase& phrase : phrases)
            if (!Hear(*recogniser, phrase, &phrase == &phrases.front(), tally, error))
                return false;
        whole.Right += tally.Right;
        whole.Wrong += tally.Wrong;
        whole.Count += tally.Count;
        whole.Timed += tally.Timed;
        whole.LatencySum += tally.LatencySum;
        whole.LatencyMax = std::max(whole.LatencyMax, tally.LatencyMax);
        whole.LatencyMaxLater = std::max(whole.LatencyMaxLater, tally.LatencyMaxLater);
    }
    return true;
}

void Report(benchmark::State& state, const Tally& whole)
{
    state.counters["Phrases"] = whole.Count;
    state.counters["Right"] = double(whole.Right) / whole.Count;
    state.counters["Wrong"] = double(whole.Wrong) / whole.Count;
    state.counters["LatencyMs"] = whole.Timed ? 1000.0 * whole.LatencySum / whole.Timed : 0.0;
    state.counters["LatencyMaxMs"] = 1000.0 * whole.LatencyMax;
    state.counters["LatencyMaxLaterMs"] = 1000.0 * whole.LatencyMaxLater;
}

// The synthesizer that spoke a rendering, by the start of its name.
std::string SynthesizerOf(const std::string& rendering)
{
    return rendering.rfind("fl-", 0) == 0 ? "flite" : "espeak-ng";
}

// Speaks every n-th phrase into a folder of the build tree (the set of voices named, VoiceSpeechGen's --voices)
// unless it is there already, and reads them.
bool Load(benchmark::State& state, const std::string& voices, int every, std::vector<SpokenPhrase>& phrases)
{
    const std::string folder = ZAVEX_BENCH_BUILD_DIR "/voice-speech-" + voices;
    if (!std::filesystem::exists(folder + "/index.txt")) {
        const std::string command =
            "'" ZAVEX_BENCH_SPEECH_GEN "' '" + folder + "' --voices " + voices + " " + std::to_string(every);
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("the speech generator failed: " + command).c_str());
            return false;
        }
    }
    std::string error;
    if (LoadVoiceSpeech(ZAVEX_BENCH_SPEECH_GEN, folder, 1, phrases, error))
        return true;
    state.SkipWithError(error.c_str());
    return false;
}

bool LoadAll(benchmark::State& state, std::vector<SpokenPhrase>& phrases)
{
    return Load(state, "test", 1, phrases);
}

// Hears a set of voices, one session per rendering; the whole and each session's figures.
void HearVoices(benchmark::State& state, const std::string& voices)
{
    std::vector<SpokenPhrase> phrases;
    if (!Load(state, voices, 3, phrases))
        return;
    std::map<std::string, std::vector<SpokenPhrase>> sessions;
    for (const SpokenPhrase& phrase : phrases)
        sessions[RenderingOf(phrase)].push_back(phrase);
    for (auto _ : state) {
        Tally whole;
        std::map<std::string, Tally> each;
        std::string error;
        if (!HearSessions(sessions, whole, each, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        Report(state, whole);
        std::fprintf(stderr, "%s voices: %-10s %-14s %7s %7s %10s\n", voices.c_str(), "synth", "rendering", "right",
                     "wrong", "latency ms");
        for (const auto& [name, tally] : each) {
            const std::string key = SynthesizerOf(name) + "_" + name;
            const double latency = tally.Timed ? 1000.0 * tally.LatencySum / tally.Timed : 0.0;
            state.counters["Right_" + key] = double(tally.Right) / tally.Count;
            state.counters["Wrong_" + key] = double(tally.Wrong) / tally.Count;
            state.counters["LatencyMs_" + key] = latency;
            std::fprintf(stderr, "%s voices: %-10s %-14s %6.1f%% %6.1f%% %10.0f\n", voices.c_str(),
                         SynthesizerOf(name).c_str(), name.c_str(), 100.0 * tally.Right / tally.Count,
                         100.0 * tally.Wrong / tally.Count, latency);
        }
        std::fprintf(stderr, "%s voices: %-25s %6.1f%% %6.1f%% %10.0f  (%d phrases, %d wrong)\n", voices.c_str(), "all",
                     100.0 * whole.Right / whole.Count, 100.0 * whole.Wrong / whole.Count,
                     whole.Timed ? 1000.0 * whole.LatencySum / whole.Timed : 0.0, whole.Count, whole.Wrong);
    }
}

void BM_VoiceRecognitionFitted(benchmark::State& state)
{
    HearVoices(state, "fitted");
}
BENCHMARK(BM_VoiceRecognitionFitted)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_VoiceRecognitionUnseen(benchmark::State& state)
{
    HearVoices(state, "unseen");
}
BENCHMARK(BM_VoiceRecognitionUnseen)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_VoiceRecognitionMixed(benchmark::State& state)
{
    std::vector<SpokenPhrase> phrases;
    if (!LoadAll(state, phrases))
        return;
    for (auto _ : state) {
        Tally whole;
        std::map<std::string, Tally> each;
        std::string error;
        if (!HearSessions({{"mixed", phrases}}, whole, each, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        Report(state, whole);
    }
}
BENCHMARK(BM_VoiceRecognitionMixed)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
