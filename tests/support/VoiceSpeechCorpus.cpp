#include "VoiceSpeechCorpus.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

bool LoadVoiceSpeech(const std::string& generator, const std::string& folder, int every,
                     std::vector<SpokenPhrase>& phrases, std::string& error, const std::vector<std::string>& only)
{
    const std::filesystem::path index = std::filesystem::path(folder) / "index.txt";
    if (!std::filesystem::exists(index)) {
        std::string command = "'" + generator + "' '" + folder + "' " + std::to_string(every);
        for (const std::string& text : only)
            command += " '" + text + "'";
        if (std::system(command.c_str()) != 0) {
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
