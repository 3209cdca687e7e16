/*
 * Runs an external speech generator through the shell when the folder has no index.txt, then
 * parses that index into SpokenPhrase records. Both public functions go through Load and differ
 * only in the mode argument, a step number or --text. An existing index is reused whatever the
 * arguments, so another selection needs another folder.
 */
#include "VoiceSpeechCorpus.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs the generator with the arguments after the folder unless the folder holds an index, then reads it.
bool Load(const std::string& generator, const std::string& folder, const std::string& mode,
          const std::vector<std::string>& texts, std::vector<SpokenPhrase>& phrases, std::string& error)
{
    const std::filesystem::path index = std::filesystem::path(folder) / "index.txt";
    if (!std::filesystem::exists(index)) {
        std::string command = "'" + generator + "' '" + folder + "' " + mode;
        for (const std::string& text : texts)
            command += " '" + text + "'";
        if (std::system(command.c_str()) != 0) {
            // An index left by a failed run would make the next call skip the generator and read
            // incomplete data.
            std::filesystem::remove(index);
            error = "the speech generator failed: " + command;
            return false;
        }
    }
    std::ifstream in(index);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        SpokenPhrase phrase;
        std::string code, end;
        // Fields are separated by tabs: "a.wav", "7", "16000", "go left" gives code 7 and speech
        // ending after 16000 samples, one second at 16 kHz. The last read has no tab delimiter, so
        // the text runs to the end of the line.
        if (!std::getline(fields, phrase.File, '\t') || !std::getline(fields, code, '\t') ||
            !std::getline(fields, end, '\t') || !std::getline(fields, phrase.Text)) {
            error = "bad index line: " + line;
            return false;
        }
        phrase.File = (std::filesystem::path(folder) / phrase.File).string();
        phrase.Code = std::stoi(code);
        phrase.SpeechEnd = std::stol(end);
        phrases.push_back(phrase);
    }
    if (phrases.empty())
        error = "no spoken phrases in " + index.string();
    return !phrases.empty();
}

} // namespace

bool LoadVoiceSpeech(const std::string& generator, const std::string& folder, int every,
                     std::vector<SpokenPhrase>& phrases, std::string& error, const std::vector<std::string>& only)
{
    return Load(generator, folder, std::to_string(every), only, phrases, error);
}

bool LoadSpokenText(const std::string& generator, const std::string& folder, const std::vector<std::string>& sentences,
                    std::vector<SpokenPhrase>& phrases, std::string& error)
{
    return Load(generator, folder, "--text", sentences, phrases, error);
}
