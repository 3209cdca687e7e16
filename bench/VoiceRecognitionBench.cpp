// The real recogniser on generated speech: every phrase of the vocabulary spoken by espeak-ng in six
// renderings (three voices, two speeds, two with noise), each file fed in 10 ms pieces as the microphone
// would. Reports the share of phrases heard as their own command (Right), the share heard as another
// command (Wrong; the rest were heard as nothing or rejected by the recogniser's check) and the time from
// the end of the speech to the command (LatencyMs, mean; LatencyMaxMs): the audio the recogniser still
// needed after the speech, as it comes at the microphone's pace, plus the decoding after the last piece.
#include "PocketSphinxRecogniser.h"
#include "VoicePhrases.h"

#include "ZSoundFile.h"
#include "support/VoiceSpeechCorpus.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

void BM_VoiceRecognition(benchmark::State& state)
{
    std::vector<SpokenPhrase> phrases;
    std::string error;
    if (!LoadVoiceSpeech(ZAVEX_BENCH_SPEECH_GEN, ZAVEX_BENCH_BUILD_DIR "/voice-speech-all", 1, phrases, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<PocketSphinxRecogniser> recogniser =
        PocketSphinxRecogniser::Create(PocketSphinxRecogniser::DefaultLanguage(), error);
    if (!recogniser) {
        state.SkipWithError(error.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        int right = 0, wrong = 0;
        double latencySum = 0.0, latencyMax = 0.0;
        int timed = 0;
        for (const SpokenPhrase& phrase : phrases) {
            ZSoundFile file;
            std::vector<int16_t> samples;
            if (!file.Open(phrase.File.c_str()) || !file.ReadAllMono(samples)) {
                state.SkipWithError(file.GetError().c_str());
                return;
            }
            recogniser->Start();
            std::optional<VoiceResult> result;
            double latency = 0.0;
            const size_t piece = recogniser->FrameSize();
            for (size_t at = 0; at < samples.size() && !result; at += piece) {
                const size_t count = std::min(piece, samples.size() - at);
                const Clock::time_point begin = Clock::now();
                recogniser->Supply(std::span<const int16_t>(samples.data() + at, count));
                result = recogniser->TakeResult();
                if (result) {
                    const double audioAfterSpeech =
                        std::max(0.0, double(long(at + count) - phrase.SpeechEnd)) / PocketSphinxRecogniser::Rate;
                    latency = audioAfterSpeech + std::chrono::duration<double>(Clock::now() - begin).count();
                }
            }
            if (!result) {
                const Clock::time_point begin = Clock::now();
                recogniser->NoMoreData();
                result = recogniser->TakeResult();
                const double audioAfterSpeech =
                    double(long(samples.size()) - phrase.SpeechEnd) / PocketSphinxRecogniser::Rate;
                latency = audioAfterSpeech + std::chrono::duration<double>(Clock::now() - begin).count();
            } else {
                recogniser->NoMoreData();
                while (recogniser->TakeResult()) {
                }
            }
            const int code = result && result->Accepted ? PhraseToCommand(result->Text) : 0;
            if (code == phrase.Code)
                ++right;
            else if (code != 0)
                ++wrong;
            if (result) {
                latencySum += latency;
                latencyMax = std::max(latencyMax, latency);
                ++timed;
            }
        }
        const double count = double(phrases.size());
        state.counters["Phrases"] = count;
        state.counters["Right"] = right / count;
        state.counters["Wrong"] = wrong / count;
        state.counters["LatencyMs"] = timed ? 1000.0 * latencySum / timed : 0.0;
        state.counters["LatencyMaxMs"] = 1000.0 * latencyMax;
    }
}
BENCHMARK(BM_VoiceRecognition)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
