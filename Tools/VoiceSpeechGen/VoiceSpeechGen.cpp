// VoiceSpeechGen: writes spoken phrases of the voice vocabulary as WAV files, 16-bit mono at 16 kHz, and an
// index of them.
//
//   VoiceSpeechGen <output folder> [--voices test|fitted|unseen] [every [phrase...]]
//   VoiceSpeechGen <output folder> [--voices test|fitted|unseen] --text <sentence>...
//
// Takes every phrase (or every n-th, or only the phrases named) of the table, or with --text the sentences given
// whether the table has them or not (code 0 for those it lacks), and speaks each in each rendering of a set. The
// tests' set (the default) is six renderings: three espeak-ng voices at two speeds, two of them with white noise
// mixed in by sox. The fitted set is the voices the recogniser's acceptance limits were chosen on (the tests' six,
// flite voices and a British espeak-ng voice); the unseen set is voices they never saw (espeak-ng's Scottish,
// Caribbean, New York, Lancaster and other accents, pitches and speeds, and other flite voices). A rendering's name
// starts with "es-" (espeak-ng) or "fl-" (flite); the tests' six are espeak-ng's. Every file starts with 0.3 s and
// ends with 0.8 s of silence (noise where noise is mixed), so that a recogniser can tell where the speech ends. The
// index, index.txt, has one line per file: "<file>\t<code>\t<speech samples end>\t<phrase>", where the speech end
// counts samples from the file's start. Reproducible: fixed voices and sox's repeatable random numbers. Exits 1 when
// a synthesizer or sox fails, 2 on a bad command line.
#include "VoicePhrases.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Which renderings a run makes: the six the voice tests use, the voices the recogniser's acceptance limits were
// fitted on (those six and more), or voices the limits never saw.
enum class Set
{
    Test,
    Fitted,
    Unseen,
};

struct Rendering
{
    const char* Name;
    const char* Synthesizer; // "espeak-ng" or "flite"
    const char* Voice;
    int WordsPerMinute; // espeak-ng only
    int Pitch;          // espeak-ng only, 0-99; -1 for the voice's own
    double Noise;       // amplitude of the white noise, 0 for none
    bool InTests;
    bool Fitted;
};

const Rendering Renderings[] = {
    // The tests' six: three espeak-ng voices at two speeds, two with noise.
    {"us160", "espeak-ng", "en-us", 160, -1, 0.0, true, true},
    {"us130n", "espeak-ng", "en-us", 130, -1, 0.02, true, true},
    {"m3175", "espeak-ng", "en-us+m3", 175, -1, 0.0, true, true},
    {"m3140n", "espeak-ng", "en-us+m3", 140, -1, 0.01, true, true},
    {"f2160", "espeak-ng", "en-us+f2", 160, -1, 0.0, true, true},
    {"f2130", "espeak-ng", "en-us+f2", 130, -1, 0.0, true, true},
    // More voices the limits were fitted on.
    {"fl-slt", "flite", "slt", 0, -1, 0.0, false, true},
    {"fl-kal16n", "flite", "kal16", 0, -1, 0.01, false, true},
    {"es-gb150", "espeak-ng", "en-gb", 150, -1, 0.0, false, true},
    // Voices the limits never saw: other accents, pitches, speeds and synthesizers.
    {"es-scot150", "espeak-ng", "en-gb-scotland", 150, -1, 0.0, false, false},
    {"es-carib160", "espeak-ng", "en-029", 160, -1, 0.0, false, false},
    {"es-nyc170", "espeak-ng", "en-us-nyc", 170, -1, 0.0, false, false},
    {"es-rpf4p70", "espeak-ng", "en-gb-x-rp+f4", 150, 70, 0.0, false, false},
    {"es-lanc140n", "espeak-ng", "en-gb-x-gbclan", 140, -1, 0.01, false, false},
    {"es-m7p30s190", "espeak-ng", "en-us+m7", 190, 30, 0.0, false, false},
    {"fl-rms", "flite", "rms", 0, -1, 0.0, false, false},
    {"fl-awb", "flite", "awb", 0, -1, 0.0, false, false},
    {"fl-kaln", "flite", "kal", 0, -1, 0.01, false, false},
};

bool InSet(const Rendering& rendering, Set set)
{
    switch (set) {
    case Set::Test:
        return rendering.InTests;
    case Set::Fitted:
        return rendering.Fitted;
    case Set::Unseen:
        return !rendering.Fitted;
    }
    return false;
}

constexpr int Rate = 16000;
constexpr double LeadIn = 0.3;
constexpr double Tail = 0.8;

// The text espeak-ng is given for a phrase: the words as a player says them. The table spells "satellite"
// with one "l", which espeak-ng reads as "sate light".
std::string Spoken(const std::string& text)
{
    const std::string misspelt = "satelite";
    std::string spoken = text;
    const size_t at = spoken.find(misspelt);
    if (at != std::string::npos)
        spoken.replace(at, misspelt.size(), "satellite");
    return spoken;
}

bool Run(const std::string& command)
{
    if (std::system(command.c_str()) == 0)
        return true;
    std::cerr << "VoiceSpeechGen: failed: " << command << "\n";
    return false;
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The number of samples of a WAV file of ours (16-bit mono): its size past the 44-byte header.
long SamplesOf(const std::filesystem::path& file)
{
    return static_cast<long>((std::filesystem::file_size(file) - 44) / 2);
}

// Speaks one phrase in one rendering into file (work files in folder, named after the rendering). The samples of
// the speech in end, without the silence around it.
bool Speak(const std::filesystem::path& folder, const Rendering& rendering, const std::string& text,
           const std::filesystem::path& file, long& speechSamples)
{
    const std::string work = std::string(rendering.Name) + ".";
    const std::filesystem::path raw = folder / (work + "raw.wav");
    const std::filesystem::path speech = folder / (work + "speech.wav");
    std::string synthesize;
    if (std::string(rendering.Synthesizer) == "flite")
        synthesize = "flite -voice " + std::string(rendering.Voice) + " -o " + Quoted(raw.string()) + " -t " +
                     Quoted(Spoken(text)) + " >/dev/null";
    else
        synthesize = "espeak-ng -v " + std::string(rendering.Voice) + " -s " +
                     std::to_string(rendering.WordsPerMinute) +
                     (rendering.Pitch >= 0 ? " -p " + std::to_string(rendering.Pitch) : std::string()) + " -w " +
                     Quoted(raw.string()) + " " + Quoted(Spoken(text));
    if (!Run(synthesize))
        return false;
    // The speech without the synthesizer's own silences, at the recogniser's rate, then padded.
    if (!Run("sox -R -V1 " + Quoted(raw.string()) + " -r " + std::to_string(Rate) + " -c 1 -b 16 " +
             Quoted(speech.string()) + " silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse"))
        return false;
    speechSamples = SamplesOf(speech);
    const std::string pad = " pad " + std::to_string(LeadIn) + " " + std::to_string(Tail);
    if (rendering.Noise == 0.0) {
        if (!Run("sox -R -V1 " + Quoted(speech.string()) + " " + Quoted(file.string()) + pad))
            return false;
    } else {
        const std::filesystem::path padded = folder / (work + "padded.wav");
        const std::filesystem::path noise = folder / (work + "noise.wav");
        if (!Run("sox -R -V1 " + Quoted(speech.string()) + " " + Quoted(padded.string()) + pad) ||
            !Run("sox -R -V1 " + Quoted(padded.string()) + " " + Quoted(noise.string()) + " synth whitenoise vol " +
                 std::to_string(rendering.Noise)) ||
            !Run("sox -R -V1 -m " + Quoted(padded.string()) + " " + Quoted(noise.string()) + " " +
                 Quoted(file.string())))
            return false;
        std::filesystem::remove(padded);
        std::filesystem::remove(noise);
    }
    std::filesystem::remove(raw);
    std::filesystem::remove(speech);
    return true;
}

// Speaks every phrase in one rendering; the index lines in lines. False when a program failed.
bool SpeakAll(const std::filesystem::path& folder, const Rendering& rendering, const std::vector<VoicePhrase>& phrases,
              std::string& lines)
{
    for (const VoicePhrase& phrase : phrases) {
        // Only letters, digits and '_' from the text in the file's name.
        std::string name = phrase.Text;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        const std::filesystem::path file = folder / (name + "." + rendering.Name + ".wav");
        long speechSamples = 0;
        if (!Speak(folder, rendering, phrase.Text, file, speechSamples))
            return false;
        const long speechEnd = static_cast<long>(LeadIn * Rate) + speechSamples;
        lines += file.filename().string() + '\t' + std::to_string(phrase.Code) + '\t' + std::to_string(speechEnd) +
                 '\t' + phrase.Text + '\n';
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const bool asked = args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
    Set set = Set::Test;
    if (args.size() > 2 && args[1] == "--voices") {
        const std::string name = args[2];
        if (name == "fitted")
            set = Set::Fitted;
        else if (name == "unseen")
            set = Set::Unseen;
        else if (name != "test") {
            std::cerr << "VoiceSpeechGen: unknown voice set '" << name << "' (test, fitted or unseen)\n";
            return 2;
        }
        args.erase(args.begin() + 1, args.begin() + 3);
    }
    if (asked || args.empty()) {
        (asked ? std::cout : std::cerr)
            << "usage: VoiceSpeechGen <output folder> [--voices test|fitted|unseen] [every [phrase...]]\n"
               "       VoiceSpeechGen <output folder> [--voices test|fitted|unseen] --text <sentence>...\n";
        return asked ? 0 : 2;
    }
    const std::filesystem::path out = args[0];
    const bool freeText = args.size() > 1 && args[1] == "--text";
    const int every = args.size() > 1 && !freeText ? std::max(1, std::atoi(args[1].c_str())) : 1;
    const std::set<std::string> only(args.begin() + std::min<size_t>(args.size(), 2), args.end());
    std::vector<VoicePhrase> phrases;
    if (freeText) {
        for (const std::string& text : only)
            phrases.push_back({text, PhraseToCommand(text)});
    } else {
        int n = 0;
        for (const VoicePhrase& phrase : VoicePhrases())
            if (n++ % every == 0 && (only.empty() || only.count(phrase.Text) != 0))
                phrases.push_back(phrase);
    }
    std::filesystem::create_directories(out);
    std::vector<const Rendering*> chosen;
    for (const Rendering& rendering : Renderings)
        if (InSet(rendering, set))
            chosen.push_back(&rendering);
    // The renderings are spoken side by side (each synthesizer call is a process of its own); the index lists them
    // in the table's order.
    std::vector<std::string> lines(chosen.size());
    std::vector<char> spoken(chosen.size(), 0);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i = next++; i < chosen.size(); i = next++)
            spoken[i] = SpeakAll(out, *chosen[i], phrases, lines[i]);
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();
    if (std::find(spoken.begin(), spoken.end(), 0) != spoken.end())
        return 1;
    // The index is written under another name and renamed at the end, so that a run cut short leaves none.
    std::ofstream index(out / "index.part");
    for (const std::string& part : lines)
        index << part;
    index.close();
    if (!index)
        return 1;
    std::filesystem::rename(out / "index.part", out / "index.txt");
    return 0;
}
