#pragma once
// VoiceSpeechCorpus: phrases spoken by VoiceSpeechGen (espeak-ng and sox), made on first use into a folder
// of the build tree and read back from its index.
#include <string>
#include <vector>

struct SpokenPhrase
{
    std::string File; // full path of the 16 kHz mono WAV file
    int Code;         // the command code the phrase gives
    long SpeechEnd;   // samples from the file's start to the end of the speech
    std::string Text;
};

// Runs the generator (its path) into folder unless the folder already holds an index, then reads the index.
// Every n-th phrase of the table is spoken, or only the phrases listed. False with the reason in error.
bool LoadVoiceSpeech(const std::string& generator, const std::string& folder, int every,
                     std::vector<SpokenPhrase>& phrases, std::string& error, const std::vector<std::string>& only = {});
// The same for any sentences, in the table or not (code 0 when not).
bool LoadSpokenText(const std::string& generator, const std::string& folder, const std::vector<std::string>& sentences,
                    std::vector<SpokenPhrase>& phrases, std::string& error);
