#pragma once
// VoicePhrases: the game's whole spoken vocabulary, each phrase with the command code it gives. This table
// is the one place where phrases and codes are fixed; the recogniser's grammar is generated from it, so
// the two cannot drift apart.
//
// A command code runs from 1 to 117 (VoiceCommand names them); 0 means no command. Phrases are lower-case
// ASCII words separated by single blanks, with digits for the spoken group numbers; several phrases may
// share a code, no phrase has two.
#include <span>
#include <string>

struct VoicePhrase
{
    std::string Text;
    int Code;
};

// Every phrase of the vocabulary (247 of them), in a fixed order. Borrowed; lives as long as the program.
std::span<const VoicePhrase> VoicePhrases();

// The code of the phrase that equals text exactly (case-sensitive, whole text, no trimming); 0 when none
// does, an empty text included.
int PhraseToCommand(const std::string& text);
