// VoiceSpeechGen: writes spoken phrases of the voice vocabulary as WAV files, 16-bit mono at 16 kHz, and an
// index of them.
//
//   VoiceSpeechGen <output folder> [every [phrase...]]
//   VoiceSpeechGen <output folder> --text <sentence>...
//
// Takes every phrase (or every n-th, or only the phrases named) of the table, or with --text the sentences given
// whether the table has them or not (code 0 for those it lacks), and speaks each in each of six renderings:
// three espeak-ng voices at two speeds, two of them with white noise mixed in by sox. Every file starts with 0.3 s and
// ends with 0.8 s of silence (noise where noise is mixed), so that a recogniser can tell where the speech ends. The
// index, index.txt, has one line per file: "<file>\t<code>\t<speech samples end>\t<phrase>", where the speech end
// counts samples from the file's start. Reproducible: fixed voices and sox's repeatable random numbers. Exits 1 when
// espeak-ng or sox fails.
#include "VoicePhrases.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct Rendering
{
    const char* Name;
    const char* Voice;
    int WordsPerMinute;
    double Noise; // amplitude of the white noise, 0 for none
};

const Rendering Renderings[] = {
    {"us160", "en-us", 160, 0.0},      {"us130n", "en-us", 130, 0.02},  {"m3175", "en-us+m3", 175, 0.0},
    {"m3140n", "en-us+m3", 140, 0.01}, {"f2160", "en-us+f2", 160, 0.0}, {"f2130", "en-us+f2", 130, 0.0},
};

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

} // namespace

int main(int argc, char** argv)
{
    const bool asked = argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
    if (asked || argc < 2) {
        (asked ? std::cout : std::cerr) << "usage: VoiceSpeechGen <output folder> [every [phrase...]]\n"
                                           "       VoiceSpeechGen <output folder> --text <sentence>...\n";
        return asked ? 0 : 2;
    }
    const std::filesystem::path out = argv[1];
    const bool freeText = argc > 2 && std::string(argv[2]) == "--text";
    const int every = argc > 2 && !freeText ? std::max(1, std::atoi(argv[2])) : 1;
    const std::set<std::string> only(argv + std::min(argc, 3), argv + argc);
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
    const std::filesystem::path raw = out / "raw.wav";
    const std::filesystem::path speech = out / "speech.wav";
    // The index is written under another name and renamed at the end, so that a run cut short leaves none.
    std::ofstream index(out / "index.part");
    for (const VoicePhrase& phrase : phrases) {
        for (const Rendering& rendering : Renderings) {
            // Only letters, digits and '_' from the text in the file's name.
            std::string name = phrase.Text;
            for (char& c : name)
                c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
            const std::filesystem::path file = out / (name + "." + rendering.Name + ".wav");
            if (!Run("espeak-ng -v " + std::string(rendering.Voice) + " -s " +
                     std::to_string(rendering.WordsPerMinute) + " -w " + Quoted(raw.string()) + " " +
                     Quoted(Spoken(phrase.Text))))
                return 1;
            // The speech without espeak's own silences, at the recogniser's rate, then padded.
            if (!Run("sox -R -V1 " + Quoted(raw.string()) + " -r " + std::to_string(Rate) + " -c 1 -b 16 " +
                     Quoted(speech.string()) + " silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse"))
                return 1;
            const long speechSamples = SamplesOf(speech);
            std::string pad = " pad " + std::to_string(LeadIn) + " " + std::to_string(Tail);
            if (rendering.Noise == 0.0) {
                if (!Run("sox -R -V1 " + Quoted(speech.string()) + " " + Quoted(file.string()) + pad))
                    return 1;
            } else {
                const std::filesystem::path padded = out / "padded.wav";
                const std::filesystem::path noise = out / "noise.wav";
                if (!Run("sox -R -V1 " + Quoted(speech.string()) + " " + Quoted(padded.string()) + pad) ||
                    !Run("sox -R -V1 " + Quoted(padded.string()) + " " + Quoted(noise.string()) +
                         " synth whitenoise vol " + std::to_string(rendering.Noise)) ||
                    !Run("sox -R -V1 -m " + Quoted(padded.string()) + " " + Quoted(noise.string()) + " " +
                         Quoted(file.string())))
                    return 1;
                std::filesystem::remove(padded);
                std::filesystem::remove(noise);
            }
            const long speechEnd = static_cast<long>(LeadIn * Rate) + speechSamples;
            index << file.filename().string() << '\t' << phrase.Code << '\t' << speechEnd << '\t' << phrase.Text
                  << '\n';
        }
    }
    std::filesystem::remove(raw);
    std::filesystem::remove(speech);
    index.close();
    if (!index)
        return 1;
    std::filesystem::rename(out / "index.part", out / "index.txt");
    return 0;
}
